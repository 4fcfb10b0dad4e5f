/*
 * Tests dynamic patches, which are kept as registry values and leave the image file as it is:
 * import from an IPS file, removal through a list, and the editor. A value is named "image|patch"
 * and holds the position counted from one, the new bytes and the bytes they replace, with a bar
 * between them. Answers to dialogs are queued before a menu action is triggered and used up in
 * order; the messages and requests it caused are checked afterwards. The fixtures empty the patch
 * section before and after each test, since the tests share it.
 */
#include "tools/dynamic_patch_tools.h"

#include "platform/ansi.h"
#include "platform/user_dialogs.h"
#include "services/frm_listagem.h"
#include "services/registry_access.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/dynamic_patches.h"
#include "tools/frm_patch.h"
#include "widgets/cmdx.h"
#include "window/launch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillon::tools {
namespace {

using platform::ScriptedUserDialogs;

void clearPatchSection()
{
    QStringList names;
    // The names are collected before the first removal, so the list does not change while it is
    // walked.
    if (services::RegListValueNames(services::HKEY_CURRENT_USER, patchSectionKey(), names))
        for (const QString& name : names)
            services::RegRemoveValue(services::HKEY_CURRENT_USER, patchSectionKey(), name);
}

std::optional<QByteArray> stored(const QString& name)
{
    std::optional<QByteArray> data;
    services::RegGetValue(services::HKEY_CURRENT_USER, patchSectionKey(), name, data);
    return data;
}

QStringList storedNames()
{
    QStringList names;
    services::RegListValueNames(services::HKEY_CURRENT_USER, patchSectionKey(), names);
    return names;
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
}

// Runs act on the modal dialog of type T once it is shown.
template <class T> void whenShown(std::function<void(T&)> act, bool* seen = nullptr)
{
    // Call this before the action that opens the dialog, because that action does not return while
    // the dialog is open. The zero timer fires inside the dialog's own event loop. If no dialog of
    // type T is active by then, act does not run and seen becomes false, so a test that passes
    // seen can tell that its checks were skipped.
    QTimer::singleShot(0, [act, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (seen)
            *seen = dialog != nullptr;
        if (!dialog)
            return;
        act(*dialog);
        // A dialog that act left open is rejected here; otherwise the action that opened it would
        // go on waiting.
        if (dialog->isVisible())
            dialog->reject();
    });
}

QByteArray ips(const QList<QPair<int, QByteArray>>& records, const QByteArray& end = "EOF")
{
    // Each record is a three-byte offset and a two-byte length, high byte first, then the data:
    // {16, "zz"} becomes 00 00 10 00 02 followed by "zz". Another end text, such as an empty one,
    // makes a damaged file.
    QByteArray out("PATCH");
    for (const auto& [offset, data] : records) {
        out.append(char(offset >> 16)).append(char(offset >> 8)).append(char(offset));
        out.append(char(data.size() >> 8)).append(char(data.size()));
        out.append(data);
    }
    return out + end;
}

class DynamicPatchToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPatchSection();
        // Counts the requests to refresh the image's status, so tests can tell which commands
        // cause one.
        launch.browserHooks.updateRomStatus = [this] { ++refreshes; };
    }
    void TearDown() override { clearPatchSection(); }

    void open(const QString& name)
    {
        launch.setDiret(dir.path());
        launch.SelectRomByName(name);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(launch.selectedEntry(), name);
        // Reset last, so that refreshes caused by the selection itself are not counted.
        refreshes = 0;
    }

    window::Launch launch;
    // Must stay below launch: members are initialized in the order of declaration, and this one
    // needs the finished window.
    DynamicPatchTools& tools = DynamicPatchTools::of(launch);
    test::TempFolder dir;
    ScriptedUserDialogs dialogs;
    int refreshes = 0;
};

TEST_F(DynamicPatchToolsTest, AttachesOnceToAWindow)
{
    // A second call finds the existing object instead of adding another child to the window.
    EXPECT_EQ(&DynamicPatchTools::of(launch), &tools);
    EXPECT_EQ(launch.findChildren<DynamicPatchTools*>().size(), 1);
}

// ---------------------------------------------------------------- IPS import

