/*
 * Drives layout editing with synthetic mouse and key events and checks the result on the controls.
 * Ctrl with a press toggles a size frame on the pressed control or on the pane that holds it, and
 * Shift with the left button moves that target until a release or Esc. The lock menu's caption
 * decides whether such presses do anything. Since a move ends inside the press that starts it, its
 * mouse events have to be queued before the press is sent. Other tests cover panes resizing their
 * boxes, the style functions on plain widgets, and a window with all controllers attached.
 */
#include "interface/layout_editing.h"

#include "app/attach_controllers.h"
#include "interface/size_frame.h"
#include "layout_fixture.h"
#include "widgets/cmdx.h"

#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QTimer>

namespace quillon::interface::test {

namespace {

// The search goes through all levels, so controls nested in the tab hosts are found as well. A
// missing name is recorded as a failure under that name.
QWidget* named(window::Launch& w, const char* name)
{
    QWidget* found = w.findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// During the next move: the mouse goes by delta from where the move began, then ends with a
// release (or Esc). Later than the events a frame toggle lets run.
void moveBy(QWidget* anywhere, QPoint delta, bool cancel = false)
{
    // The lambda captures by value because it runs after this function has returned. It must be
    // queued before the press, which does not come back until the move is over.
    QTimer::singleShot(50, [anywhere, delta, cancel] {
        // The target is worked out in screen coordinates when the timer fires, then mapped into
        // the receiving widget, so any widget can stand in as the receiver.
        const QPoint to = QCursor::pos() + delta;
        QMouseEvent move(QEvent::MouseMove, QPointF(anywhere->mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(anywhere, &move);
        // Esc is sent instead of the release, never with it, so each queued script ends a move in
        // exactly one way.
        if (cancel) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(anywhere, &esc);
        } else {
            release(anywhere, Qt::LeftButton);
        }
    });
}

} // namespace

TEST_F(LayoutTest, PressesFrameTheirTargets)
{
    window::Launch& w = start();
    struct Case
    {
        const char* pressed;
        const char* framed; // nullptr: nothing gets a frame
    } cases[] = {
        {"Check1", "Check1"},    {"cystZ80", "cystZ80"},   {"chkIPS", "chkIPS"},
        {"chkKSom", "chkKSom"},  {"Picture5", "Picture5"}, {"SlidK", "SlidK"},
        {"Label1", "SlidGen"},   {"Label7", "SlidK"},      {"Label4", "Picture2"},
        {"Label5", "Picture3"},  {"Label9", "Picture4"},   {"txtCmd", "Picture4"},
        {"Label10", "Picture5"}, {"Label3", nullptr},      {"CmdLaunch", "CmdLaunch"},
    };
    for (const Case& c : cases) {
        QWidget* pressed = named(w, c.pressed);
        // When no frame is expected, the parent is examined instead, which catches a press that
        // wrongly passes its frame on to the container.
        QWidget* target = c.framed ? named(w, c.framed) : pressed->parentWidget();
        press(pressed, Qt::RightButton, Qt::ControlModifier);
        release(pressed, Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(HasSizeFrame(target), c.framed != nullptr) << c.pressed;
        EXPECT_EQ(HasSizeFrame(pressed), c.framed == c.pressed) << c.pressed;
        EXPECT_FALSE(HasSizeFrame(named(w, "Picture1"))) << c.pressed << ": nothing bubbles up";
        // A second Ctrl press takes it away again.
        press(pressed, Qt::LeftButton, Qt::ControlModifier);
        release(pressed, Qt::LeftButton, Qt::ControlModifier);
        EXPECT_FALSE(HasSizeFrame(target)) << c.pressed;
    }

    // The ROM list and the pane host, through their own handlers.
    press(w.List1->viewport(), Qt::LeftButton, Qt::ControlModifier);
    release(w.List1->viewport(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(HasSizeFrame(w.List1));
    press(named(w, "Picture1"), Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));
    EXPECT_TRUE(HasSizeFrame(named(w, "Picture1")));
    EXPECT_EQ(GetControlStyle(w.List1), kWsChild | kWsThickFrame);
}

TEST_F(LayoutTest, OnlyShiftWithTheLeftButtonMoves)
{
    window::Launch& w = start();
    QWidget* slider = named(w, "SlidGen");
    const QPoint start = slider->pos();

    // Nothing is queued for these presses, so they have to return at once. If one of them did
    // start a move, no release would follow to end it.
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        press(named(w, "Label1"), b, Qt::ShiftModifier);
        EXPECT_EQ(slider->pos(), start);
    }

    // The events go to the list although a label is pressed, so the move has to follow the mouse
    // wherever its events are delivered.
    moveBy(w.List1, QPoint(10, 7));
    press(named(w, "Label1"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(slider->pos(), start + QPoint(10, 7)) << "the label moves its slider host";
    EXPECT_EQ(named(w, "Label1")->parentWidget(), slider);
    EXPECT_FALSE(HasSizeFrame(slider));
    EXPECT_FALSE(slider->testAttribute(Qt::WA_SetCursor)) << "the default pointer again";

    // Esc puts it back where the move began.
    moveBy(w.List1, QPoint(30, 30), true);
    press(slider, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(slider->pos(), start + QPoint(10, 7));

    // Ctrl and Shift: the frame goes on, then the move follows.
    auto* calib = static_cast<widgets::CmdX*>(named(w, "CmdCalib"));
    const QPoint calibAt = calib->pos();
    moveBy(w.List1, QPoint(-4, 2));
    // Both effects come from one press, and the frame does not keep the button from moving: it
    // ends at its old place plus (-4, 2).
    press(calib, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(HasSizeFrame(calib));
    EXPECT_EQ(calib->pos(), calibAt + QPoint(-4, 2));
    EXPECT_EQ(calib->MousePointer(), 0);
}

TEST_F(LayoutTest, AFramedButtonSwallowsItsClicks)
{
    window::Launch& w = start();
    auto* button = static_cast<widgets::CmdX*>(named(w, "CmdForce"));
    int clicks = 0;
    QObject::connect(button, &widgets::CmdX::Click, [&] { ++clicks; });
    auto click = [&](Qt::KeyboardModifiers m) {
        press(button, Qt::LeftButton, m);
        release(button, Qt::LeftButton, m);
    };
    // The frame's state when the press arrives decides whether a click counts. It is off, on, on
    // and off over the four clicks, which gives totals of 1, 1, 1 and 2.
    click(Qt::ControlModifier);
    EXPECT_TRUE(HasSizeFrame(button));
    EXPECT_EQ(clicks, 1) << "the press that puts the frame on still clicks";
    click(Qt::NoModifier);
    EXPECT_EQ(clicks, 1);
    click(Qt::ControlModifier);
    EXPECT_FALSE(HasSizeFrame(button));
    EXPECT_EQ(clicks, 1) << "nor does the press that takes it off";
    click(Qt::NoModifier);
    EXPECT_EQ(clicks, 2);
}

TEST_F(LayoutTest, TheLockCaptionAloneMakesTheHooksInert)
{
    window::Launch& w = start();
    QWidget* check = named(w, "Check2");
    const struct
    {
        // The caption is compared exactly, including case and the ampersand. Only the first
        // spelling blocks editing; a capital L after the ampersand is enough to leave it enabled.
        const char* caption;
        bool edits;
    } cases[] = {
        {"Un&lock interface settings...", false},
        {"&Lock Interface Settings...", true},
        {"&Lock interface settings...", true},
        {"Un&Lock interface settings...", true},
    };
    for (const auto& c : cases) {
        w.mnu_lockcont->setText(QLatin1String(c.caption));
        press(check, Qt::RightButton, Qt::ControlModifier);
        EXPECT_EQ(HasSizeFrame(check), c.edits) << c.caption;
        // Takes the frame off again so that the next caption starts from a bare control; otherwise
        // its press would remove a frame instead of adding one.
        if (HasSizeFrame(check))
            ToggleSizeFrame(w, check, kCtrlMask);
    }
    // A frame put on before the lock stays.
    w.mnu_lockcont->setText(QStringLiteral("&Lock interface settings..."));
    // The first press adds the frame while editing is enabled. The second comes after the lock and
    // must be ignored, because a working toggle would remove the frame.
    press(check, Qt::RightButton, Qt::ControlModifier);
    w.mnu_lockcont->setText(QStringLiteral("Un&lock interface settings..."));
    press(check, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(HasSizeFrame(check));
}

TEST_F(LayoutTest, PanesKeepTheirBoxAsWideAsThemselves)
{
    window::Launch& w = start();
    const struct
    {
        const char* pane;
        const char* box;
        // How many pixels narrower the box is than its pane: at a width of 100, cmbCystSnd gets 98
        // and the others 100.
        int less;
    } cases[] = {
        {"Picture2", "cmbCartLang", 0},
        {"Picture3", "cmbSave", 0},
        {"Picture4", "txtCmd", 0},
        {"Picture5", "cmbCystSnd", 2},
    };
    // A hidden widget hears of its new size when it is shown; show the Genecyst pane.
    named(w, "TabCyst")->show();
    for (const auto& c : cases) {
        QWidget* pane = named(w, c.pane);
        QWidget* box = named(w, c.box);
        const QRect before = box->geometry();
        // The height changes too, to show that the box follows the width alone and keeps its own
        // height and place.
        pane->resize(100, pane->height() + 5);
        EXPECT_EQ(box->width(), 100 - c.less) << c.pane;
        EXPECT_EQ(box->pos(), before.topLeft()) << c.pane;
        EXPECT_EQ(box->height(), before.height()) << c.pane;
    }

    // Dragging the right edge of a pane's frame widens it, and its box with it.
    QWidget* pane = named(w, "Picture2");
    ToggleSizeFrame(w, pane, kCtrlMask);
    SizeFrame* frame = SizeFrame::of(pane);
    ASSERT_NE(frame, nullptr);
    // The last pixel column at mid height, which grabs the right edge and stays clear of the
    // corners.
    const QPoint edge(frame->width() - 1, frame->height() / 2);
    press(frame, Qt::LeftButton, {}, edge);
    // The drag goes 20 right and 9 down, but a right edge follows only the horizontal part: the
    // 100 left by the loop becomes 120.
    const QPoint to = frame->mapToGlobal(edge) + QPoint(20, 9);
    QMouseEvent drag(QEvent::MouseMove, QPointF(frame->mapFromGlobal(to)), QPointF(to),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drag);
    release(frame, Qt::LeftButton, {}, frame->mapFromGlobal(to));
    EXPECT_EQ(pane->width(), 120);
    EXPECT_EQ(named(w, "cmbCartLang")->width(), 120);
    EXPECT_EQ(frame->geometry(), pane->rect()) << "the frame follows";
}

TEST(LayoutEditing, HasSizeFrameAnswersForAnyWidget)
{
    QWidget form;
    auto* plain = new QWidget(&form);
    EXPECT_FALSE(HasSizeFrame(plain));
    EXPECT_FALSE(HasSizeFrame(nullptr));
    // No window is needed here, as a bare form serves as the parent. A frame appears when the
    // thick frame bit is set and goes when the style is applied without it.
    ApplyControlStyle(0, plain, form);
    EXPECT_FALSE(HasSizeFrame(plain));
    ApplyControlStyle(kWsChild | kWsThickFrame, plain, form);
    EXPECT_TRUE(HasSizeFrame(plain));
    ApplyControlStyle(kWsChild, plain, form);
    EXPECT_FALSE(HasSizeFrame(plain));
    // Without Shift in the mask there is no drag, and the call returns false at once instead of
    // waiting for a release.
    EXPECT_FALSE(DragControl(form, plain, kLeftButton, kCtrlMask));
}

} // namespace quillon::interface::test

namespace quillon::interface::test {

// On the program's window with every controller attached, last.
TEST_F(LayoutTest, AttachedAfterEveryOtherController)
{
    // A window of its own, not the fixture's, because start() attaches only some of the
    // controllers. The fixture still clears the store before and after.
    auto full = std::make_unique<window::Launch>();
    app::attachControllers(*full);
    InterfaceLayout& attached = InterfaceLayout::of(*full);
    // Asking again gives the same object, so a repeated call does not attach a second layout whose
    // hooks would toggle each frame twice.
    EXPECT_EQ(&InterfaceLayout::of(*full), &attached);
    ASSERT_TRUE(full->startUp({}));
    QWidget* launchButton = full->findChild<QWidget*>(QStringLiteral("CmdLaunch"));
    press(launchButton, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(HasSizeFrame(launchButton));
    press(full->List1->viewport(), Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(HasSizeFrame(full->List1));
    full->close();
    full->shutdown();
}

} // namespace quillon::interface::test
