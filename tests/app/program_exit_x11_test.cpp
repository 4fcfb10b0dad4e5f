// The real program on the private test X server: closing its window and the termination
// signals end it quickly in every state, with its unload steps and launch clean-up done.
#include "services/settings_store.h"
#include "sessions/launch_standins.h"
#include "sessions/patch_journal.h"
#include "support/test_env.h"
#include "support/x11_connection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace quillon::browser {
namespace {

using quillon::test::TempFolder;
using sessions::test::romImage;
using sessions::test::storePatch;

constexpr int kEndWithinMs = 2000;
const QString kSettings = QStringLiteral("Settings");

// The program's shown top-level windows, as the X server sees them.
struct ShownWindow
{
    xcb_window_t id = 0;
    bool transient = false; // owned by another window (the preview, a message box)
    int x = 0;
    int y = 0;
};

class TestDisplay
{
public:
    explicit TestDisplay(const QByteArray& display)
    {
        m_c = quillon::test::connectToDisplay(display);
        if (m_c)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~TestDisplay()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }

    // The mapped children of the root that the process pid made.
    std::vector<ShownWindow> windowsOf(qint64 pid)
    {
        std::vector<ShownWindow> found;
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr), &free);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            if (!isViewable(w) || cardinal(w, atom("_NET_WM_PID")) != pid)
                continue;
            ShownWindow shown;
            shown.id = w;
            shown.transient = hasProperty(w, XCB_ATOM_WM_TRANSIENT_FOR);
            auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
            if (geometry) {
                shown.x = geometry->x;
                shown.y = geometry->y;
                free(geometry);
            }
            found.push_back(shown);
        }
        return found;
    }

    // What a window manager sends for the close box.
    void requestClose(xcb_window_t w)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }

private:
    xcb_atom_t atom(const char* name) { return quillon::test::internAtom(m_c, name); }
    bool isViewable(xcb_window_t w)
    {
        auto* r = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        free(r);
        return viewable;
    }
    xcb_get_property_reply_t* property(xcb_window_t w, xcb_atom_t name)
    {
        return xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
    }
    qint64 cardinal(xcb_window_t w, xcb_atom_t name)
    {
        auto* r = property(w, name);
        qint64 value = -1;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            value = *static_cast<const uint32_t*>(xcb_get_property_value(r));
        free(r);
        return value;
    }
    bool hasProperty(xcb_window_t w, xcb_atom_t name)
    {
        auto* r = property(w, name);
        const bool has = r && r->type != XCB_ATOM_NONE;
        free(r);
        return has;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
};

bool waitFor(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class ProgramExitX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_display = qgetenv("QUILLON_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "no test X display (QUILLON_TEST_DISPLAY)";
        x = std::make_unique<TestDisplay>(m_display);
        ASSERT_TRUE(x->ok());
        for (const char* key : {"Genem", "Genemnew", "Genecyst", "KGen", "dir0", "prevX", "prevY",
                                "LaunchX", "LaunchY", "ativapatch"})
            services::DeleteSetting(kSettings, QLatin1String(key));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The program on the test display; it shares this test's settings store.
    void start(const QStringList& args, const QString& standInLog = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(m_display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!standInLog.isEmpty())
            env.insert(QStringLiteral("STANDIN_LOG"), standInLog);
        program.setProcessEnvironment(env);
        program.start(quillon::test::binaryFolder() + QStringLiteral("/quillon"), args);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    std::vector<ShownWindow> shown() { return x->windowsOf(program.processId()); }

    // Sends sig and answers whether the program ended with code 0 in time.
    ::testing::AssertionResult endsBy(int sig)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(program.processId()), sig);
        return endsInTime(clock);
    }
    ::testing::AssertionResult endsInTime(const QElapsedTimer& clock)
    {
        if (!program.waitForFinished(kEndWithinMs))
            return ::testing::AssertionFailure() << "still running after " << kEndWithinMs << " ms";
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            return ::testing::AssertionFailure() << "ended with status " << program.exitStatus()
                                                 << ", code " << program.exitCode();
        return ::testing::AssertionSuccess() << "ended after " << clock.elapsed() << " ms";
    }

    QProcess program;
    std::unique_ptr<TestDisplay> x;

private:
    QByteArray m_display;
};

