/*
 * Drives the properties dialog of a file and checks what it shows and what Apply, OK and Cancel do
 * to the file on disk. The put helper writes a file and selects it in launch, opened builds and
 * loads a dialog for that selection, and the tests then work its controls and read the file back.
 * Apply works in steps, the attributes first and then the ROM header, and a step can be refused
 * with a message that dialogs records. The last tests reach the dialog through PropertiesCommands,
 * which keeps one of them open at a time. Closing a dialog destroys it only when deferred deletes
 * are handled, so it can still be looked at just after closing.
 */
#include "tools/frm_prop.h"

#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/properties_commands.h"
#include "widgets/picture_box.h"
#include "widgets/tab_strip.h"
#include "window/launch.h"
#include "window/launch_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace quillon::tools {
namespace {

using platform::BinaryFile;
using platform::ScriptedUserDialogs;

constexpr qint64 kBlock = cart::kSmdBlockSize;
const QString kReadOnlyNotice =
    QStringLiteral("Read-only files can't be edited! The header editing will be skipped.");
const QString kSplitNotice = QStringLiteral(
    "Be careful, change the splitted rom byte can prevent the rom from working! Note that the "
    "last rom of the series MUST have this byte set to false!");

// A plain image with a full header.
QByteArray plainImage(const QByteArray& countries = "JUE")
{
    // Two blocks of 16384 bytes, the 32768 bytes that the size line shows.
    QByteArray plain = test::plainImage(2 * kBlock);
    test::putAt(plain, 0x110, "(C)SEGA 1991.APR");
    // The length 9 takes in the two zero bytes, at which the bare literal would end. Leading
    // blanks and zero padding make this name differ from the blank-padded form that Apply writes,
    // so a rewrite can be seen.
    test::putAt(plain, 0x120, QByteArray("  Sonic\0\0", 9).leftJustified(48, '\0'));
    test::putAt(plain, 0x150, QByteArray("SONIC THE HEDGEHOG").leftJustified(48, ' '));
    test::putAt(plain, 0x180, "GM 00001009-00");
    test::putAt(plain, 0x190, QByteArray("J").leftJustified(16, ' '));
    // Padded to three bytes, so a single letter also overwrites what the base image has in the
    // field.
    test::putAt(plain, 0x1F0, countries.leftJustified(3, ' '));
    return plain;
}

// Shared setup: a main window on a temporary folder, the scripted dialogs, and the path of the
// file under test, which field and TearDown rely on.
class FrmPropTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Some tests leave the file read-only, so the owner gets the write right back before the
        // members of the fixture are destroyed.
        if (!path.isEmpty())
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void put(const QString& name, const QByteArray& bytes)
    {
        path = dir.write(name, bytes);
        // The folder is read again after the write, since a row can be selected only once it is
        // listed.
        launch.setDiret(dir.path());
        launch.SelectRomByName(name);
        // Stops only this helper. It still reports a file that the current filter hides, which
        // would leave the dialog with another file or none.
        ASSERT_EQ(launch.selectedEntry(), name);
    }

    // A loaded dialog on the screen, as the command leaves it.
    frmProp& opened()
    {
        // The dialog becomes a child of launch, so a test need not delete it. The constructor
        // alone does not fill the controls: Form_Load reads the file and comes before show.
        auto* form = new frmProp(launch);
        form->Form_Load();
        form->show();
        return *form;
    }

    QByteArray field(qint64 offset, qint64 size) const
    {
        BinaryFile file(path, BinaryFile::Mode::Read);
        // Offsets here count from 0 as in the header layout, while ReadRomBytes counts from 1. It
        // reads through the layout of the image, so 0x1F0 means the same header field in a plain,
        // .md or .smd file. The file is opened anew on each call and shows what is on disk.
        return cart::ReadRomBytes(file, offset + 1, size);
    }

