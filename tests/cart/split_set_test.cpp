/*
 * Checks how the volumes of a split SMD set are named, counted and measured. The path of a volume
 * leads to the base name of its set, from which the numbered paths are built; counting starts at
 * volume 1 and goes on while volumes exist and have their split flag set. The size in megabits
 * covers the whole set or a single file, depending on the type passed in.
 */
#include "cart/split_set.h"

#include "cart/rom_layout.h"
#include "support/test_env.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace quillon::cart;
using quillon::platform::BinaryFile;
using quillon::test::TempFolder;

namespace {

// A volume of blocks 16 KB blocks with its SMD header and split flag.
QByteArray volume(int blocks, bool split)
{
    return MakeSmdHeader(blocks, split) + QByteArray(blocks * kSmdBlockSize, '\x5A');
}

} // namespace

TEST(SplitSet, VolumeNames)
{
    EXPECT_EQ(splitSetBase("/roms/game.1"), QString("/roms/game."));
    EXPECT_EQ(splitVolumePath("/roms/game.1", 10), QString("/roms/game.10"));
    EXPECT_EQ(splitVolumePath("/roms/game.v2.12", 3), QString("/roms/game.v2.3"));
    // The dot must be in the file name, not in a folder.
    EXPECT_EQ(splitSetBase("/roms.old/game"), QString("/roms.old/game."));
    EXPECT_EQ(splitSetBase("game.1"), QString("game."));
}

TEST(SplitSet, CountStopsAtTheFirstClearFlagOrMissingVolume)
{
    TempFolder dir;
    const qint64 sizes[] = {volume(2, true).size(), volume(1, true).size(),
                            volume(1, false).size()};
    dir.write("game.1", volume(2, true));
    dir.write("game.2", volume(1, true));
    dir.write("game.3", volume(1, false));
    dir.write("game.4", "unrelated");
    const QString first = dir.file("game.1");
    EXPECT_EQ(CountSplitVolumes(first), 3);
    // Asking through the last volume gives the same 3, since counting goes back to volume 1.
    EXPECT_EQ(CountSplitVolumes(dir.file("game.3")), 3);
    EXPECT_EQ(GetSplitSetSize(first), sizes[0] + sizes[1] + sizes[2] + 9 - 3 * 512);

    TempFolder gap;
    gap.write("game.1", volume(1, true));
    gap.write("game.3", volume(1, false));
    EXPECT_EQ(CountSplitVolumes(gap.file("game.1")), 1);
    EXPECT_EQ(GetSplitSetSize(gap.file("game.1")), volume(1, true).size());

    TempFolder none;
    none.write("game.2", volume(1, false));
    // Volume 2 exists but volume 1 does not, so nothing is counted and the size is that of one
    // header.
    EXPECT_EQ(CountSplitVolumes(none.file("game.1")), 0);
    EXPECT_EQ(GetSplitSetSize(none.file("game.1")), 512);

    // A volume too short to hold a flag ends the set after itself; a folder is no volume.
    TempFolder odd;
    odd.write("game.1", volume(1, true));
    odd.write("game.2", "ab");
    odd.write("game.3", volume(1, false));
    EXPECT_EQ(CountSplitVolumes(odd.file("game.1")), 2);
    TempFolder withFolder;
    withFolder.write("game.1", volume(1, true));
    QDir(withFolder.path()).mkdir("game.2");
    EXPECT_EQ(CountSplitVolumes(withFolder.file("game.1")), 1);
    EXPECT_EQ(GetSplitSetSize(withFolder.file("game.1")), volume(1, true).size());
}

TEST(SplitSet, ManyVolumes)
{
    TempFolder dir;
    // Each volume is a bare 512-byte header, and only number 70 has the flag clear, so the count
    // must get past the one-digit names.
    for (int n = 1; n <= 70; ++n)
        dir.write(QString("big.%1").arg(n), volume(0, n < 70));
    EXPECT_EQ(CountSplitVolumes(dir.file("big.1")), 70);
    EXPECT_EQ(GetSplitSetSize(dir.file("big.1")), 512);
}

TEST(SplitSet, Megabits)
{
    // A megabit is 131072 bytes and the remainder is dropped, so one byte less gives 31 and the
    // extra 512 header bytes in 4194816 change nothing.
    EXPECT_EQ(megabitsOf(4194304), 32);
    EXPECT_EQ(megabitsOf(4194303), 31);
    EXPECT_EQ(megabitsOf(4194816), 32);
    EXPECT_EQ(megabitsOf(qint64(64) * 1024 * 1024), 512);

    TempFolder dir;
    const QByteArray half = MakeSmdHeader(128, true) + QByteArray(2097152, '\0');
    ASSERT_EQ(half.size(), 2097664);
    QByteArray last = half;
    // Clearing byte 2 ends the set at this volume. The size is then 2 * 2097664 - 512 = 4194816,
    // with one header counted.
    last[2] = 0;
    dir.write("game.1", half);
    dir.write("game.2", last);
    EXPECT_EQ(GetSplitSetSize(dir.file("game.1")), 4194816);
    BinaryFile second(dir.file("game.2"), BinaryFile::Mode::Read);
    // A split type measures the whole set even when given volume 2; the SMD type measures that one
    // file, 2097664 bytes or 16 megabits.
    EXPECT_EQ(GetRomSizeMbits(second, dir.file("game.2"), kTypeSplitLater), 32);
    EXPECT_EQ(GetRomSizeMbits(second, dir.file("game.2"), kTypeSmd), 16);

    const QString plain = dir.write("plain.bin", QByteArray(4194303, '\0'));
    BinaryFile file(plain, BinaryFile::Mode::Read);
    EXPECT_EQ(GetRomSizeMbits(file, plain, kTypeBin), 31);
}
