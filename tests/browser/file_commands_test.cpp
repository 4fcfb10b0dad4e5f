/*
 * Runs the copy, move, rename and delete commands against real files in a temporary folder and
 * checks the files, the list, the selection and the messages afterwards. Each test prepares images
 * or an archive, opens the window, attaches FileCommands, queues the dialog answers and then
 * triggers the menu action. Answers have to be queued first, because the action asks for them
 * while it runs. Much of the checking is about what must stay untouched when a command is refused,
 * declined or fails.
 */
#include "browser/file_commands.h"

#include "cart/rom_layout.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/process_folder.h"
#include "platform/unzip_fixture.h"
#include "services/zip_access.h"
#include "window/launch_fixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <sys/stat.h>

namespace quillon::browser::test {

using namespace window::test;

namespace {

// A 1024-byte image with the mark at 0x100. The fill byte makes images differ, so a test can tell
// whose content a file holds.
QByteArray binImage(char fill = 0)
{
    QByteArray image(0x400, fill);
    image.replace(0x100, 4, "SEGA");
    return image;
}

// The mark is written before interleaving, which moves the bytes of the block about. The header
// for one block goes in front afterwards, as it is not interleaved.
QByteArray smdImage()
{
    QByteArray block(cart::kSmdBlockSize, '\0');
    block.replace(0x100, 4, "SEGA");
    cart::InterleaveSmdBlock(block);
    return cart::MakeSmdHeader(1, false) + block;
}

class FileCommandsTest : public LaunchTest
{
protected:
    // Writes a plain image for each name not yet present. Files a test wrote beforehand keep their
    // content, so special images must be written before this call.
    std::unique_ptr<Launch> open(const QStringList& names)
    {
        for (const QString& name : names)
            if (!QFile::exists(folder.file(name)))
                folder.write(name, binImage());
        setSetting(QStringLiteral("dir0"), folder.path());
        auto window = started();
        commands = new FileCommands(*window);
        return window;
    }
    // Selects by name and then runs the selection check directly, so that the window has taken up
    // the new entry before a command is triggered.
    void select(Launch& window, const QString& name)
    {
        window.SelectRomByName(name);
        window.CheckSelectionChange();
    }

    FileCommands* commands = nullptr;
};

} // namespace

TEST_F(FileCommandsTest, CopyMatchesTheExtensionAndRebuildsForTheCurrentFolder)
{
    auto window = open({"game.bin"});
    // The process folder is shared by the whole process, so it is put back right after the
    // command, before an assertion can end the test.
    const QString previous = platform::ProcessFolder();
    platform::setProcessFolder(folder.path());
    // Typed without an extension; the source is a .bin, so the copy becomes copy.bin.
    dialogs.answerText(folder.file("copy"));
    window->mnu_copy->trigger();
    platform::setProcessFolder(previous);

    ASSERT_FALSE(dialogs.requests.empty());
    const auto& save = dialogs.requests[0];
    EXPECT_EQ(save.kind, platform::ScriptedUserDialogs::Kind::SaveFile);
    EXPECT_EQ(save.text, "Choose the destination file");
    EXPECT_EQ(save.file.filter, "Super Magic Drive Binary (BIN)|*.bin");
    EXPECT_EQ(save.file.fileName, "game.bin");
    EXPECT_EQ(save.file.folder, folder.path());
    EXPECT_EQ(folder.read("copy.bin"), binImage());
    // The copy went into the folder on show, so the list is rebuilt, yet the source stays
    // selected.
    EXPECT_EQ(listed(*window), (QStringList{"copy.bin", "game.bin"}));
    EXPECT_EQ(window->selectedEntry(), "game.bin");
}

TEST_F(FileCommandsTest, CopyOntoTheSourceOrADeclinedTargetChangesNothing)
{
    folder.write("game.smd", smdImage());
    // Filled with 'k' and not interleaved despite its name, so it cannot be mistaken for a copy of
    // game.smd.
    folder.write("backup.smd", binImage('k'));
    auto window = open({"game.smd", "backup.smd"});
    select(*window, "game.smd");

    dialogs.answerText(folder.file("game.bin")); // becomes game.smd: the source itself
    window->mnu_copy->trigger();
    EXPECT_EQ(folder.read("game.smd"), smdImage());
    // Copying a file onto itself ends quietly, with no question and no error.
    EXPECT_TRUE(dialogs.messages.empty());

    // Becomes backup.smd, which exists, so the command asks before replacing it. No keeps the old
    // bytes; Yes, in the next round, puts the source's bytes there.
    dialogs.answerText(folder.file("backup"));
    dialogs.answer(platform::kAnswerNo); // replace backup.smd?
    window->mnu_copy->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(folder.read("backup.smd"), binImage('k'));

    dialogs.answerText(folder.file("backup"));
    dialogs.answer(platform::kAnswerYes);
    window->mnu_copy->trigger();
    EXPECT_EQ(folder.read("backup.smd"), smdImage());
}

// A name that is not valid text (game\xff.bin) and its twin, whose text is the same
// (game\xef\xbf\xbd.bin, U+FFFD): neither can be told from the other as text, so the
// commands refuse both and touch no file.
TEST_F(FileCommandsTest, NamesThatTextCannotTellApartAreRefused)
{
    const QByteArray odd = QFile::encodeName(folder.path()) + "/game\xff.bin";
    const QByteArray twin = QFile::encodeName(folder.path()) + "/game\xef\xbf\xbd.bin";
    quillon::test::RawNamedFiles files;
    // Filled with 'o' and 't', so that one file written over the other would show.
    for (const QByteArray& path : {odd, twin})
        ASSERT_TRUE(files.write(path, binImage(path == odd ? 'o' : 't')));
    auto window = open({});
    // Makes Shift count as held until the guard clears the probe. The probe outlives the window,
    // so it must not be left set for later tests.
    platform::setShiftKeyProbe([] { return true; });
    const auto restore = qScopeGuard([] { platform::setShiftKeyProbe({}); });
    const QString text = QStringLiteral("game\uFFFD.bin");
    ASSERT_TRUE(listed(*window).contains(text));
    for (QAction* item :
         {window->mnu_delete, window->mnu_copy, window->mnu_move, window->mnu_ren}) {
        SCOPED_TRACE(item->objectName().toStdString());
        select(*window, text);
        // Emptied in each pass, so that the exact comparison below sees the messages of this
        // command alone.
        dialogs.messages.clear();
        dialogs.requests.clear();
        // Both answers are ready, so a command that wrongly went ahead would find its replies and
        // change the files.
        dialogs.answer(platform::kAnswerYes);
        dialogs.answerText(folder.file("other"));
        item->trigger();
        // Refused before any question or dialog.
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{platform::unheldNameNotice(folder.file(text))});
        struct stat st
        {
        };
        // Checked by raw bytes: the text name encodes to the twin's bytes, so QFile could not
        // reach the odd file.
        EXPECT_EQ(::stat(odd.constData(), &st), 0);
        EXPECT_EQ(::stat(twin.constData(), &st), 0);
        EXPECT_EQ(quillon::test::readFile(QFile::decodeName(twin)), binImage('t'));
        // Both spellings are checked, because the commands may add the extension to the typed
        // name.
        EXPECT_FALSE(QFile::exists(folder.file("other")) ||
                     QFile::exists(folder.file("other.bin")));
    }
}

