/*
 * Checks the 16-bit checksum of a cartridge: the big-endian words from offset 0x200 on, added
 * modulo 65536. Expected sums come from a slow loop over the plain image, and CalcRomChecksum must
 * match them whether the file is plain, SMD, MD or split into volumes. Results distinguish a sum
 * of 0, when there is nothing to add, from no value, when reading fails. Progress calls and the
 * state in which the caller's file is left are checked as well.
 */
#include "cart/rom_checksum.h"

#include "cart/rom_layout.h"
#include "image_builders.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace quillon::cart;
using quillon::platform::BinaryFile;
using namespace quillon::test;

namespace {

// The sum of the big-endian words from offset 0x200 of a plain image, the slow way.
int referenceSum(const QByteArray& plain, qint64 end)
{
    // The 64-bit sum has ample room for these images, so one reduction at the end is enough.
    quint64 sum = 0;
    // The end is exclusive, and an odd last byte is left out because it makes no whole word.
    for (qint64 i = 0x200; i + 1 < end; i += 2)
        sum += quint64(quint8(plain.at(i))) * 256 + quint8(plain.at(i + 1));
    return int(sum % 65536);
}

// The callback keeps a pointer to this object, so the object must stay in place and outlive the
// calls.
struct Progress
{
    std::vector<std::pair<int, int>> calls;
    ChecksumProgress callback()
    {
        return [this](int percent, int volume) { calls.emplace_back(percent, volume); };
    }
};

// The type is passed in by the test rather than found from the bytes, so it has to suit the layout
// written.
std::optional<int> checksumOf(const TempFolder& dir, const QString& name, const QByteArray& bytes,
                              const QString& type)
{
    const QString path = dir.write(name, bytes);
    BinaryFile file(path, BinaryFile::Mode::Read);
    return CalcRomChecksum(file, path, type);
}

} // namespace

TEST(RomChecksum, PlainImages)
{
    TempFolder dir;
    // The image ends at 0x200, exactly where summing would begin.
    EXPECT_EQ(checksumOf(dir, "a.bin", plainImage(512), kTypeBin), 0);
    const QByteArray longer = plainImage(16384 + 100);
    // Only whole 16 KB blocks count: the 100 bytes after the first block stay out of the sum.
    EXPECT_EQ(checksumOf(dir, "b.bin", longer, kTypeBin), referenceSum(longer, 16384));

    QByteArray ones = plainImage(16384);
    ones.replace(0x200, 16384 - 0x200, QByteArray(16384 - 0x200, '\0'));
    EXPECT_EQ(checksumOf(dir, "c.bin", ones, kTypeBin), 0);
    ones[0x200] = 1;
    ones[0x201] = 1;
    // The bytes 1 and 1 form the word 0x0101 = 257.
    EXPECT_EQ(checksumOf(dir, "d.bin", ones, kTypeBin), 257);

    // 0xFFFF + 0x0001 is exactly 65536.
    QByteArray wrap(16384, '\0');
    putAt(wrap, 0x200, QByteArray("\xFF\xFF\x00\x01", 4));
    EXPECT_EQ(checksumOf(dir, "e.bin", wrap, kTypeBin), 0);
}

TEST(RomChecksum, SameSumInEveryLayout)
{
    TempFolder dir;
    const QByteArray plain = plainImage(8 * 16384, 7);
    const int expected = referenceSum(plain, plain.size());
    EXPECT_EQ(checksumOf(dir, "g.bin", plain, kTypeBin), expected);
    EXPECT_EQ(checksumOf(dir, "g.smd", smdImage(plain), kTypeSmd), expected);
    EXPECT_EQ(checksumOf(dir, "g.md", mdImage(plain), kTypeMd), expected);

    // The same image split into volumes of 3, 3 and 2 blocks.
    const QByteArray smd = smdImage(plain);
    const int counts[] = {3, 3, 2};
    // Skips the header of the single SMD file, as each volume below gets its own.
    qint64 at = 512;
    for (int v = 1; v <= 3; ++v) {
        const qint64 size = counts[v - 1] * kSmdBlockSize;
        // The split mark is set on volumes 1 and 2 and clear on the last one.
        dir.write(QString("set.%1").arg(v),
                  MakeSmdHeader(counts[v - 1], v < 3) + smd.mid(at, size));
        at += size;
    }
    const QString first = dir.file("set.1");
    ::chmod(QFile::encodeName(dir.file("set.2")).constData(), 0444);
    // The caller's file is writable while volume 2 is not, so later volumes must be opened without
    // asking for write access.
    BinaryFile file(first, BinaryFile::Mode::ReadWrite);
    Progress progress;
    EXPECT_EQ(CalcRomChecksum(file, first, kTypeSplitFirst, progress.callback()), expected);
    // The last volume is left open, read-only.
    EXPECT_EQ(file.path(), dir.file("set.3"));
    EXPECT_TRUE(file.isOpen());
    EXPECT_FALSE(file.isWritable());
    // One call comes for each of the 3 + 3 + 2 blocks.
    ASSERT_EQ(progress.calls.size(), 8u);
    // Volume 1: 3 blocks of a 49,664-byte file; next positions 16897, 33281, 49665.
    EXPECT_EQ(progress.calls[0], std::make_pair(34, 1));
    EXPECT_EQ(progress.calls[1], std::make_pair(67, 1));
    EXPECT_EQ(progress.calls[2], std::make_pair(100, 1));
    // The fourth call is the first block of volume 2; the percentage starts anew with each volume.
    EXPECT_EQ(progress.calls[3].second, 2);
    EXPECT_EQ(progress.calls[7], std::make_pair(100, 3));
    EXPECT_EQ(volumeProgressCaption(2), QString("Progress (volume 2)"));
}

