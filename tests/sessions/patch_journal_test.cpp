#include "sessions/patch_journal.h"

#include "platform/binary_file.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace quillon::sessions {
namespace {

using platform::BinaryFile;
using quillon::test::readFile;
using quillon::test::TempFolder;
using quillon::test::writeFile;

const QByteArray kImage = "0123456789abcdefghij";
constexpr qint64 kTop = std::numeric_limits<qint64>::max();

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
    return QDir(PatchJournal::folder()).entryList(QDir::Files | QDir::Hidden);
}

TEST(PatchJournal, OverlappingPatchesUndoInReverseOrder)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    // Patches past the end, near the top of the position range, are left out of the plan.
    const QList<AppliedPatch> plan = planFor(path, {{3, "XYZ", "???"},
                                                    {kTop - 1, "ab", "??"},
                                                    {4, "QQ", "!!"},
                                                    {20, "|", "j"},
                                                    {21, "x", "?"}});
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].before, "234");
    EXPECT_EQ(plan[1].before, "YZ"); // what the first patch left there
    EXPECT_EQ(plan[2].before, "j");
    ASSERT_TRUE(apply(path, plan));
    EXPECT_EQ(readFile(path), "01XQQ56789abcdefghi|");
    ASSERT_TRUE(restorePatches(path, plan));
    EXPECT_EQ(readFile(path), kImage);
}

TEST(PatchJournal, RecoveryUndoesEachPatchThatStillHoldsItsBytes)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    // Two apart, and a third over the end of the first.
    const QList<AppliedPatch> plan =
        planFor(path, {{3, "XYZ", "???"}, {10, "PQ", "??"}, {5, "RS", "??"}});
    ASSERT_EQ(plan.size(), 3);
    struct Case
    {
        const char* name;
        QByteArray onDisk; // before the recovery; empty: no file
        QByteArray after;
        int restored;
        int unsettled;
    } cases[] = {
        {"as patched", "01XYRS678PQbcdefghij", kImage, 3, 0},
        {"the second overwritten", "01XYRS678PxbcdefghiJ", "012345678PxbcdefghiJ", 2, 0},
        // The last patch changed: the first, under it, cannot be told apart and stays too.
        {"the overlapping one overwritten", "01XYRz678PQbcdefghij", "01XYRz6789abcdefghij", 1, 0},
        {"shorter", "01XYRS678P", "012345678P", 2, 0},
        {"missing", "", "", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.onDisk.isEmpty())
            writeFile(path, c.onDisk);
        const Recovery r = restoreWhereUnchanged(path, plan);
        EXPECT_EQ(r.restored, c.restored);
        EXPECT_EQ(r.unsettled.size(), c.unsettled);
        EXPECT_EQ(readFile(path), c.after);
    }
}

TEST(PatchJournal, RecoverySkipsEntriesThatCannotFitTheFile)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    const QList<AppliedPatch> entries = {
        {kTop, "ab", "cd"}, {kTop - 1, "ab", "cd"}, {kTop / 2, "ab", "cd"}, {0, "a", "b"},
        {19, "xyz", "abc"}, {2, "long", "sh"},      {3, "2", "?"}, // the one that fits: byte 3
                                                                   // holds "2", undone to "?"
    };
    const Recovery r = restoreWhereUnchanged(path, entries);
    EXPECT_EQ(r.skipped, 6);
    EXPECT_EQ(r.restored, 1);
    EXPECT_TRUE(r.unsettled.isEmpty());
    EXPECT_EQ(readFile(path), "01?3456789abcdefghij");
}

// Two launches of one image in one program, joining and leaving in every order, with the same,
// different and overlapping patches: while either runs the image holds the patches of both,
// once both have left it is as it was, and no journal is left.
TEST(PatchJournal, TwoLaunchesOfOneImageInAnyOrderLeaveItUnchanged)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    struct Case
    {
        const char* name;
        QList<cart::DynamicPatch> first, second;
        QByteArray both;
    } cases[] = {
        {"same", {{3, "XYZ", "234"}}, {{3, "XYZ", "234"}}, "01XYZ56789abcdefghij"},
        {"different", {{3, "XYZ", "234"}}, {{10, "PQ", "9a"}}, "01XYZ5678PQbcdefghij"},
        {"overlapping", {{3, "XYZ", "234"}}, {{4, "QQ", "34"}}, "01XQQ56789abcdefghij"},
    };
    for (const Case& c : cases) {
        for (const bool firstLeavesFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (firstLeavesFirst ? ", first out first" : ""));
            PatchJournal a;
            PatchJournal b;
            ASSERT_TRUE(a.open() && b.open());
            ASSERT_TRUE(a.applyPatches(path, c.first));
            ASSERT_TRUE(b.applyPatches(dir.path() + "/./game.bin", c.second));
            EXPECT_EQ(readFile(path), c.both);
            PatchJournal& out = firstLeavesFirst ? a : b;
            PatchJournal& last = firstLeavesFirst ? b : a;
            out.releaseImage();
            out.remove();
            EXPECT_EQ(readFile(path), c.both);
            last.releaseImage();
            last.remove();
            EXPECT_EQ(readFile(path), kImage);
            EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
        }
    }
}

