/*
 * Drives the window that writes a ROM list from a script with markers and % tokens, and checks the
 * written file, the messages and the state left in the main window. Most tests write images to a
 * temporary folder or zip, point launch at it so that List1 fills, build an frmLista on launch,
 * set a script and press Create. The dialogs object of the fixture stands between window and user:
 * it hands out queued answers and records requests and messages. An answer therefore has to be
 * queued before the click that opens the dialog. The form works on the rows and the selection of
 * launch, so launch must be filled first and outlive the form.
 */
#include "tools/frm_lista.h"

#include "cart/image_builders.h"
#include "platform/unzip_fixture.h"
#include "platform/user_dialogs.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/rom_list_generator.h"
#include "widgets/cmdx.h"
#include "window/launch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

using platform::ScriptedUserDialogs;

// Bytes in one megabit: 1024 * 1024 bits / 8 = 131072, so image(8, ...) is a file of 1048576
// bytes.
constexpr qint64 kMegabit = 131072;

// A plain image of megabits size with its names, backup RAM and checksum in the header.
QByteArray image(qint64 megabits, const QByteArray& domestic, const QByteArray& overseas, bool ram,
                 quint16 checksum)
{
    // The base image comes first and the header fields are laid over it, each padded with blanks
    // to its full width so that nothing of the base shows through behind a short name.
    QByteArray plain = test::plainImage(megabits * kMegabit);
    test::putAt(plain, 0x120, domestic.leftJustified(48, ' '));
    test::putAt(plain, 0x150, overseas.leftJustified(48, ' '));
    // The checksum is stored high byte first: 0x0A1F puts 0x0A at 0x18E and 0x1F at 0x18F.
    test::putAt(plain, 0x18E, QByteArray(1, char(checksum >> 8)) + char(checksum & 0xFF));
    // The length 8 is spelled out because the RAM entry begins with a zero byte, and a QByteArray
    // made from the bare literal would end there and be empty. Eight blanks make an image that the
    // list reports as having no RAM.
    test::putAt(plain, 0x1B4,
                ram ? QByteArray("\x00\x20\x00\x01\x00\x20\x3F\xFF", 8) : QByteArray(8, ' '));
    test::putAt(plain, 0x1F0, "JU ");
    return plain;
}

// Shared setup for the list tests: a main window, one folder for the images, another for the
// written list, and the scripted dialogs. The forms are locals of the tests, so they are gone
// before launch is destroyed.
class FrmListaTest : public ::testing::Test
{
protected:
    // The expected texts hold sizes such as 8.00 Meg with a decimal point, so the default locale
    // is pinned and does not depend on the machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // The locale and the stored setting both outlive a test object. A temporary folder left in
        // the settings would break the zip test that expects to be told that none is set.
        QLocale::setDefault(QLocale::system());
        services::DeleteSetting(QStringLiteral("Settings"), QStringLiteral("temp"));
    }

    // Two images and a short file. All three become rows, so it is the list creation that has to
    // pass over c.bin.
    void writeTwoImagesAndJunk()
    {
        roms.write("a.bin", image(8, "alpha dom", "Alpha Over", true, 0x0A1F));
        roms.write("b.bin", image(16, "BETA", "Beta", false, 0x2020));
        roms.write("c.bin", "too short for an image");
        // The folder is set only after the files are written, because this is what fills List1.
        launch.setDiret(roms.path());
        // A failed ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_EQ(launch.List1->count(), 3);
    }

    // Create with the list written to out; answers the file's text.
    std::string create(frmLista& form)
    {
        // The answer is queued first because the click runs the whole job, output dialog included,
        // before it returns; the file can be read straight afterwards.
        dialogs.answerText(out);
        form.Command2_Click();
        return test::readFile(out).toStdString();
    }

    window::Launch launch;
    test::TempFolder roms;
    // The list goes to a folder of its own and does not mix with the files that launch shows.
    test::TempFolder target;
    ScriptedUserDialogs dialogs;
    // Built from target, so it has to be declared after it: members are initialised in the order
    // of declaration.
    const QString out = target.file("romlist.txt");
};

