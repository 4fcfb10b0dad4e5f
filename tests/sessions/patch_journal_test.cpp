#include "sessions/patch_journal.h"

#include "platform/binary_file.h"
#include "platform/registry.h"
#include "platform/user_dialogs.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <thread>

#include <unistd.h>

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

Recovery restore(const QString& path, const QList<AppliedPatch>& plan)
{
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    return restoreWhereUnchanged(file, plan);
}

QStringList journalFiles()
{
    return QDir(PatchJournal::folder()).entryList(QDir::Files | QDir::Hidden);
}

// The journal of the one image patched in these tests.
QString onlyJournal()
{
    const QStringList names = QDir(PatchJournal::folder()).entryList({"image-*.journal"});
    return names.size() == 1 ? PatchJournal::folder() + "/" + names[0] : QString();
}

// A stored file as the program lays it out: its magic line, the fields, the magic line again.
QByteArray storedFile(const QByteArray& magic, const std::function<void(QDataStream&)>& fields)
{
    QByteArray out = magic;
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setVersion(QDataStream::Qt_6_0);
    fields(s);
    s << magic;
    return out;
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
    EXPECT_EQ(restore(path, plan).restored, 3);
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
        QByteArray onDisk; // before the recovery
        QByteArray after;
        int restored;
    } cases[] = {
        {"as patched", "01XYRS678PQbcdefghij", kImage, 3},
        {"the second overwritten", "01XYRS678PxbcdefghiJ", "012345678PxbcdefghiJ", 2},
        // The last patch changed: the first, under it, cannot be told apart and stays too.
        {"the overlapping one overwritten", "01XYRz678PQbcdefghij", "01XYRz6789abcdefghij", 1},
        // Never lengthened: the patch past the new end stays out.
        {"shorter", "01XYRS678P", "012345678P", 2},
        {"already given back", kImage, kImage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.onDisk);
        const Recovery r = restore(path, plan);
        EXPECT_EQ(r.restored, c.restored);
        EXPECT_EQ(r.passedOver, 3 - c.restored);
        EXPECT_TRUE(r.unsettled.isEmpty());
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
    const Recovery r = restore(path, entries);
    EXPECT_EQ(r.passedOver, 6);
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
            ASSERT_TRUE(a.applyPatches(path, c.first));
            ASSERT_TRUE(b.applyPatches(dir.path() + "/./game.bin", c.second));
            EXPECT_EQ(readFile(path), c.both);
            PatchJournal& out = firstLeavesFirst ? a : b;
            PatchJournal& last = firstLeavesFirst ? b : a;
            EXPECT_TRUE(out.releaseImage());
            EXPECT_EQ(readFile(path), c.both);
            EXPECT_TRUE(last.releaseImage());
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
        ASSERT_TRUE(survivor.applyPatches(path, {{3, "XY", "??"}}));
        {
            PatchJournal dead;
            ASSERT_TRUE(dead.applyPatches(path, {{1, "DEAD", "????"}}));
        } // its lock goes without a release: as a program that died
        EXPECT_EQ(readFile(path), "DEAD456789abcdefghij");
        survivor.releaseImage(); // the last one out, the dead one not counted
        EXPECT_EQ(readFile(path), kImage);
    }
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.applyPatches(path, {{1, "DEAD", "????"}}));
    }
    // Joining a journal no running launch holds settles it first: the dead one's bytes go.
    PatchJournal next;
    ASSERT_TRUE(next.applyPatches(path, {{3, "XY", "??"}}));
    EXPECT_EQ(readFile(path), "01XY456789abcdefghij");
    next.releaseImage();
    EXPECT_EQ(readFile(path), kImage);
    // The dead launches' lock files go at the next start.
    EXPECT_TRUE(PatchJournal::recoverLeftBehind().restoredImages.isEmpty());
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

// One file through any of its names, hard links and symbolic links alike, has one journal: the
// bytes come back whichever launch leaves last.
TEST(PatchJournal, LaunchesThroughOtherNamesOfOneFileShareItsJournal)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    const QString hard = dir.file("hard.bin");
    const QString soft = dir.file("soft.bin");
    ASSERT_EQ(::link(QFile::encodeName(path), QFile::encodeName(hard)), 0);
    ASSERT_TRUE(QFile::link(path, soft));
    for (const QString& other : {hard, soft}) {
        SCOPED_TRACE(other.toStdString());
        PatchJournal a;
        PatchJournal b;
        ASSERT_TRUE(a.applyPatches(path, {{3, "AAAAA", "?????"}}));
        ASSERT_TRUE(b.applyPatches(other, {{5, "BBBBB", "?????"}}));
        EXPECT_EQ(readFile(path), "01AABBBBB9abcdefghij");
        EXPECT_EQ(QDir(PatchJournal::folder()).entryList({"image-*.journal"}).size(), 1);
        EXPECT_TRUE(a.releaseImage());
        EXPECT_EQ(readFile(path), "01AABBBBB9abcdefghij");
        EXPECT_TRUE(b.releaseImage());
        EXPECT_EQ(readFile(path), kImage);
        EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
    }
}

