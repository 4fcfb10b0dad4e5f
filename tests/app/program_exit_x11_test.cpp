// The real program on the private test X server: closing its window and the termination
// signals end it quickly in every state, with its unload steps and launch clean-up done.
#include "app/program_on_display.h"
#include "services/settings_store.h"
#include "sessions/launch_standins.h"
#include "sessions/patch_journal.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace quillon::browser {
namespace {

using quillon::test::TempFolder;
using sessions::test::romImage;
using sessions::test::storePatch;

const QString kSettings = QStringLiteral("Settings");

using quillon::test::ClientWindow;
using quillon::test::waitFor;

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

class ProgramExitX11 : public quillon::test::ProgramOnDisplay
{
protected:
    void TearDown() override
    {
        if (m_emulatorPid > 0) {
            ::kill(-m_emulatorPid, SIGKILL); // its own process group
            ::kill(m_emulatorPid, SIGKILL);
        }
        ProgramOnDisplay::TearDown();
    }

    // Starts the program with the path of an image (romImage(0x4000, seed)) that has a dynamic
    // patch, and answers the pid of the sleeping emulator it starts; 0 when none started.
    pid_t startPathLaunch(int seed)
    {
        original = romImage(0x4000, seed);
        image = roms.write(QStringLiteral("game.bin"), original);
        // A name no running check takes for an emulator, so programs of other tests ask nothing.
        const QString emulator = emus.file(QStringLiteral("sleeper.exe"));
        if (!quillon::test::writeScript(emulator, kSleepingEmulator))
            return 0;
        services::SaveSetting(kSettings, QStringLiteral("Genem"), emulator);
        services::SaveSetting(kSettings, QStringLiteral("ativapatch"), QStringLiteral("1"));
        storePatch(QStringLiteral("game.bin|p"), "301|PATCHED|" + original.mid(300, 7));
        const QString pidFile = log.file(QStringLiteral("pid"));
        start({image}, log.path());
        if (waitFor([&] { return QFile::exists(pidFile); }, 10000))
            m_emulatorPid = pid_t(quillon::test::readFile(pidFile).trimmed().toInt());
        return m_emulatorPid;
    }

    TempFolder roms, emus, log;
    QByteArray original; // the image's bytes before the start
    QString image;

private:
    pid_t m_emulatorPid = 0;
};

// A folder with one image: the start selects it and shows its preview beside the main window.
// However the program is ended, it ends at once and the preview stores where it stood.
TEST_F(ProgramExitX11, ClosingTheWindowOrASignalEndsItAndThePreviewStoresItsPlace)
{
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
        ClientWindow main, preview;
        ASSERT_TRUE(waitForMainAndPreview(main, preview))
            << "the main window and its preview are shown";

        QElapsedTimer clock;
        clock.start();
        if (c.signal == kCloseBox)
            x->requestClose(main.id);
        else
            ::kill(static_cast<pid_t>(program.processId()), c.signal);
        ASSERT_TRUE(endsInTime(clock));

        EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("prevX")),
                  QString::number(preview.frame.x() * 15));
        EXPECT_EQ(services::GetSetting(kSettings, QStringLiteral("prevY")),
                  QString::number(preview.frame.y() * 15));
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

// A signal during the start with a path ends the program at once, not when the emulator ends;
// the emulator goes on, and the image gets its dynamically patched bytes back first.
TEST_F(ProgramExitX11, SignalDuringThePathLaunchRestoresTheImageAndLeavesTheEmulator)
{
    const pid_t emulatorPid = startPathLaunch(7);
    ASSERT_GT(emulatorPid, 0) << "the emulator was started";
    QByteArray patched = original;
    patched.replace(300, 7, "PATCHED");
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

// Closing the window during the start with a path ends the program at once, not when the
// emulator ends, and the image gets its dynamically patched bytes back first.
TEST_F(ProgramExitX11, ClosingTheWindowDuringThePathLaunchEndsItAndRestoresTheImage)
{
    const pid_t emulatorPid = startPathLaunch(8);
    ASSERT_GT(emulatorPid, 0) << "the emulator was started";
    ClientWindow main;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const ClientWindow& w : shown())
                if (!w.transient)
                    main = w;
            return main.id != 0;
        },
        15000))
        << "the main window shows during the run";
    ASSERT_NE(log.read(QStringLiteral("image")), original);

    QElapsedTimer clock;
    clock.start();
    x->requestClose(main.id);
    ASSERT_TRUE(endsInTime(clock));
    EXPECT_EQ(quillon::test::readFile(image), original);
    EXPECT_EQ(::kill(emulatorPid, 0), 0) << "the emulator still runs";
}

// A path whose bytes are not UTF-8 is refused with its message, even where a file whose name is
// its text exists: that other file is not launched.
TEST_F(ProgramExitX11, PathThatTextCannotHoldIsRefused)
{
    original = romImage(0x4000, 9);
    quillon::test::writeFile(QFile::decodeName(QFile::encodeName(roms.path()) + "/game\xff.bin"),
                             original);
    const QString twin = roms.write(QStringLiteral("game\uFFFD.bin"), original);
    const QString emulator = emus.file(QStringLiteral("recorder.exe"));
    ASSERT_TRUE(quillon::test::writeScript(emulator, quillon::test::kRecorderScript));
    services::SaveSetting(kSettings, QStringLiteral("Genem"), emulator);
    services::SaveSetting(kSettings, QStringLiteral("ativapatch"), QStringLiteral("1"));
    storePatch(QStringLiteral("game\uFFFD.bin|p"), "301|PATCHED|" + original.mid(300, 7));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("QUILLON_TEST_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    // The byte 0xff can only reach the program through the shell's printf.
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1$(printf '\\377').bin\""),
                   quillon::test::binaryFolder() + QStringLiteral("/quillon"),
                   roms.file(QStringLiteral("game"))});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return !shown().empty(); }, 15000)) << "the message shows";
    QElapsedTimer clock;
    clock.start();
    x->requestClose(shown().front().id);
    ASSERT_TRUE(program.waitForFinished(kEndWithinMs));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(emus.file(QStringLiteral("argv")))) << "no emulator ran";
    EXPECT_EQ(quillon::test::readFile(twin), original);
}

} // namespace
} // namespace quillon::browser