    // Presses inside the widget and releases at a point of choice. With {200, 200} the release
    // falls outside the box: its state stays, but the dialog still hears a release and enables
    // Apply.
    static void releaseOn(QWidget* widget, QPoint at = {5, 5})
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }

    window::Launch launch;
    test::TempFolder dir;
    ScriptedUserDialogs dialogs;
    // The file on disk that the checks read. Tests that do not use put have to set it themselves.
    QString path;
};

TEST_F(FrmPropTest, AnImageShowsBothPagesWithItsHeader)
{
    put("game.bin", plainImage());
    frmProp& form = opened();
    EXPECT_EQ(form.PropPath, path);
    EXPECT_EQ(form.PropTab->caption(), "General|ROM");
    EXPECT_EQ(form.PropTab->CurTab(), 0);
    EXPECT_TRUE(form.tabgeral->isVisible());
    EXPECT_FALSE(form.tabROM->isVisible());
    EXPECT_EQ(form.windowTitle(), "Properties of game.bin");
    EXPECT_EQ(form.txtArquivo->text(), "game.bin");
    EXPECT_EQ(form.txtLocal->text(), dir.path());
    // The space used depends on the file system, so only the fixed beginning and end of the line
    // are compared.
    EXPECT_TRUE(form.txtTam->text().startsWith("32KB (32768 bytes), "))
        << form.txtTam->text().toStdString();
    EXPECT_TRUE(form.txtTam->text().endsWith(" bytes used"));
    EXPECT_EQ(form.txtdos->text(), "game.bin");
    EXPECT_NE(form.txtMudado->text(), "Unknown Date");
    // A colon would mean a time of day; the access line gives the date alone.
    EXPECT_FALSE(form.txtacessado->text().contains(':'));
    EXPECT_EQ(form.chkarchive->checkState(), Qt::Checked);
    EXPECT_EQ(form.chkread->checkState(), Qt::Unchecked);
    // Only Read-Only can be changed; the others show their state.
    EXPECT_TRUE(form.chkread->isEnabled());
    for (QCheckBox* box : {form.chkhidden, form.chkarchive, form.chksystem})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_EQ(form.chkhidden->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.chksystem->checkState(), Qt::Unchecked);

    EXPECT_EQ(form.txtVer->text(), "00");
    EXPECT_TRUE(form.txtCopy->text().contains("(C)SEGA 1991.APR"));
    // The two leading blanks and the zero padding of the stored name are gone in the box.
    EXPECT_EQ(form.txtDomestic->text(), "Sonic");
    EXPECT_EQ(form.txtOverseas->text(), "SONIC THE HEDGEHOG");
    EXPECT_EQ(form.Text1->text(), "Genesis/Megadrive read-only memory");
    EXPECT_EQ(form.txtType->text(), "Game");
    EXPECT_EQ(form.txtIO->text(), "Joypad");
    EXPECT_EQ(form.txtCode->text(), "00001009");
    // Whole megabits only: 32768 / 131072 is a quarter and shows as 0.
    EXPECT_EQ(form.txtBits->text(), "0 Megabits");
    for (QCheckBox* box : {form.chkJP, form.chkUSA, form.chkEuro})
        EXPECT_EQ(box->checkState(), Qt::Checked) << box->objectName().toStdString();
    for (QCheckBox* box : {form.chkAsia, form.chkBrazil, form.chkFrance, form.chkHong})
        EXPECT_EQ(box->checkState(), Qt::Unchecked) << box->objectName().toStdString();
    // A plain binary image has no split flag to show, so the box is greyed and half checked, while
    // the mark behind it still reads False.
    EXPECT_EQ(form.chkSplit->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(form.chkSplit->isEnabled());
    EXPECT_EQ(form.splitMark(), "False");
    EXPECT_FALSE(form.Command3->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FrmPropTest, SplitBoxAndSizeFollowTheLayout)
{
    // 8 * 16384 = 131072 bytes, exactly one megabit.
    const QByteArray plain = test::plainImage(8 * kBlock); // 1 megabit
    const struct
    {
        const char* name;
        QByteArray bytes;
        Qt::CheckState state;
        bool enabled;
    } cases[] = {{"a.md", test::mdImage(plain), Qt::PartiallyChecked, false},
                 {"b.smd", test::smdImage(plain), Qt::Unchecked, true},
                 {"c.1", test::smdImage(plain, true), Qt::Checked, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(QString::fromLatin1(c.name), c.bytes);
        frmProp& form = opened();
        EXPECT_EQ(form.PropTab->caption(), "General|ROM");
        EXPECT_EQ(form.chkSplit->checkState(), c.state);
        EXPECT_EQ(form.chkSplit->isEnabled(), c.enabled);
        EXPECT_EQ(form.txtBits->text(), "1 Megabits");
        form.close();
    }
    // A first volume counts the whole set: its second volume less its SMD header.
    QByteArray second = cart::MakeSmdHeader(8, false) + QByteArray(8 * kBlock, 'x');
    dir.write("c.2", second);
    put("c.1", test::smdImage(plain, true));
    // 131072 bytes of the first volume and 131072 of the second make 2 megabits. The second file
    // has to be there before the dialog loads.
    EXPECT_EQ(opened().txtBits->text(), "2 Megabits");
}

// The Type line names an image by the program's own class for its layout, whatever its
// extension suggests to the desktop (".md" is Markdown there); any other file keeps the
// desktop's description.
TEST_F(FrmPropTest, TypeLineNamesAnImageByItsClass)
{
    const QByteArray plain = test::plainImage(8 * kBlock);
    // Files that are no images have to be listed too, or put could not select notes.md.
    launch.mnu_showsub_Click(0); // all files
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"game.md", test::mdImage(plain), "Genesis ROM (game doctor)"},
        {"game.bin", plain, "Genesis ROM (binary)"},
        {"game.smd", test::smdImage(plain), "Genesis ROM (interleaved)"},
        {"game.1", test::smdImage(plain, true), "Genesis ROM (splitted)"},
        {"game.2", cart::MakeSmdHeader(2, true) + QByteArray(2 * kBlock, 'y'),
         "Genesis ROM (splitted)"},
        {"notes.md", "# Notes\n", QMimeDatabase().mimeTypeForName("text/markdown").comment()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(QString::fromLatin1(c.name), c.bytes);
        frmProp& form = opened();
        EXPECT_EQ(form.txtTipo->text(), c.type);
        form.close();
    }
}

TEST_F(FrmPropTest, FilesWithoutAHeaderGetTheGeneralPageOnlyAndApplyWritesNothing)
{
    const QByteArray later = cart::MakeSmdHeader(2, true) + QByteArray(2 * kBlock, 'y');
    launch.mnu_showsub_Click(0); // all files
    for (const auto& [name, bytes] :
         {std::pair<QString, QByteArray>{"game.2", later}, {"notes.txt", "just text"}}) {
        SCOPED_TRACE(name.toStdString());
        put(name, bytes);
        frmProp& form = opened();
        EXPECT_EQ(form.PropTab->caption(), "General");
        // The arrows keep the single page.
        QTest::keyClick(form.picTab, Qt::Key_Right);
        EXPECT_TRUE(form.tabgeral->isVisible());
        EXPECT_FALSE(form.tabROM->isVisible());
        // Nothing is changed by this, but Apply becomes available, so the click below really runs
        // it on a file without a header page.
        releaseOn(form.chkread, {200, 200});
        ASSERT_TRUE(form.Command3->isEnabled());
        QTest::mouseClick(form.Command3, Qt::LeftButton);
        EXPECT_FALSE(form.Command3->isEnabled());
        // Apply counts as done and switches itself off, yet the bytes are the same: with no header
        // to show there is none to write.
        EXPECT_TRUE(test::readFile(path) == bytes);
        form.close();
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FrmPropTest, ArrowsAndClicksOnTheStripSwitchPages)
{
    put("game.bin", plainImage());
    frmProp& form = opened();
    QTest::keyClick(form.picTab, Qt::Key_Right);
    EXPECT_EQ(form.PropTab->CurTab(), 1);
    EXPECT_TRUE(form.tabROM->isVisible());
    EXPECT_FALSE(form.tabgeral->isVisible());
    const auto& first = form.PropTab->tabs().at(0);
    // The middle of the first tab, taken from the strip's own bounds, so the click does not depend
    // on the width of the captions.
    QTest::mouseClick(form.picTab, Qt::LeftButton, {}, {(first.left + first.right) / 2, 8});
    EXPECT_EQ(form.PropTab->CurTab(), 0);
    EXPECT_TRUE(form.tabgeral->isVisible());
    // Left on the first page goes round to the last one, which is the ROM page here.
    QTest::keyClick(form.picTab, Qt::Key_Left);
    EXPECT_TRUE(form.tabROM->isVisible());
}

TEST_F(FrmPropTest, OnlyAMouseReleaseOnABoxEnablesApply)
{
    put("game.bin", plainImage());
    frmProp& form = opened();
    form.chkread->setFocus();
    // The space key ticks the box without a mouse release, so Apply stays off; the second press
    // puts the old state back for the check that follows.
    QTest::keyClick(form.chkread, Qt::Key_Space);
    EXPECT_EQ(form.chkread->checkState(), Qt::Checked);
    EXPECT_FALSE(form.Command3->isEnabled());
    QTest::keyClick(form.chkread, Qt::Key_Space);

    // Pressed on the box and released outside: no change, but Apply is enabled.
    releaseOn(form.chkread, {200, 200});
    EXPECT_EQ(form.chkread->checkState(), Qt::Unchecked);
    EXPECT_TRUE(form.Command3->isEnabled());
}

TEST_F(FrmPropTest, ApplyRewritesCountriesInItsOwnOrderAndTheNamesPadded)
{
    // X belongs to none of the country boxes, so it is not ticked and drops out on Apply. The rest
    // is written in the dialog's order, U before J, and filled up with a blank.
    const QByteArray plain = plainImage("JUX");
    put("game.smd", test::smdImage(plain));
    frmProp& form = opened();
    releaseOn(form.chkread, {200, 200}); // no box changed: the header is rewritten all the same
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    EXPECT_FALSE(form.Command3->isEnabled());
    EXPECT_EQ(field(0x1F0, 3), "UJ ");
    EXPECT_EQ(field(0x120, 48), QByteArray("Sonic").leftJustified(48, ' '));
    EXPECT_EQ(field(0x150, 48), QByteArray("SONIC THE HEDGEHOG").leftJustified(48, ' '));
    // After Apply the box holds the padded name, 48 characters, as it was written.
    EXPECT_EQ(form.txtDomestic->text(), QString("Sonic").leftJustified(48, ' '));
    QByteArray expected = plain;
    test::putAt(expected, 0x1F0, "UJ ");
    test::putAt(expected, 0x120, QByteArray("Sonic").leftJustified(48, ' '));
    // The whole file is compared with a newly interleaved image that differs in just the two
    // fields, so a byte changed anywhere else would be seen.
    EXPECT_TRUE(test::readFile(path) == test::smdImage(expected)); // split byte untouched

    form.txtOverseas->setText("New");
    form.chkEuro->setCheckState(Qt::Checked);
    // Changes made by the program count as well: a new text in a name box is enough to enable
    // Apply.
    EXPECT_TRUE(form.Command3->isEnabled());
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    // E joins the other two between U and J, which fills the field with no blank left.
    EXPECT_EQ(field(0x1F0, 3), "UEJ");
    EXPECT_EQ(field(0x150, 48), QByteArray("New").leftJustified(48, ' '));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Apply writes into the image itself: reached through a symlink, the link stays one, and a
// second name of the file (a hard link) shows the new header too.
TEST_F(FrmPropTest, ApplyChangesTheFileBehindEveryName)
{
    QDir().mkpath(dir.file("library"));
    // One file under three names: its own in a subfolder, a hard link and a symlink. Writing a new
    // file and renaming it over the old one would replace the symlink by a file and leave the hard
    // link with the old header.
    const QString real = dir.write("library/game.smd", test::smdImage(plainImage("J")));
    ::link(QFile::encodeName(real).constData(),
           QFile::encodeName(dir.file("hard.smd")).constData());
    QFile::link(real, dir.file("sym.smd"));
    // The folder is set after the links are made, so that both are listed.
    launch.setDiret(dir.path());
    launch.SelectRomByName("sym.smd");
    path = dir.file("sym.smd");
    frmProp& form = opened();
    form.chkUSA->setCheckState(Qt::Checked);
    form.Command3_Click();
    EXPECT_EQ(field(0x1F0, 3), "UJ ");
    EXPECT_TRUE(QFileInfo(dir.file("sym.smd")).isSymLink());
    EXPECT_EQ(test::readFile(dir.file("hard.smd")), test::readFile(real));
    // Hidden files are included, so a working copy left beside the image would show. The library
    // folder is not a file and is left out.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"hard.smd", "sym.smd"}));
}

TEST_F(FrmPropTest, NoCountryTickedWritesBlanks)
{
    put("game.md", test::mdImage(plainImage("J")));
    frmProp& form = opened();
    form.chkJP->setCheckState(Qt::Unchecked);
    // The handler is called directly, so it does not matter here whether the button is enabled.
    form.Command3_Click();
    EXPECT_EQ(field(0x1F0, 3), "   ");
}

TEST_F(FrmPropTest, FourCountriesStopAfterTheAttributes)
{
    const QByteArray image = plainImage("JUE");
    put("game.bin", image);
    // Set before the dialog loads, because the tick in the Read-Only box is taken from the file at
    // that moment.
    QFile::setPermissions(path, QFile::ReadOwner);
    frmProp& form = opened();
    EXPECT_EQ(form.chkread->checkState(), Qt::Checked);
    form.chkread->setCheckState(Qt::Unchecked);
    // The fourth country beside J, U and E, one more than the three bytes of the field can hold.
    form.chkAsia->setCheckState(Qt::Checked);
    releaseOn(form.chkread, {200, 200});
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"You can choose a maximum of three country locks!"});
    EXPECT_EQ(dialogs.messages.at(0).style, platform::kMsgCritical);
    EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner); // attributes applied
    // The attributes are already changed when the countries are counted, so the file is writable
    // again while its header is as before. Apply stays enabled, and the user can correct the
    // choice and try again.
    EXPECT_TRUE(test::readFile(path) == image);
    EXPECT_TRUE(form.Command3->isEnabled());
}

TEST_F(FrmPropTest, ReadOnlyTickedSkipsTheHeaderAndOkStillCloses)
{
    const QByteArray image = plainImage();
    put("game.bin", image);
    frmProp& form = opened();
    QPointer<frmProp> alive(&form);
    QTest::mouseClick(form.chkread, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(form.chkread->checkState(), Qt::Checked);
    // A change that would have to reach the header if it were not skipped; the comparison at the
    // end shows that it did not.
    form.txtDomestic->setText("Changed");
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kReadOnlyNotice});
    EXPECT_FALSE(QFile::permissions(path) & QFile::WriteOwner);
    EXPECT_TRUE(form.Command3->isEnabled());

    // Apply is still enabled, so OK runs it once more and the notice comes a second time. The
    // skipped header does not keep the dialog open.
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{kReadOnlyNotice, kReadOnlyNotice}));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(test::readFile(path) == image);
}

