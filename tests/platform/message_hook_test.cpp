/*
 * Installs a plain function as a widget's message procedure, then checks what it receives, what
 * SendMessage answers and what removing it restores. The procedure records into one global list,
 * which the test clears before each phase so that old messages cannot satisfy a new check.
 */
#include "platform/message_hook.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace quillon::platform {

namespace {

struct Received
{
    Hwnd hwnd;
    quint32 msg;
    quintptr wParam;
};
std::vector<Received> g_received;

// Answers 42 to everything, which tells it apart from the default answer of 0.
qint32 recordingProc(Hwnd hwnd, quint32 msg, quintptr wParam, quintptr)
{
    g_received.push_back({hwnd, msg, wParam});
    return 42;
}

} // namespace

TEST(MessageHook, HostProcedureAnswersMessagesAndSeesQtEvents)
{
    QWidget host;
    // A child of the host must not be taken for its hook.
    auto* child = new QWidget(&host);
    EXPECT_EQ(SendMessage(&host, 0x400), 0) << "no hook: the default answer";
    g_received.clear();
    EXPECT_EQ(SetWindowProc(&host, &recordingProc), &DefWindowProc);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.front().msg, kMsgNull) << "the install notice comes first";
    EXPECT_EQ(SendMessage(&host, 0x400, 1, 2), 42);
    EXPECT_EQ(g_received.back().hwnd, hwndOf(&host));
    EXPECT_EQ(GetWindowProc(child), &DefWindowProc);
    EXPECT_EQ(SendMessage(child, 0x400), 0);

    g_received.clear();
    // Qt may hold back the resize event of a hidden widget until it is shown, so the list is
    // examined after show().
    host.resize(50, 40);
    host.show();
    bool sawResize = false;
    for (const Received& m : g_received) {
        sawResize |= m.msg == kMsgQtEvent && m.wParam == quintptr(QEvent::Resize);
    }
    EXPECT_TRUE(sawResize);
    EXPECT_EQ(host.size(), QSize(50, 40)) << "Qt still handles the event";

    // Replacing the procedure answers the one before; DefWindowProc removes the hook.
    EXPECT_EQ(SetWindowProc(&host, &DefWindowProc), &recordingProc);
    EXPECT_EQ(GetWindowProc(&host), &DefWindowProc);
    g_received.clear();
    EXPECT_EQ(SendMessage(&host, 0x400), 0);
    EXPECT_TRUE(g_received.empty());
    // A null widget answers null, whereas a widget without a hook answers DefWindowProc.
    EXPECT_EQ(SetWindowProc(nullptr, &recordingProc), nullptr);
    EXPECT_EQ(widgetFromHwnd(hwndOf(&host)), &host);
    EXPECT_EQ(widgetFromHwnd(0), nullptr);
}

} // namespace quillon::platform
