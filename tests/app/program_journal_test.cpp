// The real program, several at once or killed at any step, on images with dynamic patches: the
// user's file always gets its bytes back.
#include "sessions/launch_standins.h"
#include "sessions/patch_journal.h"
#include "support/fault_injection.h"
#include "support/private_display.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include <unistd.h>

namespace quillon::app {
namespace {

using quillon::test::readFile;
using quillon::test::TempFolder;
using quillon::test::writeFile;

const QString kSettings = QStringLiteral("Settings");

// The programs' display: an X server of the test's own, so their running check sees no emulator
// that other programs of the machine run, and never asks. Set by the fixture.
QByteArray g_display;

// The emulator: a name no running check takes for one. It copies the image it is given into
// $STANDIN_LOG/image and, when $STANDIN_LOG/wait exists, says it runs and waits for go. Under a
// planned fault it does nothing, so the fault stays the program's.
const QByteArray kEmulator =
    "#!/bin/sh\n"
    "[ -n \"$QUILLON_FAULT\" ] && exit 0\n"
    "for a in \"$@\"; do [ -f \"$a\" ] && cp -- \"$a\" \"$STANDIN_LOG/image.part\" && "
    "mv -- \"$STANDIN_LOG/image.part\" \"$STANDIN_LOG/image\"; done\n"
    "if [ -f \"$STANDIN_LOG/wait\" ]; then\n"
    "  : > \"$STANDIN_LOG/running\"\n"
    "  n=0; while [ ! -f \"$STANDIN_LOG/go\" ] && [ $n -lt 1500 ]; do sleep 0.02; n=$((n+1)); "
    "done\n"
    "fi\n"
    "exit 0\n";

// The settings a program started with XDG_CONFIG_HOME = configHome finds: the emulator and the
// stored patches, by value name.
void prepareSettings(const QString& configHome, const QString& emulator,
                     const QList<std::pair<QString, QByteArray>>& patches)
{
    const QByteArray own = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
    services::SaveSetting(kSettings, QStringLiteral("Genem"), emulator);
    services::SaveSetting(kSettings, QStringLiteral("ativapatch"), QStringLiteral("1"));
    sessions::test::clearPatches();
    for (const auto& [name, value] : patches)
        sessions::test::storePatch(name, value);
    qputenv("XDG_CONFIG_HOME", own);
}

// One run of the real program with a path, on the offscreen platform.
class Program
{
public:
    Program(const QString& path, const QString& configHome, const QString& log,
            const std::optional<quillon::test::Fault>& fault = {}, const QString& fired = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(g_display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("STANDIN_LOG"), log);
        if (fault)
            quillon::test::addFault(env, *fault, fired);
        m_process.setProcessEnvironment(env);
        m_clock.start();
        m_process.start(quillon::test::binaryFolder() + QStringLiteral("/quillon"), {path});
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Ended by itself with code 0; a message nobody answers keeps it running.
    bool endsWell(int ms = 15000)
    {
        const bool ended = m_process.waitForFinished(ms);
        m_elapsed = m_clock.elapsed();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool ends(int ms = 15000) { return m_process.waitForFinished(ms); }
    qint64 elapsed() const { return m_elapsed; }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
    qint64 m_elapsed = 0;
};

constexpr int kRunMs = 10000;

bool waitForFile(const QString& path, int ms)
{
    for (int i = 0; i < ms / 10 && !QFileInfo::exists(path); ++i)
        QTest::qWait(10);
    return QFileInfo::exists(path);
}

// The program with its emulator running (waiting for go); nothing when it never got there.
std::unique_ptr<Program> running(const QString& path, const QString& configHome, const QString& log)
{
    auto program = std::make_unique<Program>(path, configHome, log);
    if (!waitForFile(log + QStringLiteral("/running"), kRunMs))
        return nullptr;
    return program;
}

QStringList journalEntries()
{
    return QDir(sessions::PatchJournal::folder())
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class ProgramJournal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = std::make_unique<quillon::test::PrivateDisplay>();
        if (display->name().isEmpty())
            GTEST_SKIP() << "no Xvfb to give the programs a display of their own";
        g_display = display->name();
        emulator = emus.file(QStringLiteral("runner.exe"));
        ASSERT_TRUE(quillon::test::writeScript(emulator, kEmulator));
        original = sessions::test::romImage(0x4000, 5);
        image = roms.write(QStringLiteral("game.bin"), original);
    }

    std::unique_ptr<quillon::test::PrivateDisplay> display;
    TempFolder roms, emus, configs;
    QString emulator;
    QString image;
    QByteArray original;
};

// One file reached by two names with their own stored patches, or launched by two programs with
// their own settings folders: each program finds the same journal, so whichever ends first, the
// last one out gives back every byte.
TEST_F(ProgramJournal, OneFileThroughTwoNamesOrTwoSettingsFoldersGetsItsBytesBack)
{
    const QString link = roms.file(QStringLiteral("link.bin"));
    ASSERT_EQ(::link(QFile::encodeName(image), QFile::encodeName(link)), 0);
    QByteArray both = original;
    both.replace(299, 7, "AAAAAAA");
    both.replace(301, 7, "BBBBBBB");
    for (const bool twoConfigs : {false, true}) {
        SCOPED_TRACE(twoConfigs ? "two settings folders, one name"
                                : "two names, one settings folder");
        TempFolder log1, log2;
        const QString config1 = configs.file(QStringLiteral("one"));
        const QString config2 = twoConfigs ? configs.file(QStringLiteral("two")) : config1;
        const QString second = twoConfigs ? image : link;
        const QByteArray a = "300|AAAAAAA|???????";
        const QByteArray b = "302|BBBBBBB|???????";
        if (twoConfigs) {
            prepareSettings(config1, emulator, {{"game.bin|p", a}});
            prepareSettings(config2, emulator, {{"game.bin|p", b}});
        } else {
            prepareSettings(config1, emulator, {{"game.bin|p", a}, {"link.bin|p", b}});
        }
        writeFile(log1.file(QStringLiteral("wait")), "");
        writeFile(log2.file(QStringLiteral("wait")), "");

        std::unique_ptr<Program> first = running(image, config1, log1.path());
        ASSERT_TRUE(first);
        std::unique_ptr<Program> other = running(second, config2, log2.path());
        ASSERT_TRUE(other);
        EXPECT_EQ(readFile(image), both);

        writeFile(log1.file(QStringLiteral("go")), "");
        ASSERT_TRUE(first->endsWell());
        EXPECT_EQ(readFile(image), both) << "the other program still runs on it";
        writeFile(log2.file(QStringLiteral("go")), "");
        ASSERT_TRUE(other->endsWell());
        EXPECT_EQ(readFile(image), original);
        EXPECT_TRUE(journalEntries().isEmpty()) << journalEntries().join(' ').toStdString();
    }
}

// The program killed at each lock, write, sync, rename, unlink and truncation of a patched
// launch: the next start gives the bytes back at once, runs its own patched launch and leaves
// nothing of the dead one in the journal folder.
TEST_F(ProgramJournal, KilledAtAnyStepOfAPatchedLaunchTheNextStartSettlesIt)
{
    const QString config = configs.file(QStringLiteral("one"));
    prepareSettings(config, emulator, {{"game.bin|p", "300|PATCHED|???????"}});
    QByteArray patched = original;
    patched.replace(299, 7, "PATCHED");

    // A start with a patched launch: how long it took when it ran the patched image and ended
    // well, -1 otherwise.
    const auto launch = [&]() -> qint64 {
        TempFolder log;
        Program run(image, config, log.path());
        if (!run.endsWell(kRunMs))
            return -1;
        return log.read(QStringLiteral("image")) == patched ? run.elapsed() : -1;
    };
    qint64 floor = 0;
    for (int i = 0; i < 2; ++i) {
        const qint64 t = launch();
        ASSERT_GE(t, 0) << "a clean launch runs the patched image";
        floor = std::max(floor, t);
    }

    int kills = 0;
    for (const char* call :
         {"flock", "pwrite", "fsync", "fdatasync", "rename", "unlink", "ftruncate"}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(call)).arg(nth).toStdString());
            TempFolder faults;
            const QString fired = faults.file(QStringLiteral("fired"));
            TempFolder log;
            Program killed(
                image, config, log.path(),
                quillon::test::Fault{QLatin1String(call), nth, QStringLiteral("KILL"), {}}, fired);
            ASSERT_TRUE(killed.ends(kRunMs)) << "the program was killed, or ended";
            if (!QFileInfo::exists(fired))
                break;
            ++kills;
            const qint64 next = launch();
            ASSERT_GE(next, 0) << "the next start refuses nothing";
            EXPECT_EQ(readFile(image), original);
            EXPECT_TRUE(journalEntries().isEmpty()) << journalEntries().join(' ').toStdString();
            // Slower than a clean start by more than a second only when the machine is too: a
            // clean start right after is as slow then.
            if (next > floor + 1000) {
                EXPECT_GE(launch() + 1000, next) << "the start waited for a dead program";
            }
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(kills, 10);
}

} // namespace
} // namespace quillon::app