TEST_F(FrmListaTest, OpensWithTheDefaultScriptAndOverseasMarked)
{
    frmLista form(launch);
    EXPECT_EQ(form.windowTitle(), "Create ROM list");
    EXPECT_EQ(form.scriptText(), defaultListScript());
    EXPECT_TRUE(form.mnu_subname[1]->isChecked());
    EXPECT_FALSE(form.mnu_subname[0]->isChecked());
    EXPECT_EQ(form.Command2->caption(), "&Create!");
    EXPECT_EQ(form.CmdX1->caption(), "Cance&l");
    // The lambda is called on the spot and turns the menu into plain texts, with "-" for a
    // separator, so that one comparison covers order, captions and grouping.
    const QStringList insertItems = [&] {
        QStringList texts;
        for (QAction* a : form.mnu_ins->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }();
    EXPECT_EQ(insertItems,
              (QStringList{"&Begin of List", "&End of List", "-", "ROM &filename", "ROM filet&ype",
                           "ROM &size", "&Game name", "Copy&right", "Country &lock", "&I/O Support",
                           "&Checksum", "There is R&AM?", "-", "&Total size", "&Number of ROMs"}));
    EXPECT_FALSE(form.mnu_new->icon().isNull());
}

TEST_F(FrmListaTest, EscapeIsCancelFromTheScriptBoxAndTheButtons)
{
    for (const char* focus : {"Text1", "Command2"}) {
        SCOPED_TRACE(focus);
        frmLista form(launch);
        form.show();
        // Keyboard focus needs an active window; without this the setFocus below would not make
        // the widget the focus widget of the application.
        QApplication::setActiveWindow(&form);
        auto* widget = form.findChild<QWidget*>(QLatin1String(focus));
        ASSERT_NE(widget, nullptr);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        // Visibility is what shows that the key closed the window: Rejected is 0, which is also
        // the result of a QDialog that has not been finished yet.
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

TEST_F(FrmListaTest, ListExpandsHeaderBodiesAndFooter)
{
    writeTwoImagesAndJunk();
    // The second row is selected so that the test can tell a restored selection from one left
    // where the walk over the rows began or put by default.
    launch.SelectRomByName("b.bin");
    frmLista form(launch);
    // The text before -BOL- is written once, the text between the markers once for an image, and
    // the text after -EOL- once at the end. The line break before -BOL- belongs to the header and
    // the one before -EOL- to the body.
    form.setScriptText("H %file% %roms% %size%\r\n-BOL-[%roms% %file% %romsize% %size% %crc% "
                       "%rampresent% %namedomestic%|%nameoverseas%|%romname%]\r\n-EOL-F %roms% "
                       "%size% %rampresent% <%file%>");
    // The header already knows the first file but has counted nothing, so it shows 0 and 0.00 Meg.
    // Count and total go up before a body is expanded: 8, then 8 + 16 = 24. The footer keeps the
    // totals, while %file% is empty there and %rampresent% says No. The checksum 0x2020 of b.bin,
    // two blanks in the header, is listed as 0000. %romname% follows the marked overseas name.
    EXPECT_EQ(create(form), "H a.bin 0 0.00 Meg\r\n"
                            "[1 a.bin 8 Meg 8.00 Meg 0A1F Yes alpha dom|Alpha Over|Alpha Over]\r\n"
                            "[2 b.bin 16 Meg 24.00 Meg 0000 No BETA|Beta|Beta]\r\n"
                            "F 2 24.00 Meg No <>");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Rom list created!"});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgExclamation);
    // Messages are recorded among the requests as well: the first is the output dialog, the second
    // the closing message.
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].text, "Select list file");
    EXPECT_EQ(dialogs.requests[0].file.filter, "Any text file|*.txt;*.html");
    EXPECT_EQ(dialogs.requests[0].file.fileName, "romlist.txt");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The selection is back and the list draws again.
    EXPECT_EQ(launch.selectedEntry(), "b.bin");
    EXPECT_TRUE(launch.List1->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrmListaTest, DefaultScriptCountsImagesAndKeepsNoSelection)
{
    writeTwoImagesAndJunk();
    // Current row and selection are separate things in a Qt list, so both are cleared to start
    // with nothing selected.
    launch.List1->setCurrentRow(-1);
    launch.List1->clearSelection();
    frmLista form(launch);
    const QString list = QString::fromStdString(create(form));
    EXPECT_TRUE(list.startsWith("     MY ROM LIST\r\n\r\n\r\n\r\nFILE: a.bin\r\n"));
    // The partial totals show the running sum: 8.00 after a.bin, then 8 + 16 = 24.00 after b.bin,
    // which the footer repeats.
    for (const char* part :
         {"GAME (overseas): Alpha Over   SIZE: 8 Meg\r\n", "RAM: Yes\r\n", "CHECKSUM: 0A1F\r\n",
          "ROMS SO FAR: 1\r\nPARTIAL TOTAL SIZE: 8.00 Meg\r\n", "FILE: b.bin\r\n",
          "ROMS SO FAR: 2\r\nPARTIAL TOTAL SIZE: 24.00 Meg\r\n",
          "NUMBER OF ROMS:  2\r\nTOTAL SIZE: 24.00 Meg\r\n"})
        EXPECT_TRUE(list.contains(QString::fromLatin1(part))) << part;
    EXPECT_FALSE(list.contains("c.bin"));
    // Two bodies for three rows: c.bin is not counted and leaves no trace in the output.
    EXPECT_EQ(list.count("FILE: "), 2);
    EXPECT_EQ(launch.selectedEntry(), "");
}

TEST_F(FrmListaTest, ScriptsWithoutMarkersAreRefused)
{
    writeTwoImagesAndJunk();
    // The begin marker is looked for first: a script with only -EOL- is still told that the begin
    // is missing, and the end is asked for only once -BOL- is there.
    const struct
    {
        const char* script;
        const char* message;
    } cases[] = {{"", "Expected: Begin of list"},
                 {"-EOL- only", "Expected: Begin of list"},
                 {"-BOL- %file%", "Expected: End of list"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The fixture's recorder lives through the whole loop, so it is emptied to let the checks
        // below see one case at a time.
        dialogs.messages.clear();
        dialogs.requests.clear();
        frmLista form(launch);
        form.setScriptText(QString::fromUtf8(c.script));
        form.Command2_Click();
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message});
        EXPECT_EQ(dialogs.messages.back().style, platform::kMsgPlain);
        EXPECT_EQ(dialogs.requests.size(), 1u); // no output dialog
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    // New empties the box, and Create is refused.
    dialogs.messages.clear();
    frmLista form(launch);
    form.mnu_new->trigger();
    EXPECT_EQ(form.scriptText(), "");
    form.Command2_Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Expected: Begin of list"});
}

// An empty answer counts as cancelling: no file, no message, and the window is not accepted.
TEST_F(FrmListaTest, CancelledOutputDialogWritesNothing)
{
    writeTwoImagesAndJunk();
    frmLista form(launch);
    form.Command2_Click(); // the dialog answers ""
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(FrmListaTest, UnwritableListIsReportedAndTheWindowStaysOpen)
{
    writeTwoImagesAndJunk();
    launch.SelectRomByName("a.bin");
    frmLista form(launch);
    // The folder "missing" does not exist, so opening the file fails whatever rights the user
    // running the test has.
    const QString unwritable = target.file("missing/romlist.txt");
    dialogs.answerText(unwritable);
    form.Command2_Click();
    // The message names the system's reason.
    EXPECT_EQ(
        dialogs.messageTexts(),
        QStringList{"The file " + unwritable + " cannot be written (No such file or directory)!"});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgCritical);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The failing path has to undo the same things as the successful one: selection, drawing of
    // the list and wait cursor.
    EXPECT_EQ(launch.selectedEntry(), "a.bin");
    EXPECT_TRUE(launch.List1->updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrmListaTest, SplitVolumesReportTheirSizes)
{
    QByteArray plain = test::plainImage(cart::kSmdBlockSize);
    // The size comes from the address range in the header, not from the file, which holds just one
    // block: 0x3FFFFF + 1 = 4194304 bytes, and 4194304 / 131072 = 32 megabits.
    test::putAt(plain, 0x1A0, QByteArray("\x00\x00\x00\x00\x00\x3F\xFF\xFF", 8)); // 32 Mbit
    roms.write("set.1", test::smdImage(plain, true));
    // A later volume has no cartridge header; its size is that of the whole set.
    QByteArray laterPlain = test::plainImage(4 * kMegabit);
    test::putAt(laterPlain, 0x100, "XXXX");
    roms.write("set.2", test::smdImage(laterPlain, true));
    launch.mnu_showsub[0]->trigger(); // all files
    launch.setDiret(roms.path());
    ASSERT_EQ(launch.List1->count(), 2);
    frmLista form(launch);
    form.setScriptText("-BOL-%romsize%;-EOL-%size%");
    // The footer adds both volumes: 32 + 4 = 36.00.
    EXPECT_EQ(create(form), "32 Meg;4 Meg;36.00 Meg");
}

// The total grows with an image even when its body does not ask for %size%: the footer still gives
// 8 + 16 = 24.00.
TEST_F(FrmListaTest, TotalsAddUpWithoutTheSizeToken)
{
    writeTwoImagesAndJunk();
    frmLista form(launch);
    form.setScriptText("-BOL-%roms%,-EOL-%size%");
    EXPECT_EQ(create(form), "1,2,24.00 Meg");
}

TEST_F(FrmListaTest, ZipMembersAreExtractedListedAndRemoved)
{
    const QByteArray a = image(8, "ZIPPED", "Zipped", false, 0x1234);
    const QString zip =
        roms.write("set.zip", test::makeZip({{"a.bin", a}, {"notes.bin", "not an image"}}));
    launch.setDiret(zip);
    // The caption in the file box shows that launch is in zip mode, where rows are members of the
    // archive and not files on disk.
    ASSERT_EQ(launch.txtarquivo->text(), window::kZipFileCaption);
    ASSERT_EQ(launch.List1->count(), 2);

    frmLista form(launch);
    form.setScriptText("-BOL-%file% %crc% %romsize%-EOL-");
    dialogs.answerText(out);
    // Without a temporary folder the members cannot be extracted, so the job stops with a message
    // and no list file. The same form is used again further down, once the setting is there.
    form.Command2_Click();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"You must set a temporary folder (in 'Options' menu) in order to use "
                          "ZIP files!"});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgCritical);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The user's own files of the members' names lie in the temporary folder: the members go
    // into a folder of the program's own, and only what was extracted is deleted.
    test::TempFolder temp;
    const QByteArray mine = image(16, "MINE", "Mine", false, 0x4321);
    temp.write("a.bin", mine);
    temp.write("notes.bin", "my notes");
    services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("temp"), temp.path());
    dialogs.messages.clear();
    // This call queues the same path again, so the result does not depend on whether the refused
    // attempt used up its answer. The member notes.bin is no image and gives no text.
    EXPECT_EQ(create(form), "a.bin 1234 8 Meg");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Rom list created!"});
    // Folders and hidden entries are included, so an extraction folder left behind would show up
    // here.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"a.bin", "notes.bin"}));
    EXPECT_EQ(test::readFile(temp.file("a.bin")), mine);
    EXPECT_EQ(test::readFile(temp.file("notes.bin")), QByteArray("my notes"));
}