TEST(PatchJournal, LaunchThatEndedWithoutCleanUpCountsAsGone)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    {
        PatchJournal survivor;
        ASSERT_TRUE(survivor.open());
        ASSERT_TRUE(survivor.applyPatches(path, {{3, "XY", "??"}}));
        {
            PatchJournal dead;
            ASSERT_TRUE(dead.open());
            ASSERT_TRUE(dead.applyPatches(path, {{1, "DEAD", "????"}}));
        } // its lock goes without a release: as a program that died
        EXPECT_EQ(readFile(path), "DEAD456789abcdefghij");
        survivor.releaseImage(); // the last one out, the dead one not counted
        survivor.remove();
        EXPECT_EQ(readFile(path), kImage);
    }
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.open());
        ASSERT_TRUE(dead.applyPatches(path, {{1, "DEAD", "????"}}));
    }
    // Joining a journal no running launch holds settles it first: the dead one's bytes go.
    PatchJournal next;
    ASSERT_TRUE(next.open());
    ASSERT_TRUE(next.applyPatches(path, {{3, "XY", "??"}}));
    EXPECT_EQ(readFile(path), "01XY456789abcdefghij");
    next.releaseImage();
    next.remove();
    EXPECT_EQ(readFile(path), kImage);
    // The dead launches' empty records go at the next start.
    EXPECT_TRUE(PatchJournal::recoverLeftBehind().restoredImages.isEmpty());
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

TEST(PatchJournal, StartUpSettlesWhatDeadRunsLeftAndSparesTheRest)
{
    TempFolder dir;
    const QString left = dir.write("left.bin", kImage);
    const QString partly = dir.write("partly.bin", kImage);
    const QString gone = dir.file("gone.bin");
    writeFile(gone, kImage);
    const QString running = dir.write("running.bin", kImage);
    {
        PatchJournal dead1, dead2, dead3;
        ASSERT_TRUE(dead1.open() && dead2.open() && dead3.open());
        ASSERT_TRUE(dead1.applyPatches(left, {{5, "PATCH", "?????"}}));
        ASSERT_TRUE(dead2.applyPatches(partly, {{1, "AB", "??"}, {11, "CD", "??"}}));
        ASSERT_TRUE(dead3.applyPatches(gone, {{2, "G", "?"}}));
    }
    writeFile(partly, "AB23456789XDcdefghij"); // the emulator wrote over the second patch
    const QString moved = dir.file("moved.bin");
    QFile::rename(gone, moved);
    PatchJournal alive;
    ASSERT_TRUE(alive.open());
    ASSERT_TRUE(alive.applyPatches(running, {{5, "PATCH", "?????"}}));
    writeFile(PatchJournal::folder() + "/image-0.journal", "not a journal");

    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    QStringList restored = report.restoredImages;
    restored.sort();
    EXPECT_EQ(restored, (QStringList{left, partly}));
    EXPECT_EQ(readFile(left), kImage);
    EXPECT_EQ(readFile(partly), "0123456789XDcdefghij");
    EXPECT_EQ(readFile(running), "0123PATCH9abcdefghij");

    // The missing image's journal is kept: once the file is back, a later start settles it.
    QFile::rename(moved, gone);
    EXPECT_EQ(PatchJournal::recoverLeftBehind().restoredImages, QStringList{gone});
    EXPECT_EQ(readFile(gone), kImage);
    alive.releaseImage();
    alive.remove();
    EXPECT_EQ(readFile(running), kImage);
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

TEST(PatchJournal, JournalEntryNearTheTopOfThePositionRangeIsSkipped)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    // A dead launch's journal with one sound entry and one whose end would overflow.
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.open());
        ASSERT_TRUE(dead.applyPatches(path, {{2, "AB", "??"}}));
    }
    const QStringList names = QDir(PatchJournal::folder()).entryList({"image-*.journal"});
    ASSERT_EQ(names.size(), 1);
    const QString journal = PatchJournal::folder() + "/" + names[0];
    QByteArray bytes = readFile(journal);
    // Entries are position (8 bytes, most significant first), written and before bytes; the
    // sound entry's position 2 becomes 2^63 - 2.
    const QByteArray entry =
        QByteArray::fromHex("0000000000000002") + QByteArray::fromHex("00000002") + "AB";
    const qsizetype at = bytes.indexOf(entry);
    ASSERT_GE(at, 0);
    bytes.replace(at, 8, QByteArray::fromHex("7ffffffffffffffe"));
    writeFile(journal, bytes);

    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    EXPECT_EQ(report.skippedEntries, 1);
    EXPECT_TRUE(report.restoredImages.isEmpty());
    EXPECT_EQ(readFile(path), "0AB3456789abcdefghij");
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