TEST_F(FileCommandsTest, DeleteSelectsTheEntryAbove)
{
    auto window = open({"a.bin", "b.bin", "c.bin"});
    platform::setShiftKeyProbe([] { return true; });
    select(*window, "c.bin");
    // No leaves the list whole; the same command with Yes then removes the entry.
    dialogs.answer(platform::kAnswerNo);
    window->mnu_delete->trigger();
    EXPECT_EQ(listed(*window), (QStringList{"a.bin", "b.bin", "c.bin"}));

    dialogs.answer(platform::kAnswerYes);
    window->mnu_delete->trigger();
    EXPECT_EQ(listed(*window), (QStringList{"a.bin", "b.bin"}));
    // c.bin was last, so the selection moves up to b.bin.
    EXPECT_EQ(window->selectedEntry(), "b.bin");

    select(*window, "a.bin");
    dialogs.answer(platform::kAnswerYes);
    // The toolbar button's handler, called directly, does the same as the menu item. Nothing lies
    // above a.bin, so the entry that takes its place is selected.
    window->btnDeleta_Click();
    EXPECT_EQ(listed(*window), QStringList{"b.bin"});
    EXPECT_EQ(window->selectedEntry(), "b.bin");
    platform::setShiftKeyProbe({});
}

TEST_F(FileCommandsTest, RenameRefusesCharactersAndMatchesTheExtension)
{
    folder.write("s.smd", smdImage());
    auto window = open({"x.bin", "s.smd", "z.bin"});
    // Each typed name with the character the message must name. "a/b|c" has two refused
    // characters, and the message names the slash.
    const struct
    {
        const char* name;
        const char* refused;
    } refusals[] = {{"a*b", "*"}, {"a/b|c", "/"}, {"a\"b", "\""}};
    for (const auto& r : refusals) {
        dialogs.answerText(r.name);
        window->mnu_ren->trigger();
        EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Valid Windows95 filenames can't contain "
                                                        "the %1 character")
                                             .arg(r.refused));
    }
    select(*window, "x.bin");
    dialogs.answerText("y");
    window->mnu_ren->trigger();
    EXPECT_EQ(window->selectedEntry(), "y.bin");
    select(*window, "s.smd");
    // The same typed name as before, but the source is a .smd: it becomes y.smd and does not clash
    // with y.bin.
    dialogs.answerText("y");
    window->mnu_ren->trigger();
    EXPECT_EQ(listed(*window), (QStringList{"y.bin", "y.smd", "z.bin"}));
    EXPECT_EQ(window->selectedEntry(), "y.smd");

    select(*window, "y.bin");
    // Messages from the refusals above are still stored, so the count marks where those of this
    // rename begin.
    const size_t before = dialogs.messages.size();
    dialogs.answerText("z"); // taken: only the operation's own messages follow
    window->mnu_ren->trigger();
    EXPECT_EQ(dialogs.lastMessage(), "Error renaming y.bin!!!");
    EXPECT_EQ(folder.read("z.bin"), binImage());
    EXPECT_GT(dialogs.messages.size(), before);
    // Goes through the new messages alone; whatever the failed rename reports, none of it may be
    // blank.
    for (size_t i = before; i < dialogs.messages.size(); ++i)
        EXPECT_FALSE(dialogs.messages[i].text.isEmpty());
}