// Two members of one name: each row is read from its own member, and every copy goes again.
TEST_F(FrmListaTest, EachRowOfAZipIsReadFromItsOwnMember)
{
    // The members share a name but differ in title, checksum, size and RAM, so the expanded line
    // shows which of them was read. Looking a member up by name alone would give the same data
    // twice.
    const QString zip = roms.write(
        "set.zip", test::makeZip({{"game.bin", image(8, "FIRST", "First", false, 0x1111)},
                                  {"game.bin", image(16, "SECOND", "Second", true, 0x2222)}}));
    test::TempFolder temp;
    services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("temp"), temp.path());
    launch.setDiret(zip);
    ASSERT_EQ(launch.List1->count(), 2);

    frmLista form(launch);
    form.setScriptText("-BOL-%file% %namedomestic% %crc% %romsize% %rampresent%;-EOL-");
    EXPECT_EQ(create(form), "game.bin FIRST 1111 8 Meg No;game.bin SECOND 2222 16 Meg Yes;");
    EXPECT_TRUE(QDir(temp.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST_F(FrmListaTest, AMemberTooLargeForTheTemporaryFolderStopsTheList)
{
    const QByteArray a = image(8, "ZIPPED", "Zipped", false, 0x1234);
    const QString zip = roms.write("set.zip", test::makeZip({{"a.bin", "small"}, {"b.bin", a}}));
    test::TempFolder temp;
    services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("temp"), temp.path());
    launch.setDiret(zip);
    ASSERT_EQ(launch.List1->count(), 2);
    // With 1000 free bytes the 5 bytes of a.bin fit, while b.bin needs 8 * 131072 = 1048576. The
    // failure thus comes at the second member, after the first could be extracted.
    services::setZipFreeSpaceQuery([](const QString&) { return qint64(1000); });
    // The query is shared by the whole process, so the guard puts the default back on leaving the
    // test, however it is left.
    const auto restore = qScopeGuard([] { services::setZipFreeSpaceQuery(nullptr); });

    frmLista form(launch);
    form.setScriptText("-BOL-%file%-EOL-");
    dialogs.answerText(out);
    form.Command2_Click();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QString("Not enough free space to extract b.bin: it needs %1 bytes, and "
                                  "only 1000 bytes are free!")
                              .arg(a.size())});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgCritical);
    EXPECT_FALSE(QFile::exists(out));
    // What was extracted before the failure has to be gone as well.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FrmListaTest, SavedScriptOpensAsTheSameText)
{
    launch.setDiret(roms.path());
    const QString path = target.file("mine.qvr");
    // Holds a character outside ASCII, an empty line and a last line without a break, which are
    // easily lost between text box and file.
    const QString script = QStringLiteral("caf\u00e9\r\n-BOL-%file%\r\n-EOL-\r\n\r\nend");
    {
        // The first form ends with this block. The second starts from the default script, so the
        // text it shows later can only come from the file.
        frmLista form(launch);
        form.setScriptText(script);
        dialogs.answerText(path);
        form.mnu_save->trigger();
    }
    // On disk the accented letter is the single byte E9, not the two bytes of UTF-8, and the CR LF
    // breaks are written unchanged.
    EXPECT_EQ(test::readFile(path), QByteArray("caf\xe9\r\n-BOL-%file%\r\n-EOL-\r\n\r\nend"));
    frmLista form(launch);
    dialogs.answerText(path);
    form.mnu_open->trigger();
    EXPECT_EQ(form.scriptText(), script);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].text, "Save Quillon's script");
    EXPECT_EQ(dialogs.requests[0].file.filter, "Quillon Scripts|*.qvr");
    // The open dialog carries the same caption as the save dialog, so only the order of the
    // requests tells them apart. Its starting folder is the one launch shows.
    EXPECT_EQ(dialogs.requests[1].text, "Save Quillon's script");
    EXPECT_EQ(QDir(dialogs.requests[1].file.folder).absolutePath(),
              QDir(roms.path()).absolutePath());
}