TEST_F(DynamicPatchToolsTest, ImportStoresEveryRecordWithTheBytesItReplaces)
{
    // The image has 64 bytes, so the record at 63 replaces the very last one. Stored positions
    // count from one: offsets 0, 16 and 63 become 1, 17 and 64. The first record holds a NUL and a
    // bar (7C), which must both survive in the value, so its expected bytes are given with an
    // explicit length.
    const QByteArray image = QByteArray("0123456789ABCDEF").repeated(4);
    dir.write("game.bin", image);
    const QString patch =
        dir.write("fix.ips", ips({{0, QByteArray("\x00\x7C", 2)}, {16, "zz"}, {63, "!"}}));
    open("game.bin");
    dialogs.answerText(patch);
    dialogs.answerText("fix");

    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));

    ASSERT_GE(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].kind, ScriptedUserDialogs::Kind::OpenFile);
    EXPECT_EQ(dialogs.requests[0].file.title, "Open IPS file");
    EXPECT_EQ(dialogs.requests[0].file.folder, dir.path());
    EXPECT_EQ(dialogs.requests[1].kind, ScriptedUserDialogs::Kind::Input);
    EXPECT_EQ(dialogs.requests[1].text,
              "Type the base name of the patches that will be generated from the ips");
    EXPECT_EQ(dialogs.requests[1].title, "Base name");
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Quillon generated 3 dynamic patches from the IPS!"});
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgExclamation);
    EXPECT_EQ(stored("game.bin|fix0"), QByteArray("1|\x00\x7C|01", 7));
    EXPECT_EQ(stored("game.bin|fix1"), QByteArray("17|zz|01"));
    EXPECT_EQ(stored("game.bin|fix2"), QByteArray("64|!|F"));
    // The import only stores patches; the image on disk keeps its bytes.
    EXPECT_EQ(dir.read("game.bin"), image);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(DynamicPatchToolsTest, ImportWithTheDefaultBaseNameAndAnEmptyPatch)
{
    dir.write("game.bin", QByteArray(32, 'x'));
    const QString patch = dir.write("a.ips", ips({{2, "y"}}));
    open("game.bin");
    dialogs.answerText(patch);
    dialogs.answerText(patch); // the default text kept
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
    // The base name is the whole path of the patch file, and the record's number, 0, follows it.
    EXPECT_EQ(storedNames(), QStringList{"game.bin|" + patch + "0"});

    // Without this the name stored by the first import would still be there when the empty patch
    // is checked.
    clearPatchSection();
    const QString empty = dir.write("empty.ips", "PATCHEOF");
    dialogs.answerText(empty);
    dialogs.answerText("e");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_EQ(dialogs.lastMessage(), "Quillon generated 0 dynamic patches from the IPS!");
}

TEST_F(DynamicPatchToolsTest, ImportStopsWithoutAFileOrABaseName)
{
    dir.write("game.bin", QByteArray(32, 'x'));
    const QString patch = dir.write("a.ips", ips({{2, "y"}}));
    open("game.bin");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn")); // the file dialog cancelled
    dialogs.answerText(patch);
    // A base name of spaces alone stops the import just as an empty one does.
    dialogs.answerText("   ");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
    dialogs.answerText(patch);
    dialogs.answerText("");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DynamicPatchToolsTest, ImportSkipsRecordsPastTheEndOfTheImage)
{
    dir.write("game.bin", QByteArray(8, 'x'));
    // With 8 bytes in the image, the first record would cover 6 to 8 and runs one byte past the
    // end, while the second covers 7 and just fits. The stored name is "p1", not "p0": the number
    // is the record's place in the file, and a skipped record uses one up.
    const QString patch = dir.write("a.ips", ips({{6, "abc"}, {7, "z"}}));
    open("game.bin");
    dialogs.answerText(patch);
    dialogs.answerText("p");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
    EXPECT_EQ(storedNames(), QStringList{"game.bin|p1"});
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("1 record(s)"));
    EXPECT_EQ(dialogs.messages[1].text, "Quillon generated 2 dynamic patches from the IPS!");
    EXPECT_EQ(dir.read("game.bin"), QByteArray(8, 'x'));
}

