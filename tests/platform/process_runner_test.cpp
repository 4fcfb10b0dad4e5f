/*
 * Starts small shell scripts as child processes and checks how they are launched, how waiting for
 * them behaves and what happens when they cannot run. The recorder script leaves its arguments and
 * working folder in files beside itself, which the tests read back afterwards. PATH and the
 * process folder are shared by the whole test process, so a test that changes either one puts it
 * back.
 */
#include "platform/process_runner.h"

#include "platform/process_folder.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using test::readArgs;
using test::readFile;
using test::TempFolder;
using test::writeScript;

// Sets PATH for one test.
class PathGuard
{
public:
    explicit PathGuard(const QString& path) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathGuard() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

TEST(ProcessRunner, RunsInTheGivenFolderWithExactArguments)
{
    TempFolder dir;
    const QString program = dir.file("x.exe");
    ASSERT_TRUE(writeScript(program, test::kRecorderScript));
    // The working folder differs from the program's folder, so a child started in the wrong one is
    // noticed.
    TempFolder work;
    // Spaces, brackets, an empty argument and non-ASCII letters would be changed or lost if the
    // arguments went through a shell or were joined and split again.
    const QStringList args = {"/roms/Sonic The Hedgehog (U) [!].bin", "", "-frame", "ünï"};

    ChildProcess child = ProcessRunner::start(program, args, work.path());
    ASSERT_TRUE(child.isStarted());
    EXPECT_EQ(ProcessRunner::waitForExit(child), RunOutcome::Ended);
    EXPECT_EQ(child.exitCode(), 3);
    EXPECT_EQ(readArgs(dir.file("argv")), args);
    EXPECT_EQ(
        QFileInfo(QString::fromLocal8Bit(readFile(dir.file("cwd")).trimmed())).canonicalFilePath(),
        QFileInfo(work.path()).canonicalFilePath());
}

TEST(ProcessRunner, RelativeProgramIsTakenFromProcessFolder)
{
    TempFolder dir;
    ASSERT_TRUE(writeScript(dir.file("x.exe"), test::kRecorderScript));
    const QString before = ProcessFolder();
    setProcessFolder(dir.path());
    const RunOutcome outcome = ProcessRunner::runAndWait("x.exe", {"a"}, dir.path());
    // Restored before the checks, so a failing check cannot leave the folder changed for later
    // tests.
    setProcessFolder(before);
    EXPECT_EQ(outcome, RunOutcome::Ended);
    EXPECT_EQ(readArgs(dir.file("argv")), QStringList{"a"});
}

TEST(ProcessRunner, FailsToStartWhatCannotRun)
{
    TempFolder dir;
    test::writeFile(dir.file("plain.exe"), "#!/bin/sh\nexit 0\n"); // not executable
    QDir().mkpath(dir.file("folder.exe"));
    // Executable but without a "#!" line. The kernel refuses to execute such text; a shell would
    // run it as a script, which must not happen here.
    ASSERT_TRUE(writeScript(dir.file("noshebang.exe"), "echo hi\n"));
    for (const char* name : {"missing.exe", "plain.exe", "folder.exe", "noshebang.exe"}) {
        ChildProcess child = ProcessRunner::start(dir.file(name), {}, dir.path());
        EXPECT_FALSE(child.isStarted()) << name;
        EXPECT_NE(child.startError(), 0) << name;
        EXPECT_EQ(ProcessRunner::waitForExit(child), RunOutcome::FailedToStart);
    }
    EXPECT_EQ(ProcessRunner::runAndWait(dir.file("x.exe"), {}, dir.file("no-such-folder")),
              RunOutcome::FailedToStart);
    EXPECT_EQ(ProcessRunner::runAndWait(QString(), {}, QString()), RunOutcome::FailedToStart);
}

TEST(ProcessRunner, WindowsProgramGoesThroughWineOnPath)
{
    TempFolder tools;
    ASSERT_TRUE(writeScript(tools.file("wine"), test::kRecorderScript));
    TempFolder dir;
    const QString program = dir.file("kgen.exe");
    // The length is given because the data contains zero bytes: without it the array would end
    // after the first three.
    ASSERT_TRUE(test::writeFile(program, QByteArray("MZ\x90\0\3\0\0\0", 8)));

    {
        PathGuard path(tools.path() + QStringLiteral(":/usr/bin:/bin"));
        EXPECT_EQ(ProcessRunner::runAndWait(program, {"-E", "a b"}, dir.path()), RunOutcome::Ended);
        EXPECT_EQ(readArgs(tools.file("argv")), (QStringList{program, "-E", "a b"}));
    }
    {
        TempFolder empty;
        // PATH now names just an empty folder, so no wine can be found.
        PathGuard path(empty.path());
        EXPECT_EQ(ProcessRunner::runAndWait(program, {}, dir.path()), RunOutcome::FailedToStart);
    }
    // Not "MZ": never handed to wine.
    ASSERT_TRUE(test::writeFile(program, "ZM not a program"));
    // The first run left this file behind, and the last check relies on its absence.
    QFile::remove(tools.file("argv"));
    // wine can be found again, so the failure below comes from the file's first bytes and not from
    // PATH.
    PathGuard path(tools.path());
    EXPECT_EQ(ProcessRunner::runAndWait(program, {}, dir.path()), RunOutcome::FailedToStart);
    EXPECT_FALSE(QFileInfo::exists(tools.file("argv")));
}

TEST(ProcessRunner, ChattyChildDoesNotHang)
{
    TempFolder dir;
    const QString program = dir.file("chatty.exe");
    // Four million bytes on each stream are far more than a pipe holds, so the child would block
    // if its output went to a pipe that nobody read. The final read needs its input to be at an
    // end, or the script would wait there.
    ASSERT_TRUE(writeScript(program, "#!/bin/sh\n"
                                     "head -c 4000000 /dev/zero | tr '\\0' x\n"
                                     "head -c 4000000 /dev/zero | tr '\\0' y >&2\n"
                                     "read line\n"
                                     "exit 0\n"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ProcessRunner::runAndWait(program, {}, dir.path()), RunOutcome::Ended);
    EXPECT_LT(clock.elapsed(), 60000);
}

TEST(ProcessRunner, EventsRunDuringTheWaitAndNestedWaitsReturnInOrder)
{
    TempFolder dir;
    const QString outer = dir.file("outer.exe");
    const QString inner = dir.file("inner.exe");
    ASSERT_TRUE(writeScript(outer, "#!/bin/sh\nsleep 0.3\n"));
    ASSERT_TRUE(writeScript(inner, "#!/bin/sh\nsleep 1\n"));

    QStringList order;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // Runs inside the outer wait, because that wait processes events. The inner child starts at
    // about 50 ms and ends near 1050 ms, while the outer one is done at 300 ms. The outer wait
    // lies below the inner one on the call stack, so it cannot return first, hence "inner" before
    // "outer".
    QTimer::singleShot(50, [&] {
        EXPECT_EQ(ProcessRunner::runAndWait(inner, {}, dir.path()), RunOutcome::Ended);
        order << "inner";
    });
    ChildProcess child = ProcessRunner::start(outer, {}, dir.path());
    EXPECT_EQ(ProcessRunner::waitForExit(child), RunOutcome::Ended);
    order << "outer";
    EXPECT_EQ(order, (QStringList{"inner", "outer"}));
    // About a second at one tick per 20 ms gives some 50 ticks, so 10 leaves room for a slow
    // machine.
    EXPECT_GT(ticks, 10); // the window's timers kept running
}

TEST(ProcessRunner, QuittingEndsTheWaitAndLeavesTheChildRunning)
{
    TempFolder dir;
    const QString program = dir.file("long.exe");
    // The script writes under a name with its process id and then renames it, so "done" appears
    // complete and two running copies do not share a temporary file.
    ASSERT_TRUE(writeScript(program,
                            "#!/bin/sh\nsleep 2\nd=$(dirname \"$0\")\n"
                            "echo done > \"$d/done.$$\" && mv -f \"$d/done.$$\" \"$d/done\"\n"));

    // Starts as a value the test does not expect, so a wait that never ran cannot pass.
    RunOutcome outcome = RunOutcome::Ended;
    qint64 pid = 0;
    // The wait is started from within exec(), since QCoreApplication::exit() acts on a running
    // event loop.
    QTimer::singleShot(0, [&] {
        ChildProcess child = ProcessRunner::start(program, {}, dir.path());
        pid = child.pid();
        QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
        outcome = ProcessRunner::waitForExit(child);
    });
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::exec();
    EXPECT_EQ(outcome, RunOutcome::Interrupted);
    // Below the child's two-second sleep, so the wait cannot have returned because the child
    // ended.
    EXPECT_LT(clock.elapsed(), 1800);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))); // still there

    // Later waits work normally again.
    EXPECT_EQ(ProcessRunner::runAndWait(program, {}, dir.path()), RunOutcome::Ended);
    EXPECT_TRUE(QFileInfo::exists(dir.file("done")));
}

TEST(ProcessRunner, DetachedStartAndShell)
{
    TempFolder dir;
    ASSERT_TRUE(writeScript(dir.file("x.exe"), test::kRecorderScript));
    EXPECT_EQ(ProcessRunner::startDetached(dir.file("none.exe"), {}, dir.path()), 0);

    const QString before = ProcessFolder();
    setProcessFolder(dir.path());
    // The quotes keep "a b" together as one argument, and the relative path is found through the
    // process folder set above. An empty, blank or unknown command gives 0.
    EXPECT_GT(Shell("./x.exe \"a b\" c"), 0);
    EXPECT_EQ(Shell(""), 0);
    EXPECT_EQ(Shell("   "), 0);
    EXPECT_EQ(Shell("no-such-program-anywhere"), 0);
    setProcessFolder(before);
    // The recorder writes argv before cwd.
    test::readRecord(dir.file("cwd"));
    EXPECT_EQ(readArgs(dir.file("argv")), (QStringList{"a b", "c"}));
}

} // namespace
} // namespace quillon::platform
