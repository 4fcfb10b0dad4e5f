/*
 * Checks how a cartridge image is recognised and how ROM positions, counted from 1, map to file
 * bytes in the plain (BIN), block-interleaved (SMD), split SMD and whole-file interleaved (MD)
 * layouts. The position maps come first, then the block conversion and header, then detection from
 * content. The read and write tests rest on all of these: they detect the type of a temporary
 * file, pass it to the write call and read back through ROM positions.
 */
#include "cart/rom_layout.h"

#include "image_builders.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace quillon::cart;
using quillon::platform::BinaryFile;
using quillon::test::TempFolder;
using namespace quillon::test;

namespace {

// The type comes from content alone, as the file name has no extension. Calls with the same folder
// reuse that name.
QString typeOf(const TempFolder& dir, const QByteArray& bytes)
{
    const QString path = dir.write("image", bytes);
    BinaryFile file(path, BinaryFile::Mode::Read);
    return GetRomType(file);
}

} // namespace

TEST(RomLayout, PositionMaps)
{
    // Odd positions go to the second 8 KB half of a block and even ones to the first, after the
    // 512-byte header: position 1 is 512 + 8192 + 1, position 2 is 512 + 1.
    EXPECT_EQ(SmdFilePos(1), 512 + 8193);
    EXPECT_EQ(SmdFilePos(2), 513);
    EXPECT_EQ(SmdFilePos(16384), 512 + 8192);
    EXPECT_EQ(SmdFilePos(16385), 512 + 16384 + 8193);
    // Half of 0x102 is 0x81, and the header's 0x200 makes 0x281. Positions 0x102 and 0x104 thus
    // sit side by side, which is where later tests put "EA".
    EXPECT_EQ(SmdFilePos(0x102), 0x281);
    EXPECT_EQ(SmdFilePos(0x104), 0x282);
    // MD has no header and splits the file as a whole, so odd positions start after half the
    // length, not after 8192 bytes.
    const qint64 length = 4 * 1024 * 1024;
    EXPECT_EQ(MdFilePos(1, length), length / 2 + 1);
    EXPECT_EQ(MdFilePos(2, length), 1);
    EXPECT_EQ(MdFilePos(0x102, length), 0x81);
    EXPECT_EQ(MdFilePos(0x101, length), length / 2 + 0x81);
    EXPECT_EQ(MdToRomPos(1, 3), 2);
    EXPECT_EQ(MdToRomPos(2, 3), 0);

    // Every position of a few blocks lands on its own file byte, and MD maps back.
    for (const qint64 len : {qint64(32768), qint64(1000)}) {
        std::vector<bool> seen(len + 1, false);
        for (qint64 p = 1; p <= len; ++p) {
            const qint64 q = MdFilePos(p, len);
            // The range checks are ASSERTs because q is used as an index right after them.
            ASSERT_GE(q, 1);
            ASSERT_LE(q, len);
            EXPECT_FALSE(seen[q]);
            seen[q] = true;
            EXPECT_EQ(MdToRomPos(q, len), p);
        }
    }
    std::vector<bool> seen(3 * 16384 + 513, false);
    for (qint64 p = 1; p <= 3 * 16384; ++p) {
        const qint64 f = SmdFilePos(p);
        ASSERT_GT(f, 512);
        ASSERT_LE(f, 512 + 3 * 16384);
        EXPECT_FALSE(seen[f]);
        seen[f] = true;
    }
}

TEST(RomLayout, BlockConversion)
{
    const QByteArray plain = plainImage(16384);
    QByteArray block = plain;
    ASSERT_TRUE(InterleaveSmdBlock(block));
    for (int i = 0; i < 8192; ++i) {
        ASSERT_EQ(block.at(8192 + i), plain.at(2 * i));
        ASSERT_EQ(block.at(i), plain.at(2 * i + 1));
    }
    ASSERT_TRUE(DeinterleaveSmdBlock(block));
    EXPECT_EQ(block, plain);

    // A block of the wrong size is refused by both calls and left as it was.
    QByteArray shortBlock(100, 'x');
    EXPECT_FALSE(InterleaveSmdBlock(shortBlock));
    EXPECT_FALSE(DeinterleaveSmdBlock(shortBlock));
    EXPECT_EQ(shortBlock, QByteArray(100, 'x'));
}

