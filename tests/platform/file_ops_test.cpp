/*
 * Copies, moves, deletes and renames real files in a temporary folder, then checks three things:
 * the returned result, the dialogs shown and the bytes left on disk. The scripted dialogs object
 * is not passed to FileOps, so a test creates it and queues its answers before the call that asks.
 * Its message list grows over the object's lifetime, so later counts include the earlier
 * questions.
 */
#include "platform/file_ops.h"

#include "platform/user_dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quillon::platform;
using quillon::test::TempFolder;

namespace {

// Reads the variable on each call. With it unset the path would be /Trash/files at the root, so
// the test environment has to set it.
QString trashFiles()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
}

// Names in a folder, hidden ones included, so a left-over temporary file shows.
QStringList entries(const QString& folder)
{
    // The System filter adds dangling links and FIFOs, and sorting by name lets callers compare
    // with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(FileOps, CopyAsksBeforeReplacingAndLeavesNoTemporaryFile)
{
    TempFolder dir;
    const QString source = dir.write("src/game.bin", "new bytes");
    const QString target = dir.write("dst/game.bin", "old");
    // The execute bit is set on the source alone, so finding it on the target at the end shows
    // that the copy carried the permissions over.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    {
        // The inner scope ends this dialogs object before the next one is made, so the second copy
        // starts with an empty message list and again expects exactly one.
        ScriptedUserDialogs ui;
        ui.answer(kAnswerNo);
        const FileOpResult r = FileOps().copy({source}, dir.file("dst"));
        EXPECT_TRUE(r.cancelled());
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(dir.read("dst/game.bin"), QByteArray("old"));
    }
    ScriptedUserDialogs ui;
    ui.answer(kAnswerYes);
    const FileOpResult r = FileOps().copy({source}, dir.file("dst"));
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].style, kMsgYesNoExclamation);
    EXPECT_EQ(dir.read("dst/game.bin"), QByteArray("new bytes"));
    EXPECT_EQ(dir.read("src/game.bin"), QByteArray("new bytes"));
    EXPECT_EQ(entries(dir.file("dst")), QStringList{"game.bin"});
    EXPECT_TRUE(QFileInfo(target).permissions().testFlag(QFile::ExeOwner));
}

TEST(FileOps, CopyToANewNameAsksNothing)
{
    TempFolder dir;
    const QString a = dir.write("a.bin", "A");
    const QString b = dir.write("b.bin", "B");
    // The folder must exist first: an existing folder receives the sources under their own names,
    // while a path that does not exist yet, such as out/renamed.bin, is the new file name itself.
    QDir().mkpath(dir.file("out"));
    ScriptedUserDialogs ui;
    EXPECT_TRUE(FileOps().copy({a, b}, dir.file("out")).ok());
    EXPECT_TRUE(FileOps().copy({a}, dir.file("out/renamed.bin")).ok());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(entries(dir.file("out")), (QStringList{"a.bin", "b.bin", "renamed.bin"}));
}

TEST(FileOps, CopyOntoItselfFailsAndKeepsTheFile)
{
    TempFolder dir;
    const QString source = dir.write("game.bin", "data");
    ScriptedUserDialogs ui;
    // The target is the folder that already holds the source, so the destination works out to the
    // source file itself. Opening it for writing would empty it before it was read.
    const FileOpResult r = FileOps().copy({source}, dir.path());
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(ui.messages.size(), 1u); // the error, no replace question
    EXPECT_EQ(dir.read("game.bin"), QByteArray("data"));
    EXPECT_EQ(entries(dir.path()), QStringList{"game.bin"});
}

TEST(FileOps, MoveRenamesReplacesOnlyWhenAgreedAndIsDoneOnItself)
{
    TempFolder dir;
    const QString source = dir.write("a.bin", "A");
    const QString other = dir.write("b.bin", "B");
    ScriptedUserDialogs ui;

    // Unlike a copy onto itself, this counts as success, because the file is already where it was
    // asked to be.
    EXPECT_TRUE(FileOps().move({source}, source).ok()); // no work, no question
    EXPECT_TRUE(FileOps().move({source}, dir.path()).ok());
    EXPECT_TRUE(ui.messages.empty());

    ui.answer(kAnswerNo);
    EXPECT_TRUE(FileOps().move({source}, other).cancelled());
    EXPECT_EQ(dir.read("a.bin"), QByteArray("A"));
    EXPECT_EQ(dir.read("b.bin"), QByteArray("B"));

    // The same source can be used again because the refused move left both files in place.
    ui.answer(kAnswerYes);
    EXPECT_TRUE(FileOps().move({source}, other).ok());
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(dir.read("b.bin"), QByteArray("A"));

    QDir().mkpath(dir.file("sub"));
    // After the replacement, b.bin holds "A", so that is the content expected in the subfolder.
    EXPECT_TRUE(FileOps().move({other}, dir.file("sub")).ok());
    EXPECT_EQ(dir.read("sub/b.bin"), QByteArray("A"));
}