// What happened to the file's name during the run: the bytes go back to the file that was
// patched, only where they still stand, and never to another file or past an end.
TEST(PatchJournal, ReleaseGivesBackToThePatchedFileOnly)
{
    TempFolder dir;
    const QByteArray other = "ZYXWVUTSRQPONMLKJIHG";
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> during;
        const char* check; // the name read afterwards
        QByteArray after;
    } cases[] = {
        {"replaced by another file",
         [&](const QString& path) {
             writeFile(path + ".tmp", other);
             std::rename(QFile::encodeName(path + ".tmp"), QFile::encodeName(path));
         },
         "game.bin", other},
        {"overwritten in place", [&](const QString& path) { writeFile(path, other); }, "game.bin",
         other},
        {"cut short in place",
         [&](const QString& path) { BinaryFile(path, BinaryFile::Mode::ReadWrite).truncate(8); },
         "game.bin", "01234567"},
        {"renamed", [&](const QString& path) { QFile::rename(path, dir.file("renamed.bin")); },
         "renamed.bin", kImage},
        // The emulator's own write inside the second patch keeps it, and the rest goes back.
        {"written inside a patch",
         [&](const QString& path) {
             BinaryFile f(path, BinaryFile::Mode::ReadWrite);
             f.write(13, "!");
         },
         "game.bin", "0123456789aB!BBfghij"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file("renamed.bin"));
        const QString path = dir.write("game.bin", kImage);
        platform::ScriptedUserDialogs dialogs;
        PatchJournal launch;
        ASSERT_TRUE(launch.applyPatches(path, {{3, "AAAAA", "?????"}, {12, "BBBB", "????"}}));
        c.during(path);
        EXPECT_TRUE(launch.releaseImage());
        EXPECT_EQ(readFile(dir.file(c.check)), c.after);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
        EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
    }
}

TEST(PatchJournal, StartUpSettlesWhatDeadRunsLeftAndSparesTheRest)
{
    TempFolder dir, away;
    platform::ScriptedUserDialogs dialogs;
    const QString left = dir.write("left.bin", kImage);
    const QString partly = dir.write("partly.bin", kImage);
    const QString renamed = dir.write("renamed.bin", kImage);
    const QString gone = dir.write("gone.bin", kImage);
    const QString running = dir.write("running.bin", kImage);
    {
        PatchJournal dead1, dead2, dead3, dead4;
        ASSERT_TRUE(dead1.applyPatches(left, {{5, "PATCH", "?????"}}));
        ASSERT_TRUE(dead2.applyPatches(partly, {{1, "AB", "??"}, {11, "CD", "??"}}));
        ASSERT_TRUE(dead3.applyPatches(renamed, {{2, "R", "?"}}));
        ASSERT_TRUE(dead4.applyPatches(gone, {{2, "G", "?"}}));
    }
    writeFile(partly, "AB23456789XDcdefghij"); // the emulator wrote over the second patch
    QFile::rename(renamed, dir.file("now.bin"));
    // Moved to another folder: not found by its names.
    QFile::rename(gone, away.file("gone.bin"));
    PatchJournal alive;
    ASSERT_TRUE(alive.applyPatches(running, {{5, "PATCH", "?????"}}));

    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    QStringList restored = report.restoredImages;
    restored.sort();
    EXPECT_EQ(restored, (QStringList{left, dir.file("now.bin"), partly}));
    EXPECT_EQ(readFile(left), kImage);
    EXPECT_EQ(readFile(partly), "0123456789XDcdefghij");
    EXPECT_EQ(readFile(dir.file("now.bin")), kImage);
    EXPECT_EQ(readFile(running), "0123PATCH9abcdefghij");
    // The missing file is named with what it keeps.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{keptPatchesMessage(gone, "it was not found", {{2, "G", "1"}})});
    EXPECT_TRUE(dialogs.lastMessage().contains("at positions 2 (1 bytes)"));

    // Once it is back, a later start settles it.
    QFile::rename(away.file("gone.bin"), gone);
    EXPECT_EQ(PatchJournal::recoverLeftBehind().restoredImages, QStringList{gone});
    EXPECT_EQ(readFile(gone), kImage);
    alive.releaseImage();
    EXPECT_EQ(readFile(running), kImage);
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

// Journals that were read whole but hold nonsense are deleted, and the user told that their
// bytes are lost; a count that the file's bytes cannot fill allocates nothing (an allocation of
// that size fails the run under the address sanitizer).
TEST(PatchJournal, DamagedJournalIsDeletedAndTold)
{
    TempFolder dir;
    const QString path = dir.write("game.bin", kImage);
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.applyPatches(path, {{2, "AB", "??"}}));
    }
    const QString journal = onlyJournal();
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray whole = readFile(journal);
    // Identity (16 bytes) and the path list's count (4 bytes) follow the first line.
    const qsizetype paths = whole.indexOf('\n') + 1 + 16;
    QByteArray hugeCount = whole;
    hugeCount.replace(paths, 4, QByteArray::fromHex("fffffff0"));
    QByteArray hugeHolders = whole;
    const qsizetype holders = paths + 4 + 4 + path.size() * 2;
    hugeHolders.replace(holders, 4, QByteArray::fromHex("fffffff0"));
    const QByteArray cases[] = {"not a journal", whole.left(whole.size() - 3), hugeCount,
                                hugeHolders};
    for (const QByteArray& bytes : cases) {
        platform::ScriptedUserDialogs dialogs;
        writeFile(journal, bytes);
        PatchJournal::recoverLeftBehind();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{damagedJournalMessage(journal)});
        EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
    }
    EXPECT_EQ(readFile(path), "0AB3456789abcdefghij");
}

