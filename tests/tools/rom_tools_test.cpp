/*
 * Drives the conversion, checksum and IPS patch commands of the main window from their menu items,
 * using real files in a temporary folder. A test writes its images, opens the folder and selects
 * an entry, queues the answers for the coming dialogs, triggers the action, and then compares the
 * bytes on disk, the recorded messages and the state of the window. Answers have to be queued
 * before the action, in the order in which the dialogs will ask. Checksums kept by the program are
 * stored by file name outside that folder, so the fixture removes them itself.
 */
#include "tools/rom_tools.h"

#include "cart/image_builders.h"
#include "cart/rom_checksum.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/change_journal.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/frm_porcento.h"
#include "support/menu_actions.h"
#include "support/test_env.h"
#include "tools/kept_checksums.h"
#include "window/launch.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

using platform::BinaryFile;
using platform::ScriptedUserDialogs;

// Image sizes here are multiples of this block; four of them make the 64 KB checksum image, so one
// is 16 KB.
constexpr qint64 kBlock = cart::kSmdBlockSize;

// Expected files are built as plain data first and laid out last. A type other than SMD or MD, BIN
// among them, comes back unchanged.
QByteArray inLayout(const QByteArray& plain, const QString& type)
{
    if (type == cart::kTypeSmd)
        return test::smdImage(plain);
    if (type == cart::kTypeMd)
        return test::mdImage(plain);
    return plain;
}

// Holds one window with its tools attached, a folder for the images and the scripted answers.
// Member order matters: tools is initialised from launch, so launch has to be declared before it.
class RomToolsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The answerer is set through a free function and its lambda holds a pointer to this
        // fixture, so it has to be cleared before the fixture is destroyed.
        services::setThreeButtonAnswerer({});
        for (const QString& name : keptNames)
            removeKeptChecksum(name);
    }

    // Files written, the folder opened and name selected.
    void open(const QString& name)
    {
        launch.setDiret(dir.path());
        launch.SelectRomByName(name);
        // A failed ASSERT in a helper returns from the helper, not from the test that called it.
        ASSERT_EQ(launch.selectedEntry(), name);
    }

    QStringList folderEntries() const
    {
        // Hidden files are listed too, because temporary files such as ".game.md.0badf00d.part"
        // start with a dot and would otherwise go unnoticed. Sorting by name lets tests compare
        // with a fixed list.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The questions of the three-button dialog are answered with answer and kept.
    void answerThreeButtons(int answer)
    {
        // A later call replaces the earlier answerer, but questions keeps growing; a test that
        // counts them per round has to clear it.
        services::setThreeButtonAnswerer([this, answer](const services::ThreeButtonQuestion& q) {
            questions.push_back(q);
            return answer;
        });
    }

    window::Launch launch;
    RomTools& tools = RomTools::of(launch);
    test::TempFolder dir;
    ScriptedUserDialogs dialogs;
    std::vector<services::ThreeButtonQuestion> questions;
    // Names whose kept checksums TearDown removes. Tests add a name before the step that may store
    // a value, so a failed assertion in between still leaves nothing behind.
    QStringList keptNames;
};

// ---------------------------------------------------------------- Convert menu

TEST_F(RomToolsTest, AttachesOnceToAWindow)
{
    // The fixture has already attached the tools once, so this second call must find the existing
    // object, which is a child of the window, and not add another.
    EXPECT_EQ(&RomTools::of(launch), &tools);
    EXPECT_EQ(launch.findChildren<RomTools*>().size(), 1);
}

// A tool killed while it wrote left its temporary file beside the image; the program's next
// start removes it.
TEST_F(RomToolsTest, TheProgramsStartRemovesWhatAKilledToolLeft)
{
    // Builds what an interrupted write leaves: the partial file, a record in stage Writing that
    // names target and partial file, and the owner file. Owner and record share "999999-0badf00d"
    // in their names.
    const QString temp = dir.write(".game.md.0badf00d.part", "half a conversion");
    platform::FileChange change;
    change.target = QFile::encodeName(dir.file("game.md"));
    change.temp = QFile::encodeName(temp);
    QDir().mkpath(platform::changesFolder());
    const QString owner = platform::changesFolder() + "/owner-999999-0badf00d.lock";
    test::writeFile(owner, {});
    test::writeFile(platform::changesFolder() + "/set-999999-0badf00d-1.record",
                    platform::encodeChangeList({platform::ChangeList::Stage::Writing, {change}}));

    // The fixture's own window was set up before the leftovers were written, so a second one has
    // to play the next start.
    window::Launch next;
    RomTools::of(next);
    // An empty folder means both that the partial file is gone and that it was not turned into
    // game.md.
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_FALSE(QFile::exists(owner));
}

