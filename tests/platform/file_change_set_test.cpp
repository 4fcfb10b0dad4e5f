#include "platform/file_change_set.h"

#include "platform/change_journal.h"
#include "platform/file_ops.h"
#include "support/fault_sweep.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon::platform;
using quillon::test::TempFolder;

namespace {

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The records and their parts in the folder of changes (owner files aside: this program's own
// lasts while it runs).
QStringList recordsIn(const QString& folder)
{
    QStringList names = namesIn(folder);
    names.removeIf([](const QString& name) { return name.startsWith("owner-"); });
    return names;
}

quint64 inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A folder of ROMs and a library beside it: game.bin in the library, reached through a symlink
// and a hard link from the ROM folder.
struct LinkedFiles
{
    LinkedFiles()
    {
        QDir().mkpath(root.file("library"));
        QDir().mkpath(root.file("roms"));
        game = root.write("library/game.bin", "old bytes");
        QFile::link(QStringLiteral("../library/game.bin"), root.file("roms/sym.bin"));
        ::link(QFile::encodeName(game).constData(),
               QFile::encodeName(root.file("roms/hard.bin")).constData());
    }
    TempFolder root;
    QString game;
};

} // namespace

// Whatever name the new content is written through, the file behind it changes: a symlink
// stays a symlink to the changed file, and a file with other names is changed in place, so
// every name sees it. Nothing is left beside either.
TEST(FileChangeSet, NewContentReachesTheFileANameRefersTo)
{
    for (const char* name : {"roms/sym.bin", "roms/hard.bin", "library/game.bin"}) {
        SCOPED_TRACE(name);
        LinkedFiles files;
        const quint64 inode = inodeOf(files.game);
        FileChangeSet set;
        BinaryFile* out = set.replace(files.root.file(QLatin1String(name)));
        ASSERT_NE(out, nullptr);
        ASSERT_TRUE(out->write(1, QByteArray("new content")));
        EXPECT_EQ(files.root.read("library/game.bin"), QByteArray("old bytes"));
        ASSERT_TRUE(set.commit()) << set.errorString().toStdString();

        EXPECT_TRUE(QFileInfo(files.root.file("roms/sym.bin")).isSymLink());
        for (const char* seen : {"roms/sym.bin", "roms/hard.bin", "library/game.bin"})
            EXPECT_EQ(files.root.read(QLatin1String(seen)), QByteArray("new content")) << seen;
        EXPECT_EQ(inodeOf(files.game), inode); // in place: it has two names
        EXPECT_EQ(namesIn(files.root.file("roms")), (QStringList{"hard.bin", "sym.bin"}));
        EXPECT_EQ(namesIn(files.root.file("library")), QStringList{"game.bin"});
        EXPECT_TRUE(recordsIn(changesFolder()).isEmpty());
    }
}

TEST(FileChangeSet, AFileWithOneNameIsReplacedWholeAndKeepsItsPermissions)
{
    TempFolder dir;
    const QString target = dir.write("out.bin", "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    {
        FileChangeSet dropped;
        ASSERT_NE(dropped.replace(target), nullptr);
        EXPECT_EQ(namesIn(dir.path()).size(), 2);
    }
    EXPECT_EQ(namesIn(dir.path()), QStringList{"out.bin"});

    FileChangeSet set;
    BinaryFile* out = set.replace(target);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->write(1, QByteArray("new")));
    ASSERT_TRUE(set.commit());
    EXPECT_EQ(dir.read("out.bin"), QByteArray("new"));
    EXPECT_EQ(QFile::permissions(target) &
                  (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(namesIn(dir.path()), QStringList{"out.bin"});

    // A file without its owner's write permission is never replaced, as it is never written.
    QFile::setPermissions(target, QFile::ReadOwner);
    FileChangeSet refused;
    EXPECT_EQ(refused.replace(target), nullptr);
    EXPECT_EQ(refused.edit(target), nullptr);
    EXPECT_EQ(refused.failedPath(), target);
    EXPECT_FALSE(refused.errorString().isEmpty());
    EXPECT_EQ(dir.read("out.bin"), QByteArray("new"));
}

// An edit writes only the bytes that changed, into the file itself: a byte another program
// wrote meanwhile elsewhere in the file stays, and every name sees the edit.
TEST(FileChangeSet, AnEditWritesOnlyWhatChangedIntoTheFileItself)
{
    LinkedFiles files;
    const quint64 inode = inodeOf(files.game);
    FileChangeSet set;
    BinaryFile* copy = set.edit(files.root.file("roms/sym.bin"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->read(1, 9), QByteArray("old bytes"));
    ASSERT_TRUE(copy->write(1, QByteArray("NEW")));
    {
        BinaryFile other(files.game, BinaryFile::Mode::ReadWrite);
        ASSERT_TRUE(other.write(9, QByteArray("S")));
    }
    EXPECT_EQ(files.root.read("library/game.bin"), QByteArray("old byteS"));
    ASSERT_TRUE(set.commit());
    EXPECT_EQ(files.root.read("roms/hard.bin"), QByteArray("NEW byteS"));
    EXPECT_TRUE(QFileInfo(files.root.file("roms/sym.bin")).isSymLink());
    EXPECT_EQ(inodeOf(files.game), inode);

    // Growing and cutting short.
    for (const auto& [length, result] :
         {std::pair<qint64, QByteArray>{4, "NEW "}, {12, QByteArray("NEW \0\0\0\0\0\0\0!", 12)}}) {
        FileChangeSet resize;
        BinaryFile* c = resize.edit(files.game);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->truncate(4));
        if (length > 4) {
            ASSERT_TRUE(c->write(length, QByteArray("!")));
        }
        ASSERT_TRUE(resize.commit());
        EXPECT_EQ(files.root.read("library/game.bin"), result);
    }
}

// ---------------------------------------------------------------- what a killed program left

namespace {

// A record as a program that died at its stage left it: its owner file is there, unlocked.
void leaveRecord(const ChangeList& list, const QString& owner = QStringLiteral("999999-0badf00d"))
{
    QDir().mkpath(changesFolder());
    quillon::test::writeFile(changesFolder() + QStringLiteral("/owner-") + owner + ".lock", {});
    static int n = 0;
    quillon::test::writeFile(changesFolder() +
                                 QStringLiteral("/set-%1-%2.record").arg(owner).arg(++n),
                             encodeChangeList(list));
}

struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
};

Identity identityOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

FileChange renameOf(const QString& temp, const QString& target, const QString& backup = {})
{
    FileChange c;
    c.kind = FileChange::Kind::Rename;
    c.temp = QFile::encodeName(temp);
    c.target = QFile::encodeName(target);
    c.backup = QFile::encodeName(backup);
    const Identity id = identityOf(QFileInfo::exists(temp) ? temp : target);
    c.device = id.device;
    c.inode = id.inode;
    return c;
}

} // namespace

// The next start settles what a killed program left: the temporary files of a write go, a
// change under way is put back (where the bytes written are still there), a finished one only
// loses its backups. A running program's record is left alone.
TEST(ChangeJournal, TheNextStartSettlesWhatAKilledProgramLeft)
{
    TempFolder dir;
    // Writing: only a temporary file.
    dir.write(".a.bin.00000001.part", "half");
    leaveRecord({ChangeList::Stage::Writing,
                 {renameOf(dir.file(".a.bin.00000001.part"), dir.file("a.bin"))}});
    // Committing a set: b.bin already replaced (its old file in the backup), c.bin not yet.
    dir.write("b.bin", "new b");
    const FileChange b =
        renameOf(dir.file(".b.bin.1.part"), dir.file("b.bin"), dir.file(".b.bin.1.old"));
    dir.write(".b.bin.1.old", "old b");
    dir.write("c.bin", "old c");
    dir.write(".c.bin.2.part", "new c");
    const FileChange c =
        renameOf(dir.file(".c.bin.2.part"), dir.file("c.bin"), dir.file(".c.bin.2.old"));
    // and d.bin edited in place: its first stretch written, the other one changed since by
    // someone else, and grown by three bytes.
    dir.write("d.bin", "NEWxx-someone+++");
    FileChange d;
    d.kind = FileChange::Kind::InPlace;
    d.target = QFile::encodeName(dir.file("d.bin"));
    d.device = identityOf(dir.file("d.bin")).device;
    d.inode = identityOf(dir.file("d.bin")).inode;
    d.lengthBefore = 13;
    d.lengthAfter = 16;
    d.ranges = {{0, "old", "NEW"}, {6, "ab", "cd"}, {13, {}, "+++"}};
    leaveRecord({ChangeList::Stage::Committing, {b, c, d}});
    // Committed: only the backup is left over.
    dir.write("e.bin", "new e");
    dir.write(".e.bin.3.old", "old e");
    leaveRecord(
        {ChangeList::Stage::Committed,
         {renameOf(dir.file(".e.bin.3.part"), dir.file("e.bin"), dir.file(".e.bin.3.old"))}});
    // A running program: its owner file is locked.
    dir.write(".f.bin.4.part", "in the works");
    QDir().mkpath(changesFolder());
    const QString liveOwner = changesFolder() + QStringLiteral("/owner-1-live0000.lock");
    quillon::test::writeFile(liveOwner, {});
    const int lock = ::open(QFile::encodeName(liveOwner).constData(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    leaveRecord(
        {ChangeList::Stage::Writing, {renameOf(dir.file(".f.bin.4.part"), dir.file("f.bin"))}},
        QStringLiteral("1-live0000"));
    // And a record cut short.
    quillon::test::writeFile(changesFolder() + QStringLiteral("/set-999998-0badf00d-1.record"),
                             encodeChangeList({}).left(10));

    clearUnfinishedChanges();

    EXPECT_EQ(dir.read("b.bin"), QByteArray("old b"));
    EXPECT_EQ(dir.read("c.bin"), QByteArray("old c"));
    EXPECT_EQ(dir.read("d.bin"), QByteArray("oldxx-someone"));
    EXPECT_EQ(dir.read("e.bin"), QByteArray("new e"));
    EXPECT_EQ(namesIn(dir.path()),
              (QStringList{".f.bin.4.part", "b.bin", "c.bin", "d.bin", "e.bin"}));
    const QStringList left = recordsIn(changesFolder());
    EXPECT_EQ(left.size(), 1) << left.join(' ').toStdString(); // the running program's
    EXPECT_FALSE(QFile::exists(changesFolder() + "/owner-999999-0badf00d.lock"));
    EXPECT_TRUE(QFile::exists(liveOwner));
    ::close(lock);
    clearUnfinishedChanges();
    EXPECT_TRUE(recordsIn(changesFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(liveOwner));
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"b.bin", "c.bin", "d.bin", "e.bin"}));
}

// The owner lock lies in the state folder as it is named when a change is made: after the
// folder is named anew (as every test names its own), changes are recorded there.
TEST(ChangeJournal, TheOwnerLockFollowsTheStateFolder)
{
    const QByteArray own = qgetenv("XDG_STATE_HOME");
    for (int i = 0; i < 2; ++i) {
        TempFolder state;
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        TempFolder files;
        const QString game = files.write(QStringLiteral("game.bin"), "old bytes");
        FileChangeSet set;
        BinaryFile* edit = set.edit(game);
        ASSERT_NE(edit, nullptr) << set.errorString().toStdString();
        ASSERT_TRUE(edit->write(1, QByteArray("new")));
        EXPECT_TRUE(set.commit()) << set.errorString().toStdString();
        EXPECT_EQ(files.read(QStringLiteral("game.bin")), QByteArray("new bytes"));
    }
    qputenv("XDG_STATE_HOME", own);
}

TEST(ChangeJournal, RecordsAreReadWholeOrNotAtAll)
{
    FileChange c;
    c.kind = FileChange::Kind::InPlace;
    c.target = "/roms/g\xff.bin"; // names are bytes
    c.ranges = {{3, "ab", "cd"}, {9, {}, "tail"}};
    c.lengthBefore = 9;
    c.lengthAfter = 13;
    const QByteArray bytes = encodeChangeList({ChangeList::Stage::Committing, {c}});
    ChangeList back;
    ASSERT_TRUE(decodeChangeList(bytes, back));
    ASSERT_EQ(back.changes.size(), 1);
    EXPECT_EQ(back.changes[0].target, c.target);
    EXPECT_EQ(back.changes[0].ranges.size(), 2);
    EXPECT_EQ(back.changes[0].ranges[1].after, QByteArray("tail"));
    for (qsizetype n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decodeChangeList(bytes.left(n), back)) << n;
    // A count that the bytes cannot fill ends with them.
    QByteArray huge = bytes;
    huge[qsizetype(std::strlen("QUILLON FILE CHANGES 1\n")) + 1] = char(0x7f);
    EXPECT_FALSE(decodeChangeList(huge, back));
}

TEST(ChangeJournal, ChangedRangesJoinNearStretchesAndKeepTheTails)
{
    const struct
    {
        QByteArray before, after;
        QList<qint64> offsets;
    } cases[] = {
        {"abcdef", "abcdef", {}},
        {"abcdef", "aXcdeY", {1}}, // near stretches are one
        {QByteArray(100, 'a'), QByteArray(50, 'a') + 'b' + QByteArray(49, 'a'), {50}},
        {QByteArray("x") + QByteArray(60, 'a') + "x",
         QByteArray("y") + QByteArray(60, 'a') + "y",
         {0, 61}},
        {"abc", "abcdef", {3}},
        {"abcdef", "abX", {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.left(20).toStdString());
        const QList<ByteRange> ranges = changedRanges(c.before, c.after);
        QList<qint64> offsets;
        QByteArray rebuilt = c.before;
        for (const ByteRange& r : ranges) {
            offsets << r.offset;
            rebuilt.replace(r.offset, r.before.size(), r.after);
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(rebuilt, c.after);
    }
}

// ---------------------------------------------------------------- one fault at a time

namespace {

const QByteArray kOldA = "old volume A";
const QByteArray kOldB = "old volume B";
const QByteArray kOldC = "old header C and its data";

// The files of the sweep: a, b (b with a second name) replaced, c edited.
void makeSweepFiles(const quillon::test::SweepPlace& place)
{
    place.clear();
    quillon::test::writeFile(place.file("a.1"), kOldA);
    quillon::test::writeFile(place.file("a.2"), kOldB);
    ::link(QFile::encodeName(place.file("a.2")).constData(),
           QFile::encodeName(place.file("b.2")).constData());
    quillon::test::writeFile(place.file("c.bin"), kOldC);
}

} // namespace

TEST(FileChangeSetChild, DISABLED_ReplacesTwoAndEditsOne)
{
    using quillon::test::SweepChild;
    if (!SweepChild::enter())
        GTEST_SKIP();
    FileChangeSet set;
    BinaryFile* a = set.replace(SweepChild::file("a.1"));
    BinaryFile* b = a ? set.replace(SweepChild::file("a.2")) : nullptr;
    BinaryFile* c = b ? set.edit(SweepChild::file("c.bin")) : nullptr;
    const bool ok = c && a->write(1, QByteArray("new volume A, longer")) &&
                    b->write(1, QByteArray("new B")) && c->write(5, QByteArray("HEADER")) &&
                    set.commit();
    SweepChild::report(ok ? QStringLiteral("ok") : QStringLiteral("failed: ") + set.errorString());
}

// Every open, write, sync, rename, unlink and lock of the set, made to fail or to kill the
// program in turn: the three files are all old or all new once the next start has run, a
// failure is told, and nothing is left beside them.
TEST(FileChangeSet, OneFaultAtAnyCallLeavesEveryFileOldOrNew)
{
    const quillon::test::SweepPlace place;
    const auto state = [&] {
        return QStringList{QString::fromUtf8(quillon::test::readFile(place.file("a.1"))),
                           QString::fromUtf8(quillon::test::readFile(place.file("a.2"))),
                           QString::fromUtf8(quillon::test::readFile(place.file("b.2"))),
                           QString::fromUtf8(quillon::test::readFile(place.file("c.bin")))};
    };
    const QStringList oldState = {kOldA, kOldB, kOldB, kOldC};
    const QStringList newState = {"new volume A, longer", "new B", "new B",
                                  "old HEADER C and its data"};
    int trials = 0;
    quillon::test::sweepFaults(
        "FileChangeSetChild.DISABLED_ReplacesTwoAndEditsOne", place,
        {"open", "write", "pwrite", "fsync", "rename", "unlink", "ftruncate", "flock", "link"},
        {"EIO", "KILL"}, [&] { makeSweepFiles(place); },
        [&](const quillon::test::SweepTrial& trial) {
            ++trials;
            if (!trial.killed) {
                EXPECT_EQ(quillon::test::joined(state()),
                          quillon::test::joined(trial.report == "ok" ? newState : oldState))
                    << trial.report.toStdString();
            }
            place.asNextStart([] { clearUnfinishedChanges(); });
            const QStringList now = state();
            EXPECT_TRUE(now == oldState || now == newState) << quillon::test::joined(now);
            EXPECT_EQ(place.names(), (QStringList{"a.1", "a.2", "b.2", "c.bin"}));
            EXPECT_TRUE(place.records().isEmpty()) << quillon::test::joined(place.records());
        });
    EXPECT_GT(trials, 20);
}