TEST(PatchJournal, JournalEntryNearTheTopOfThePositionRangeIsPassedOver)
{
    TempFolder dir;
    platform::ScriptedUserDialogs dialogs;
    const QString path = dir.write("game.bin", kImage);
    // A dead launch's journal with one entry whose end would overflow.
    {
        PatchJournal dead;
        ASSERT_TRUE(dead.applyPatches(path, {{2, "AB", "??"}}));
    }
    const QString journal = onlyJournal();
    QByteArray bytes = readFile(journal);
    // Entries are position (8 bytes, most significant first), written and before bytes; the
    // entry's position 2 becomes 2^63 - 2.
    const QByteArray entry =
        QByteArray::fromHex("0000000000000002") + QByteArray::fromHex("00000002") + "AB";
    const qsizetype at = bytes.indexOf(entry);
    ASSERT_GE(at, 0);
    bytes.replace(at, 8, QByteArray::fromHex("7ffffffffffffffe"));
    writeFile(journal, bytes);

    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    EXPECT_TRUE(report.restoredImages.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(readFile(path), "0AB3456789abcdefghij");
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

// The journals of the earlier formats, in their place beside the settings store, are settled at
// start by the same rule, and their lock and record files go.
TEST(PatchJournal, StartUpSettlesJournalsOfTheEarlierFormats)
{
    TempFolder dir;
    platform::ScriptedUserDialogs dialogs;
    const QString first = dir.write("first.bin", "01AB456789abcdefghij");
    const QString second = dir.write("second.bin", "0123456789abCDefghij");
    const QString store = QFileInfo(platform::Registry::current().filePath()).absolutePath();
    QDir().mkpath(store + "/journal");
    const auto write = [](const QString& path, const QByteArray& magic,
                          const std::function<void(QDataStream&)>& fields) {
        writeFile(path, storedFile(magic, fields));
    };
    const auto entry = [](QDataStream& s, qint64 at, const QByteArray& w, const QByteArray& b) {
        s << quint32(1) << at << w << b;
    };
    write(store + "/launch-4242-1.journal", "QUILLON PATCH JOURNAL 1\n",
          [&](QDataStream& s) { s << first, entry(s, 3, "AB", "23"); });
    writeFile(store + "/launch-4242-1.journal.lock", ""); // left by a program that died
    write(store + "/journal/image-0123.journal", "QUILLON PATCH JOURNAL 2\n", [&](QDataStream& s) {
        s << second << QStringList{"launch-4242-2"};
        entry(s, 13, "CD", "cd");
    });
    const QString privateFolder = dir.file("quillon-old");
    const QString copy = dir.write("quillon-old/game.bin", kImage);
    write(store + "/journal/launch-4242-2.record", "QUILLON LAUNCH RECORD 1\n",
          [&](QDataStream& s) { s << privateFolder << QStringList{copy}; });
    writeFile(store + "/journal/launch-4242-2.record.lock", "");
    writeFile(store + "/journal/.image-0123.journal.0123abcd.part", "half");

    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    QStringList restored = report.restoredImages;
    restored.sort();
    EXPECT_EQ(restored, (QStringList{first, second}));
    EXPECT_EQ(readFile(first), kImage);
    EXPECT_EQ(readFile(second), kImage);
    EXPECT_EQ(report.deletedFolders, QStringList{privateFolder});
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    EXPECT_FALSE(QFileInfo::exists(store + "/journal"));
    EXPECT_TRUE(QDir(store).entryList({"launch-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
}

// A hidden name in the earlier journal folder too short to be a replacement of a file there is
// no one's: it stays, and so does the folder.
TEST(PatchJournal, ShortHiddenNameInTheEarlierFolderIsLeft)
{
    const QString store = QFileInfo(platform::Registry::current().filePath()).absolutePath();
    QDir().mkpath(store + "/journal");
    writeFile(store + "/journal/.x.part", "not ours");
    PatchJournal::recoverLeftBehind();
    EXPECT_EQ(readFile(store + "/journal/.x.part"), QByteArray("not ours"));
}

// A journal and an extraction record that a program of the current layout left when it was
// killed, built here from their bytes, are settled at start, and its replacement and lock files
// go. Names that are all suffix belong to no file: they stay, and nothing is made for them.
TEST(PatchJournal, StartUpSettlesWhatTheCurrentLayoutStored)
{
    TempFolder dir;
    platform::ScriptedUserDialogs dialogs;
    const QString path = dir.write("game.bin", "0AB3456789abcdefghij");
    const std::optional<platform::FileIdentity> id = platform::identityOfPath(path);
    ASSERT_TRUE(id);
    const QString folder = PatchJournal::folder();
    QDir().mkpath(folder);
    const QString journal = QStringLiteral("%1/image-%2-%3.journal")
                                .arg(folder)
                                .arg(id->device, 0, 16)
                                .arg(id->inode, 0, 16);
    writeFile(journal, storedFile("QUILLON PATCH JOURNAL 3\n", [&](QDataStream& s) {
                  s << id->device << id->inode << QStringList{path} << QStringList{"launch-1-1"};
                  s << quint32(1) << qint64(2) << QByteArray("AB") << QByteArray("12");
              }));
    const QString extracted = dir.file("quillon-AbC123");
    const QString copy = dir.write("quillon-AbC123/game.bin", kImage);
    dir.write("quillon-AbC123/game.srm", "saved");
    writeFile(folder + "/extract-1-1.record",
              storedFile("QUILLON EXTRACTION RECORD 1\n", [&](QDataStream& s) {
                  s << extracted << quint8(2) << QStringList{copy};
              }));

    writeFile(journal + ".new", "half");
    writeFile(folder + "/extract-1-1.record.lock", "");
    writeFile(folder + "/.new", "");
    writeFile(folder + "/.lock", "");

    const PatchJournal::RecoveryReport report = PatchJournal::recoverLeftBehind();
    EXPECT_EQ(report.restoredImages, QStringList{path});
    EXPECT_EQ(readFile(path), kImage);
    EXPECT_TRUE(report.deletedFolders.isEmpty()); // the saved game keeps it
    EXPECT_EQ(QDir(extracted).entryList(QDir::Files), QStringList{"game.srm"});
    EXPECT_EQ(journalFiles(), (QStringList{".lock", ".new"}));
    EXPECT_EQ(QDir(folder + "/..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"journal"});
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.lastMessage().toStdString();
}

// The child of the cross-program tests: with the journal folder of the parent, patches the image
// named by the environment as a launch does, says so, and waits for the go file (or to be
// killed), then leaves the image.
TEST(PatchJournalChild, DISABLED_HoldsAnImage)
{
    const QString image = qEnvironmentVariable("QUILLON_JOURNAL_CHILD_IMAGE");
    if (image.isEmpty())
        GTEST_SKIP();
    qputenv("XDG_STATE_HOME", qgetenv("QUILLON_JOURNAL_CHILD_STATE"));
    PatchJournal journal;
    ASSERT_TRUE(journal.applyPatches(image, {{2, "KILLED", "??????"}}));
    writeFile(image + ".ready", "ready");
    for (int i = 0; i < 1500 && !QFileInfo::exists(image + ".go"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(journal.releaseImage());
}

class ChildHolder
{
public:
    explicit ChildHolder(const QString& image) : m_image(image)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_JOURNAL_CHILD_IMAGE", image);
        env.insert("QUILLON_JOURNAL_CHILD_STATE", qEnvironmentVariable("XDG_STATE_HOME"));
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
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();

    // Killed while another launch holds the image too: that launch, last out, restores.
    QFile::remove(image + ".ready");
    ChildHolder child(image);
    ASSERT_TRUE(child.waitUntilPatched());
    PatchJournal own;
    ASSERT_TRUE(own.applyPatches(image, {{12, "OWN", "???"}}));
    child.kill();
    own.releaseImage();
    EXPECT_EQ(readFile(image), kImage);
    PatchJournal::recoverLeftBehind(); // the killed launch's lock file
    EXPECT_TRUE(journalFiles().isEmpty()) << journalFiles().join(' ').toStdString();
}

} // namespace
} // namespace quillon::sessions