TEST_F(RomToolsTest, ConvertMenuDisablesTheImagesOwnLayout)
{
    // The same cartridge data in three layouts: for each image the item that would convert it to
    // the layout it already has must be disabled, and the other two enabled.
    const QByteArray plain = test::plainImage(2 * kBlock);
    dir.write("a.bin", plain);
    dir.write("b.smd", test::smdImage(plain));
    dir.write("c.md", test::mdImage(plain));
    const struct
    {
        const char* entry;
        bool bin, smd, md;
    } cases[] = {
        {"a.bin", false, true, true}, {"b.smd", true, false, true}, {"c.md", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        open(QString::fromUtf8(c.entry));
        EXPECT_TRUE(test::openMenu(launch, "mnu_conv"));
        EXPECT_EQ(launch.mnu_convBIN->isEnabled(), c.bin);
        EXPECT_EQ(launch.mnu_convSMD->isEnabled(), c.smd);
        EXPECT_EQ(launch.mnu_convMD->isEnabled(), c.md);
    }
}

TEST_F(RomToolsTest, ConversionWithNothingSelectedDoesNothing)
{
    dir.write("game.bin", test::plainImage(kBlock));
    open("game.bin");
    // Row -1 clears the current row of a QListWidget; the assertion below makes sure the window
    // then reports no entry.
    launch.List1->setCurrentRow(-1);
    ASSERT_TRUE(launch.selectedEntry().isEmpty());
    for (QAction* item : {launch.mnu_convBIN, launch.mnu_convSMD, launch.mnu_convMD})
        EXPECT_TRUE(test::triggerAction(launch, item->objectName()));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(folderEntries(), QStringList{"game.bin"});
    EXPECT_TRUE(launch.picfundo->isEnabled());
    // No progress window was made, and the main area is still enabled, so the command ended before
    // it started any work.
    EXPECT_EQ(tools.progressDialog(), nullptr);
}

TEST_F(RomToolsTest, ConversionWritesBesideTheSourceAndWaitsForOk)
{
    const QByteArray plain = test::plainImage(3 * kBlock);
    const QByteArray smd = test::smdImage(plain);
    dir.write("game.smd", smd);
    open("game.smd");

    EXPECT_TRUE(test::triggerAction(launch, "mnu_convBIN"));

    // Whole images are compared inside EXPECT_TRUE, which reports just a failure; EXPECT_EQ would
    // print both byte arrays.
    EXPECT_TRUE(dir.read("game.bin") == plain);
    EXPECT_TRUE(dir.read("game.smd") == smd);
    EXPECT_EQ(folderEntries(), (QStringList{"game.bin", "game.smd"})); // no temporary left
    EXPECT_TRUE(dialogs.messages.empty());
    // Qt stacks override cursors, so a null pointer here shows that each busy cursor set during
    // the conversion was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Listed, and the main window stays disabled until OK.
    EXPECT_FALSE(launch.List1->findItems("game.bin").isEmpty());
    EXPECT_FALSE(launch.picfundo->isEnabled());
    services::frmPorcento* progress = tools.progressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Progresso(), 100);
    EXPECT_TRUE(progress->CmdOk->isEnabled());
    // Stands in for the user pressing OK; the main area becomes usable through this call and not
    // when the conversion reaches 100.
    progress->cmdOk_Click();
    EXPECT_TRUE(launch.picfundo->isEnabled());
}

