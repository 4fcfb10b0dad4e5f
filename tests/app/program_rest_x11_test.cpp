// The real program on the private test X server sleeps at rest: with a folder listed and the
// pointer away from its window it hardly wakes. Wake-ups are counted, not timed, so a busy
// machine does not change the figure: each time one of its threads blocks and is woken again,
// the kernel counts a voluntary context switch.
#include "services/settings_store.h"
#include "support/test_env.h"
#include "support/x11_connection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quillon::app {
namespace {

const QString kSettings = QStringLiteral("Settings");

// The voluntary context switches of every thread of the process so far.
qint64 wakeUps(qint64 pid)
{
    qint64 total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total +=
                    line.mid(int(sizeof "voluntary_ctxt_switches:") - 1).trimmed().toLongLong();
    }
    return total;
}

// Whether the process has a window mapped on the display (its main window once shown).
bool hasMappedWindow(xcb_connection_t* c, qint64 pid)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = quillon::test::internAtom(c, "_NET_WM_PID");
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &free);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            &free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &free);
        if (property && xcb_get_property_value_length(property.get()) >= 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(property.get())) == pid)
            return true;
    }
    return false;
}

TEST(ProgramAtRest, SleepsWithAFolderListedAndThePointerAway)
{
    const QByteArray display = qgetenv("QUILLON_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no test X display (QUILLON_TEST_DISPLAY)";
    xcb_connection_t* c = quillon::test::connectToDisplay(display);
    ASSERT_TRUE(c);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c,
                                                                                  &xcb_disconnect);

    quillon::test::TempFolder roms, emus;
    for (int i = 0; i < 50; ++i)
        roms.write(QStringLiteral("game %1.bin").arg(i), QByteArray(0x4000, char(i)));
    const QString emulator = emus.file(QStringLiteral("genem.exe"));
    ASSERT_TRUE(quillon::test::writeScript(emulator, quillon::test::kRecorderScript));
    // Past the first-run notice, the window at the top left of the screen.
    services::SaveSetting(kSettings, QStringLiteral("Genem"), emulator);
    services::SaveSetting(kSettings, QStringLiteral("dir0"), roms.path());
    services::SaveSetting(kSettings, QStringLiteral("LaunchX"), QStringLiteral("0"));
    services::SaveSetting(kSettings, QStringLiteral("LaunchY"), QStringLiteral("0"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(quillon::test::binaryFolder() + QStringLiteral("/quillon"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    struct Ender
    {
        QProcess& p;
        ~Ender()
        {
            p.terminate();
            if (!p.waitForFinished(5000)) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } ender{program};

    QDeadlineTimer shown(30000);
    while (!hasMappedWindow(c, pid)) {
        ASSERT_FALSE(shown.hasExpired()) << "the main window is shown";
        QThread::msleep(50);
    }
    // The pointer in the far corner of the screen, away from the window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, int16_t(screen->width_in_pixels - 1),
                     int16_t(screen->height_in_pixels - 1));
    xcb_flush(c);

    // Rest begins once a whole second passes with hardly a wake-up (the start-up's work and
    // the events of the pointer leaving are over), or after 20 s at most.
    const QDeadlineTimer settled(20000);
    for (qint64 before = wakeUps(pid); !settled.hasExpired();) {
        QThread::msleep(1000);
        const qint64 now = wakeUps(pid);
        if (now - before <= 1)
            break;
        before = now;
    }
    const qint64 start = wakeUps(pid);
    QThread::msleep(10000);
    const qint64 woken = wakeUps(pid) - start;
    ASSERT_EQ(program.state(), QProcess::Running);
    EXPECT_LT(woken, 10) << "wake-ups in 10 s at rest";

    for (const char* key : {"Genem", "dir0", "LaunchX", "LaunchY"})
        services::DeleteSetting(kSettings, QLatin1String(key));
}

} // namespace
} // namespace quillon::app
