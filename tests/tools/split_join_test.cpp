/*
 * Checks how a large SMD image is cut into numbered volumes and put together again. A plan worked
 * out from the file length decides whether to split and gives the header and length of each
 * volume; the writer follows that plan, and the joiner collects base name plus 1, 2 and so on into
 * one file with a rebuilt header. Further tests cover a join target that is itself a source, and
 * the parsing of names from a file dialog.
 */
#include "tools/split_join.h"

#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "support/test_env.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

using platform::BinaryFile;

constexpr qint64 kMbit = kMegabitBytes;

// An SMD image holding mbits megabits of cartridge data.
QByteArray smdOfMbits(qint64 mbits, std::uint32_t seed = 1)
{
    // Different seeds give volumes with different content, so data taken from the wrong file would
    // be noticed.
    return test::smdImage(test::plainImage(mbits * kMbit, seed));
}

TEST(SplitJoin, PlanAndVolumeHeaders)
{
    // Byte 0 counts blocks, 8 to a megabit, and byte 2 is 0x40 on each volume but the last. So 3
    // megabits by 2 give {16, 0x40} and {8, 0}. A volume of 32 megabits has 256 blocks, which
    // wraps to 0 in one byte. Data that fits into one volume is not split.
    const struct
    {
        qint64 dataMbits, volumeMbits;
        bool splits;
        int count;
        std::vector<std::pair<int, int>> header; // byte 0 and byte 2 of each volume
        std::vector<qint64> lengths;
    } cases[] = {
        {3, 1, true, 3, {{8, 0x40}, {8, 0x40}, {8, 0}}, {kMbit, kMbit, kMbit}},
        {3, 2, true, 2, {{16, 0x40}, {8, 0}}, {2 * kMbit, kMbit}},
        {64, 32, true, 2, {{0, 0x40}, {0, 0}}, {32 * kMbit, 32 * kMbit}},
        {2, 2, false, 0, {}, {}},
        {1, 2, false, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataMbits << " by " << c.volumeMbits);
        const SplitPlan plan = planSplit(512 + c.dataMbits * kMbit, c.volumeMbits * kMbit);
        EXPECT_EQ(plan.splits(), c.splits);
        if (!c.splits)
            continue;
        ASSERT_EQ(plan.volumeCount(), c.count);
        for (int n = 1; n <= c.count; ++n) {
            const QByteArray h = plan.volumeHeader(n);
            // Starting from a blank SMD header and setting two bytes means that the other bytes of
            // the volume header are compared as well.
            QByteArray expected = cart::MakeSmdHeader(0, false);
            expected[0] = char(c.header[n - 1].first);
            expected[2] = char(c.header[n - 1].second);
            EXPECT_EQ(h, expected) << "volume " << n;
            EXPECT_EQ(plan.volumeLength(n), c.lengths[n - 1]);
        }
    }
    // Too short to hold even a header: nothing to split.
    EXPECT_FALSE(planSplit(100, kMbit).splits());
    // A remainder below one block counts 0 blocks.
    const SplitPlan small = planSplit(512 + kMbit + 100, kMbit);
    // The 100 bytes left over still get a volume of their own, and its length stays exact although
    // the block count is 0.
    EXPECT_EQ(small.volumeCount(), 2);
    EXPECT_EQ(small.volumeHeader(2).at(0), 0);
    EXPECT_EQ(small.volumeLength(2), 100);
}

TEST(SplitJoin, SplitThenJoinGivesTheImageBack)
{
    test::TempFolder dir;
    const QByteArray image = smdOfMbits(3);
    const QString source = dir.write("sonic.smd", image);
    // The base keeps its trailing dot, so a volume name is the base followed by its number.
    const QString base = splitBaseName(dir.path() + "/", "sonic.smd");
    EXPECT_EQ(base, dir.path() + "/sonic.");

    const BinaryFile file(source, BinaryFile::Mode::Read);
    const SplitPlan plan = planSplit(file.length(), 2 * kMbit);
    QString error;
    ASSERT_EQ(WriteSplitVolumes(file, base, plan, &error), 2) << error.toStdString();
    // Each volume has its own 512-byte header, which is skipped here; the data behind it must
    // continue where the previous volume stopped.
    EXPECT_EQ(dir.read("sonic.1").mid(512), image.mid(512, 2 * kMbit));
    EXPECT_EQ(dir.read("sonic.2").mid(512), image.mid(512 + 2 * kMbit));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no leftovers

    BinaryFile joined(dir.file("sonic.smd.new"), BinaryFile::Mode::CreateNew);
    ASSERT_EQ(JoinSplitSet(base, joined, joined.path(), &error), 2);
    // Closed first, so that what was written is on disk when the file is read back.
    joined.close();
    // The comparison includes the header: the first volume said 16 blocks with the flag set, so
    // the joiner must have restored the values of the whole image.
    EXPECT_TRUE(dir.read("sonic.smd.new") == image);
}