TEST(RomLayout, SmdHeader)
{
    const QByteArray header = MakeSmdHeader(65, false);
    ASSERT_EQ(header.size(), 512);
    // Byte 0 holds the block count and byte 2 the split flag, 0x40 when another volume follows.
    QByteArray expected(512, '\0');
    expected[0] = 65;
    expected[1] = 3;
    expected[8] = char(0xAA);
    expected[9] = char(0xBB);
    expected[10] = 6;
    EXPECT_EQ(header, expected);
    expected[2] = 0x40;
    EXPECT_EQ(MakeSmdHeader(65, true), expected);
    EXPECT_EQ(MakeSmdHeader(255, false).at(0), char(255));
    // 255 is the largest count that fits in byte 0. Larger ones are stored as 0, not wrapped:
    // 100000 % 256 would be 160.
    EXPECT_EQ(MakeSmdHeader(256, true).at(0), 0);
    EXPECT_EQ(MakeSmdHeader(100000, true).at(0), 0);
}

TEST(RomLayout, DetectsEveryLayout)
{
    TempFolder dir;
    const QByteArray plain = plainImage(2 * 16384);
    EXPECT_EQ(typeOf(dir, plain), kTypeBin);
    EXPECT_EQ(typeOf(dir, smdImage(plain)), kTypeSmd);
    EXPECT_EQ(typeOf(dir, smdImage(plain, true)), kTypeSplitFirst);
    EXPECT_EQ(typeOf(dir, mdImage(plain)), kTypeMd);

    // A later volume: no cartridge header, only the SMD header standard for its size.
    QByteArray later = MakeSmdHeader(65, false) + QByteArray(65 * 16384, '\x11');
    // 512 + 65 * 16384 = 1065472, so the 65 in byte 0 agrees with the size of the file.
    ASSERT_EQ(later.size(), 1065472);
    EXPECT_EQ(typeOf(dir, later), kTypeSplitLater);
    // A later volume may have the split flag set or clear, since only the last one has it clear. A
    // different byte 1 makes the header non-standard.
    later[2] = 0x40;
    EXPECT_EQ(typeOf(dir, later), kTypeSplitLater);
    later[1] = 4;
    EXPECT_EQ(typeOf(dir, later), kTypeNoRom);
    // 300 blocks: byte 0 must be 0.
    QByteArray big = MakeSmdHeader(300, true) + QByteArray(300 * 16384, '\0');
    EXPECT_EQ(typeOf(dir, big), kTypeSplitLater);
    // 300 % 256 is 44, the wrapped count, which must not be accepted.
    big[0] = char(300 % 256);
    EXPECT_EQ(typeOf(dir, big), kTypeNoRom);
}

TEST(RomLayout, DetectionOrderAndBadInput)
{
    TempFolder dir;
    // The image has the plain mark and also "EA" at 0x280, where an SMD image has it; plain takes
    // precedence.
    QByteArray both = plainImage(16384);
    putAt(both, 0x280, "EA");
    EXPECT_EQ(typeOf(dir, both), kTypeBin);

    // The blank moves the letters on by one byte, and detection does not search for them there.
    QByteArray blankFirst = plainImage(16384);
    putAt(blankFirst, 0x100, " SEGA");
    EXPECT_EQ(typeOf(dir, blankFirst), kTypeNoRom);

    QByteArray smd = smdImage(plainImage(16384));
    // 0x01 is not the split flag 0x40, so this stays a whole SMD image and not a first volume.
    smd[2] = 0x01;
    EXPECT_EQ(typeOf(dir, smd), kTypeSmd);

    EXPECT_EQ(typeOf(dir, QByteArray()), kTypeNoRom);
    EXPECT_EQ(typeOf(dir, QByteArray(0x200, char(0xFF))), kTypeNoRom);
    // Shorter than a header: its zero padding must not pass for a later volume.
    EXPECT_EQ(typeOf(dir, MakeSmdHeader(0, true).left(11)), kTypeNoRom);
    // The mark takes positions 0x101 to 0x104, so 0x103 bytes cut off its last letter.
    EXPECT_EQ(typeOf(dir, plainImage(0x103)), kTypeNoRom);
    EXPECT_EQ(typeOf(dir, plainImage(0x104)), kTypeBin);

    BinaryFile closed;
    EXPECT_EQ(GetRomType(closed), kTypeNoRom);
    EXPECT_EQ(ReadRomBytes(closed, 1, 4), QByteArray());
}

