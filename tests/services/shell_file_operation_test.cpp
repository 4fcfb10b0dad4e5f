/*
 * Drives copies, moves, renames and deletes through one function that picks the work by a word
 * such as copy or del. Real files in a temporary folder show the result, while a
 * ScriptedUserDialogs object supplies queued answers and records the messages. That object is not
 * passed to the function, so it has to exist before the call, with the answers queued.
 */
#include "services/shell_file_operation.h"

#include "platform/file_ops.h"
#include "platform/user_dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace quillon::platform;
using quillon::services::ShellFileOperation;
using quillon::test::TempFolder;

namespace {

// Makes the Shift key count as held or released for the length of a scope. The destructor puts an
// empty probe back, so the key state does not reach later tests.
struct ShiftHeld
{
    explicit ShiftHeld(bool down)
    {
        setShiftKeyProbe([down] { return down; });
    }
    ~ShiftHeld() { setShiftKeyProbe({}); }
};

} // namespace

TEST(ShellFileOperation, UnknownWordDoesNothing)
{
    TempFolder dir;
    const QString a = dir.write("a.bin", "A");
    ScriptedUserDialogs ui;
    // The words are matched exactly: a rename is asked for with ren, and capitals are not
    // accepted. The call fails without a dialog.
    EXPECT_FALSE(ShellFileOperation(a, dir.file("b.bin"), nullptr, "rename"));
    EXPECT_FALSE(ShellFileOperation(a, dir.file("b.bin"), nullptr, "COPY"));
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_FALSE(QFile::exists(dir.file("b.bin")));
}

TEST(ShellFileOperation, MovesThatNeedNoWork)
{
    TempFolder dir;
    const QString a = dir.write("sub/a.bin", "A");
    ScriptedUserDialogs ui;
    // The file itself and three spellings of the folder it is already in. They lead back to
    // sub/a.bin, so the move succeeds with nothing to do.
    for (const QString& target : {a, dir.file("sub"), dir.file("sub/"), dir.path() + "/sub/."})
        EXPECT_TRUE(ShellFileOperation(a, target, nullptr, "move")) << target.toStdString();
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_EQ(dir.read("sub/a.bin"), QByteArray("A"));
}

TEST(ShellFileOperation, MoveOntoAnotherCaseIsAnotherFile)
{
    TempFolder dir;
    const QString a = dir.write("game.bin", "lower");
    // A second file beside game.bin, which takes a file system that tells letter case apart.
    dir.write("GAME.BIN", "upper");
    ScriptedUserDialogs ui;
    ui.answer(kAnswerNo);
    EXPECT_FALSE(ShellFileOperation(a, dir.file("GAME.BIN"), nullptr, "move"));
    ASSERT_EQ(ui.messages.size(), 1u); // the replace question; a decline shows no error
    EXPECT_EQ(dir.read("game.bin"), QByteArray("lower"));
    EXPECT_EQ(dir.read("GAME.BIN"), QByteArray("upper"));
}

TEST(ShellFileOperation, CopyOverAnExistingFile)
{
    TempFolder dir;
    const QString a = dir.write("a/game.bin", "new");
    dir.write("b/game.bin", "old");
    ScriptedUserDialogs ui;
    ui.answer(kAnswerNo);
    // The target is a folder, so the question is about game.bin inside it. The second copy names
    // that file in full and meets the same question.
    EXPECT_FALSE(ShellFileOperation(a, dir.file("b"), nullptr, "copy"));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(dir.read("b/game.bin"), QByteArray("old"));
    ui.answer(kAnswerYes);
    EXPECT_TRUE(ShellFileOperation(a, dir.file("b/game.bin"), nullptr, "copy"));
    EXPECT_EQ(dir.read("b/game.bin"), QByteArray("new"));
}

TEST(ShellFileOperation, DropOfSeveralFiles)
{
    TempFolder dir;
    const QString a = dir.write("in/a.bin", "A");
    const QString b = dir.write("in/b.bin", "B");
    QDir().mkpath(dir.file("out"));
    ScriptedUserDialogs ui;
    // Several sources travel in one string with a zero character between them.
    EXPECT_TRUE(ShellFileOperation(a + QChar(0) + b, dir.file("out"), nullptr, "move"));
    EXPECT_EQ(dir.read("out/a.bin"), QByteArray("A"));
    EXPECT_EQ(dir.read("out/b.bin"), QByteArray("B"));
    EXPECT_FALSE(QFile::exists(a));
}