TEST_F(FrmPropTest, OnceClickedTheSplitFlagIsWrittenOnEveryApply)
{
    const QByteArray image = test::smdImage(plainImage());
    put("game.smd", image);
    frmProp& form = opened();
    form.chkSplit->click();
    EXPECT_EQ(form.splitMark(), "True");
    EXPECT_TRUE(form.Command3->isEnabled());
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kSplitNotice});
    EXPECT_EQ(dialogs.messages.at(0).style, platform::kMsgInformation);
    // The flag is the third byte of the SMD header, index 2 counted from 0.
    EXPECT_EQ(test::readFile(path).at(2), char(0x40));

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Clears the flag behind the dialog's back. BinaryFile counts from 1, so position 3 is the
    // byte checked as index 2; the temporary closes the file at the end of the statement.
    BinaryFile(path, BinaryFile::Mode::ReadWrite).write(3, QByteArray(1, '\0'));
    form.txtOverseas->setText("Again");
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    // Only a name was changed this time, yet the flag is back and the notice was shown again: one
    // click on the box makes each later Apply write it.
    EXPECT_EQ(test::readFile(path).at(2), char(0x40));
}

TEST_F(FrmPropTest, OkWithApplyDisabledAndCancelLeaveTheFileAlone)
{
    // Applying would drop the X from the countries, so an unchanged file shows that OK did not
    // write.
    const QByteArray image = plainImage("JUX");
    put("game.bin", image);
    frmProp& ok = opened();
    QTest::mouseClick(ok.Command1, Qt::LeftButton);
    EXPECT_FALSE(ok.isVisible());
    frmProp& cancel = opened();
    cancel.txtDomestic->setText("Changed");
    QTest::mouseClick(cancel.Command2, Qt::LeftButton);
    EXPECT_FALSE(cancel.isVisible());
    EXPECT_TRUE(test::readFile(path) == image);
}

