#include "tools/frm_header.h"

#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/properties_commands.h"
#include "widgets/cmdx.h"
#include "window/launch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

using platform::BinaryFile;
using platform::ScriptedUserDialogs;

constexpr qint64 kBlock = cart::kSmdBlockSize;
const QString kFourCountries = QStringLiteral("You can choose a maximum of three country locks");

// A plain image with its names and country field set; names are stored padded with NULs.
QByteArray plainWith(const QByteArray& domestic, const QByteArray& overseas,
                     const QByteArray& countries)
{
    // Two whole blocks, so the same plain image can also be turned into the block-based layouts.
    QByteArray plain = test::plainImage(2 * kBlock);
    test::putAt(plain, 0x120, domestic.leftJustified(48, '\0'));
    test::putAt(plain, 0x150, overseas.leftJustified(48, '\0'));
    test::putAt(plain, 0x1F0, countries.leftJustified(3, ' '));
    return plain;
}

// Any type not matched here, BIN included, returns the plain bytes unchanged.
QByteArray inLayout(const QByteArray& plain, const QString& type)
{
    if (type == cart::kTypeSmd)
        return test::smdImage(plain);
    if (type == cart::kTypeSplitFirst)
        return test::smdImage(plain, true);
    if (type == cart::kTypeMd)
        return test::mdImage(plain);
    return plain;
}

class FrmHeaderTest : public ::testing::Test
{
protected:
    // The image written as name, the folder opened and the entry selected.
    void put(const QString& name, const QByteArray& bytes)
    {
        path = dir.write(name, bytes);
        // The folder is opened only after the file has been written, so that the new entry is
        // there to select. The editor works on that selection, which is why this must run before
        // the form is created.
        launch.setDiret(dir.path());
        launch.SelectRomByName(name);
        ASSERT_EQ(launch.selectedEntry(), name);
    }

    // A loaded, shown editor, as the command leaves it while the user edits.
    std::unique_ptr<frmHeader> opened()
    {
        auto form = std::make_unique<frmHeader>(launch);
        form->Form_Load();
        form->show();
        return form;
    }

    // Header bytes at a cartridge offset, read through the file's own layout.
    QByteArray field(qint64 offset, qint64 size) const
    {
        // Opened afresh on each call, so it sees what the editor has just written. Offsets count
        // from 0 as in the image builders, while the read call counts from 1, hence the added one.
        BinaryFile file(path, BinaryFile::Mode::Read);
        return cart::ReadRomBytes(file, offset + 1, size);
    }

    window::Launch launch;
    test::TempFolder dir;
    ScriptedUserDialogs dialogs;
    QString path;
};

TEST_F(FrmHeaderTest, LoadTicksTheStoredCountriesAndShowsTheRawNames)
{
    // Each character of the field stands for one box, in either case. B and 4 both tick Brazil, so
    // 4A gives Brazil and Asia, and blanks tick nothing.
    const struct
    {
        const char* countries;
        std::vector<const char*> ticked;
    } cases[] = {
        {"JUE", {"ChkJapan", "chkUSA", "chkEurope"}},
        {"j8F", {"ChkJapan", "ChkHong", "chkFrance"}},
        {"XB ", {"chkBrazil"}}, // no box for X
        {"4A ", {"chkBrazil", "chkAsia"}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.countries);
        put("game.bin", plainWith("  Sonic\0", "SONIC THE HEDGEHOG ", c.countries));
        auto form = opened();
        QStringList ticked;
        for (QCheckBox* box : form->Frame1->findChildren<QCheckBox*>())
            if (box->checkState() == Qt::Checked)
                ticked << box->objectName();
        QStringList expected;
        for (const char* name : c.ticked)
            expected << QString::fromLatin1(name);
        // Child boxes come in the order they were created, not in the order of the codes, so both
        // lists are sorted before comparing.
        ticked.sort();
        expected.sort();
        EXPECT_EQ(ticked, expected);
        EXPECT_EQ(form->DomesticName->text(), "Sonic");
        EXPECT_EQ(form->OverName->text(), "SONIC THE HEDGEHOG");
        EXPECT_EQ(form->DomesticName->maxLength(), 48);
        EXPECT_EQ(form->OverName->maxLength(), 48);
        // Filling the boxes is no change of the user's.
        EXPECT_EQ(frmHeader::Tag(form->DomesticName), "False");
        EXPECT_EQ(frmHeader::Tag(form->OverName), "False");
        EXPECT_EQ(frmHeader::Tag(form->chkSplit), "False");
    }
}