TEST_F(DynamicPatchToolsTest, ImportRefusesADamagedPatch)
{
    dir.write("game.bin", QByteArray(32, 'x'));
    open("game.bin");
    // The three cases are a record cut short in its data, whole records without the end marker,
    // and a record of two bytes at FFFFFF, which ends one byte beyond 16 MB. Each file begins with
    // data for a valid offset, yet nothing may be stored, so damage found late must not leave
    // earlier records behind.
    const struct
    {
        QByteArray patch;
        QString message;
    } cases[] = {
        {ips({{2, "yy"}}, "").chopped(1),
         "The IPS file a.ips is damaged: it ends before its end marker. No dynamic patch was "
         "generated."},
        {ips({{2, "yy"}}, ""),
         "The IPS file a.ips is damaged: it ends before its end marker. No dynamic patch was "
         "generated."},
        {ips({{2, "yy"}, {0xFFFFFF, "ab"}}),
         "The IPS file a.ips is damaged: a record reaches past the first 16 MB. No dynamic patch "
         "was generated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The cases share one recorder of messages, so each starts with an empty list.
        dialogs.messages.clear();
        const QString patch = dir.write("a.ips", c.patch);
        dialogs.answerText(patch);
        dialogs.answerText("p");
        EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
        EXPECT_TRUE(storedNames().isEmpty());
        EXPECT_EQ(dialogs.messageTexts(), QStringList{c.message});
    }
}

// A run-length record becomes a patch of its expanded bytes.
TEST_F(DynamicPatchToolsTest, ImportExpandsARunLengthRecord)
{
    dir.write("game.bin", QByteArray("0123456789"));
    const QString patch =
        dir.write("r.ips", "PATCH" + QByteArray("\x00\x00\x03\x00\x00\x00\x04r", 8) + "EOF");
    open("game.bin");
    dialogs.answerText(patch);
    dialogs.answerText("r");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_ips2dyn"));
    EXPECT_EQ(stored("game.bin|r0"), QByteArray("4|rrrr|3456"));
}

// ---------------------------------------------------------------- removal

TEST_F(DynamicPatchToolsTest, RemovalWithoutPatchesSaysSo)
{
    dir.write("game.bin", QByteArray(8, 'x'));
    // This image name merely begins with "game.bin"; its patch must not count as one of the opened
    // image's.
    saveDynamicPatch("game.bin2", "x", {});
    open("game.bin");
    EXPECT_TRUE(test::triggerAction(launch, "mnu_tirapatch"));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No dynamic patches found"});
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(DynamicPatchToolsTest, RemovalAsksForTheChosenPatchAndRefreshesOnlyOnYes)
{
    dir.write("Game.bin", QByteArray(8, 'x'));
    // Both patches belong to "Game.bin" although the case of their image names differs from it.
    saveDynamicPatch("GAME.BIN", "b", {});
    saveDynamicPatch("game.bin", "a", {});
    open("Game.bin");

    // The order of the steps matters: No must leave both patches in place, so that the second step
    // finds the same list and removes "a" from it.
    const struct
    {
        int answer;
        QStringList left;
        int refreshes; // only a removal changes what the status shows
    } steps[] = {{platform::kAnswerNo, {"GAME.BIN|b", "game.bin|a"}, 0},
                 {platform::kAnswerYes, {"GAME.BIN|b"}, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.answer);
        refreshes = 0;
        dialogs.messages.clear();
        dialogs.answer(s.answer);
        bool seen = false;
        whenShown<services::frmListagem>(
            [](services::frmListagem& d) {
                EXPECT_EQ(d.windowTitle(), "Remove dynamic patches");
                // Stops the callback here when the list is empty, as item(0) would then be null.
                ASSERT_GE(d.List1->count(), 1);
                EXPECT_EQ(d.List1->currentRow(), 0);
                EXPECT_EQ(d.List1->item(0)->text(), "a");
                click(d.CmdRemove);
            },
            &seen);
        EXPECT_TRUE(test::triggerAction(launch, "mnu_tirapatch"));
        EXPECT_TRUE(seen);
        EXPECT_EQ(dialogs.messageTexts(),
                  QStringList{"Are you sure you want to remove 'a' dynamic patch?"});
        EXPECT_EQ(dialogs.messages[0].style, platform::kMsgYesNoQuestion);
        EXPECT_EQ(storedNames(), s.left);
        EXPECT_EQ(refreshes, s.refreshes);
    }
}

TEST_F(DynamicPatchToolsTest, RemovalDoneChangesAndRefreshesNothing)
{
    dir.write("game.bin", QByteArray(8, 'x'));
    saveDynamicPatch("game.bin", "a", {});
    open("game.bin");
    // Done closes the list without a question, so no answer is queued.
    whenShown<services::frmListagem>([](services::frmListagem& d) { click(d.CmdDone); });
    EXPECT_TRUE(test::triggerAction(launch, "mnu_tirapatch"));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(storedNames(), QStringList{"game.bin|a"});
    EXPECT_EQ(refreshes, 0);
}

// ---------------------------------------------------------------- editor

class FrmPatchTest : public DynamicPatchToolsTest
{
protected:
    void SetUp() override
    {
        // The base fixture empties the patch section and sets the refresh counter, so it has to
        // run first.
        DynamicPatchToolsTest::SetUp();
        // The size is 100000 in hex, which makes FFFFF the last valid position. Each byte is its
        // index times 7, cut to eight bits; neighbours differ, and the pattern repeats only after
        // 256 bytes, so a read from a slightly wrong place shows up. Byte 500 is 3500 mod 256, or
        // AC.
        for (int i = 0; i < 1048576; ++i)
            image.append(char(i * 7));
        path = dir.write("game.bin", image);
    }

    void save(frmpatch& f, const QString& name, const QString& pos, const QString& value)
    {
        // All three boxes are set each time, so nothing from an earlier save carries over;
        // position and value are typed in hex.
        f.txtNome->setText(name);
        f.txtpos->setText(pos);
        f.txtval->setText(value);
        click(f.Command3);
    }

    QByteArray image;
    QString path;
};

TEST_F(FrmPatchTest, OpensWithTheDesignTextsAndTheFileSize)
{
    const QLocale before;
    // The size label groups its digits by the default locale, so that is fixed while the editor is
    // built and restored at once, before a check can fail.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    frmpatch f(path, "game.bin", &launch);
    QLocale::setDefault(before);
    EXPECT_EQ(f.windowTitle(), "Dynamic patching");
    EXPECT_EQ(f.lbltam->text(), "1,048,576 bytes (8 Megabits)");
    EXPECT_EQ(f.txtNome->text(), "-Name-");
    EXPECT_EQ(f.txtNome->selectedText(), "-Name-");
    EXPECT_EQ(f.txtpos->text(), "0");
    EXPECT_EQ(f.txtval->text(), "");
    EXPECT_EQ(f.Command3->displayCaption(), "Save!");
    EXPECT_EQ(f.CmdX1->displayCaption(), "Done");
    EXPECT_EQ(f.txtpos->toolTip(), "Byte position to path. The first value is zero.");
    EXPECT_EQ(f.mnuedit->title(), "Edit");
    EXPECT_EQ(f.fileSize(), 1048576);
}

TEST_F(FrmPatchTest, SaveStoresThePositionValueAndReplacedBytes)
{
    frmpatch f(path, "game.bin", &launch);
    // Hex 1F4 is 500, stored as 501. Three digits do not make whole bytes, so a zero goes in front
    // and "0abc" gives 0A BC; the two bytes replaced are those at 500 and 501.
    save(f, "-Name-", "1F4", "abc");
    EXPECT_EQ(f.txtval->text(), "0abc");
    EXPECT_EQ(stored("game.bin|-Name-"), QByteArray("501|\x0A\xBC|") + image.mid(500, 2));

    // An empty value is accepted: hex 8000 is 32768, stored as 32769 with both byte fields empty.
    save(f, "top", "8000", "");
    EXPECT_EQ(stored("game.bin|top"), QByteArray("32769||"));
    // The same name replaces the patch; the boxes stay as they were.
    save(f, "top", "fffff", "7C");
    // The value 7C is itself a bar, hence three in a row: separator, value, separator. Code that
    // reads a patch cannot simply split it at each bar.
    EXPECT_EQ(stored("game.bin|top"), QByteArray("1048576|||") + image.right(1));
    EXPECT_EQ(f.txtNome->text(), "top");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dir.read("game.bin"), image);
}

TEST_F(FrmPatchTest, SaveRefusesBadPositionsAndValues)
{
    frmpatch f(path, "game.bin", &launch);
    // Each save breaks one rule: a position just past the last byte, a digit that is not hex, and
    // two bytes at the last position, where only one fits. The messages are then expected in this
    // order.
    save(f, "p", "100000", "00");
    save(f, "p", "0", "0g");
    save(f, "p", "FFFFF", "0000");
    const QStringList texts = dialogs.messageTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "The specified file position is invalid! This value must be between 0 "
                        "and FFFFF.");
    EXPECT_EQ(texts[1], "The value you typed isn't in HEX format. Convert it pressing 'Convert "
                        "value to hex' in edit menu");
    EXPECT_TRUE(texts[2].startsWith("The value runs past the end of the file!"));
    for (const auto& m : dialogs.messages)
        EXPECT_EQ(m.style, platform::kMsgCritical);
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(FrmPatchTest, NameBoxIgnoresATypedBar)
{
    frmpatch f(path, "game.bin", &launch);
    f.txtNome->clear();
    QTest::keyClicks(f.txtNome, "a|b");
    EXPECT_EQ(f.txtNome->text(), "ab");
    f.txtNome->insert("|c"); // a paste keeps it
    save(f, f.txtNome->text(), "0", "01");
    // The image name ends at the first bar of "game.bin|ab|c", so the bar within the patch name is
    // kept.
    EXPECT_EQ(ListRomPatches("game.bin"), QStringList{"ab|c"});
}

TEST_F(FrmPatchTest, ConvertToHexAndGetActualValue)
{
    frmpatch f(path, "game.bin", &launch);
    f.txtval->setText("abc");
    f.mnu_hexa->trigger();
    EXPECT_EQ(f.txtval->text(), "616263");

    // Hex 10 is 16, so the three bytes read are 70, 77 and 7E. Answering No to the ASCII question
    // puts them in the box as hex digits.
    f.txtpos->setText("10");
    dialogs.answerText("3");
    dialogs.answer(platform::kAnswerNo);
    f.mnu_get->trigger();
    EXPECT_EQ(f.txtval->text(), BytesToHexText(image.mid(16, 3)));
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].text,
              "What's the size of the text you want to read from the rom?");
    EXPECT_EQ(dialogs.requests[0].title, "Get text from ROM");
    EXPECT_EQ(dialogs.messages.back().text, "Show values in ASCII? (no for hexa)");

    // Only two bytes remain from FFFFE on, so a request for five gives those two.
    f.txtpos->setText("FFFFE");
    dialogs.answerText("5"); // past the end: what the file holds
    dialogs.answer(platform::kAnswerYes);
    f.mnu_get->trigger();
    EXPECT_EQ(platform::Ansi::fromText(f.txtval->text()), image.right(2));

    dialogs.answerText("0");
    dialogs.answer(platform::kAnswerNo);
    f.mnu_get->trigger();
    EXPECT_EQ(f.txtval->text(), "");

    f.txtval->setText("keep");
    // A size must be a plain number: empty text, a leading zero, a space, trailing words or a
    // minus sign leaves the value box untouched.
    for (const char* answer : {"", "012", " 1", "2 bytes", "-1"}) {
        dialogs.answerText(answer);
        f.mnu_get->trigger();
    }
    EXPECT_EQ(f.txtval->text(), "keep");

    dialogs.messages.clear();
    f.txtpos->setText("100000");
    f.mnu_get->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Invalid file position!"});
}

