// The running check on a real X server: windows made on the private test display, seen through
// the window titles the check reads by default.
#include "sessions/emulator_sessions.h"
#include "support/private_display.h"
#include "support/x11_connection.h"
#include "window/launch.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace quillon::sessions {
namespace {

// DISPLAY names the test display while this lives, and is as it was afterwards.
class DisplayOverride
{
public:
    explicit DisplayOverride(const QByteArray& display)
    {
        if (qEnvironmentVariableIsSet("DISPLAY"))
            m_saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
    }
    ~DisplayOverride()
    {
        if (m_saved)
            qputenv("DISPLAY", *m_saved);
        else
            qunsetenv("DISPLAY");
    }

private:
    std::optional<QByteArray> m_saved;
};

// Another program's window on the display, with one title property; closed on destroy().
class ForeignWindow
{
public:
    ForeignWindow(const QByteArray& display, const char* property, const char* type,
                  const QByteArray& title)
    {
        m_c = quillon::test::connectToDisplay(display);
        if (!m_c)
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_w, screen->root, 0, 0, 64, 48, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_w, atom(property), atom(type), 8,
                            static_cast<uint32_t>(title.size()), title.constData());
        xcb_map_window(m_c, m_w);
        sync();
    }
    ~ForeignWindow()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    bool ok() const { return m_c && m_w != 0 && !xcb_connection_has_error(m_c); }
    void destroy()
    {
        xcb_destroy_window(m_c, m_w);
        sync();
    }

private:
    xcb_atom_t atom(const char* name) { return quillon::test::internAtom(m_c, name); }
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_w = 0;
};

// Asks the check until it gives the wanted answer, for two seconds at most. Other tests may
// open emulator-like windows on the same display for a moment, so one answer is not enough.
bool answersWithin(EmulatorSessions& s, bool wanted)
{
    const QDeadlineTimer deadline(2000);
    for (;;) {
        if (s.IsEmulatorRunning() == wanted)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

TEST(RunningCheckX11, EmulatorWindowTurnsTheCheckOnUntilItCloses)
{
    // Emulator-like windows go on an X server of this test's own: on a shared one, programs of
    // other tests would take them for running emulators and ask before their launches.
    const quillon::test::PrivateDisplay privateDisplay;
    const QByteArray display = privateDisplay.name();
    if (display.isEmpty())
        GTEST_SKIP() << "no Xvfb to give the test a display of its own";
    const DisplayOverride onTestDisplay(display);

    struct Case
    {
        const char* property;
        const char* type;
        QByteArray title;
        bool running;
    };
    const Case cases[] = {
        {"WM_NAME", "STRING", "KGen v2", true},
        {"_NET_WM_NAME", "UTF8_STRING", "Genecyst 0.8.1 \xe2\x80\x93 Sonic", true},
        {"WM_NAME", "UTF8_STRING", "GENEM", true},
        {"_NET_WM_NAME", "UTF8_STRING", "Gens 2.14", false},
        {"WM_NAME", "STRING", "Quillon - Sonic", false},
    };

    window::Launch launch;
    EmulatorSessions s(launch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ASSERT_TRUE(answersWithin(s, false)) << "an emulator title is on the display already";
        ForeignWindow window(display, c.property, c.type, c.title);
        ASSERT_TRUE(window.ok());
        if (c.running) {
            EXPECT_TRUE(answersWithin(s, true));
            window.destroy();
            EXPECT_TRUE(answersWithin(s, false));
        } else {
            EXPECT_TRUE(answersWithin(s, false));
        }
    }
}

} // namespace
} // namespace quillon::sessions
