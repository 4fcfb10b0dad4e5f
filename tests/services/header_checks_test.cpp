/*
 * Tests the checks that offer to repair a ROM image: CheckSmdHeaders for the 512-byte SMD header
 * in front of an image or of the volumes of a split set, and CheckRomSizeAgainstHeader for a file
 * size that differs from the range in the cartridge header. Helpers build images, mostly of zeros,
 * damage them and script the answers; a check then asks, repairs or leaves the bytes alone, and
 * the test compares questions and contents. The last part reaches an image through links and makes
 * system calls fail, to see that no half-made repair remains.
 */
#include "services/header_checks.h"

#include "cart/rom_layout.h"
#include "platform/change_journal.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/settings_store.h"
#include "support/fault_sweep.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

using namespace quillon;
using platform::BinaryFile;
using platform::ScriptedUserDialogs;
using services::ThreeButtonQuestion;
using test::TempFolder;

namespace {

constexpr qint64 kBlock = cart::kSmdBlockSize;

// Answers the three-button questions from a list and keeps them.
struct ThreeButtons
{
    std::vector<ThreeButtonQuestion> asked;
    std::vector<int> answers;

    ThreeButtons()
    {
        // The answerer captures this and is shared by the whole program, so a ThreeButtons must
        // stay in place, two should not be alive at once, and the destructor takes it out again.
        services::setThreeButtonAnswerer([this](const ThreeButtonQuestion& q) {
            asked.push_back(q);
            // With no answers left it returns 0, the same as a box closed without a button, so an
            // unexpected question picks no repair and still shows up in asked.
            if (answers.empty())
                return 0;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~ThreeButtons() { services::setThreeButtonAnswerer({}); }
};

QByteArray bigEndian(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * (3 - i)));
    return b;
}

// A plain image of zeros with "SEGA" and a ROM range of start..end in its header.
QByteArray plain(qint64 size, quint32 start, quint32 end)
{
    QByteArray image(size, '\0');
    image.replace(0x100, 4, "SEGA");
    image.replace(0x1A0, 8, bigEndian(start) + bigEndian(end));
    return image;
}

QByteArray plain(qint64 size)
{
    // The end address is that of the last byte, hence size - 1: an image of 0x8000 bytes states 0
    // to 0x7FFF.
    return plain(size, 0, quint32(size - 1));
}

QByteArray interleaved(const QByteArray& image, bool split = false)
{
    // The header gives the number of blocks in this file; split marks a volume that has another
    // one after it.
    QByteArray out = cart::MakeSmdHeader(image.size() / kBlock, split);
    for (qint64 at = 0; at < image.size(); at += kBlock) {
        QByteArray block = image.mid(at, kBlock);
        cart::InterleaveSmdBlock(block);
        out += block;
    }
    return out;
}

BinaryFile openRw(const QString& path)
{
    return BinaryFile(path, BinaryFile::Mode::ReadWrite);
}

} // namespace

TEST(SmdHeaderCheck, InvalidSizeWarningCanBeSilenced)
{
    TempFolder dir;
    // The silenced state is kept in the settings under the entry name, so the name includes that
    // of the temporary folder to stay clear of other runs.
    const QString entry = QStringLiteral("warned-%1.bin").arg(QFileInfo(dir.path()).fileName());
    // 512 bytes more than whole blocks and no SMD header in front: a size that the check reports
    // but cannot repair.
    const QString path = dir.write(entry, plain(2 * kBlock + 512));
    ThreeButtons ask;
    ScriptedUserDialogs ui;

    BinaryFile file = openRw(path);
    ask.answers = {6};
    EXPECT_TRUE(services::CheckSmdHeaders(file, entry, false));
    ASSERT_EQ(ask.asked.size(), 1u);
    const ThreeButtonQuestion& q = ask.asked[0];
    EXPECT_EQ(q.title, "Warning!");
    EXPECT_EQ(q.text, "This ROM has an unfixable error (invalid rom size), and probably will not "
                      "work right.");
    EXPECT_EQ(q.buttons[0].caption, "&Ok");
    EXPECT_FALSE(q.buttons[1].visible);
    EXPECT_EQ(q.buttons[2].caption, "&Shut Up!");

    // 2 is the third button, here "&Shut Up!". The first call below asks a second time because 6
    // silenced nothing; the call after it finds the setting and asks nothing, which leaves the
    // count at 2.
    ask.answers = {2};
    services::CheckSmdHeaders(file, entry, false); // "&Ok" warned again; this one silences
    services::CheckSmdHeaders(file, entry, false);
    EXPECT_EQ(ask.asked.size(), 2u);
    EXPECT_EQ(services::GetSetting("Cartridge", entry + ".shutup"), "1");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(file.path(), path);
    services::DeleteSetting("Cartridge", entry + ".shutup");
}

TEST(SmdHeaderCheck, CorruptSmdHeaderIsRepairedOnYes)
{
    TempFolder dir;
    QByteArray image = interleaved(plain(128 * kBlock));
    // Byte 0 should be 128, the block count, so 0 makes the header corrupt while the blocks behind
    // it stay intact.
    image[0] = 0;
    const QString path = dir.write("game.smd", image);
    ScriptedUserDialogs ui;
    BinaryFile file = openRw(path);

    ui.answer(platform::kAnswerNo);
    services::CheckSmdHeaders(file, "game.smd", false);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The embedded SMD header is corrupt!\nDo you want to fix it?");
    EXPECT_EQ(ui.messages[0].style, platform::kMsgYesNoQuestion);
    // Positions in BinaryFile count from 1, so read(1, 1) is byte 0 of the file. After No it still
    // has the damaged value.
    EXPECT_EQ(file.read(1, 1).at(0), 0);

    ui.answer(platform::kAnswerYes);
    services::CheckSmdHeaders(file, "game.smd", false);
    EXPECT_EQ(file.read(1, 512), cart::MakeSmdHeader(128, false));
    EXPECT_EQ(quint8(file.read(1, 1).at(0)), 0x80);

    // 256 blocks: byte 0 of the standard header is 0.
    const QString big = dir.write("big.smd", interleaved(plain(256 * kBlock)));
    // The same value as in the damaged header above, but right for this block count: 256 does not
    // fit in a byte and wraps to 0. No question may be asked, so the message count stays at 2.
    BinaryFile bigFile = openRw(big);
    services::CheckSmdHeaders(bigFile, "big.smd", false);
    EXPECT_EQ(ui.messages.size(), 2u);
}

class SplitSetCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only volume 1 holds the cartridge header.
        const QByteArray data(2 * kBlock, '\0');
        // The first two volumes carry the split flag because another follows; the last one does
        // not. m_volumes keeps the intact bytes, which the files on disk are later compared with.
        m_volumes = {interleaved(plain(2 * kBlock), true), interleaved(data, true),
                     interleaved(data.left(kBlock), false)};
        for (int v = 1; v <= 3; ++v) {
            QByteArray bytes = m_volumes[size_t(v - 1)];
            if (v > 1)
                bytes[1] = 9; // corrupt, split flag kept
            dir.write(QStringLiteral("set.%1").arg(v), bytes);
        }
    }
    QByteArray volume(int v) const { return dir.read(QStringLiteral("set.%1").arg(v)); }
    QByteArray expected(int v) const { return m_volumes[size_t(v - 1)]; }

    TempFolder dir;
    std::vector<QByteArray> m_volumes;
};