TEST(ShellFileOperation, DeleteWithAndWithoutShift)
{
    TempFolder dir;
    const QString a = dir.write("to-trash.bin", "A");
    const QString b = dir.write("for-good.bin", "B");
    // The trash lies under XDG_DATA_HOME, so its place is read from the environment the operation
    // runs in.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
    ScriptedUserDialogs ui;
    {
        ShiftHeld shift(false);
        ui.answer(kAnswerYes);
        EXPECT_TRUE(ShellFileOperation(a, "", nullptr, "del"));
    }
    {
        ShiftHeld shift(true);
        ui.answer(kAnswerYes);
        EXPECT_TRUE(ShellFileOperation(b, "", nullptr, "del"));
    }
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(trash + "to-trash.bin"));
    EXPECT_FALSE(QFile::exists(trash + "for-good.bin"));
}

TEST(ShellFileOperation, RenameRefusesAnExistingName)
{
    TempFolder dir;
    const QString a = dir.write("a.bin", "A");
    dir.write("b.bin", "B");
    ScriptedUserDialogs ui;
    // A taken name ends the rename with an error. The source stays where it was, so the same path
    // can be renamed to c.bin below.
    EXPECT_FALSE(ShellFileOperation(a, dir.file("b.bin"), nullptr, "ren"));
    EXPECT_EQ(ui.lastMessage(), "Error renaming a.bin!!!");
    EXPECT_EQ(dir.read("b.bin"), QByteArray("B"));
    EXPECT_TRUE(ShellFileOperation(a, dir.file("c.bin"), nullptr, "ren"));
    EXPECT_EQ(dir.read("c.bin"), QByteArray("A"));
}

TEST(ShellFileOperation, FailedCopyNamesTheFile)
{
    TempFolder dir;
    const QString a = dir.write("game.bin", "A");
    ScriptedUserDialogs ui;
    EXPECT_FALSE(ShellFileOperation(a, dir.file("no/such/folder/game.bin"), nullptr, "copy"));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Error copying game.bin!!!");
    EXPECT_EQ(ui.messages.back().style, kMsgCritical);
    EXPECT_EQ(ui.messages.back().title, kAppTitle);
    // The disc message belongs to writes that fail; a target folder that does not exist must not
    // bring it up.
    EXPECT_FALSE(ui.messageTexts().contains("Error writing to disc!"));
}

TEST(ShellFileOperation, WriteFailureSaysSoFirst)
{
    TempFolder dir;
    const QString a = dir.write("game.bin", QByteArray(64 * 1024, 'x'));
    ScriptedUserDialogs ui;
    // A file size limit makes the copy's writes fail the way a full disc does.
    struct rlimit old
    {
    };
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; once it is
    // ignored, the write returns an error instead. The soft limit alone is lowered, to 4096 bytes
    // against a source of 65536, because a lowered hard limit could not be raised again without
    // privileges.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool result = ShellFileOperation(a, dir.file("copy.bin"), nullptr, "copy");
    // The limit covers the whole process, so it is lifted before the checks, whose output may go
    // to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result);
    const QStringList texts = ui.messageTexts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], "Error writing to disc!");
    EXPECT_EQ(texts.last(), "Error copying game.bin!!!");
    EXPECT_FALSE(QFile::exists(dir.file("copy.bin")));
    // Hidden files are listed as well, so a temporary file left by the copy would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.bin"});
}

TEST(ShellFileOperation, OneFailureAmongSeveralSources)
{
    TempFolder dir;
    const QString a = dir.write("in/a.bin", "A");
    QDir().mkpath(dir.file("out"));
    ScriptedUserDialogs ui;
    // One good source and one missing: the call answers false and names the failed file, yet a.bin
    // stays copied.
    EXPECT_FALSE(ShellFileOperation(a + QChar(0) + dir.file("in/missing.bin"), dir.file("out"),
                                    nullptr, "copy"));
    const QStringList texts = ui.messageTexts();
    ASSERT_GE(texts.size(), 2);
    // Counted from the end, because other messages may come before these two.
    EXPECT_EQ(texts[texts.size() - 2], "Operation Failure!");
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].title, "Contact the author!");
    EXPECT_EQ(texts.last(), "Error copying missing.bin!!!");
    EXPECT_EQ(dir.read("out/a.bin"), QByteArray("A"));
}
