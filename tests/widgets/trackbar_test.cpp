/*
 * Drives a trackbar wrapper through a real Qt slider and checks what its host window is told
 * about. Messages to the host end either in a recording procedure that fills a global list, or in
 * the hooked slider procedure, which passes them to a callback bound by the test. The range, the
 * moves and the lifetime are tested on their own, and the last test then hooks and unhooks several
 * hosts in a fixed order, because the hook keeps state from one call to the next. Window
 * procedures and the callback are process-wide or point at locals, so each test puts back what it
 * replaced.
 */
#include "platform/message_hook.h"
#include "widgets/slider_hook.h"
#include "widgets/trackbar.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace quillon::widgets {

using platform::Hwnd;

namespace {

struct Message
{
    Hwnd hwnd;
    quint32 msg;
    quintptr wParam;
    quintptr lParam;
};
// Global because a window procedure is a plain function pointer and can't carry captures. It keeps
// its content between tests, so a test clears it before counting.
std::vector<Message> g_received;

// Stores the message and answers it itself, without passing it on to the default procedure.
qint32 recordingProc(Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam)
{
    g_received.push_back({hwnd, msg, wParam, lParam});
    return 42;
}

// The host receives other messages as well, such as those from showing it, so counts are taken on
// the horizontal scrolls alone.
std::vector<Message> scrolls()
{
    std::vector<Message> out;
    for (const Message& m : g_received) {
        if (m.msg == platform::kMsgHScroll) {
            out.push_back(m);
        }
    }
    return out;
}

} // namespace

TEST(Trackbar, CreateNeedsAParentAndClampsToItsRange)
{
    CTracBar32 orphan;
    EXPECT_FALSE(orphan.Create(5, 15, 108, 20, false, 10));
    EXPECT_EQ(orphan.GetTracBarHwnd(), 0u);
    EXPECT_EQ(orphan.GetTracBarPos(), 0);
    orphan.SetTracBarPos(3); // no window: no effect

    QWidget host;
    CTracBar32 bar;
    bar.Parent(&host);
    ASSERT_TRUE(bar.Create(5, 15, 108, 20, false, 10));
    ASSERT_NE(bar.GetTracBarHwnd(), 0u);
    EXPECT_EQ(bar.slider()->geometry(), QRect(5, 15, 108, 20));
    EXPECT_EQ(bar.slider()->orientation(), Qt::Horizontal);
    EXPECT_EQ(bar.slider()->parentWidget(), &host);
    struct
    {
        // The range is 1 to 10, both ends included: 0 and -3 are raised to 1, 12 is lowered to 10,
        // and 7 stays as it is.
        qint16 set;
        qint16 read;
    } cases[] = {{0, 1}, {12, 10}, {7, 7}, {-3, 1}};
    for (const auto& c : cases) {
        bar.SetTracBarPos(c.set);
        EXPECT_EQ(bar.GetTracBarPos(), c.read) << c.set;
    }

    CTracBar32 small;
    small.Parent(&host);
    ASSERT_TRUE(small.Create(7, 15, 108, 20, false, 4));
    small.SetTracBarPos(3);
    // Clearing goes to the lower end of the range, so the 3 set before becomes 1 and not 0.
    small.ClearTracBar();
    EXPECT_EQ(small.GetTracBarPos(), 1);

    CTracBar32 upright;
    upright.Parent(&host);
    ASSERT_TRUE(upright.Create(0, 0, 20, 100, true, 10));
    EXPECT_EQ(upright.slider()->orientation(), Qt::Vertical);
}

TEST(Trackbar, UserMovesNotifyTheHostAndCodeSetsDoNot)
{
    QWidget host;
    host.resize(200, 60);
    CTracBar32 bar;
    bar.Parent(&host);
    ASSERT_TRUE(bar.Create(5, 15, 108, 20, false, 10));
    host.show();
    platform::SetWindowProc(&host, &recordingProc);
    // Cleared after the window is shown and the procedure set, so that only what follows is
    // counted.
    g_received.clear();

    bar.SetTracBarPos(4);
    bar.ClearTracBar();
    EXPECT_TRUE(scrolls().empty());

    bar.slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Clearing left the slider at 1, so a single step gives 2. The position travels in the upper
    // half of wParam and the slider's handle in lParam.
    ASSERT_EQ(scrolls().size(), 1u);
    EXPECT_EQ(scrolls()[0].lParam, bar.GetTracBarHwnd());
    EXPECT_EQ(scrolls()[0].wParam >> 16, 2u) << "the new position";

    // Keys on the focused slider: Right raises, Up lowers.
    bar.slider()->setFocus();
    QTest::keyClick(bar.slider(), Qt::Key_Right);
    EXPECT_EQ(bar.GetTracBarPos(), 3);
    QTest::keyClick(bar.slider(), Qt::Key_Up);
    EXPECT_EQ(bar.GetTracBarPos(), 2);
    // Right took 2 to 3, Up took it back to 2, and End jumps to 10. These three keys and the
    // earlier step make the four scrolls expected below.
    QTest::keyClick(bar.slider(), Qt::Key_End);
    EXPECT_EQ(bar.GetTracBarPos(), 10);
    EXPECT_EQ(scrolls().size(), 4u);
    platform::SetWindowProc(&host, &platform::DefWindowProc);
}

