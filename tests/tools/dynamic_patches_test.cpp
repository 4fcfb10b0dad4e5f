/*
 * Checks the patch store, the conversion of IPS records into patches and the text helpers for hex,
 * counts and sizes. The store tests write through the registry calls and read back, so their
 * fixture empties the patch section before and after each test. The remaining tests need no
 * fixture and compare results with literals.
 */
#include "tools/dynamic_patches.h"

#include "services/registry_access.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace quillon::tools {
namespace {

// Collects the names first and removes afterwards, so removal never disturbs a listing still in
// progress.
void clearPatchSection()
{
    QStringList names;
    if (services::RegListValueNames(services::HKEY_CURRENT_USER, patchSectionKey(), names))
        for (const QString& name : names)
            services::RegRemoveValue(services::HKEY_CURRENT_USER, patchSectionKey(), name);
}

cart::DynamicPatch patchAt(qint64 position, const QByteArray& newBytes, const QByteArray& oldBytes)
{
    cart::DynamicPatch p;
    p.position = position;
    p.newBytes = newBytes;
    p.oldBytes = oldBytes;
    return p;
}

class DynamicPatchStore : public ::testing::Test
{
protected:
    void SetUp() override { clearPatchSection(); }
    void TearDown() override { clearPatchSection(); }

