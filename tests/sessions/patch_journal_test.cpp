#include "sessions/patch_journal.h"

#include "platform/binary_file.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace quillon::sessions {
namespace {

using platform::BinaryFile;
using quillon::test::readFile;
using quillon::test::TempFolder;
using quillon::test::writeFile;

const QByteArray kImage = "0123456789abcdefghij";

QList<AppliedPatch> planFor(const QString& path, const QList<cart::DynamicPatch>& patches)
{
    const BinaryFile file(path, BinaryFile::Mode::Read);
    return planPatches(file, patches);
}

bool apply(const QString& path, const QList<AppliedPatch>& plan)
{
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    return writePatches(file, plan);
}

QStringList journalFiles()
{
    return QDir(PatchJournal::folder()).entryList({"launch-*"}, QDir::Files | QDir::Hidden);
}

TEST(PatchJournal, OverlappingPatchesUndoInReverseOrder)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    const QList<AppliedPatch> plan =
        planFor(path, {{3, "XYZ", "???"}, {4, "QQ", "!!"}, {20, "|", "j"}});
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].before, "234");
    EXPECT_EQ(plan[1].before, "YZ"); // what the first patch left there
    EXPECT_EQ(plan[2].before, "j");
    ASSERT_TRUE(apply(path, plan));
    EXPECT_EQ(readFile(path), "01XQQ56789abcdefghi|");
    ASSERT_TRUE(restorePatches(path, plan));
    EXPECT_EQ(readFile(path), kImage);
}

TEST(PatchJournal, RestoresOnlyAFileThatStillHoldsTheWrittenBytes)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    const QList<AppliedPatch> plan = planFor(path, {{3, "XYZ", "???"}, {4, "QQ", "!!"}});
    struct Case
    {
        const char* name;
        QByteArray onDisk; // before the restore; empty: no file
        bool restored;
        QByteArray after;
    } cases[] = {
        {"as patched", "01XQQ56789abcdefghij", true, kImage},
        {"changed inside a patch", "01XQR56789abcdefghij", false, "01XQR56789abcdefghij"},
        {"shorter", "01XQ", false, "01XQ"},
        {"missing", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.onDisk.isEmpty())
            writeFile(path, c.onDisk);
        EXPECT_EQ(restoreIfUnchanged(path, plan), c.restored);
        EXPECT_EQ(readFile(path), c.after);
    }
}

TEST(PatchJournal, JournalRoundTripsAndGoesAway)
{
    const QList<AppliedPatch> plan = {{1, QByteArray("\0|", 2), "ab"}, {7, "x", "y"}};
    PatchJournal journal;
    ASSERT_TRUE(journal.write("/roms/a \"b\".bin", plan));
    const auto contents = PatchJournal::read(journal.filePath());
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->imagePath, "/roms/a \"b\".bin");
    EXPECT_EQ(contents->patches, plan);

    // A journal cut short is no journal.
    TempFolder dir;
    const QByteArray bytes = readFile(journal.filePath());
    const QString cut = dir.write("cut.journal", bytes.left(bytes.size() - 3));
    EXPECT_FALSE(PatchJournal::read(cut));

    journal.remove();
    EXPECT_TRUE(journalFiles().isEmpty());
}

TEST(PatchJournal, StartUpRestoresWhatADeadRunLeftAndSparesTheRest)
{
    TempFolder dir;
    const QString left = dir.write("left.bin", kImage);
    const QString changed = dir.write("changed.bin", kImage);
    const QString running = dir.write("running.bin", kImage);
    auto patchWithJournal = [](const QString& path, PatchJournal& journal) {
        const QList<AppliedPatch> plan = planFor(path, {{5, "PATCH", "?????"}});
        EXPECT_TRUE(journal.write(path, plan));
        EXPECT_TRUE(apply(path, plan));
    };
    {
        PatchJournal dead1;
        PatchJournal dead2;
        patchWithJournal(left, dead1);
        patchWithJournal(changed, dead2);
    } // released without removal: as a program that died
    writeFile(changed, "0123PATCX9abcdefghij");
    PatchJournal alive;
    patchWithJournal(running, alive);
    writeFile(dir.file("garbage"), "x");
    QFile::copy(dir.file("garbage"), PatchJournal::folder() + "/launch-0-0.journal");

    EXPECT_EQ(PatchJournal::recoverLeftBehind(), QStringList{left});
    EXPECT_EQ(readFile(left), kImage);
    EXPECT_EQ(readFile(changed), "0123PATCX9abcdefghij");
    EXPECT_EQ(readFile(running), "0123PATCH9abcdefghij");
    // Only the running launch's journal and its lock are left.
    EXPECT_EQ(journalFiles().size(), 2);
    alive.remove();
    EXPECT_TRUE(journalFiles().isEmpty());
}

// The child of the next test: patches the image named by the environment with a journal, says
// so, and waits to be killed.
TEST(PatchJournalChild, DISABLED_PatchesAndWaitsToBeKilled)
{
    const QString image = qEnvironmentVariable("QUILLON_JOURNAL_CHILD_IMAGE");
    if (image.isEmpty())
        GTEST_SKIP();
    PatchJournal journal;
    const QList<AppliedPatch> plan = planFor(image, {{2, "KILLED", "??????"}});
    ASSERT_TRUE(journal.write(image, plan));
    ASSERT_TRUE(apply(image, plan));
    writeFile(image + ".ready", qgetenv("XDG_CONFIG_HOME"));
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(PatchJournal, KillDuringARunIsUndoneAtTheNextStart)
{
    TempFolder dir;
    const QString image = dir.write("game.bin", kImage);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_JOURNAL_CHILD_IMAGE", image);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=PatchJournalChild.DISABLED_PatchesAndWaitsToBeKilled"});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < 1000 && !QFileInfo::exists(image + ".ready"); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(QFileInfo::exists(image + ".ready"));
    QTest::qWait(50);
    EXPECT_EQ(readFile(image), "0KILLED789abcdefghij");
    child.kill(); // SIGKILL: no clean-up of any kind runs
    child.waitForFinished();

    // The next start looks in its own configuration folder, the child's here.
    const QByteArray own = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", readFile(image + ".ready"));
    const QStringList restored = PatchJournal::recoverLeftBehind();
    qputenv("XDG_CONFIG_HOME", own);
    EXPECT_EQ(restored, QStringList{image});
    EXPECT_EQ(readFile(image), kImage);
}

} // namespace
} // namespace quillon::sessions