TEST(RomChecksum, ProgressOfSingleFiles)
{
    TempFolder dir;
    const QByteArray plain = plainImage(2 * 16384);
    // A single file reports volume 0. The SMD file has 33,280 bytes with its header, so the next
    // position 16897 is 50.8 percent, rounded to 51. For MD the last report is 50, so a caller
    // must not wait for 100 to know the sum is done.
    for (const auto& [name, bytes, type, expected] :
         {std::tuple{"p.bin", plain, kTypeBin, std::vector<std::pair<int, int>>{{50, 0}, {100, 0}}},
          std::tuple{"p.smd", smdImage(plain), kTypeSmd,
                     std::vector<std::pair<int, int>>{{51, 0}, {100, 0}}},
          std::tuple{"p.md", mdImage(plain), kTypeMd,
                     std::vector<std::pair<int, int>>{{0, 0}, {50, 0}}}}) {
        const QString path = dir.write(name, bytes);
        BinaryFile file(path, BinaryFile::Mode::Read);
        Progress progress;
        EXPECT_EQ(CalcRomChecksum(file, path, type, progress.callback()),
                  referenceSum(plain, plain.size()))
            << name;
        EXPECT_EQ(progress.calls, expected) << name;
    }
}

TEST(RomChecksum, NothingToSum)
{
    TempFolder dir;
    // Later volumes and non-images are not read at all.
    for (const QString& type : {kTypeSplitLater, kTypeNoRom}) {
        BinaryFile closed;
        // A file that was never opened would fail if it were read, so 0 shows that the type alone
        // decides.
        EXPECT_EQ(CalcRomChecksum(closed, dir.file("none"), type), 0);
    }
    const QString later = dir.write("x.2", MakeSmdHeader(1, false) + QByteArray(16384, 'x'));
    BinaryFile file(later, BinaryFile::Mode::Read);
    EXPECT_EQ(CalcRomChecksum(file, later, kTypeSplitLater), 0);
    EXPECT_EQ(file.path(), later);

    // MD shorter than 512 bytes, SMD without a whole block, an empty file.
    EXPECT_EQ(checksumOf(dir, "s.md", QByteArray(300, 'x'), kTypeMd), 0);
    EXPECT_EQ(checksumOf(dir, "s.smd", MakeSmdHeader(1, false) + QByteArray(16000, 'x'), kTypeSmd),
              0);
    EXPECT_EQ(checksumOf(dir, "empty.bin", QByteArray(), kTypeBin), 0);

    // A set without volumes leaves the caller's file as it was.
    const QString lone = dir.write("lone.bin", plainImage(16384));
    BinaryFile loneFile(lone, BinaryFile::Mode::Read);
    EXPECT_EQ(CalcRomChecksum(loneFile, dir.file("gone.1"), kTypeSplitFirst), 0);
    EXPECT_EQ(loneFile.path(), lone);
    EXPECT_TRUE(loneFile.isOpen());

    // A volume that cannot be read is a failure, not a sum.
    dir.write("bad.1", MakeSmdHeader(1, true) + QByteArray(16384, 'x'));
    dir.write("bad.2", QByteArray(2, '\0'));
    ::chmod(QFile::encodeName(dir.file("bad.2")).constData(), 0);
    BinaryFile bad(dir.file("bad.1"), BinaryFile::Mode::Read);
    // Root may open a file whatever its permissions, so the failure cannot be provoked there.
    if (::geteuid() != 0) {
        EXPECT_EQ(CalcRomChecksum(bad, dir.file("bad.1"), kTypeSplitFirst), std::nullopt);
    }
    BinaryFile closed;
    // For a type that is summed, a closed file is a failure and gives no value, unlike the 0 for
    // the types above.
    EXPECT_EQ(CalcRomChecksum(closed, dir.file("p.bin"), kTypeBin), std::nullopt);
}

TEST(RomChecksum, WordSumOfAnyLength)
{
    // The lengths lie around multiples of 64, such as 62, 64 and 130 = 2 * 64 + 2, to reach both
    // full 64-byte stretches and remainders.
    const QByteArray bytes = plainImage(4096, 3);
    for (const qint64 n :
         {qint64(0), qint64(2), qint64(62), qint64(64), qint64(130), qint64(4096)}) {
        quint64 sum = 0;
        for (qint64 i = 0; i + 1 < n; i += 2)
            sum += quint64(quint8(bytes.at(i))) * 256 + quint8(bytes.at(i + 1));
        EXPECT_EQ(plainWordSum(bytes.constData(), n), sum % 65536) << n;
    }
    const QByteArray ff(4096, char(0xFF));
    // Bytes must count as unsigned, since 0xFF in a signed char is -1. 2048 * 65535 = 134215680,
    // which leaves 63488.
    EXPECT_EQ(plainWordSum(ff.constData(), ff.size()), (quint64(2048) * 65535) % 65536);
    // The byte sum takes odd lengths and is not cut to 16 bits: 4095 * 255 = 1044225.
    EXPECT_EQ(byteSum(ff.constData(), 4095), quint64(4095) * 255);
}
