/*
 * Converts test images between the BIN, SMD and MD layouts and checks the results against images
 * built separately. convert() writes the source to a temporary folder, runs ConvertRom on it and
 * gathers the output bytes, the progress percentages and the moment the header was written.
 * Expected images come from inLayout() or from mdFromPlain(), which works byte by byte and takes
 * any length. Many sizes are given in SMD blocks, because a partial last block is padded on the
 * way into SMD but kept as it is in MD.
 */
#include "tools/layout_conversion.h"

#include "cart/image_builders.h"
#include "cart/rom_layout.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon::tools {
namespace {

// Plain order to MD order, written from the rule itself: odd offsets first, then even ones.
QByteArray mdFromPlain(const QByteArray& plain)
{
    QByteArray md;
    for (qsizetype o = 1; o < plain.size(); o += 2)
        md.append(plain.at(o));
    // With an odd length this half is one byte longer: 5 bytes have 2 odd and 3 even offsets.
    for (qsizetype o = 0; o < plain.size(); o += 2)
        md.append(plain.at(o));
    return md;
}

using platform::BinaryFile;

constexpr qint64 kBlock = cart::kSmdBlockSize;

struct Converted
{
    bool ok = false;
    QByteArray bytes;
    std::vector<int> percents;
    // Stays -1 if headerWritten is never called; 0 means the header came before the first
    // percentage.
    int percentsBeforeHeader = -1;
    QString error;
};

Converted convert(const QByteArray& sourceBytes, const QString& type, const QString& ext)
{
    // Declared first so that the folder outlives the two files opened in it.
    test::TempFolder dir;
    Converted result;
    const BinaryFile source(dir.write("source", sourceBytes), BinaryFile::Mode::Read);
    BinaryFile target(dir.file("target"), BinaryFile::Mode::CreateNew);
    ConversionSteps steps;
    steps.progress = [&](int p) { result.percents.push_back(p); };
    steps.headerWritten = [&] { result.percentsBeforeHeader = int(result.percents.size()); };
    result.ok = ConvertRom(source, type, ext, target, steps, &result.error);
    target.close();
    result.bytes = dir.read("target");
    return result;
}

// Any type other than SMD or MD gives the plain image back, which is right for BIN only.
QByteArray inLayout(const QByteArray& plain, const QString& type)
{
    if (type == cart::kTypeSmd)
        return test::smdImage(plain);
    if (type == cart::kTypeMd)
        return test::mdImage(plain);
    return plain;
}

TEST(LayoutConversion, EveryDirectionGivesTheImageInTheOtherLayout)
{
    const QByteArray plain = test::plainImage(3 * kBlock);
    const QString types[] = {cart::kTypeBin, cart::kTypeSmd, cart::kTypeMd};
    // Same order as types, since one index picks both the expected layout and the extension.
    const QString exts[] = {kExtBin, kExtSmd, kExtMd};
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            if (from == to)
                continue;
            SCOPED_TRACE((types[from] + " to " + exts[to]).toStdString());
            const Converted c = convert(inLayout(plain, types[from]), types[from], exts[to]);
            ASSERT_TRUE(c.ok) << c.error.toStdString();
            EXPECT_TRUE(c.bytes == inLayout(plain, types[to]));
            // One percentage is reported per block, and three whole blocks need no padding.
            ASSERT_EQ(c.percents.size(), 3u);
            EXPECT_EQ(c.percents.back(), 100);
        }
    }
}

TEST(LayoutConversion, SameLayoutOrUnknownTypeIsRefused)
{
    const QByteArray plain = test::plainImage(kBlock);
    EXPECT_FALSE(convert(plain, cart::kTypeBin, kExtBin).ok);
    EXPECT_FALSE(convert(plain, cart::kTypeNoRom, kExtSmd).ok);
    EXPECT_FALSE(convert(plain, cart::kTypeBin, QStringLiteral("mgd")).ok);
}

TEST(LayoutConversion, MdTargetStartsWithTheOddBytes)
{
    QByteArray plain = test::plainImage(kBlock);
    plain[0] = 'e';
    plain[1] = 'o';
    const Converted c = convert(plain, cart::kTypeBin, kExtMd);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.bytes.at(0), 'o');
    // The even bytes follow the odd half, so offset 0 lands at kBlock / 2.
    EXPECT_EQ(c.bytes.at(kBlock / 2), 'e');
}

TEST(LayoutConversion, SmdHeaderCountsBlocksUpTo255)
{
    for (const qint64 blocks : {qint64(2), qint64(255), qint64(256)}) {
        const Converted c = convert(test::plainImage(blocks * kBlock), cart::kTypeBin, kExtSmd);
        ASSERT_TRUE(c.ok);
        ASSERT_EQ(c.bytes.size(), 512 + blocks * kBlock);
        EXPECT_TRUE(c.bytes.left(512) ==
                    cart::MakeSmdHeader(blocks, false)); // 0 from 256 blocks on
        // The count sits in one byte, so 256 no longer fits and gives 0. The cast matters because
        // a signed char would show 255 as -1.
        EXPECT_EQ(quint8(c.bytes.at(0)), blocks < 256 ? blocks : 0);
        EXPECT_EQ(c.bytes.at(2), 0);
    }
}