TEST_F(FileCommandsTest, MoveIntoItsOwnFolderOrAnother)
{
    auto window = open({"a.bin", "b.bin"});
    // The target folder is made beforehand; a folder is no image, so it does not appear in the
    // list.
    QDir().mkpath(folder.file("out"));
    select(*window, "b.bin");
    // The target is the folder the file is already in: the move does nothing, keeps the selection
    // and shows no message.
    dialogs.answerText(folder.path());
    window->mnu_move->trigger();
    EXPECT_EQ(window->selectedEntry(), "b.bin");
    EXPECT_TRUE(dialogs.messages.empty());

    dialogs.answerText(folder.file("out"));
    window->mnu_move->trigger();
    // After a real move the entry leaves the list, and the file is found under its own name in the
    // new folder.
    EXPECT_EQ(listed(*window), QStringList{"a.bin"});
    EXPECT_EQ(folder.read("out/b.bin"), binImage());
}

TEST_F(FileCommandsTest, ZipCopyKeepsAFileOfTheMembersNameUntilConfirmed)
{
    folder.write("games.zip", zipOf({"sonic.md"}));
    QDir().mkpath(folder.file("out"));
    // Has the member's name but is not the chosen target. Extracting under the member's name and
    // renaming afterwards would destroy it.
    folder.write("out/sonic.md", "mine");
    folder.write("out/new.md", "old");
    // open() would point the window at the folder, so this test sets the archive as the location
    // and attaches FileCommands itself.
    setSetting(QStringLiteral("dir0"), folder.file("games.zip"));
    auto window = started();
    new FileCommands(*window);
    ASSERT_TRUE(window->isZipMode());
    select(*window, "sonic.md");

    dialogs.answerText(folder.file("out/new.md"));
    // Declines to replace new.md, which must keep its old content.
    dialogs.answer(platform::kAnswerNo);
    window->mnu_copy->trigger();
    EXPECT_EQ(folder.read("out/new.md"), QByteArray("old"));

    dialogs.answerText(folder.file("out/new.md"));
    dialogs.answer(platform::kAnswerYes);
    window->mnu_copy->trigger();
    EXPECT_EQ(folder.read("out/sonic.md"), QByteArray("mine"));
    EXPECT_NE(folder.read("out/new.md"), QByteArray("old"));
    // Hidden files and folders are listed too, so anything left over from the extraction would
    // show.
    EXPECT_EQ(QDir(folder.file("out"))
                  .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"new.md", "sonic.md"}));
}

TEST_F(FileCommandsTest, ZipCopyTakesTheRowsOwnMemberAndNamesAFailure)
{
    // Two members with one name and different content, so the copied bytes tell which of them was
    // taken.
    folder.write("dup.zip", quillon::test::makeZip({{"dup.md", "first"}, {"dup.md", "second"}}));
    QDir().mkpath(folder.file("out"));
    setSetting(QStringLiteral("dir0"), folder.file("dup.zip"));
    auto window = started();
    new FileCommands(*window);
    ASSERT_TRUE(window->isZipMode());
    ASSERT_EQ(window->List1->count(), 2);

    // Row 1 must give "second"; a lookup by name alone could give the first member.
    window->List1->setCurrentRow(1);
    dialogs.answerText(folder.file("out/two.md"));
    window->mnu_copy->trigger();
    EXPECT_EQ(folder.read("out/two.md"), QByteArray("second"));

    // "first" is 5 bytes and 3 are said to be free, which gives the numbers in the message below.
    services::setZipFreeSpaceQuery([](const QString&) { return qint64(3); });
    const auto restore = qScopeGuard([] { services::setZipFreeSpaceQuery(nullptr); });
    window->List1->setCurrentRow(0);
    dialogs.answerText(folder.file("out/one.md"));
    window->mnu_copy->trigger();
    EXPECT_EQ(dialogs.lastMessage(),
              "Not enough free space to extract dup.md: it needs 5 bytes, and only 3 bytes are "
              "free!");
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgCritical);
    // The failed copy leaves neither one.md nor a partial file; what remains is the copy made
    // earlier.
    EXPECT_EQ(QDir(folder.file("out"))
                  .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"two.md"});
}

} // namespace quillon::browser::test