TEST_F(FrmHeaderTest, SplitBoxFollowsTheLayout)
{
    // Only the SMD layouts have a split byte. For the plain and MD layouts the box is greyed and
    // disabled, which keeps it apart from a real unset flag.
    const QByteArray plain = plainWith("A", "B", "U");
    const struct
    {
        QString type;
        Qt::CheckState state;
        bool enabled;
    } cases[] = {{cart::kTypeBin, Qt::PartiallyChecked, false},
                 {cart::kTypeMd, Qt::PartiallyChecked, false},
                 {cart::kTypeSmd, Qt::Unchecked, true},
                 {cart::kTypeSplitFirst, Qt::Checked, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        put("game." + c.type.toLower(), inLayout(plain, c.type));
        auto form = opened();
        EXPECT_EQ(form->chkSplit->checkState(), c.state);
        EXPECT_EQ(form->chkSplit->isEnabled(), c.enabled);
        EXPECT_EQ(frmHeader::Tag(form->chkSplit), "False");
    }
}

TEST_F(FrmHeaderTest, OkRewritesTheCountriesFromTheBoxesAndKeepsUntouchedNames)
{
    // A click toggles, so the last case turns France off and the other three on; the result is BA8
    // whatever the click order. The field is rebuilt from the boxes on each OK, even with no
    // clicks, so a code without a box is lost.
    const struct
    {
        const char* stored;
        std::vector<const char*> click; // boxes toggled by the user
        QByteArray written;
    } cases[] = {
        {"jX ", {}, "J  "},                                  // lower case back in upper, X dropped
        {"JUE", {"ChkJapan", "chkUSA", "chkEurope"}, "   "}, // none ticked
        {"   ", {"chkFrance", "ChkJapan"}, "JF "}, // fixed order, not the order of ticking
        {"F  ", {"ChkHong", "chkAsia", "chkBrazil", "chkFrance"}, "BA8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QByteArray plain = plainWith("dom\0\0x", " over", c.stored);
        put("game.smd", test::smdImage(plain));
        auto form = opened();
        for (const char* name : c.click)
            form->Frame1->findChild<QCheckBox*>(QString::fromLatin1(name))->click();
        emit form->Command1->Click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(field(0x1F0, 3), c.written);
        // Names and everything else stay byte for byte.
        QByteArray expected = plain;
        test::putAt(expected, 0x1F0, c.written);
        // Compares the whole file with a freshly built one, so a stray write anywhere else, header
        // included, would show.
        EXPECT_TRUE(test::readFile(path) == test::smdImage(expected));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FrmHeaderTest, EditedNamesAreWrittenPaddedThroughEveryLayout)
{
    for (const QString& type : {cart::kTypeBin, cart::kTypeSmd, cart::kTypeMd}) {
        SCOPED_TRACE(type.toStdString());
        put("game." + type.toLower(), inLayout(plainWith("OLD\0", "Over Name", "U"), type));
        auto form = opened();
        form->DomesticName->clear();
        QTest::keyClicks(form->DomesticName, "ABC");
        // Typed back to its text at load: still written.
        QTest::keyClick(form->OverName, Qt::Key_Backspace);
        QTest::keyClicks(form->OverName, "e");
        emit form->Command1->Click();
        // Written names are padded with blanks, while the test image pads with NULs. That
        // difference proves the second name was written, although its text is the same as at load.
        EXPECT_EQ(field(0x120, 48), QByteArray("ABC").leftJustified(48, ' '));
        EXPECT_EQ(field(0x150, 48), QByteArray("Over Name").leftJustified(48, ' '));
        EXPECT_EQ(field(0x1F0, 3), "U  ");
    }
}

TEST_F(FrmHeaderTest, ANameClearedToEmptyIsWrittenAsBlanks)
{
    put("game.bin", plainWith("Name", "Other\0\0", "E"));
    auto form = opened();
    // Clearing counts as a change, so an empty box overwrites all 48 bytes. The other name keeps
    // its NUL padding because it was not touched.
    form->DomesticName->clear();
    emit form->Command1->Click();
    EXPECT_EQ(field(0x120, 48), QByteArray(48, ' '));
    EXPECT_EQ(field(0x150, 48), QByteArray("Other").leftJustified(48, '\0'));
}

TEST_F(FrmHeaderTest, FourCountriesAreRefusedAndNothingIsWritten)
{
    const QByteArray image = plainWith("Name", "Other", "");
    put("game.bin", image);
    auto form = opened();
    // Setting the text from code marks the name as changed just as typing does. The refusal must
    // therefore come before the first write, or this name would already be in the file.
    form->DomesticName->setText("Changed");
    for (QCheckBox* box : {form->ChkJapan, form->chkUSA, form->chkEurope, form->chkAsia})
        box->click();
    emit form->Command1->Click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kFourCountries});
    EXPECT_EQ(dialogs.messages.at(0).style, platform::kMsgCritical);
    EXPECT_TRUE(test::readFile(path) == image);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->DomesticName->text(), "Changed");

    // Unticked again, the next OK goes through.
    form->chkAsia->click();
    emit form->Command1->Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(field(0x1F0, 3), "JUE");
    EXPECT_EQ(field(0x120, 48), QByteArray("Changed").leftJustified(48, ' '));
}

