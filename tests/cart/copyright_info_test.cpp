#include "cart/copyright_info.h"

#include "image_builders.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace quillon::cart;
using quillon::platform::BinaryFile;
using namespace quillon::test;

namespace {

// A 16-byte field: text padded with blanks.
QByteArray field(const QByteArray& text)
{
    // Text must not exceed 16 bytes, since the count of blanks would turn negative. For the 15
    // bytes of "(C)T-13 1993.08" it adds one blank.
    return text + QByteArray(16 - text.size(), ' ');
}

} // namespace

TEST(CopyrightInfo, Examples)
{
    const struct
    {
        // Rows may be shorter than the field; the loop pads them before the call. The expected
        // text shows the padding trimmed again inside the parentheses, so the empty row, sent as
        // 16 blanks, ends in "()".
        QByteArray field;
        const char* info;
    } cases[] = {
        {"(C)T-50 1992.MAY", "Eletronic Arts, May of 1992 ((C)T-50 1992.MAY)"},
        {"(C)SEGA 1993.APR", "SEGA, April of 1993 ((C)SEGA 1993.APR)"},
        {"(C)ACLD 1993 AUG", "Ballistic, August of 1993 ((C)ACLD 1993 AUG)"},
        {"(C)T 12 1994.DEC", "Capcom, December of 1994 ((C)T 12 1994.DEC)"},
        {"(C)T-13 1993.08", "Data East, August of 1993 ((C)T-13 1993.08)"},
        {"(C)VRGN 93.JAN", "Virgin, January of 1993 ((C)VRGN 93.JAN)"},
        {"(C)T-00 1993.JAN", "Unknown, January of 1993 ((C)T-00 1993.JAN)"},
        {"(C)T-99 1993.JAN", "99, January of 1993 ((C)T-99 1993.JAN)"},
        {"(C) INFOGRAMES", "Infogrames, Unknown of Unknown ((C) INFOGRAMES)"},
        {"", ", Unknown of Unknown ()"},
        // Further forms.
        {"(C)T-100 1994.S", "T*HQ Software, Unknown of 1994 ((C)T-100 1994.S)"},
        {"(C) T-SNK 1991", "HI-TECH entertainment, Unknown of Unknown ((C) T-SNK 1991)"},
        {"(C)RSI 1991.JUL", "Razorsoft, July of 1991 ((C)RSI 1991.JUL)"},
        {"(C)T123 1992.apl", "123, April of 1992 ((C)T123 1992.apl)"},
        // r = 4 with a blank 5 before the separator, or the year opening the field: the year
        // stands before the separator and the month after it.
        {"(C)SNK 1993.SEPT", "SNK 1, September of 1993 ((C)SNK 1993.SEPT)"},
        {"1994.SEPT", "1994.SEPT, September of 1994 (1994.SEPT)"},
        // r = 4 with no blank 5 before the separator: the year is taken after it.
        {"(C)KOEI1994.SEPT", "KOEI1, September of Unknown ((C)KOEI1994.SEPT)"},
        // The licensee text starts at position 6 here: " 19".
        {"(C)XX 199X.JAN", "Technosoft, January of 199X ((C)XX 199X.JAN)"},
        {"(C)T-XX 199X.JAN", "Unknown, January of 199X ((C)T-XX 199X.JAN)"},
        {"(C)SEGA 19XX.JAN", "SEGA, January of 19XX ((C)SEGA 19XX.JAN)"},
        {"(C)SEGA 1993/02", "SEGA, Unknown of 1993 ((C)SEGA 1993/02)"},
        {"(C)SEGA.1993JUL", "SEGA., July of 1993 ((C)SEGA.1993JUL)"},
        {"(C)SEGA 1993,NOV", "SEGA, November of 1993 ((C)SEGA 1993,NOV)"},
        {"ACME CO 1990.NOV", "ACME, November of 1990 (ACME CO 1990.NOV)"},
        {"T55 MEDIA", "55, Unknown of Unknown (T55 MEDIA)"},
    };
    for (const auto& c : cases) {
        const QByteArray f = c.field.size() < 16 ? field(c.field) : c.field.left(16);
        // The field is part of the failure message because the rows share this one line.
        EXPECT_EQ(copyrightInfoOf(f).toStdString(), c.info) << c.field.data();
    }
    // NULs stay in the parenthesised field; only blanks are trimmed.
    EXPECT_EQ(copyrightInfoOf(QByteArray("(C)SEGA\0", 8)),
              QString::fromLatin1("SEGA\0, Unknown of Unknown ((C)SEGA\0)", 36));
    // A number without a name gives an empty string here, not "Unknown". QString compares null and
    // empty as equal, so this does not tell them apart.
    EXPECT_EQ(licenseeName(239), QString("Disney Interactive"));
    EXPECT_EQ(licenseeName(21), QString());
}

TEST(CopyrightInfo, ReadsThroughTheLayout)
{
    TempFolder dir;
    QByteArray plain = plainImage(16384);
    putAt(plain, 0x110, "(C)T-50 1992.MAY");
    // The first element fixes the type of the list, which lets the other two be plain braces.
    for (const auto& [name, bytes] :
         {std::pair{"c.bin", plain}, {"c.smd", smdImage(plain)}, {"c.md", mdImage(plain)}}) {
        BinaryFile file(dir.write(name, bytes), BinaryFile::Mode::Read);
        // The layouts scatter the field differently. In c.md the byte of offset 0x110 lies at 8192
        // + 0x88 and that of 0x111 at 0x88, yet the text must be the same.
        EXPECT_EQ(GetCopyrightInfo(file), QString("Eletronic Arts, May of 1992 ((C)T-50 1992.MAY)"))
            << name;
    }
    BinaryFile text(dir.write("t.txt", "not an image"), BinaryFile::Mode::Read);
    // A file that is no image gives the same text as a blank field.
    EXPECT_EQ(GetCopyrightInfo(text), QString(", Unknown of Unknown ()"));
}