TEST(FileOps, DeleteGoesToTheTrashOrForGood)
{
    TempFolder dir;
    const QString kept = dir.write("kept.bin", "K");
    const QString trashed = dir.write("trashed.bin", "T");
    const QString gone = dir.write("gone.bin", "G");
    ScriptedUserDialogs ui;

    ui.answer(kAnswerNo);
    EXPECT_TRUE(FileOps().remove({kept}, false).cancelled());
    EXPECT_TRUE(QFile::exists(kept));

    ui.answer(kAnswerYes);
    EXPECT_TRUE(FileOps().remove({trashed}, false).ok());
    EXPECT_FALSE(QFile::exists(trashed));
    EXPECT_EQ(quillon::test::readFile(trashFiles() + "/trashed.bin"), QByteArray("T"));

    ui.answer(kAnswerYes);
    EXPECT_TRUE(FileOps().remove({gone}, true).ok());
    EXPECT_FALSE(QFile::exists(gone));
    EXPECT_FALSE(QFile::exists(trashFiles() + "/gone.bin"));
    // One question for each of the three deletions, the refused one included, which makes index 2
    // the question for the permanent one.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_TRUE(ui.messages[2].text.contains("permanently"));
}

TEST(FileOps, RenameNeverReplaces)
{
    TempFolder dir;
    const QString a = dir.write("a.bin", "A");
    const QString b = dir.write("b.bin", "B");
    ScriptedUserDialogs ui;
    // No answer is queued, since an existing target is an error here and not something to agree
    // to.
    const FileOpResult r = FileOps().rename(a, b);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(ui.messages.size(), 1u); // the error only
    EXPECT_EQ(dir.read("a.bin"), QByteArray("A"));
    EXPECT_EQ(dir.read("b.bin"), QByteArray("B"));

    EXPECT_TRUE(FileOps().rename(a, dir.file("c.bin")).ok());
    EXPECT_EQ(dir.read("c.bin"), QByteArray("A"));
    EXPECT_FALSE(QFile::exists(a));
}

TEST(FileOps, FoldersAndMissingFilesFail)
{
    TempFolder dir;
    QDir().mkpath(dir.file("folder"));
    ScriptedUserDialogs ui;
    // The answer is for the permanent delete, which asks before it acts. The copy and the move
    // after it are expected to fail without needing one.
    ui.answer(kAnswerYes);
    EXPECT_EQ(FileOps().remove({dir.file("folder")}, true).failed, 1);
    EXPECT_EQ(FileOps().copy({dir.file("folder")}, dir.file("x")).failed, 1);
    EXPECT_EQ(FileOps().move({dir.file("missing.bin")}, dir.file("x")).failed, 1);
    EXPECT_TRUE(QFileInfo(dir.file("folder")).isDir());
    // A failed copy or move must not leave an empty or partial target behind.
    EXPECT_FALSE(QFile::exists(dir.file("x")));
}

TEST(FileOps, SameFileMeansSameInode)
{
    TempFolder dir;
    const QString a = dir.write("Game.bin", "1");
    // Differs from the first name by case alone, so the test needs a case-sensitive file system;
    // elsewhere this write would land in the first file.
    const QString b = dir.write("game.bin", "2");
    // A hard link gives one inode two unrelated names, which comparing paths could not detect.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(),
                     QFile::encodeName(dir.file("link.bin")).constData()),
              0);
    EXPECT_TRUE(FileOps::sameFile(a, dir.file("link.bin")));
    EXPECT_TRUE(FileOps::sameFile(a, dir.path() + "/./Game.bin"));
    EXPECT_FALSE(FileOps::sameFile(a, b));
    EXPECT_FALSE(FileOps::sameFile(a, dir.file("missing")));
}