TEST_F(FrmPropTest, EscapeIsCancelWhereverTheFocusIs)
{
    put("game.bin", plainImage());
    const QByteArray before = test::readFile(path);
    for (const bool onStrip : {false, true}) {
        SCOPED_TRACE(onStrip ? "page strip" : "text box");
        frmProp& form = opened();
        // Closing may destroy the dialog. The guard turns null if it does, and deleting a null
        // pointer does nothing.
        QPointer<frmProp> guard(&form);
        QApplication::setActiveWindow(&form);
        auto* name = form.findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // Typed text enters the box first, so the comparison after the loop shows that Escape
        // throws changes away.
        QTest::keyClicks(name, "changed");
        QWidget* focus = onStrip ? static_cast<QWidget*>(form.picTab) : name;
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(guard.isNull() || !guard->isVisible());
        delete guard.data();
    }
    EXPECT_EQ(test::readFile(path), before);
}

// OK is the default button: Enter applies the changes and closes, whichever control has the
// focus (the page strip, where the focus opens, takes every other key for itself).
TEST_F(FrmPropTest, EnterIsOkWhereverTheFocusIs)
{
    put("game.bin", plainImage());
    const struct
    {
        const char* name;
        std::function<QWidget*(frmProp&)> control;
    } cases[] = {
        {"where the focus opens", [](frmProp&) { return QApplication::focusWidget(); }},
        {"page strip", [](frmProp& f) { return f.picTab; }},
        {"check box", [](frmProp& f) { return f.chkhidden; }},
        {"name box", [](frmProp& f) { return f.txtOverseas; }},
        {"Cancel", [](frmProp& f) { return f.Command2; }},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmProp& form = opened();
        QPointer<frmProp> guard(&form);
        QApplication::setActiveWindow(&form);
        // A different name in each round, ENTER 1, ENTER 2 and so on, so the header check cannot
        // be met by what an earlier round wrote.
        const QString name = QStringLiteral("ENTER %1").arg(++run);
        form.txtOverseas->setText(name);
        ASSERT_TRUE(form.Command3->isEnabled());
        if (QWidget* control = c.control(form); control && control != form.focusWidget())
            control->setFocus();
        // The key goes to the widget that holds the focus in the end, as a real key press would.
        QWidget* focus = form.focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_TRUE(guard.isNull() || !guard->isVisible());
        EXPECT_EQ(field(0x150, 48), name.toLatin1().leftJustified(48, ' '));
        if (guard)
            guard->hide();
        delete guard.data();
    }
}