TEST_F(SplitSetCheck, OneYesRepairsEveryLaterVolume)
{
    ScriptedUserDialogs ui;
    // One answer for two damaged volumes: the Yes given for volume 2 also covers volume 3, so a
    // second question would be an error here.
    ui.answer(platform::kAnswerYes);
    BinaryFile file = openRw(dir.file("set.1"));
    EXPECT_TRUE(services::CheckSmdHeaders(file, "set.1", false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The embedded SMD header is corrupt!\nDo you want to fix it? (volume 2)");
    for (int v = 1; v <= 3; ++v)
        EXPECT_EQ(volume(v), expected(v)) << v;
    EXPECT_EQ(file.path(), dir.file("set.1"));
    EXPECT_TRUE(file.isWritable());
}

TEST_F(SplitSetCheck, ReadOnlyReportsEachVolumeAndWritesNothing)
{
    ScriptedUserDialogs ui;
    // Opened for writing, so it is the read-only flag passed below that has to keep the bytes
    // unchanged.
    BinaryFile file = openRw(dir.file("set.1"));
    services::CheckSmdHeaders(file, "set.1", true);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "The embedded SMD header is corrupt, but you can't fix it "
                                   "while this file is read-only! (volume 2)");
    EXPECT_EQ(ui.messages[1].style, platform::kMsgCritical);
    EXPECT_EQ(volume(2).at(1), 9);
    EXPECT_EQ(volume(3).at(1), 9);
}

TEST_F(SplitSetCheck, ALaterVolumeChecksTheSetAndStaysOpen)
{
    // Selected: volume 3 (its header repaired first so that it reads as a later volume).
    QByteArray v3 = volume(3);
    v3[1] = 3;
    dir.write("set.3", v3);
    ScriptedUserDialogs ui;
    ui.answer(platform::kAnswerNo);
    BinaryFile file = openRw(dir.file("set.3"));
    ASSERT_EQ(cart::GetRomType(file), cart::kTypeSplitLater);
    services::CheckSmdHeaders(file, "set.3", false);
    EXPECT_EQ(ui.messages.size(), 1u); // volume 2 only
    EXPECT_EQ(file.path(), dir.file("set.3"));
    EXPECT_TRUE(file.isOpen());

    // Without volume 1 nothing is opened or shown.
    QFile::remove(dir.file("set.1"));
    services::CheckSmdHeaders(file, "set.3", false);
    EXPECT_EQ(ui.messages.size(), 1u);
    // Opening a file for reading and writing can create it, so this checks that the missing volume
    // was not brought into being.
    EXPECT_FALSE(QFile::exists(dir.file("set.1")));
}

TEST(RomSizeCheck, MatchingSizesAskNothing)
{
    TempFolder dir;
    ThreeButtons ask;
    const QString bin = dir.write("a.bin", plain(4 * kBlock));
    const QString smd = dir.write("a.smd", interleaved(plain(4 * kBlock)));
    // A set: volume 1 and 2 hold 2 + 1 blocks behind their headers; the header says 3 blocks.
    dir.write("s.1", interleaved(plain(2 * kBlock, 0, 3 * kBlock - 1), true));
    // This volume has no cartridge header of its own. Its block counts towards the size stated in
    // volume 1: 2 + 1 blocks against an end of 3 * kBlock - 1.
    dir.write("s.2", interleaved(QByteArray(kBlock, '\0'), false));
    for (const QString& path : {bin, smd, dir.file("s.1")}) {
        BinaryFile file = openRw(path);
        EXPECT_TRUE(services::CheckRomSizeAgainstHeader(file, false));
    }
    EXPECT_TRUE(ask.asked.empty());
}

TEST(RomSizeCheck, FixHeaderWritesTheRealSize)
{
    TempFolder dir;
    ThreeButtons ask;
    const QString bin = dir.write("a.bin", plain(4 * kBlock, 0, 2 * kBlock - 1));
    const QString smd = dir.write("a.smd", interleaved(plain(4 * kBlock, 0, 2 * kBlock - 1)));
    ask.answers = {6, 6};
    for (const QString& path : {bin, smd}) {
        BinaryFile file = openRw(path);
        services::CheckRomSizeAgainstHeader(file, false);
        // ReadRomBytes counts from 1 and reads by ROM address, so 0x1A1 is header offset 0x1A0 in
        // both layouts, interleaved or not.
        EXPECT_EQ(cart::ReadRomBytes(file, 0x1A1, 8),
                  bigEndian(0) + bigEndian(quint32(4 * kBlock - 1)));
    }
    ASSERT_EQ(ask.asked.size(), 2u);
    const ThreeButtonQuestion& q = ask.asked[0];
    EXPECT_EQ(q.title, "Error!");
    EXPECT_EQ(q.text,
              "ROM size is wrong! This ROM can be destroyed if you truncate it. Do you want to:");
    EXPECT_EQ(q.buttons[0].caption, "&Fix header");
    EXPECT_EQ(q.buttons[1].caption, "&Truncate");
    EXPECT_TRUE(q.buttons[1].visible);
    EXPECT_EQ(q.buttons[2].caption, "&Cancel");
    EXPECT_EQ(dir.read("a.bin").mid(0x1A4, 4), bigEndian(quint32(4 * kBlock - 1)));
}

TEST(RomSizeCheck, TruncateKeepsTheHeaderSize)
{
    TempFolder dir;
    ThreeButtons ask;
    // Six blocks in the file, four in the header: truncating must drop the last two and leave the
    // rest, the cartridge header included, as it was.
    QByteArray image = plain(4 * kBlock + 2 * kBlock, 0, 4 * kBlock - 1);
    image[5] = 'x';
    const QString bin = dir.write("a.bin", image);
    const QString smd = dir.write("a.smd", interleaved(plain(6 * kBlock, 0, 4 * kBlock - 1)));
    ask.answers = {7, 7};
    BinaryFile file = openRw(bin);
    services::CheckRomSizeAgainstHeader(file, false);
    EXPECT_EQ(dir.read("a.bin"), image.left(4 * kBlock));
    BinaryFile smdFile = openRw(smd);
    services::CheckRomSizeAgainstHeader(smdFile, false);
    EXPECT_EQ(smdFile.length(), 512 + 4 * kBlock);
    EXPECT_EQ(file.path(), bin);
    EXPECT_TRUE(file.isOpen());
}

TEST(RomSizeCheck, TruncateOnlyWhereTheLayoutSurvives)
{
    TempFolder dir;
    ThreeButtons ask;
    // Header size of no whole block on SMD; an MD image; a file shorter than its header.
    const QString smd = dir.write("a.smd", interleaved(plain(2 * kBlock, 0, kBlock + 99)));
    QByteArray plainMd = plain(2 * kBlock, 0, kBlock - 1);
    QByteArray md(plainMd.size(), '\0');
    // An MD image holds the odd bytes in its first half and the even ones in its second, so
    // cutting off the end would lose even bytes from the whole ROM. The S of SEGA at 0x100 goes to
    // the middle + 0x80, the E at 0x101 to 0x80.
    for (qint64 i = 0; i < plainMd.size() / 2; ++i) {
        md[i] = plainMd[2 * i + 1];
        md[plainMd.size() / 2 + i] = plainMd[2 * i];
    }
    const QString mdPath = dir.write("a.md", md);
    const QString shortBin = dir.write("s.bin", plain(kBlock, 0, 2 * kBlock - 1));
    for (const QString& path : {smd, mdPath, shortBin}) {
        BinaryFile file = openRw(path);
        services::CheckRomSizeAgainstHeader(file, false);
    }
    ASSERT_EQ(ask.asked.size(), 3u);
    for (const ThreeButtonQuestion& q : ask.asked)
        EXPECT_FALSE(q.buttons[1].visible);
    EXPECT_EQ(ask.asked[2].title, "    ");
    EXPECT_EQ(ask.asked[2].text, "The ROM is shorter than it should be, according to the header. "
                                 "One of them is probably corrupt. Do you want to:");
    EXPECT_EQ(QFileInfo(shortBin).size(), kBlock);
}

TEST(RomSizeCheck, ReadOnlyAndIntroTexts)
{
    TempFolder dir;
    ThreeButtons ask;
    QByteArray intro = plain(4 * kBlock, 0, 2 * kBlock - 1);
    // Text in an area that is otherwise zeros is what turns the warning into the one about an
    // intro; the same sizes without it give the truncation warning in FixHeaderWritesTheRealSize.
    intro.replace(0x300, 9, "Made by x");
    const QString introPath = dir.write("intro.bin", intro);
    const QString longer = dir.write("l.bin", plain(4 * kBlock, 0, 2 * kBlock - 1));
    const QString shorter = dir.write("s.bin", plain(kBlock, 0, 2 * kBlock - 1));
    ask.answers = {0, 6, 6};
    BinaryFile a = openRw(introPath);
    services::CheckRomSizeAgainstHeader(a, false);
    for (const QString& path : {longer, shorter}) {
        BinaryFile file = openRw(path);
        services::CheckRomSizeAgainstHeader(file, true);
    }
    ASSERT_EQ(ask.asked.size(), 3u);
    EXPECT_EQ(ask.asked[0].text, "ROM size is wrong! This ROM probably has an intro or trainer, "
                                 "i advise to fix the header. Do you want to:");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(ask.asked[i].text,
                  "ROM size is wrong! But you can't fix it while it's read-only!");
        EXPECT_FALSE(ask.asked[i].buttons[0].enabled);
        EXPECT_FALSE(ask.asked[i].buttons[1].enabled);
    }
    EXPECT_EQ(dir.read("l.bin"), plain(4 * kBlock, 0, 2 * kBlock - 1)); // nothing written
}