    std::optional<QByteArray> stored(const QString& name)
    {
        std::optional<QByteArray> data;
        services::RegGetValue(services::HKEY_CURRENT_USER, patchSectionKey(), name, data);
        return data;
    }
};

TEST_F(DynamicPatchStore, StoresRawBytesAndListsByOwnerWithoutRegardToCase)
{
    // The explicit length keeps the leading NUL. Two of the four bytes are bars, the same
    // character that separates the stored fields, and they are expected unescaped.
    const QByteArray bytes("\x00|\x7C\xFF", 4);
    ASSERT_EQ(saveDynamicPatch("Game.BIN", "lives", patchAt(501, bytes, "abcd")), 0);
    EXPECT_EQ(stored("Game.BIN|lives"), QByteArray("501|") + bytes + "|abcd");
    // This longer owner name must not match as a prefix of game.bin, and the stray value below has
    // no bar, hence no owner; neither may be listed.
    saveDynamicPatch("game.bin2", "other", patchAt(1, "a", "b"));
    saveDynamicPatch("game.bin", "Zed", patchAt(1, "a", "b"));
    services::RegSaveValue(services::HKEY_CURRENT_USER, patchSectionKey(), "stray", "x",
                           services::REG_MULTI_SZ);

    EXPECT_EQ(ListRomPatches("GAME.bin"), (QStringList{"lives", "Zed"}));
    EXPECT_TRUE(ListRomPatches("none.bin").isEmpty());
    EXPECT_TRUE(ListRomPatches("").isEmpty());

    // Removal addresses the image part in upper case; the store finds it in any case.
    EXPECT_EQ(removeDynamicPatch("game.bin", "lives"), 0);
    EXPECT_FALSE(stored("Game.BIN|lives"));
    EXPECT_NE(removeDynamicPatch("game.bin", "lives"), 0);
    EXPECT_EQ(ListRomPatches("game.bin"), (QStringList{"Zed"}));
}

IpsRecord plainRecord(qint64 offset, const QByteArray& data)
{
    return {offset, data.size(), data, 0};
}

TEST_F(DynamicPatchStore, ImportedNamesListInTextOrder)
{
    // Offsets 0 to 11 all lie inside the sixteen bytes, so each conversion yields a patch and the
    // dereference below is valid.
    const QByteArray image(16, 'x');
    for (int i = 0; i < 12; ++i)
        saveDynamicPatch("game.bin", patchFromIps(plainRecord(i, "a"), i, image, "fix")->name, {});
    EXPECT_EQ(ListRomPatches("game.bin"),
              (QStringList{"fix0", "fix1", "fix10", "fix11", "fix2", "fix3", "fix4", "fix5", "fix6",
                           "fix7", "fix8", "fix9"}));
}

TEST(DynamicPatches, IpsRecordsBecomePatchesWithTheBytesTheyReplace)
{
    // Records count offsets from 0, patches from 1. Offset 8 with two bytes ends exactly at length
    // 10 and gives position 9 with old bytes 89; offset 9 with two would need 11 bytes and yields
    // nothing.
    const QByteArray image("0123456789");
    const struct
    {
        IpsRecord record;
        std::optional<cart::DynamicPatch> patch;
    } cases[] = {
        {plainRecord(0, QByteArray("\x00\x00", 2)), patchAt(1, QByteArray("\x00\x00", 2), "01")},
        {plainRecord(8, "AB"), patchAt(9, "AB", "89")},
        {plainRecord(4, "|"), patchAt(5, "|", "4")},
        {{2, 3, {}, 'r'}, patchAt(3, "rrr", "234")}, // run-length
        {plainRecord(9, "XY"), std::nullopt},        // runs past the end
        {{9, 2, {}, 'r'}, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::optional<ImportedPatch> p = patchFromIps(c.record, n, image, "base ");
        ASSERT_EQ(p.has_value(), c.patch.has_value());
        if (p) {
            EXPECT_EQ(p->name, "base " + QString::number(n));
            EXPECT_EQ(p->patch, *c.patch);
        }
        ++n;
    }
}

TEST(DynamicPatches, HexHelpers)
{
    EXPECT_EQ(BytesToHexText(QByteArray("\x0A\x0B\x0C\x0D\x0E\x0F", 6)), "0A0B0C0D0E0F");
    EXPECT_EQ(BytesToHexText("abc"), "616263");
    EXPECT_EQ(BytesToHexText(QByteArray("\x00\xFF", 2)), "00FF");
    EXPECT_EQ(hexPairsToBytes("0ABC"), QByteArray("\x0A\xBC", 2));
    EXPECT_EQ(hexPairsToBytes("ff00"), QByteArray("\xFF\x00", 2));
    EXPECT_EQ(hexPairsToBytes(""), QByteArray());

    // Reading stops at the first character that is no hex digit, so 12g3 gives 0x12. Twenty F
    // digits need 80 bits and are capped at the largest qint64.
    const struct
    {
        const char* text;
        qint64 value;
    } positions[] = {{"1F4", 500},
                     {"1f4", 500},
                     {"8000", 0x8000},
                     {"0", 0},
                     {"", 0},
                     {"zz", 0},
                     {"12g3", 0x12},
                     {" 12", 0},
                     {"FFFFF", 0xFFFFF},
                     {"FFFFFFFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max()}};
    for (const auto& c : positions)
        EXPECT_EQ(readHexPosition(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(DynamicPatches, CountMustReadBackAsItself)
{
    // A text passes only if its number prints as the same text: 012 would come back as 12, so it
    // fails.
    const struct
    {
        const char* text;
        bool ok;
        qint64 value;
    } cases[] = {{"12", true, 12}, {"0", true, 0},    {"1", true, 1},   {"-5", true, -5},
                 {"", false, 0},   {"012", false, 0}, {" 1", false, 0}, {"1 a", false, 0},
                 {"1 ", false, 0}, {"+1", false, 0}};
    for (const auto& c : cases) {
        qint64 value = 99;
        EXPECT_EQ(readsBackAsNumber(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(DynamicPatches, FileSizeCaption)
{
    const QLocale before;
    // Digit grouping follows the default locale, which the whole process shares, so it is fixed
    // here and restored at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fileSizeCaption(1048576), "1,048,576 bytes (8 Megabits)");
    EXPECT_EQ(fileSizeCaption(1000), "1,000 bytes (0 Megabits)");
    EXPECT_EQ(fileSizeCaption(0), "0 bytes (0 Megabits)");
    QLocale::setDefault(before);
}

} // namespace
} // namespace quillon::tools