TEST_F(FrmHeaderTest, SplitFlagIsWrittenRawAfterTheNotice)
{
    const QByteArray plain = plainWith("A", "B", "J");
    // The flag is byte 2 of the file itself, outside the converted cartridge data, so it is
    // compared by file index. Both layouts are saved under the same name, yet one click gives 0x40
    // for one and 0 for the other: the starting state comes from the contents.
    const struct
    {
        QString type;
        int clicks;
        char flag;
    } cases[] = {{cart::kTypeSmd, 1, 0x40},
                 {cart::kTypeSplitFirst, 1, 0},
                 {cart::kTypeSmd, 2, 0}}; // back to its state at load: still noticed and written
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStdString() + " x" + std::to_string(c.clicks));
        // The recorder lives as long as the test, so earlier notices must go before the count of
        // one can hold.
        dialogs.messages.clear();
        const QByteArray image = inLayout(plain, c.type);
        put("game.smd", image);
        auto form = opened();
        for (int i = 0; i < c.clicks; ++i)
            form->chkSplit->click();
        emit form->Command1->Click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  "Be careful, change the splitted rom byte can prevent the rom from working! "
                  "Note that the last rom of the series MUST have this byte set to false!");
        EXPECT_EQ(dialogs.messages[0].style, platform::kMsgInformation);
        QByteArray expected = image;
        expected[2] = c.flag;
        EXPECT_TRUE(test::readFile(path) == expected);
    }
}

TEST_F(FrmHeaderTest, PlainImagesNeverGetTheSplitByte)
{
    for (const QString& type : {cart::kTypeBin, cart::kTypeMd}) {
        SCOPED_TRACE(type.toStdString());
        // The countries are already upper case, in order and padded, so rewriting them changes
        // nothing and any difference would come from a split byte.
        const QByteArray image = inLayout(plainWith("A", "B", "J  "), type);
        put("game." + type.toLower(), image);
        auto form = opened();
        emit form->Command1->Click();
        EXPECT_TRUE(test::readFile(path) == image);
    }
}

TEST_F(FrmHeaderTest, CancelAndTheCloseBoxLeaveTheFileAlone)
{
    const QByteArray image = plainWith("A", "B", "J");
    put("game.bin", image);
    for (bool closeBox : {false, true}) {
        auto form = opened();
        form->DomesticName->setText("New");
        form->chkUSA->click();
        if (closeBox)
            form->close();
        else
            emit form->Command2->Click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(test::readFile(path) == image);
}

TEST_F(FrmHeaderTest, AnSmdFileShorterThanABlockIsLeftAsItIs)
{
    QByteArray image = cart::MakeSmdHeader(0, false) + QByteArray(512, '\0');
    test::putAt(image, 0x280, "EA");
    put("short.smd", image);
    auto form = opened();
    QTest::keyClicks(form->DomesticName, "NEW NAME");
    emit form->Command1->Click();
    // The changed name and the country field are both due to be written, yet only one message
    // appears: the first failure ends the save.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, platform::writeFailure(path, cart::kPastEndOfFile));
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_TRUE(test::readFile(path) == image);
}

TEST_F(FrmHeaderTest, AFileGoneSinceTheLoadStopsWithTheSystemsText)
{
    put("game.bin", plainWith("A", "B", "J"));
    auto form = opened();
    QFile::remove(path);
    // Opening for the save must fail instead of creating a new file, and the form stays open with
    // its contents.
    emit form->Command1->Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_EQ(dialogs.messages[0].text, "No such file or directory");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FrmHeaderTest, TheCommandOpensTheEditorOnlyForASelectedEntry)
{
    PropertiesCommands::of(launch);
    EXPECT_EQ(&PropertiesCommands::of(launch), launch.findChild<PropertiesCommands*>());

    launch.setDiret(dir.path()); // empty folder: nothing selected, so nothing to choose
    EXPECT_FALSE(test::triggerAction(launch, "mnu_header"));

    const QByteArray image = plainWith("A", "B", "J");
    put("game.bin", image);
    QString title;
    // Triggering the action blocks until the modal dialog closes, so the steps are queued
    // beforehand and run inside the dialog's own event loop. The captured references are still
    // valid then, because this function is waiting.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<frmHeader*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        title = form->windowTitle();
        form->DomesticName->setText("Through the menu");
        emit form->Command1->Click();
    });
    EXPECT_TRUE(test::triggerAction(launch, "mnu_header"));
    EXPECT_EQ(title, "Change header information");
    EXPECT_EQ(field(0x120, 16), "Through the menu");
    // The command must not leave a closed editor behind as a child of the window, or one would
    // pile up with each use.
    EXPECT_TRUE(launch.findChildren<frmHeader*>().isEmpty());
}

} // namespace
} // namespace quillon::tools
