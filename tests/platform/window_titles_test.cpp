#include "platform/window_titles.h"
#include "support/x11_connection.h"

#include "support/test_env.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quillon::platform {
namespace {

// Windows made on the private test display, as other programs and a window manager would.
class FakeDesktop
{
public:
    explicit FakeDesktop(const QByteArray& display)
    {
        m_c = xcb_connect(display.constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~FakeDesktop() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c); }

    xcb_window_t window(xcb_window_t parent = 0)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent ? parent : m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    void setText(xcb_window_t w, const char* prop, const char* type, const QByteArray& text)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom(prop), atom(type), 8,
                            static_cast<uint32_t>(text.size()), text.constData());
    }
    void markManaged(xcb_window_t w)
    {
        const uint32_t state[2] = {1, 0};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("WM_STATE"), atom("WM_STATE"), 32,
                            2, state);
    }
    void setClientList(xcb_window_t root, const std::vector<xcb_window_t>& ids)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, static_cast<uint32_t>(ids.size()), ids.data());
    }
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_atom_t atom(const char* name) { return quillon::test::internAtom(m_c, name); }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
};

TEST(WindowTitles, ListsTopLevelTitlesOfAnXDisplay)
{
    const QByteArray display = qgetenv("QUILLON_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no test X display (QUILLON_TEST_DISPLAY)";
    FakeDesktop desk(display);
    ASSERT_TRUE(desk.ok());

    // On the display's own root (no window manager takes unmapped windows): a UTF-8 title,
    // and only the old WM_NAME in Latin-1.
    desk.setText(desk.window(), "_NET_WM_NAME", "UTF8_STRING", "KGen – ünïcode");
    desk.setText(desk.window(), "WM_NAME", "STRING", "Genecyst v0.\xb2");
    desk.sync();
    const auto onRoot = WindowTitles::x11Titles(display);
    ASSERT_TRUE(onRoot.has_value());
    EXPECT_TRUE(onRoot->contains(QStringLiteral("KGen – ünïcode")));
    EXPECT_TRUE(onRoot->contains(QStringLiteral("Genecyst v0.²")));

    // A window manager's work, in a tree of the test's own so that the running manager's list
    // stays as it is. A frame: the title sits on the managed client two levels down.
    const xcb_window_t root = desk.window();
    const xcb_window_t frame = desk.window(root);
    const xcb_window_t inner = desk.window(frame);
    const xcb_window_t client = desk.window(inner);
    desk.markManaged(client);
    desk.setText(client, "_NET_WM_NAME", "UTF8_STRING", "GENEM 2.0");
    desk.setText(frame, "WM_NAME", "STRING", "frame title not wanted");
    // Listed by the window manager only, deeper than the walk goes.
    const xcb_window_t a = desk.window(root), b = desk.window(a), c = desk.window(b),
                       deep = desk.window(c);
    desk.setText(deep, "_NET_WM_NAME", "UTF8_STRING", "gens listed by the manager");
    desk.setClientList(root, {deep, client});
    desk.sync();

    const auto titles = WindowTitles::x11Titles(display, {root});
    ASSERT_TRUE(titles.has_value());
    EXPECT_EQ(titles->count(QStringLiteral("GENEM 2.0")), 1);
    EXPECT_FALSE(titles->contains(QStringLiteral("frame title not wanted")));
    EXPECT_TRUE(titles->contains(QStringLiteral("gens listed by the manager")));
    EXPECT_FALSE(titles->contains(QStringLiteral("KGen – ünïcode")));
}

TEST(WindowTitles, NoServerGivesNothing)
{
    EXPECT_FALSE(WindowTitles::x11Titles(":4711").has_value());
}

TEST(WindowTitles, ProcessNamesFromProc)
{
    test::TempFolder proc;
    proc.write("12/comm", "kgen.exe\n");
    proc.write("12/cmdline", QByteArray("C:\\emu\\kgen.exe\0-E\0", 19));
    proc.write("40/comm", "wine-preloader\n");
    proc.write("40/cmdline", QByteArray("/opt/genecyst.exe\0", 18));
    proc.write("self/comm", "not a pid\n");
    const QStringList names = WindowTitles::processNames(proc.path());
    EXPECT_TRUE(names.contains("kgen.exe"));
    EXPECT_TRUE(names.contains("genecyst.exe"));
    EXPECT_TRUE(names.contains("wine-preloader"));
    EXPECT_FALSE(names.contains("not a pid"));
    // The real /proc holds at least this test runner.
    EXPECT_FALSE(WindowTitles::processNames().isEmpty());
}

} // namespace
} // namespace quillon::platform
