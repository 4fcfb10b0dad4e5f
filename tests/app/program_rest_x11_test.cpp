// The real program on an X server of its own sleeps at rest: with a folder listed and the
// pointer away from its window it hardly wakes. Wake-ups are counted, not timed, so a busy
// machine does not change the figure: each time one of its threads blocks and is woken again,
// the kernel counts a voluntary context switch.
#include "services/settings_store.h"
#include "support/private_display.h"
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

TEST(ProgramAtRest, SleepsWithAFolderListedAndThePointerAway)
{
    // A display of the test's own: other tests' windows coming and going on a shared one would
    // wake the program (focus, root properties) and be counted as its own doing.
    const quillon::test::PrivateDisplay privateDisplay;
    const QByteArray display = privateDisplay.name();
    if (display.isEmpty())
        GTEST_SKIP() << "no Xvfb to give the program a display of its own";
    quillon::test::TestDisplay x(display);
    ASSERT_TRUE(x.ok());
    xcb_connection_t* c = x.connection();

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
    while (x.windowsOf(pid).empty()) {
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