TEST(RomLayout, TypeFromNameAndFormatNames)
{
    EXPECT_EQ(GetRomTypeFromName("game.smd"), kTypeSmd);
    // The text after the last dot decides, and a name without a dot, such as "bin" below, has no
    // type.
    EXPECT_EQ(GetRomTypeFromName("game.part.1"), kTypeSplitFirst);
    EXPECT_EQ(GetRomTypeFromName("game.1*"), kTypeSplitLater);
    EXPECT_EQ(GetRomTypeFromName("game.zip"), kTypeNoRom);
    EXPECT_EQ(GetRomTypeFromName("bin"), kTypeNoRom);

    EXPECT_EQ(GetFormatName("smd"), QString("Super Magic Drive Interleaved (SMD)"));
    EXPECT_EQ(GetFormatName("BIN"), QString("Super Magic Drive Binary (BIN)"));
    EXPECT_EQ(GetFormatName("md"), QString("Multi Game Doctor (MD)"));
    EXPECT_EQ(GetFormatName("1*"), GetFormatName("1"));
    EXPECT_EQ(GetFormatName("1"), QString("Splitted Super Magic Drive Interleaved (SMD)"));
    EXPECT_EQ(GetFormatName("zip"), QString("No rom"));
    EXPECT_EQ(GetFormatName("NOROM"), QString("No rom"));
}

TEST(RomLayout, ReadsAndWritesAlikeInEveryLayout)
{
    TempFolder dir;
    QByteArray plain = plainImage(2 * 16384);
    putAt(plain, 0x18E, "\x12\x34");
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString type;
    } images[] = {
        {"a.bin", plain, kTypeBin},
        {"a.smd", smdImage(plain), kTypeSmd},
        {"a.1", smdImage(plain, true), kTypeSplitFirst},
        {"a.md", mdImage(plain), kTypeMd},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        const QString path = dir.write(image.name, image.bytes);
        BinaryFile file(path, BinaryFile::Mode::ReadWrite);
        ASSERT_EQ(GetRomType(file), image.type);
        EXPECT_EQ(ReadRomBytes(file, 0x18F, 2), QByteArray("\x12\x34"));
        EXPECT_EQ(ReadRomBytes(file, 0x101, 16), plain.mid(0x100, 16));
        EXPECT_EQ(ReadRomBytes(file, 0x3FF1, 40), plain.mid(0x3FF0, 40)); // across a block
        EXPECT_EQ(ReadRomBytes(file, 1, 0), QByteArray());
        EXPECT_EQ(ReadRomBytes(file, 0, 4), QByteArray());

        // These 48 bytes fill offsets 0x120 to 0x14F, clear of the mark at 0x100, so the reads
        // that follow still recognise the image.
        const QByteArray name = "A NEW NAME OF FORTY-EIGHT BYTES, FOR EVERY LAYOU";
        ASSERT_TRUE(WriteRomBytes(name, file, 0x121, image.type));
        EXPECT_EQ(ReadRomBytes(file, 0x121, 48), name);
        // 600 bytes from offset 0x3F00 end at 0x4158, beyond the block boundary at 0x4000, so the
        // write touches two SMD blocks.
        ASSERT_TRUE(WriteRomBytes(plain.mid(0x3F00, 600), file, 0x3F01, image.type));
        // A long write is no trouble: one block of the image rewritten with itself.
        QByteArray expected = plain;
        putAt(expected, 0x120, name);
        EXPECT_EQ(ReadRomBytes(file, 1, expected.size()), expected);
        EXPECT_EQ(file.length(), image.bytes.size());
    }
}