TEST(LayoutConversion, PercentagesFollowTheDirection)
{
    const QByteArray plain = test::plainImage(4 * kBlock);
    // SMD to BIN counts the next read position against the file length.
    const qint64 length = 512 + 4 * kBlock;
    std::vector<int> expected;
    // The position is one-based: header, k blocks and one more. For k = 4 it is one above the
    // length, which still rounds to 100.
    for (int k = 1; k <= 4; ++k)
        expected.push_back(int(std::nearbyint((513.0 + kBlock * k) / double(length) * 100.0)));
    EXPECT_EQ(convert(test::smdImage(plain), cart::kTypeSmd, kExtBin).percents, expected);

    const Converted toSmd = convert(plain, cart::kTypeBin, kExtSmd);
    EXPECT_EQ(toSmd.percents, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(toSmd.percentsBeforeHeader, 0);
}

TEST(LayoutConversion, PartialLastBlockIsCarriedOver)
{
    const QByteArray plain = test::plainImage(kBlock + 100);

    // Into SMD it is padded to a whole block, and comes back with the padding.
    const Converted smd = convert(plain, cart::kTypeBin, kExtSmd);
    ASSERT_TRUE(smd.ok);
    EXPECT_EQ(smd.bytes.size(), 512 + 2 * kBlock);
    EXPECT_EQ(smd.bytes.at(0), 2);
    EXPECT_EQ(smd.percents.back(), 100);
    // The header counts blocks and not bytes, so the 100-byte tail can't be told from its padding
    // on the way back.
    const Converted back = convert(smd.bytes, cart::kTypeSmd, kExtBin);
    EXPECT_TRUE(back.bytes == plain + QByteArray(kBlock - 100, '\0'));

    // MD keeps every byte, odd lengths too.
    for (const qint64 size : {kBlock + 100, kBlock + 101}) {
        const QByteArray image = test::plainImage(size);
        const Converted md = convert(image, cart::kTypeBin, kExtMd);
        ASSERT_TRUE(md.ok);
        EXPECT_TRUE(md.bytes == mdFromPlain(image));
        EXPECT_EQ(md.percents.back(), 100);
        EXPECT_TRUE(convert(md.bytes, cart::kTypeMd, kExtBin).bytes == image);
    }
}

// Worked by hand to pin down mdFromPlain, which other tests rely on. In abcde the odd offsets hold
// b and d and the even ones a, c and e; going back, the even half starts at 5 / 2 = 2.
TEST(LayoutConversion, MdOrderOfShortData)
{
    EXPECT_EQ(mdFromPlain("abcd"), QByteArray("bdac"));
    EXPECT_EQ(mdFromPlain("abcde"), QByteArray("bdace"));
    EXPECT_EQ(plainFromMd("bdace"), QByteArray("abcde"));
}

// Lengths around the widths the kernels work in and around whole blocks, odd ones too.
TEST(LayoutConversion, MdOrderOfEveryLength)
{
    for (const qint64 size : {qint64(0), qint64(1), qint64(2), qint64(3), qint64(31), qint64(32),
                              qint64(33), qint64(63), qint64(64), qint64(65), kBlock - 1, kBlock,
                              kBlock + 1, kBlock + 33, 2 * kBlock + 63, 3 * kBlock - 1}) {
        SCOPED_TRACE(size);
        const QByteArray plain = test::plainImage(size);
        const QByteArray md = mdFromPlain(plain);
        EXPECT_TRUE(plainFromMd(md) == plain);
        // Empty data is checked with plainFromMd alone; ConvertRom is run from one byte up.
        if (size == 0)
            continue;
        const Converted toMd = convert(plain, cart::kTypeBin, kExtMd);
        EXPECT_TRUE(toMd.bytes == md);
        EXPECT_TRUE(convert(md, cart::kTypeMd, kExtBin).bytes == plain);
        // Into SMD and back out through MD, a partial block padded with zero bytes.
        const QByteArray padded = plain + QByteArray((kBlock - size % kBlock) % kBlock, '\0');
        // The outer remainder in the padding gives 0 for whole blocks instead of a full extra
        // block; kBlock + 33 gets kBlock - 33 zeros.
        const Converted smd = convert(md, cart::kTypeMd, kExtSmd);
        EXPECT_TRUE(smd.bytes == test::smdImage(padded));
        EXPECT_TRUE(convert(smd.bytes, cart::kTypeSmd, kExtMd).bytes == mdFromPlain(padded));
    }
}

TEST(LayoutConversion, TargetPathTakesTheExtensionOfTheFileName)
{
    const struct
    {
        const char* source;
        const char* ext;
        const char* target;
    } cases[] = {
        {"/roms/game.bin", "smd", "/roms/game.smd"},
        {"/roms/Game.SMD", "bin", "/roms/Game.bin"},
        {"/roms/a.b.md", "bin", "/roms/a.b.bin"},
        {"/roms.old/game", "md", "/roms.old/game.md"},
    };
    // Only the part after the last dot of the file name is replaced, whatever its case. The dot in
    // roms.old belongs to the folder, so game gets .md added.
    for (const auto& c : cases)
        EXPECT_EQ(conversionTargetPath(QString::fromUtf8(c.source), QString::fromUtf8(c.ext)),
                  QString::fromUtf8(c.target));
}

} // namespace
} // namespace quillon::tools