// ---------------------------------------------------------------- the file a name refers to

namespace {

// An SMD image whose embedded header is corrupt and whose header states half its size, with a
// range whose every byte the fix changes (so a fix half written shows).
QByteArray damagedImage()
{
    // Both ends are raised by the same 0x01010101, so the stated size is still 2 * kBlock against
    // the 4 blocks in the file.
    QByteArray image = interleaved(plain(4 * kBlock, 0x01010101, 0x01010101 + 2 * kBlock - 1));
    image[1] = 9;
    return image;
}

// game.smd in a library folder, reached from the ROM folder through the symlink sym.smd and
// the hard link hard.smd.
void makeLinkedImage(const QString& library, const QString& roms)
{
    test::writeFile(library + "/game.smd", damagedImage());
    // QFile::link does not overwrite, so a link left by an earlier call has to go first.
    QFile::remove(roms + "/sym.smd");
    QFile::link(library + "/game.smd", roms + "/sym.smd");
    ::link(QFile::encodeName(library + "/game.smd").constData(),
           QFile::encodeName(roms + "/hard.smd").constData());
}

// Runs the repair named by which on the image opened through its symlink.
void repairThroughTheLink(const QString& roms, const QString& which)
{
    ScriptedUserDialogs ui;
    ui.answer(platform::kAnswerYes);
    ThreeButtons ask;
    // The header repair asks through ui instead, so this answer serves the two size repairs: 7
    // truncates, 6 fixes the range.
    ask.answers = {which == "truncate" ? 7 : 6};
    BinaryFile file = openRw(roms + "/sym.smd");
    if (which == "header")
        services::CheckSmdHeaders(file, "sym.smd", false);
    else
        services::CheckRomSizeAgainstHeader(file, false);
}

} // namespace