TEST(RomLayout, InterleavedWritesNeverLengthenAShortFile)
{
    TempFolder dir;
    // Both files are so short that the S and G of the mark would lie past the end, so "EA" alone
    // must be enough to detect them.
    QByteArray smd = MakeSmdHeader(0, false) + QByteArray(512, '\0');
    putAt(smd, 0x280, "EA");
    QByteArray md(0x100, '\0');
    putAt(md, 0x80, "EA");
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString type;
    } images[] = {{"short.smd", smd, kTypeSmd}, {"short.md", md, kTypeMd}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        const QString path = dir.write(image.name, image.bytes);
        BinaryFile file(path, BinaryFile::Mode::ReadWrite);
        ASSERT_EQ(GetRomType(file), image.type);
        // Half of each field lies past the end: none of it is written.
        EXPECT_FALSE(WriteRomBytes(QByteArray(48, 'N'), file, 0x121, image.type));
        // In the SMD file position 0x122 maps to byte 657, inside its 1024 bytes, but 0x121 maps
        // to 8849. The whole field has to be checked before the first write, or every other letter
        // would stay behind.
        EXPECT_EQ(file.errorString(), kPastEndOfFile);
        EXPECT_FALSE(WriteRomBytes("JUE", file, 0x1F1, image.type));
        EXPECT_EQ(file.length(), image.bytes.size());
        EXPECT_EQ(file.read(1, image.bytes.size()), image.bytes);
    }
    // A field that lies wholly inside is written as usual.
    BinaryFile file(dir.file("short.md"), BinaryFile::Mode::ReadWrite);
    EXPECT_TRUE(WriteRomBytes("AB", file, 0x21, kTypeMd));
    EXPECT_EQ(ReadRomBytes(file, 0x21, 2, kTypeMd), "AB");
    EXPECT_EQ(file.length(), 0x100);
}

TEST(RomLayout, PlainReadsPadAndWritesExtend)
{
    TempFolder dir;
    const QByteArray shortImage = plainImage(0x120);
    const QString path = dir.write("short.bin", shortImage);
    BinaryFile file(path, BinaryFile::Mode::ReadWrite);
    EXPECT_EQ(ReadRomBytes(file, 0x121, 48), QByteArray(48, '\0'));
    // Two bytes from position 0x18F end at 0x190, which becomes the new length.
    ASSERT_TRUE(WriteRomBytes("\x12\x34", file, 0x18F, kTypeBin));
    EXPECT_EQ(file.length(), 0x190);
    EXPECT_EQ(ReadRomBytes(file, 0x18F, 2), QByteArray("\x12\x34"));

    // Without a ROM type, or without data, the call reports success but changes nothing, as the
    // raw read below shows.
    EXPECT_TRUE(WriteRomBytes("xx", file, 1, kTypeNoRom));
    EXPECT_TRUE(WriteRomBytes(QByteArray(), file, 1, kTypeBin));
    EXPECT_EQ(file.read(1, 0x120), shortImage);

    BinaryFile readOnly(path, BinaryFile::Mode::Read);
    EXPECT_FALSE(WriteRomBytes("xx", readOnly, 1, kTypeBin));
    EXPECT_FALSE(WriteRomBytes("xx", readOnly, 1, kTypeSmd));

    const QString noRom = dir.write("text.txt", "just some text");
    BinaryFile text(noRom, BinaryFile::Mode::Read);
    // A file that is no ROM gives no bytes at all, whereas a short plain image is padded with
    // zeros.
    EXPECT_EQ(ReadRomBytes(text, 1, 4), QByteArray());
}