TEST_F(FrmPropTest, InZipModeTheArchiveItselfIsShown)
{
    const QString archive = dir.write("games.zip", window::test::zipOf({"a.bin"}));
    launch.setDiret(archive);
    ASSERT_EQ(launch.txtarquivo->text(), window::kZipFileCaption);
    launch.List1->setCurrentRow(0);
    const QByteArray before = test::readFile(archive);
    // Set by hand because put is not used here; TearDown needs it to make the archive writable
    // again.
    path = archive;
    frmProp& form = opened();
    // A member row is current, but a member has no file of its own on disk, so the dialog takes
    // the archive.
    EXPECT_EQ(form.PropPath, archive);
    EXPECT_EQ(form.PropTab->caption(), "General");
    EXPECT_EQ(form.txtArquivo->text(), "games.zip");
    QTest::mouseClick(form.chkread, Qt::LeftButton, {}, {5, 5});
    QTest::mouseClick(form.Command3, Qt::LeftButton);
    // The attribute goes to the archive as to any other file, and its contents stay the same.
    EXPECT_FALSE(QFile::permissions(archive) & QFile::WriteOwner);
    EXPECT_TRUE(test::readFile(archive) == before);
}

// A dialog deleted while it is on the screen, the focus on its page strip, goes quietly: the
// strip hears its focus go before the tab strip it draws is released.
TEST_F(FrmPropTest, AShownDialogWithTheFocusOnItsStripCanBeDeleted)
{
    put("game.bin", plainImage());
    frmProp& form = opened();
    QApplication::setActiveWindow(&form);
    form.picTab->setFocus();
    ASSERT_TRUE(form.picTab->hasFocus());
    ASSERT_TRUE(form.PropTab->focused());
    // Deleted directly, without closing first, so the focus is taken from the strip in the middle
    // of the destruction.
    delete &form;
    EXPECT_TRUE(launch.findChildren<frmProp*>().isEmpty());
}