TEST_F(RomToolsTest, TakenTargetNameAsksForAnotherOne)
{
    const QByteArray plain = test::plainImage(2 * kBlock);
    dir.write("game.bin", plain);
    dir.write("game.md", "taken");
    open("game.bin");
    // The source and then a free name are chosen; the source is never given up.
    dialogs.answer(platform::kAnswerOk);
    // The answers follow the dialogs: OK to the message about game.md, then the source's own name,
    // OK to the message about game.bin, then the free name other.md.
    dialogs.answerText(dir.file("game.bin"));
    dialogs.answer(platform::kAnswerOk);
    dialogs.answerText(dir.file("other.md"));

    EXPECT_TRUE(test::triggerAction(launch, "mnu_convMD"));

    // Checked as an assertion because the next lines index messages 0 and 1.
    ASSERT_GE(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "The ROM game.md exists! Type another name!");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_EQ(dialogs.messages[0].title, "filename error");
    EXPECT_EQ(dialogs.messages[1].text, "The ROM game.bin exists! Type another name!");
    // requests records message boxes as well as file dialogs, so index 0 is the first error
    // message and index 1 the save dialog behind it.
    const auto& save = dialogs.requests[1].file;
    EXPECT_EQ(save.title, "Choose a ROM filename");
    EXPECT_EQ(save.filter, "Multi Game Doctor (MD)|*.md");
    EXPECT_EQ(save.fileName, "md");
    EXPECT_TRUE(dir.read("game.bin") == plain);
    EXPECT_EQ(dir.read("game.md"), QByteArray("taken"));
    EXPECT_TRUE(dir.read("other.md") == test::mdImage(plain));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RomToolsTest, CancelledNameEndsWithoutWriting)
{
    dir.write("game.bin", test::plainImage(kBlock));
    dir.write("game.smd", "taken");
    open("game.bin");
    dialogs.answer(platform::kAnswerOk);
    // A name made of blanks counts as no name, and the command ends as if the dialog had been
    // cancelled.
    dialogs.answerText(QStringLiteral("  "));

    EXPECT_TRUE(test::triggerAction(launch, "mnu_convSMD"));

    EXPECT_EQ(folderEntries(), (QStringList{"game.bin", "game.smd"}));
    EXPECT_TRUE(launch.picfundo->isEnabled());
    EXPECT_EQ(tools.progressDialog(), nullptr);
}