// A repair changes the image itself: the symlink stays a symlink and the hard link sees the
// change too.
TEST(Repairs, ReachTheFileANameRefersTo)
{
    for (const char* which : {"header", "size", "truncate"}) {
        SCOPED_TRACE(which);
        TempFolder dir;
        QDir().mkpath(dir.file("library"));
        QDir().mkpath(dir.file("roms"));
        makeLinkedImage(dir.file("library"), dir.file("roms"));
        repairThroughTheLink(dir.file("roms"), QLatin1String(which));
        const QByteArray repaired = dir.read("library/game.smd");
        EXPECT_NE(repaired, damagedImage());
        EXPECT_TRUE(QFileInfo(dir.file("roms/sym.smd")).isSymLink());
        // A repair that put a new file in place of the old name would leave the hard link on the
        // old data.
        EXPECT_EQ(dir.read("roms/hard.smd"), repaired);
        EXPECT_EQ(QDir(dir.file("roms")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"hard.smd", "sym.smd"}));
    }
}

// DISABLED_ keeps the case out of ordinary runs; RepairFaults names it to have the repair run in a
// process of its own, where a killing fault does not end the tests.
TEST(RepairChild, DISABLED_RepairsThroughTheLink)
{
    if (!test::SweepChild::enter())
        GTEST_SKIP();
    ScriptedUserDialogs ui;
    repairThroughTheLink(test::SweepChild::folder(), qEnvironmentVariable("QUILLON_SWEEP_REPAIR"));
}