// A script with lone LF and CR line breaks, a no-break space and a trailing break opens and
// saves byte for byte; edits keep the breaks of the lines they leave alone, and a typed line
// break is CR LF.
TEST_F(FrmListaTest, OpenedScriptKeepsItsBytes)
{
    launch.setDiret(roms.path());
    const QByteArray bytes("one\ntwo\rthree\r\n\nfour\xa0\r\r\nfive\n");
    const QString path = target.write("mixed.qvr", bytes);
    frmLista form(launch);
    dialogs.answerText(path);
    form.mnu_open->trigger();
    // Seven breaks make eight blocks: LF, CR, CR LF, LF, CR, CR LF, LF. The CR behind "four" is
    // followed by another CR, so it counts as a break of its own with an empty line after it.
    EXPECT_EQ(form.Text1->document()->blockCount(), 8);
    const QString saved = target.file("saved.qvr");
    dialogs.answerText(saved);
    form.mnu_save->trigger();
    EXPECT_EQ(test::readFile(saved), bytes);

    QTextCursor cursor = form.Text1->textCursor();
    cursor.setPosition(1); // inside "one": a typed break
    form.Text1->setTextCursor(cursor);
    QTest::keyClick(form.Text1, Qt::Key_Return);
    auto atBlock = [&form](int block, bool end) {
        const QTextBlock b = form.Text1->document()->findBlockByNumber(block);
        QTextCursor c = form.Text1->textCursor();
        // The length of a block includes its separator, so the end of the text is one less.
        c.setPosition(b.position() + (end ? b.length() - 1 : 0));
        form.Text1->setTextCursor(c);
    };
    // The typed break has moved the later blocks up by one, so "five" is block 7 now. Backspace
    // takes away the CR LF before it, and the lone CR behind "four" stays.
    atBlock(7, false); // "five" joins the empty line before it
    QTest::keyClick(form.Text1, Qt::Key_Backspace);
    atBlock(1, true); // behind "ne": joins "two"
    QTest::keyClick(form.Text1, Qt::Key_Delete);
    // Shift+Return makes a line separator inside the block in a plain Qt text box; here it has to
    // give an ordinary CR LF break between "ne" and "two".
    QTest::keyClick(form.Text1, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form.scriptText().toLatin1(),
              QByteArray("o\r\nne\r\ntwo\rthree\r\n\nfour\xa0\rfive\n"));
}