// The child of the cross-program tests: with the journal folder of the parent, patches the image
// named by the environment as a launch does, says so, and waits for the go file (or to be
// killed), then leaves the image.
TEST(PatchJournalChild, DISABLED_HoldsAnImage)
{
    const QString image = qEnvironmentVariable("QUILLON_JOURNAL_CHILD_IMAGE");
    if (image.isEmpty())
        GTEST_SKIP();
    qputenv("XDG_CONFIG_HOME", qgetenv("QUILLON_JOURNAL_CHILD_CONFIG"));
    PatchJournal journal;
    ASSERT_TRUE(journal.open());
    ASSERT_TRUE(journal.applyPatches(image, {{2, "KILLED", "??????"}}));
    writeFile(image + ".ready", "ready");
    for (int i = 0; i < 1500 && !QFileInfo::exists(image + ".go"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    journal.releaseImage();
    journal.remove();
}

class ChildHolder
{
public:
    explicit ChildHolder(const QString& image) : m_image(image)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_JOURNAL_CHILD_IMAGE", image);
        env.insert("QUILLON_JOURNAL_CHILD_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_also_run_disabled_tests",
                         "--gtest_filter=PatchJournalChild.DISABLED_HoldsAnImage"});
    }
    ~ChildHolder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool waitUntilPatched()
    {
        for (int i = 0; i < 1000 && !QFileInfo::exists(m_image + ".ready"); ++i)
            QTest::qWait(10);
        return QFileInfo::exists(m_image + ".ready");
    }
    bool leave()
    {
        writeFile(m_image + ".go", "go");
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }
    void kill()
    {
        m_process.kill(); // SIGKILL: no clean-up of any kind runs
        m_process.waitForFinished();
    }

private:
    QString m_image;
    QProcess m_process;
};

TEST(PatchJournal, LaunchesInTwoProgramsShareTheImage)
{
    TempFolder dir;
    for (const bool childLeavesFirst : {true, false}) {
        SCOPED_TRACE(childLeavesFirst ? "the other program leaves first" : "this one first");
        const QString image = dir.write("game.bin", kImage);
        QFile::remove(image + ".ready");
        QFile::remove(image + ".go");
        ChildHolder child(image);
        ASSERT_TRUE(child.waitUntilPatched());
        PatchJournal own;
        ASSERT_TRUE(own.open());
        ASSERT_TRUE(own.applyPatches(image, {{12, "OWN", "???"}}));
        EXPECT_EQ(readFile(image), "0KILLED789aOWNefghij");
        if (childLeavesFirst) {
            ASSERT_TRUE(child.leave());
            EXPECT_EQ(readFile(image), "0KILLED789aOWNefghij");
            own.releaseImage();
        } else {
            own.releaseImage();
            EXPECT_EQ(readFile(image), "0KILLED789aOWNefghij");
            ASSERT_TRUE(child.leave());
        }
        own.remove();
        EXPECT_EQ(readFile(image), kImage);
        EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
    }
}

TEST(PatchJournal, KillDuringARunIsUndoneByTheLastOneOutOrTheNextStart)
{
    TempFolder dir;
    // Killed alone: the next start restores.
    const QString image = dir.write("game.bin", kImage);
    {
        ChildHolder child(image);
        ASSERT_TRUE(child.waitUntilPatched());
        EXPECT_EQ(readFile(image), "0KILLED789abcdefghij");
        child.kill();
    }
    EXPECT_EQ(PatchJournal::recoverLeftBehind().restoredImages, QStringList{image});
    EXPECT_EQ(readFile(image), kImage);

    // Killed while another launch holds the image too: that launch, last out, restores.
    QFile::remove(image + ".ready");
    ChildHolder child(image);
    ASSERT_TRUE(child.waitUntilPatched());
    PatchJournal own;
    ASSERT_TRUE(own.open());
    ASSERT_TRUE(own.applyPatches(image, {{12, "OWN", "???"}}));
    child.kill();
    own.releaseImage();
    own.remove();
    EXPECT_EQ(readFile(image), kImage);
    PatchJournal::recoverLeftBehind(); // the killed launch's record
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

} // namespace
} // namespace quillon::sessions