TEST_F(RomToolsTest, FreeSpaceMustHoldTheSourceAndAHeader)
{
    const QByteArray plain = test::plainImage(kBlock);
    dir.write("game.bin", plain);
    open("game.bin");
    QString askedRoot;
    // The lambda captures this variable by reference, so changing it later changes the answer of
    // the same function. With a 16,384-byte source, 16,895 free bytes are refused and 16,896 are
    // enough.
    qint64 free = plain.size() + 511;
    tools.diskFreeBytes = [&](const QString& root) {
        askedRoot = root;
        return free;
    };

    EXPECT_TRUE(test::triggerAction(launch, "mnu_convSMD"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The drive in the message must be the same root that was handed to diskFreeBytes.
    EXPECT_EQ(dialogs.lastMessage(),
              QStringLiteral("There's not enough disk space in drive ") + askedRoot + "!!!");
    EXPECT_FALSE(QFile::exists(dir.file("game.smd")));
    EXPECT_TRUE(launch.picfundo->isEnabled());

    free = plain.size() + 512;
    EXPECT_TRUE(test::triggerAction(launch, "mnu_convSMD"));
    // Still the one message of the first attempt, so the second attempt raised no complaint.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dir.read("game.smd") == test::smdImage(plain));
}

// ---------------------------------------------------------------- header checksum

// A 64 KB image whose header holds stored; correct is the checksum it should hold.
struct ChecksumImage
{
    // The unconverted cartridge data, with the stored bytes already in its header.
    QByteArray plain;
    int correct = 0;
};

// The correct sum is worked out before stored is written at 0x18E. It remains valid afterwards,
// because a Mega Drive checksum covers the data from 0x200 on and not the header.
ChecksumImage checksumImage(const QByteArray& stored)
{
    ChecksumImage image{test::plainImage(4 * kBlock), 0};
    // The checksum routine reads from an open file, so the data goes through a scratch folder. The
    // folder is declared before bin, so bin is closed before the folder is removed.
    test::TempFolder scratch;
    BinaryFile bin(scratch.write("x.bin", image.plain), BinaryFile::Mode::Read);
    image.correct = *cart::CalcRomChecksum(bin, bin.path(), cart::kTypeBin);
    test::putAt(image.plain, 0x18E, stored);
    return image;
}

// Works on its own copy, so the caller can go on using the image with the wrong checksum.
QByteArray withChecksum(QByteArray plain, const QByteArray& bytes)
{
    test::putAt(plain, 0x18E, bytes);
    return plain;
}

TEST_F(RomToolsTest, FixAndSaveKeepsTheOldBytesAndRestoreWritesThemBack)
{
    // The explicit length of 2 is needed where a byte is zero, since a C string would end there.
    // The blanks stand for a header whose checksum was left unfilled.
    const struct
    {
        const char* type;
        QByteArray stored;
    } cases[] = {{"BIN", QByteArray("\x00\xAB", 2)},
                 {"SMD", QByteArray("  ")},
                 {"MD", QByteArray("\x12\x34", 2)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromUtf8(c.type);
        const QString name = QStringLiteral("Game-") + type + "." + type.toLower();
        // The mixed case of names such as "Game-SMD.smd" gives the upper-case lookup further down
        // something to prove.
        keptNames << name;
        const ChecksumImage image = checksumImage(c.stored);
        dir.write(name, inLayout(image.plain, type));
        open(name);
        questions.clear();
        // The third button carries the caption "Fix 'n Save", and choosing it is reported as
        // kAnswerCancel; so this answer repairs the image and does not abandon the command.
        answerThreeButtons(platform::kAnswerCancel);

        EXPECT_TRUE(test::openMenu(launch, "mnu_tool"));
        EXPECT_FALSE(launch.mnu_getcrc->isEnabled());
        EXPECT_TRUE(test::triggerAction(launch, "mnu_crc"));

        ASSERT_EQ(questions.size(), 1u);
        // The checksum is stored high byte first: 0x12 0x34 reads as 0x1234 and 0x00 0xAB as
        // 0x00AB. Two blanks count as 0, not as 0x2020.
        const int storedValue =
            c.stored == "  " ? 0 : (quint8(c.stored[0]) << 8 | quint8(c.stored[1]));
        EXPECT_EQ(questions[0].title, "CRC error!");
        EXPECT_EQ(questions[0].buttons[2].caption, "&Fix 'n Save");
        EXPECT_EQ(questions[0].buttons[2].toolTip, "Fixes CRC and backup the old one");
        EXPECT_EQ(questions[0].text, QStringLiteral("The CRC ") + checksumHex(storedValue) +
                                         " is wrong! It should be " + checksumHex(image.correct) +
                                         ". Do you want to fix it?");
        // The bytes are set in the plain data before the layout is applied. In an SMD file the
        // data is interleaved behind a header, so they do not sit at offset 0x18E.
        const QByteArray fixed = withChecksum(image.plain, checksumBytes(image.correct));
        EXPECT_TRUE(dir.read(name) == inLayout(fixed, type));
        QByteArray kept;
        EXPECT_EQ(readKeptChecksum(name.toUpper(), kept), 0); // names compare without case
        EXPECT_EQ(kept, checksumBytes(storedValue));
        EXPECT_TRUE(launch.picfundo->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The menu is opened again, so the state of the restore item now reflects the value that
        // was just kept.
        EXPECT_TRUE(test::openMenu(launch, "mnu_tool"));
        EXPECT_TRUE(launch.mnu_getcrc->isEnabled());
        dialogs.answer(platform::kAnswerYes);
        EXPECT_TRUE(test::triggerAction(launch, "mnu_getcrc"));
        // Blanks come back as two zero bytes.
        EXPECT_TRUE(dir.read(name) ==
                    inLayout(withChecksum(image.plain, checksumBytes(storedValue)), type));
        // A restore that succeeds uses up the kept value, so the item is disabled the next time
        // the menu opens.
        EXPECT_FALSE(hasKeptChecksum(name));
        EXPECT_TRUE(test::openMenu(launch, "mnu_tool"));
        EXPECT_FALSE(launch.mnu_getcrc->isEnabled());
    }
}

TEST_F(RomToolsTest, CorrectChecksumOnlySaysSo)
{
    // Two zero bytes serve just to obtain the right sum, which the next line then writes into the
    // header.
    const ChecksumImage wrong = checksumImage(QByteArray(2, char(0)));
    const QByteArray plain = withChecksum(wrong.plain, checksumBytes(wrong.correct));
    dir.write("ok.bin", plain);
    open("ok.bin");
    // Yes is prepared so that a question asked by mistake would be recorded and answered, and the
    // check for no questions would fail.
    answerThreeButtons(platform::kAnswerYes);

    EXPECT_TRUE(test::triggerAction(launch, "mnu_crc"));

    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.lastMessage(),
              QStringLiteral("The CRC ") + checksumHex(wrong.correct) + " is correct!");
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgExclamation);
    EXPECT_TRUE(dir.read("ok.bin") == plain);
    EXPECT_TRUE(launch.picfundo->isEnabled());
}

TEST_F(RomToolsTest, YesFixesWithoutKeepingAndNoLeavesTheFile)
{
    // The same file serves three rounds. After No and after closing the dialog it still holds the
    // wrong checksum, so the question comes up again until Yes changes it.
    const ChecksumImage image = checksumImage("\x01\x02");
    keptNames << "g.bin";
    dir.write("g.bin", image.plain);
    open("g.bin");

    answerThreeButtons(platform::kAnswerNo);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_crc"));
    EXPECT_TRUE(dir.read("g.bin") == image.plain);

    answerThreeButtons(0); // closed
    EXPECT_TRUE(test::triggerAction(launch, "mnu_crc"));
    EXPECT_TRUE(dir.read("g.bin") == image.plain);

    answerThreeButtons(platform::kAnswerYes);
    EXPECT_TRUE(test::triggerAction(launch, "mnu_crc"));
    EXPECT_TRUE(dir.read("g.bin") == withChecksum(image.plain, checksumBytes(image.correct)));
    // Unlike "Fix 'n Save", Yes discards the old bytes, so nothing can be restored later.
    EXPECT_FALSE(hasKeptChecksum("g.bin"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RomToolsTest, SplitSetIsSummedWholeAndFixedInItsFirstVolume)
{
    // The correct sum comes from the whole 64 KB, while the files hold two blocks each; a sum over
    // set.1 alone would not lead to the expected value. The checksum field lies in the first half,
    // so set.2 must stay as it was.
    const ChecksumImage image = checksumImage(QByteArray(2, char(0)));
    keptNames << "set.1";
    QByteArray first = test::smdImage(image.plain.left(2 * kBlock), true);
    const QByteArray second = test::smdImage(image.plain.mid(2 * kBlock), false);
    dir.write("set.1", first);
    dir.write("set.2", second);
    open("set.1");
    answerThreeButtons(platform::kAnswerYes);

    EXPECT_TRUE(test::triggerAction(launch, "mnu_crc"));

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(
        dir.read("set.1") ==
        test::smdImage(withChecksum(image.plain, checksumBytes(image.correct)).left(2 * kBlock),
                       true));
    EXPECT_TRUE(dir.read("set.2") == second);
}

// The item is usable while a kept value exists when the Tools menu opens; another program may
// remove the value before the item is chosen.
TEST_F(RomToolsTest, RestoreOfAValueGoneMeanwhileLeavesTheImage)
{
    keptNames << "none.bin";
    const QByteArray plain = test::plainImage(kBlock);
    dir.write("none.bin", plain);
    open("none.bin");
    ASSERT_EQ(saveKeptChecksum("none.bin", 0x1234), 0);
    dialogs.answer(platform::kAnswerYes);

    // The callback runs between the opening of the menu and the choice of the item, so the item is
    // enabled by a value that is gone when the restore reads it.
    EXPECT_TRUE(test::triggerAction(launch, "mnu_getcrc", [] { removeKeptChecksum("none.bin"); }));

    EXPECT_EQ(dialogs.messageTexts(), (QStringList{"Are you sure you want to restore the old CRC?",
                                                   "Error in system registry! Is it corrupt?"}));
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgYesNoQuestion);
    EXPECT_TRUE(dir.read("none.bin") == plain);
}

TEST_F(RomToolsTest, RestoreKeepsTheValueWhenTheImageCannotTakeIt)
{
    keptNames << "gone.bin";
    dir.write("gone.bin", test::plainImage(kBlock));
    open("gone.bin");
    ASSERT_EQ(saveKeptChecksum("gone.bin", 0x1234), 0);
    // The file disappears after it was selected, so the window still names an entry that can no
    // longer be written.
    QFile::remove(dir.file("gone.bin"));
    dialogs.answer(platform::kAnswerYes);

    EXPECT_TRUE(test::triggerAction(launch, "mnu_getcrc"));

    // One is the confirmation and the other reports the failure. The kept value must survive that
    // failure, because it is the remaining copy of the old checksum, and the missing image must
    // not be created anew.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(hasKeptChecksum("gone.bin"));
    EXPECT_FALSE(QFile::exists(dir.file("gone.bin")));
}

TEST_F(RomToolsTest, RestoreAnsweredNoDoesNothing)
{
    keptNames << "g.bin";
    const QByteArray plain = test::plainImage(kBlock);
    dir.write("g.bin", plain);
    open("g.bin");
    ASSERT_EQ(saveKeptChecksum("g.bin", 0x1234), 0);
    dialogs.answer(platform::kAnswerNo);

    EXPECT_TRUE(test::triggerAction(launch, "mnu_getcrc"));

    EXPECT_TRUE(hasKeptChecksum("g.bin"));
    EXPECT_TRUE(dir.read("g.bin") == plain);
}

// ---------------------------------------------------------------- IPS

const QString kRomFilter = QStringLiteral("ROM files|*.md;*.smd;*.bin;*.mgd|All files|*.*");

TEST_F(RomToolsTest, CreateIpsWritesTheDifferences)
{
    const QByteArray unchanged = test::plainImage(3 * kBlock);
    QByteArray changed = unchanged;
    // Inverting the bits makes this byte differ whatever its value was, so the patch has exactly
    // one record of one byte.
    changed[100] = char(~changed.at(100));
    dir.write("orig.bin", unchanged);
    dir.write("game.smd", changed);
    dir.write("game.ips", "old patch");
    launch.setDiret(dir.path());
    dialogs.answerText(dir.file("orig.bin"));
    dialogs.answerText(dir.file("game.smd"));
    dialogs.answerText(dir.file("game.ips"));

    EXPECT_TRUE(test::triggerAction(launch, "mnu_criaIPS"));

    // Three file dialogs and the closing message. The first three answers are the unchanged file,
    // the changed file and the patch name, in that order.
    ASSERT_EQ(dialogs.requests.size(), 4u);
    EXPECT_EQ(dialogs.requests[0].file.title, "Open UNchanged file");
    EXPECT_EQ(dialogs.requests[0].file.filter, kRomFilter);
    EXPECT_EQ(dialogs.requests[0].file.folder, dir.path());
    EXPECT_EQ(dialogs.requests[1].file.title, "Open changed file");
    const auto& save = dialogs.requests[2].file;
    EXPECT_EQ(save.title, "Name the IPS file");
    EXPECT_EQ(save.filter, "IPS files|*.ips");
    // The suggested name comes from the changed file: game.smd gives game.ips, while the unchanged
    // file would have given orig.ips.
    EXPECT_EQ(save.fileName, dir.file("game.ips"));
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_EQ(dialogs.lastMessage(), "IPS file generated.");
    EXPECT_EQ(dialogs.messages.back().style, platform::kMsgInformation);
    // "PATCH", a three-byte offset 00 00 64 (100), a two-byte length 00 01, the new byte and
    // "EOF". The length 10 is explicit because the text contains zero bytes.
    EXPECT_EQ(dir.read("game.ips"),
              QByteArray("PATCH\x00\x00\x64\x00\x01", 10) + changed.mid(100, 1) + "EOF");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RomToolsTest, CreateIpsOfFilesOfOtherSizesWritesNothing)
{
    dir.write("a.bin", "abcd");
    dir.write("b.bin", "abcde");
    dir.write("p.ips", "old patch");
    launch.setDiret(dir.path());
    dialogs.answerText(dir.file("a.bin"));
    dialogs.answerText(dir.file("b.bin"));
    dialogs.answerText(dir.file("p.ips"));

    EXPECT_TRUE(test::triggerAction(launch, "mnu_criaIPS"));

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The size of the files don't match!"});
    EXPECT_EQ(dialogs.messages[0].style, platform::kMsgCritical);
    EXPECT_EQ(dir.read("p.ips"), QByteArray("old patch"));
}

TEST_F(RomToolsTest, CancelledDialogEndsSilently)
{
    dir.write("a.bin", "abcd");
    launch.setDiret(dir.path());
    // Rounds answer none, one and two of the three file dialogs. The next dialog has no answer and
    // counts as cancelled, which makes answered + 1 requests and no further one.
    for (int answered = 0; answered < 3; ++answered) {
        SCOPED_TRACE(answered);
        dialogs.requests.clear();
        for (int i = 0; i < answered; ++i)
            dialogs.answerText(dir.file(i < 2 ? "a.bin" : "p.ips"));
        EXPECT_TRUE(test::triggerAction(launch, "mnu_criaIPS"));
        EXPECT_EQ(dialogs.requests.size(), size_t(answered + 1));
    }
    dialogs.answerText(dir.file("a.bin"));
    EXPECT_TRUE(test::triggerAction(launch, "mnu_aplicaIPS"));
    // This covers the four runs together. In the last one a.bin is no IPS file, yet no complaint
    // appears, as the command ends at the second dialog.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(QFile::exists(dir.file("p.ips")));
    EXPECT_EQ(dir.read("a.bin"), QByteArray("abcd"));
}

TEST_F(RomToolsTest, ApplyIpsPatchesTheChosenFile)
{
    // One record: offset 1, length 2, data "xy". Applied to "abcdef" it overwrites "bc" and gives
    // "axydef".
    const QByteArray records = QByteArray("\x00\x00\x01\x00\x02xy", 7);
    // Three bytes behind "EOF" give a final size, so 4 cuts "axydef" to "axyd". The record at
    // 0xFFFFFF with two bytes would end at 16,777,217, one past 16 MB. A patch without its end
    // marker changes nothing even when a complete record came before the gap.
    const struct
    {
        const char* what;
        QByteArray patch;
        QByteArray result;
        QString message;
    } cases[] = {
        {"complete", "PATCH" + records + "EOF", "axydef", "IPS file applyed."},
        {"trailing size", "PATCH" + records + "EOF" + QByteArray("\x00\x00\x04", 3), "axyd",
         "IPS file applyed."},
        {"without marker", "PATCH" + records, "abcdef",
         "The IPS file p.ips is damaged: it ends before its end marker. Nothing was patched."},
        {"cut short", "PATCH" + records.left(6), "abcdef",
         "The IPS file p.ips is damaged: it ends before its end marker. Nothing was patched."},
        {"past 16 MB", "PATCH" + QByteArray("\xFF\xFF\xFF\x00\x02xy", 7) + "EOF", "abcdef",
         "The IPS file p.ips is damaged: a record reaches past the first 16 MB. Nothing was "
         "patched."},
        {"no header", "PATCX" + records + "EOF", "abcdef", "The file p.ips is not an IPS file!"},
    };
    // The Tools menu opens while the list holds an entry.
    dir.write("rom.bin", "abcdef");
    launch.setDiret(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("p.ips", c.patch);
        // Written anew in every round, because a patch that succeeded has changed it.
        dir.write("rom.bin", "abcdef");
        dialogs.requests.clear();
        dialogs.answerText(dir.file("p.ips"));
        dialogs.answerText(dir.file("rom.bin"));

        EXPECT_TRUE(test::triggerAction(launch, "mnu_aplicaIPS"));

        ASSERT_EQ(dialogs.requests.size(), 3u);
        EXPECT_EQ(dialogs.requests[0].file.title, "Open IPS file");
        EXPECT_EQ(dialogs.requests[0].file.filter, "IPS files|*.ips");
        EXPECT_EQ(dialogs.requests[1].file.title, "Open ROM to be patched");
        EXPECT_EQ(dialogs.requests[1].file.filter, kRomFilter);
        EXPECT_EQ(dialogs.requests[1].file.folder, dir.path());
        EXPECT_EQ(dialogs.lastMessage(), c.message);
        EXPECT_EQ(dir.read("rom.bin"), c.result);
        // The listing includes hidden files, so it also shows that no temporary file remains after
        // a refused patch.
        EXPECT_EQ(folderEntries(), (QStringList{"p.ips", "rom.bin"}));
    }
}

} // namespace
} // namespace quillon::tools