TEST(SplitJoin, JoinStopsAtTheFirstMissingVolumeAndIgnoresFlags)
{
    test::TempFolder dir;
    QByteArray first = smdOfMbits(1, 3);
    // The flag promises another volume, but x.2 does not exist: the join stops after one, leaves
    // x.3 aside and writes a header with the flag cleared.
    first[2] = 0x40;
    dir.write("x.1", first);
    dir.write("x.3", smdOfMbits(1, 4));
    BinaryFile joined(dir.file("x.smd"), BinaryFile::Mode::CreateNew);
    EXPECT_EQ(JoinSplitSet(dir.path() + "/x.", joined, "x.smd"), 1);
    joined.close();
    QByteArray expected = first;
    expected[0] = 8;
    expected[2] = 0;
    EXPECT_TRUE(dir.read("x.smd") == expected);

    // A later volume shorter than its header adds nothing.
    dir.write("y.1", first);
    dir.write("y.2", QByteArray(100, 'z'));
    BinaryFile second(dir.file("y.smd"), BinaryFile::Mode::CreateNew);
    // The 100-byte volume is counted, yet the length stays that of the first volume.
    EXPECT_EQ(JoinSplitSet(dir.path() + "/y.", second, "y.smd"), 2);
    EXPECT_EQ(second.length(), first.size());
}

TEST(SplitJoin, TargetThatIsASourceIsRecognised)
{
    test::TempFolder dir;
    const QString base = dir.path() + "/g.";
    dir.write("g.1", "one");
    dir.write("g.2", "two");
    EXPECT_FALSE(isJoinSource(dir.file("g.smd"), dir.file("g.1"), base)); // not there yet
    dir.write("g.smd", "whole");
    EXPECT_FALSE(isJoinSource(dir.file("g.smd"), dir.file("g.1"), base));
    EXPECT_TRUE(isJoinSource(dir.file("g.smd"), dir.file("g.smd"), base));
    // QFile::link does not replace an existing file, so the name has to be free first.
    QFile::remove(dir.file("g.smd"));
    ASSERT_TRUE(QFile::link(dir.file("g.2"), dir.file("g.smd")));
    // The link leads to g.2, which is reached through the base and not through the path of the
    // first volume. So later volumes are checked too, and by the file they lead to, not by name.
    EXPECT_TRUE(isJoinSource(dir.file("g.smd"), dir.file("g.1"), base));
}

TEST(SplitJoin, NamesAndSelections)
{
    EXPECT_EQ(splitBaseName("/r/", "a.b.smd"), "/r/a.b.");
    EXPECT_EQ(splitBaseName("/r/", "noext"), "/r/noext.");
    EXPECT_EQ(joinTargetPath("/r/a."), "/r/a.smd");

    const QChar nul(0);
    // The text is a folder followed by names, separated by NUL and closed by two; what stands
    // behind the end is ignored. A single piece is already a full path, and the root folder gets
    // no second slash.
    EXPECT_EQ(selectedFilesOf("/r" + QString(nul) + "b" + nul + "a" + nul + nul + "   "),
              (QStringList{"/r/b", "/r/a"}));
    EXPECT_EQ(selectedFilesOf("/" + QString(nul) + "a" + nul + nul), (QStringList{"/a"}));
    EXPECT_EQ(selectedFilesOf("/r/one.bin" + QString(nul) + nul), (QStringList{"/r/one.bin"}));
    EXPECT_TRUE(selectedFilesOf("").isEmpty());
}

} // namespace
} // namespace quillon::tools