TEST_F(FrmPropTest, TheCommandKeepsOneDialogOnTheFileItWasOpenedFor)
{
    dir.write("a.bin", plainImage());
    // Written last and selected, so the dialog opens for b.bin while a.bin is listed as well.
    put("b.bin", plainImage());
    auto& commands = PropertiesCommands::of(launch);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_infos"));
    frmProp* form = commands.propertiesDialog();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());

    launch.SelectRomByName("a.bin");
    // The command runs with another file selected while the dialog is open: it keeps that dialog,
    // and its path still ends in b.bin.
    EXPECT_TRUE(test::triggerAction(launch, "mnu_infos"));
    EXPECT_EQ(commands.propertiesDialog(), form);
    EXPECT_TRUE(form->PropPath.endsWith("/b.bin"));
    EXPECT_EQ(launch.findChildren<frmProp*>().size(), 1);

    form->close(); // the close box discards it
    // No event loop runs in the test, so the deferred delete is delivered by hand. Only then does
    // the command forget the dialog, and its next use builds a new one for the current selection,
    // a.bin.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(commands.propertiesDialog(), nullptr);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_infos"));
    ASSERT_NE(commands.propertiesDialog(), nullptr);
    EXPECT_TRUE(commands.propertiesDialog()->PropPath.endsWith("/a.bin"));
    QTest::mouseClick(commands.propertiesDialog()->Command2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(commands.propertiesDialog(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FrmPropTest, NoSelectionOrAVanishedFileOpensNoDialog)
{
    put("b.bin", plainImage());
    auto& commands = PropertiesCommands::of(launch);
    // Removed after the listing, so the row is still there and selected, and the command fails
    // only when it reaches for the file.
    QFile::remove(path);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_infos"));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"No such file or directory"});
    EXPECT_EQ(dialogs.messages.at(0).style, platform::kMsgCritical);
    EXPECT_EQ(commands.propertiesDialog(), nullptr);
    // A dialog that was begun before the failure may still wait for its deferred delete, so this
    // is delivered before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(launch.findChildren<frmProp*>().isEmpty());

    launch.setDiret(dir.path()); // the folder is empty now: the File menu cannot be opened
    dialogs.messages.clear();
    EXPECT_FALSE(test::triggerAction(launch, "mnu_infos"));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(commands.propertiesDialog(), nullptr);
}

} // namespace
} // namespace quillon::tools
