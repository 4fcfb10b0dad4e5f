/*
 * Checks the readers of the cartridge header at two levels. The Get functions find a field in an
 * open file, and one complete header is read through them from three layouts with the same
 * expected values. The functions ending in Of take the bytes of a field alone, which lets odd
 * contents be tried without a file. The last test joins both levels for blank, all-0xFF, cut-off
 * and absent headers.
 */
#include "cart/header_fields.h"

#include "cart/rom_layout.h"
#include "image_builders.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace quillon::cart;
using quillon::platform::BinaryFile;
using namespace quillon::test;

namespace {

// A one-block plain image with a complete header.
QByteArray headerImage()
{
    // One whole 16 KB block is needed, because smdImage leaves out a partial block. Bytes not
    // overwritten below keep the pseudo-random pattern.
    QByteArray plain = plainImage(16384);
    putAt(plain, 0x100, "SEGA MEGA DRIVE ");
    putAt(plain, 0x110, "(C)T-50 1992.MAY");
    putAt(plain, 0x120, QByteArray("ROCKY IV") + QByteArray(40, ' '));
    // Both names fill 48 bytes, 8 + 40 and 10 + 38, but one is padded with blanks and the other
    // with NULs, so both kinds of padding are read.
    putAt(plain, 0x150, QByteArray("ROCKY \"IV\"") + QByteArray(38, '\0'));
    putAt(plain, 0x180, "gm");
    // The explicit length keeps the NULs; without it the text would end after "T-50".
    putAt(plain, 0x183, QByteArray("T-50\0 1\0", 8));
    putAt(plain, 0x18C, QByteArray("\0\x01", 2));
    putAt(plain, 0x18E, "\x12\x34");
    // Three device letters, then NULs, then blanks make 16 bytes. Neither kind of padding may show
    // up as a device.
    putAt(plain, 0x190, QByteArray("J6X", 3) + QByteArray(5, '\0') + QByteArray(8, ' '));
    // Start 0 and end 0x3FFFFF are big-endian and the end is inclusive, so the size is 0x3FFFFF +
    // 1 = 4194304.
    putAt(plain, 0x1A0, bytes({0, 0, 0, 0, 0, 0x3F, 0xFF, 0xFF}));
    putAt(plain, 0x1B4, bytes({0x00, 0x20, 0x00, 0x01, 0x00, 0x20, 0x3F, 0xFF}));
    putAt(plain, 0x1F0, "JUE");
    return plain;
}

} // namespace

TEST(HeaderFields, EveryFieldThroughEveryLayout)
{
    TempFolder dir;
    const QByteArray plain = headerImage();
    const struct
    {
        const char* name;
        QByteArray bytes;
    } images[] = {
        {"h.bin", plain},
        {"h.smd", smdImage(plain)},
        {"h.md", mdImage(plain)},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        BinaryFile file(dir.write(image.name, image.bytes), BinaryFile::Mode::Read);
        // The second argument picks the name at 0x120 or 0x150, the third asks for the stored
        // text. Without it words are capitalised, "IV" stays as it is and one blank follows the
        // name.
        EXPECT_EQ(GetGameName(file, 0, false), QString("Rocky IV "));
        EXPECT_EQ(GetGameName(file, 0, true), QString("ROCKY IV"));
        // The quotes make this name count as not found, though the stored text can still be read.
        EXPECT_EQ(GetGameName(file, 1, false), kNotFound);
        EXPECT_EQ(GetGameName(file, 1, true), QString("ROCKY \"IV\""));
        EXPECT_EQ(GetProductType(file), QString("Game"));
        // The length of 8 brings the NULs into the comparison: the product code comes back
        // untrimmed.
        EXPECT_EQ(GetProductCode(file), QString::fromLatin1("T-50\0 1\0", 8));
        EXPECT_EQ(GetRomVersion(file), QString::fromLatin1("\0\x01", 2));
        EXPECT_EQ(GetHeaderChecksum(file), 0x1234);
        EXPECT_EQ(GetIoDevices(file), QString("Joypad,6-button Joypad, Unknown (X)"));
        EXPECT_EQ(GetHeaderRomSize(file), 4194304);
        // Values other than the expected ones show whether the call really sets both.
        quint64 start = 1, end = 1;
        GetSramRange(file, start, end);
        EXPECT_EQ(start, 2097153u);
        EXPECT_EQ(end, 2113535u);
        EXPECT_EQ(GetCountryNames(file), QString("Japan,USA,Europe"));
    }
}

TEST(HeaderFields, Names)
{
    EXPECT_EQ(gameNameOf(QByteArray(48, '\0'), false), kNotFound);
    EXPECT_EQ(gameNameOf(QByteArray(48, '\0'), true), QString());
    EXPECT_EQ(gameNameOf(QByteArray(48, ' '), false), kNotFound);
    // The 22 bytes are 21 of text and the closing NUL of the literal. Outer blanks and NULs
    // vanish, then the single blank is added.
    EXPECT_EQ(gameNameOf(QByteArray("  SONIC\0 & KNUCKLES  ", 22), false),
              QString("Sonic & Knuckles "));
    EXPECT_EQ(gameNameOf("SAY \"HI\"", false), kNotFound);
    // Header text goes through the 8-bit code page.
    EXPECT_EQ(gameNameOf(bytes({'C', 'A', 'F', 0xC9}), false), QString::fromUtf8("Café "));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
    // the two apart.
    EXPECT_EQ(gameNameOf(bytes({0x80, 'X'}), true), QString::fromUtf8("€X"));
}