// A folder with one image: the start selects it and shows its preview beside the main window.
// However the program is ended, it ends at once and the preview stores where it stood.
TEST_F(ProgramExitX11, ClosingTheWindowOrASignalEndsItAndThePreviewStoresItsPlace)
{
    TempFolder roms, emus;
    roms.write(QStringLiteral("game.bin"), romImage(0x4000));
    const QString emulator = emus.file(QStringLiteral("genem.exe"));
    ASSERT_TRUE(quillon::test::writeScript(emulator, quillon::test::kRecorderScript));

    constexpr int kCloseBox = 0;
    const struct
    {
        const char* name;
        int signal;
    } cases[] = {
        {"close box", kCloseBox}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services::SaveSetting(kSettings, QStringLiteral("Genem"), emulator);
        services::SaveSetting(kSettings, QStringLiteral("dir0"), roms.path());
        for (const char* key : {"prevX", "prevY", "LaunchX"})
            services::DeleteSetting(kSettings, QLatin1String(key));

        start({});
        ShownWindow main, preview;
        ASSERT_TRUE(waitFor(
            [&] {
                const std::vector<ShownWindow> windows = shown();
                for (const ShownWindow& w : windows)
                    (w.transient ? preview : main) = w;
                return windows.size() == 2 && main.id && preview.id;
            },
            15000))
            << "the main window and its preview are shown";

        QElapsedTimer clock;
        clock.start();
        if (c.signal == kCloseBox)
            x->requestClose(main.id);
        else
            ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(endsInTime(clock));

        EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("prevX")),
                  QString::number(preview.x * 15));
        EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("prevY")),
                  QString::number(preview.y * 15));
        EXPECT_FALSE(services::GetSetting(kSettings, QStringLiteral("LaunchX")).isEmpty());
    }
}

// A first start (no settings at all) stops at the first-run message; a signal still ends it.
TEST_F(ProgramExitX11, SignalDuringTheFirstRunMessageEndsIt)
{
    start({});
    ASSERT_TRUE(waitFor([&] { return !shown().empty(); }, 15000)) << "the first-run message";
    ASSERT_TRUE(endsBy(SIGTERM));
}

// The emulator of the start with a path runs far longer than the test: it records its pid and
// the image it was given, then sleeps in its own process.
const QByteArray kSleepingEmulator =
    "#!/bin/sh\n"
    "for a in \"$@\"; do\n"
    "  [ -f \"$a\" ] && cp -- \"$a\" \"$STANDIN_LOG/image.new\" &&\n"
    "    mv \"$STANDIN_LOG/image.new\" \"$STANDIN_LOG/image\"\n"
    "done\n"
    "echo $$ > \"$STANDIN_LOG/pid.new\" && mv \"$STANDIN_LOG/pid.new\" \"$STANDIN_LOG/pid\"\n"
    "exec sleep 30\n";

// A signal during the start with a path ends the program at once, not when the emulator ends;
// the emulator goes on, and the image gets its dynamically patched bytes back first.
TEST_F(ProgramExitX11, SignalDuringThePathLaunchRestoresTheImageAndLeavesTheEmulator)
{
    TempFolder roms, emus, log;
    const QByteArray original = romImage(0x4000, 7);
    const QString image = roms.write(QStringLiteral("game.bin"), original);
    // A name no running check takes for an emulator, so programs of other tests ask nothing.
    const QString emulator = emus.file(QStringLiteral("sleeper.exe"));
    ASSERT_TRUE(quillon::test::writeScript(emulator, kSleepingEmulator));
    services::SaveSetting(kSettings, QStringLiteral("Genem"), emulator);
    services::SaveSetting(kSettings, QStringLiteral("ativapatch"), QStringLiteral("1"));
    storePatch(QStringLiteral("game.bin|p"), "301|PATCHED|" + original.mid(300, 7));
    QByteArray patched = original;
    patched.replace(300, 7, "PATCHED");

    pid_t emulatorPid = 0;
    const auto stopEmulator = qScopeGuard([&] {
        if (emulatorPid > 0) {
            ::kill(-emulatorPid, SIGKILL); // its own process group
            ::kill(emulatorPid, SIGKILL);
        }
    });
    // Tests beside this one may show an emulator-like window; the program then asks whether to
    // start a second emulator, and nobody answers. Try again then.
    const QString pidFile = log.file(QStringLiteral("pid"));
    for (int attempt = 0; attempt < 4 && emulatorPid == 0; ++attempt) {
        start({image}, log.path());
        if (waitFor([&] { return QFile::exists(pidFile); }, 10000)) {
            emulatorPid = pid_t(quillon::test::readFile(pidFile).trimmed().toInt());
        } else {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    ASSERT_GT(emulatorPid, 0) << "the emulator was started";
    EXPECT_EQ(log.read(QStringLiteral("image")), patched) << "the emulator ran the patched image";

    QThread::msleep(1000);
    ASSERT_EQ(program.state(), QProcess::Running) << "the program waits for its emulator";
    ASSERT_TRUE(endsBy(SIGTERM));

    EXPECT_EQ(quillon::test::readFile(image), original);
    EXPECT_EQ(::kill(emulatorPid, 0), 0) << "the emulator still runs";
    EXPECT_TRUE(QDir(sessions::PatchJournal::folder())
                    .entryList({QStringLiteral("launch-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty())
        << "no journal is left for the next start";
}

} // namespace
} // namespace quillon::browser