TEST(Trackbar, ReleasingDestroysTheSliderSafely)
{
    QWidget host;
    // A QPointer turns null when its object is deleted, so it can be checked after the bar has
    // gone out of scope.
    QPointer<QSlider> slider;
    {
        CTracBar32 bar;
        bar.Parent(&host);
        bar.Create(0, 0, 50, 20, false, 4);
        slider = bar.slider();
        ASSERT_TRUE(slider);
    }
    EXPECT_FALSE(slider);

    {
        CTracBar32 never;
    } // never created: nothing to do

    auto* dying = new QWidget;
    CTracBar32 outlived;
    outlived.Parent(dying);
    outlived.Create(0, 0, 50, 20, false, 4);
    delete dying; // the host takes its child with it
    // The bar must notice that its slider went with the host: the handle reads 0, and destroying
    // again must not delete a second time.
    EXPECT_EQ(outlived.GetTracBarHwnd(), 0u);
    outlived.DestroyTracBar();
}

TEST(SliderHook, HookedHostsShowEveryMessageToProcMsg)
{
    QWidget gen;
    QWidget k;
    QWidget other;
    CTracBar32 genBar;
    genBar.Parent(&gen);
    genBar.Create(5, 15, 108, 20, false, 10);
    std::vector<Message> seen;
    // The callback holds a reference to the local list, which is why it is unbound at the end of
    // the test.
    BindSliderProcMsg([&](Hwnd hwnd, quint32 msg, quintptr wParam, quintptr lParam) {
        seen.push_back({hwnd, msg, wParam, lParam});
        return 0;
    });

    SubclassSlider(platform::hwndOf(&gen));
    SubclassSlider(platform::hwndOf(&k));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, platform::kMsgNull) << "the install notice reaches ProcMsg too";
    EXPECT_EQ(platform::GetWindowProc(&gen), &SliderWndProc);

    seen.clear();
    genBar.slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    genBar.SetTracBarPos(3);
    int hscrolls = 0;
    for (const Message& m : seen) {
        if (m.msg == platform::kMsgHScroll) {
            ++hscrolls;
            EXPECT_EQ(m.hwnd, platform::hwndOf(&gen));
            EXPECT_EQ(m.lParam, genBar.GetTracBarHwnd());
        }
    }
    // Two moves but one scroll: the action counts as a user's move, while SetTracBarPos stays
    // silent.
    EXPECT_EQ(hscrolls, 1);

    // A host the hook was not installed on is not shown.
    platform::SetWindowProc(&other, &SliderWndProc);
    seen.clear();
    platform::SendMessage(&other, platform::kMsgHScroll);
    EXPECT_TRUE(seen.empty());
    platform::SetWindowProc(&other, &platform::DefWindowProc);

    // Without a saved procedure, removing does nothing; with one, it unhooks.
    ClearSavedSliderProc();
    UnsubclassSlider(platform::hwndOf(&gen));
    EXPECT_EQ(platform::GetWindowProc(&gen), &SliderWndProc);
    SubclassSlider(platform::hwndOf(&k)); // already hooked: the hook is never saved as its own
    UnsubclassSlider(platform::hwndOf(&k));
    EXPECT_EQ(platform::GetWindowProc(&k), &SliderWndProc);
    platform::SetWindowProc(&k, &platform::DefWindowProc);
    SubclassSlider(platform::hwndOf(&k)); // saves the default procedure again
    // The saved procedure is shared by the hosts: the default saved while hooking k is also what
    // gen gets back here.
    UnsubclassSlider(platform::hwndOf(&gen));
    UnsubclassSlider(platform::hwndOf(&k));
    EXPECT_EQ(platform::GetWindowProc(&gen), &platform::DefWindowProc);
    EXPECT_EQ(platform::GetWindowProc(&k), &platform::DefWindowProc);
    seen.clear();
    genBar.slider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_TRUE(seen.empty());
    BindSliderProcMsg({});
}

} // namespace quillon::widgets