TEST_F(FrmListaTest, InsertItemsReplaceTheSelection)
{
    frmLista form(launch);
    form.setScriptText("abcdef");
    QTextCursor cursor = form.Text1->textCursor();
    cursor.setPosition(1);
    // The anchor stays at 1 while the position moves to 3, which selects "bc".
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    form.Text1->setTextCursor(cursor);
    form.mnu_inscrc->trigger();
    EXPECT_EQ(form.scriptText(), "a%crc%def");
    // The cursor ends behind the inserted token: 1 + 5 characters of %crc% = 6.
    EXPECT_EQ(form.Text1->textCursor().position(), 6);
    const std::pair<QAction*, const char*> items[] = {{form.mnu_insbol, "-BOL-"},
                                                      {form.mnu_inseol, "-EOL-"},
                                                      {form.mnu_insfile, "%file%"},
                                                      {form.mnu_instipo, "%romtype%"},
                                                      {form.mnu_inssize, "%romsize%"},
                                                      {form.mnu_insnamedom, "%namedomestic%"},
                                                      {form.mnu_insnomeover, "%nameoverseas%"},
                                                      {form.mnu_inscopy, "%copyright%"},
                                                      {form.mnu_inslock, "%countries%"},
                                                      {form.mnu_insio, "%io%"},
                                                      {form.mnu_insram, "%rampresent%"},
                                                      {form.mnu_instotalsize, "%size%"},
                                                      {form.mnu_insnumb, "%roms%"}};
    for (const auto& [item, token] : items) {
        form.setScriptText("");
        item->trigger();
        EXPECT_EQ(form.scriptText(), token);
    }
}