class RepairFaults : public ::testing::TestWithParam<const char*>
{
};

// One failing or killing call at a time: the image is damaged or repaired, never in between,
// once the next start has run.
TEST_P(RepairFaults, OneFaultLeavesTheImageDamagedOrRepaired)
{
    const test::SweepPlace place;
    const QString library = place.state() + "/../library";
    // Puts the damaged image and both links back, so that a trial starts from the same bytes as
    // the one before.
    const auto prepare = [&] {
        place.clear();
        QDir(library).removeRecursively();
        QDir().mkpath(library);
        makeLinkedImage(library, place.folder());
    };
    // One undisturbed repair first, to learn what the fully repaired image looks like.
    prepare();
    repairThroughTheLink(place.folder(), QLatin1String(GetParam()));
    const QByteArray repaired = test::readFile(library + "/game.smd");
    qputenv("QUILLON_SWEEP_REPAIR", GetParam());
    test::sweepFaults("RepairChild.DISABLED_RepairsThroughTheLink", place,
                      {"open", "pwrite", "fsync", "rename", "unlink", "ftruncate", "write"},
                      {"EIO", "KILL"}, prepare, [&](const test::SweepTrial&) {
                          // Plays the next start, which settles a change that was cut short. The
                          // image is looked at only after this, as a killed repair may leave it
                          // half written until then.
                          place.asNextStart([] { platform::clearUnfinishedChanges(); });
                          const QByteArray now = test::readFile(library + "/game.smd");
                          EXPECT_TRUE(now == damagedImage() || now == repaired);
                          EXPECT_EQ(test::readFile(place.file("hard.smd")), now);
                          EXPECT_EQ(place.names(), (QStringList{"hard.smd", "sym.smd"}));
                          EXPECT_TRUE(place.records().isEmpty());
                      });
    qunsetenv("QUILLON_SWEEP_REPAIR");
}

INSTANTIATE_TEST_SUITE_P(Repairs, RepairFaults, ::testing::Values("header", "size", "truncate"));