TEST(HeaderFields, CountriesAndDevices)
{
    // Letters count in either case and repeated ones are listed again. NULs are skipped, while a
    // blank between letters is an unknown country; a field of blanks alone is not found.
    const struct
    {
        QByteArray field;
        const char* countries;
    } countries[] = {
        {"j", "Japan"},
        {"x", "Unknown (x)"},
        {"4", "Brazil"},
        {"B", "Brazil"},
        {"JJ", "Japan,Japan"},
        {"J E", "Japan,Unknown ( ),Europe"},
        {"F8A", "France,Hong Kong,Asia"},
        {QByteArray("\0J\0", 3), "Japan"},
        {QByteArray(3, '\0'), "NOT FOUND"},
        {"   ", "NOT FOUND"},
    };
    // Hex is printed because a NUL would cut the message short.
    for (const auto& c : countries)
        EXPECT_EQ(countryNamesOf(c.field), QString(c.countries)) << c.field.toHex().data();

    // An unknown device is shown in upper case with a blank before it, even in first place,
    // whereas an unknown country keeps its case. A blank field gives an empty string here, not
    // "NOT FOUND".
    const struct
    {
        QByteArray field;
        const char* devices;
    } devices[] = {
        {"J6", "Joypad,6-button Joypad"},
        {"J6X", "Joypad,6-button Joypad, Unknown (X)"},
        {"xJ", " Unknown (X),Joypad"},
        {"40KRPTBVFCLM", "Team Play,Joystick for MS,Keyboard,Serial RS232C,Printer,Tablet,"
                         "Control Ball,Paddle Controller,Floppy Disk Drive,CD-ROM,Activator,"
                         "Mega Mouse"},
        {"j  ", "Joypad"},
        {QByteArray("J\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), "Joypad"},
        {QByteArray(16, ' '), ""},
    };
    for (const auto& d : devices)
        EXPECT_EQ(ioDevicesOf(d.field), QString(d.devices)) << d.field.toHex().data();
}

TEST(HeaderFields, NumbersAndBadHeaders)
{
    // The end may lie before the start: the distance counts without its sign, |0 - 0x200000| + 1 =
    // 2097153.
    EXPECT_EQ(romSizeOf(bytes({0, 0x20, 0, 0, 0, 0, 0, 0})), 2097153);
    // Start 0x80000000, end 0x7FFFFFFF: far apart in signed 32-bit terms.
    EXPECT_EQ(romSizeOf(bytes({0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF})), 4294967296LL);
    // Equal ends still span one byte; only the missing field below gives 0.
    EXPECT_EQ(romSizeOf(QByteArray(8, char(0xFF))), 1);
    EXPECT_EQ(romSizeOf(QByteArray()), 0);

    quint64 start = 1, end = 1;
    // Blanks mean no range. Read as numbers they would give 0x20202020 for both ends.
    sramRangeOf(QByteArray(8, ' '), start, end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    sramRangeOf(QByteArray(8, char(0xFF)), start, end);
    EXPECT_EQ(start, 0xFFFFFFFFu);
    EXPECT_EQ(end, 0xFFFFFFFFu);

    TempFolder dir;
    QByteArray plain = plainImage(16384);
    putAt(plain, 0x18E, "  ");
    {
        BinaryFile file(dir.write("a.bin", plain), BinaryFile::Mode::Read);
        EXPECT_EQ(GetHeaderChecksum(file), 0);
    }
    // One blank byte is still part of a number: 0x2041 = 8257. Only the pair of blanks above
    // counts as 0.
    putAt(plain, 0x18E, "\x20\x41");
    {
        BinaryFile file(dir.write("b.bin", plain), BinaryFile::Mode::Read);
        EXPECT_EQ(GetHeaderChecksum(file), 8257);
    }
    QByteArray full(0x200, char(0xFF));
    putAt(full, 0x100, "SEGA");
    {
        BinaryFile file(dir.write("ff.bin", full), BinaryFile::Mode::Read);
        // 0xFF is a letter of the code page: the name is printable.
        const QString name = GetGameName(file, 0, false);
        // All 48 bytes are kept and the closing blank makes 49. The first letter is capitalised,
        // which takes it from U+00FF to U+0178.
        EXPECT_EQ(name.size(), 49);
        EXPECT_EQ(name.at(0), QChar(0x178));
        EXPECT_EQ(GetCountryNames(file), QString::fromUtf8("Unknown (ÿ),Unknown (ÿ),Unknown (ÿ)"));
        EXPECT_EQ(GetHeaderChecksum(file), 65535);
        EXPECT_EQ(GetHeaderRomSize(file), 1);
        EXPECT_EQ(GetProductType(file), QString("Unknown"));
    }
    // A short plain image reads its missing fields as zeros; a non-image reads nothing.
    {
        // The image ends at 0x130, before these three fields. Zeros for start and end make a size
        // of 0 - 0 + 1 = 1.
        BinaryFile file(dir.write("short.bin", plainImage(0x130)), BinaryFile::Mode::Read);
        EXPECT_EQ(GetCountryNames(file), kNotFound);
        EXPECT_EQ(GetIoDevices(file), QString());
        EXPECT_EQ(GetHeaderRomSize(file), 1);
    }
    {
        BinaryFile file(dir.write("text.txt", "hello"), BinaryFile::Mode::Read);
        EXPECT_EQ(GetHeaderChecksum(file), 0);
        // With no image there is no field at all, hence 0 and not the 1 of a zeroed field.
        EXPECT_EQ(GetHeaderRomSize(file), 0);
        EXPECT_EQ(GetGameName(file, 0, true), QString());
        EXPECT_EQ(GetProductCode(file), QString());
    }
}