TEST_F(FrmListaTest, NameOptionWarnsAndMovesTheMark)
{
    writeTwoImagesAndJunk();
    frmLista form(launch);
    // Triggering the marked item hands the mark to the other one, and triggering it again takes
    // the mark back. Both times the notice is shown.
    form.mnu_subname[1]->trigger();
    EXPECT_TRUE(form.mnu_subname[0]->isChecked());
    EXPECT_FALSE(form.mnu_subname[1]->isChecked());
    form.mnu_subname[1]->trigger();
    EXPECT_TRUE(form.mnu_subname[1]->isChecked());
    EXPECT_FALSE(form.mnu_subname[0]->isChecked());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("  Warning! This option isn't anymore"));
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgInformation);

    form.mnu_subname[0]->trigger(); // the unmarked item takes the mark
    EXPECT_TRUE(form.mnu_subname[0]->isChecked());
    form.setScriptText("-BOL-%romname%;-EOL-");
    // With item 0 marked, %romname% gives the domestic names from 0x120, without the blanks that
    // pad them.
    EXPECT_EQ(create(form), "alpha dom;BETA;");
}

TEST_F(FrmListaTest, ToolsItemOpensAFreshWindow)
{
    RomListGenerator& generator = RomListGenerator::of(launch);
    EXPECT_EQ(&RomListGenerator::of(launch), &generator);
    QStringList scripts;
    for (int round = 0; round < 2; ++round) {
        // The window is modal, so the menu action below does not return until it is closed. The
        // timer is set beforehand and fires inside that nested event loop; the captured locals are
        // still alive then.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<frmLista*>(QApplication::activeModalWidget());
            // An ASSERT in a lambda leaves only the lambda; with no form the rest of it could not
            // run.
            ASSERT_NE(form, nullptr);
            scripts << form->scriptText();
            form->setScriptText("changed");
            form->CmdX1_Click();
        });
        EXPECT_TRUE(test::triggerAction(launch, "mnu_lista"));
    }
    // The text changed in the first round does not show in the second: a new window starts from
    // the default script.
    EXPECT_EQ(scripts, (QStringList{defaultListScript(), defaultListScript()}));
    EXPECT_TRUE(launch.findChildren<frmLista*>().isEmpty());
}

} // namespace
} // namespace quillon::tools