TEST_F(FrmPatchTest, RightButtonOnTheValueBoxShowsTheEditMenu)
{
    frmpatch f(path, "game.bin", &launch);
    f.show();
    QTest::mouseClick(f.txtval, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(f.mnuedit->isVisible());
    // The value box is disabled while the menu is open and enabled again when it hides; its
    // context menu policy keeps the box's own menu away.
    EXPECT_FALSE(f.txtval->isEnabled());
    f.mnuedit->hide();
    EXPECT_TRUE(f.txtval->isEnabled());
    EXPECT_EQ(f.txtval->contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST_F(FrmPatchTest, CommandShowsTheEditorAndRefreshesWhenItCloses)
{
    open("game.bin");
    bool seen = false;
    // The callback runs while triggerAction is still waiting in the editor, so the save and the
    // close happen before the checks below. The patch at offset 2 is stored as 3, with the old
    // byte 0E behind it.
    whenShown<frmpatch>(
        [this](frmpatch& f) {
            EXPECT_EQ(f.fileSize(), image.size());
            save(f, "one", "2", "FF");
            click(f.CmdX1);
            EXPECT_FALSE(f.isVisible());
        },
        &seen);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_patch"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(stored("game.bin|one"), QByteArray("3|\xFF|") + image.mid(2, 1));
    // One refresh in all, for the whole visit to the editor.
    EXPECT_EQ(refreshes, 1);
}

} // namespace
} // namespace quillon::tools
