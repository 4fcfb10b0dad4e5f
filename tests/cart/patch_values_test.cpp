/*
 * Checks the two text forms in which patches are kept. A value is "position|new bytes|old bytes",
 * read by parsePatchValue and written by formatPatchValue; a name is "image|patch", from which the
 * patches of one image are picked and sorted. The bytes may themselves hold "|", so much of the
 * data here probes where a value is split.
 */
#include "cart/patch_values.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillon::cart;

namespace {

// The length must be given because the patch bytes may hold NULs, which would end a plain literal
// early.
QByteArray raw(const char* text, qsizetype n)
{
    return QByteArray(text, n);
}

} // namespace

TEST(PatchValues, ParsesStoredValues)
{
    // The split is tried at the middle of what follows the first "|". In "7||||||" five bars
    // remain and the third is the middle, leaving two on each side. In "7|||||" four remain, there
    // is no middle, and the first one separates.
    const struct
    {
        QByteArray data;
        PatchValueError error;
        // In rows with an error this and the byte columns are only filler, as no patch comes back
        // to compare.
        qint64 position;
        QByteArray newBytes;
        QByteArray oldBytes;
    } cases[] = {
        {"401|AB|xy", PatchValueError::None, 401, "AB", "xy"},
        {raw("1|\0\x01|\x02\0", 7), PatchValueError::None, 1, raw("\0\x01", 2), raw("\x02\0", 2)},
        // "|" inside the new or the old bytes: the halves around the middle "|".
        {"7|a||b|", PatchValueError::None, 7, "a|", "b|"},
        {"7||||||", PatchValueError::None, 7, "||", "||"},
        {"7|||||", PatchValueError::None, 7, "", "|||"},
        {"12||", PatchValueError::None, 12, "", ""},
        // Lengths that differ: up to the next "|", the rest is old.
        {"5|abc|d", PatchValueError::None, 5, "abc", "d"},
        {"5|ab|cd|e", PatchValueError::None, 5, "ab", "cd|e"},
        {"9|abc", PatchValueError::MissingSeparator, 0, "", ""},
        {"9", PatchValueError::MissingSeparator, 0, "", ""},
        {"", PatchValueError::MissingSeparator, 0, "", ""},
        {"|a|b", PatchValueError::BadPosition, 0, "", ""},
        {"0|a|b", PatchValueError::BadPosition, 0, "", ""},
        {"-3|a|b", PatchValueError::BadPosition, 0, "", ""},
        {" 3|a|b", PatchValueError::BadPosition, 0, "", ""},
        {"3x|a|b", PatchValueError::BadPosition, 0, "", ""},
        {"99999999999999999999|a|b", PatchValueError::BadPosition, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.toHex().toStdString());
        PatchValueError error = PatchValueError::None;
        const std::optional<DynamicPatch> patch = parsePatchValue(c.data, &error);
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(patch.has_value(), c.error == PatchValueError::None);
        if (patch) {
            EXPECT_EQ(patch->position, c.position);
            EXPECT_EQ(patch->newBytes, c.newBytes);
            EXPECT_EQ(patch->oldBytes, c.oldBytes);
        }
    }
}

TEST(PatchValues, FormatRoundTrips)
{
    // New and old bytes of equal length put the separator exactly in the middle, so bars inside
    // them survive. The first patch gives 3 + 1 + 3 bytes, split at the fourth.
    const DynamicPatch patches[] = {
        {513, raw("\0|\x7C", 3), raw("\xFF\0\x00", 3)},
        {1, "|", "|"},
        {4194304, "NEW", "OLD"},
    };
    for (const DynamicPatch& patch : patches)
        EXPECT_EQ(parsePatchValue(formatPatchValue(patch)), patch);
    EXPECT_EQ(formatPatchValue({401, "AB", "xy"}), QByteArray("401|AB|xy"));

    const DynamicPatch patch{10, "abcd", "wxyz"};
    // Positions count from 1: four bytes at 10 cover 10 to 13, so a file of 13 bytes holds them
    // and one of 12 does not. For the same reason position 0 is never inside.
    EXPECT_TRUE(patch.liesWithin(13));
    EXPECT_FALSE(patch.liesWithin(12));
    EXPECT_FALSE((DynamicPatch{0, "a", "b"}).liesWithin(100));
    // Positions where "position + length" would overflow never lie within a file.
    const qint64 top = std::numeric_limits<qint64>::max();
    for (const qint64 position : {top, top - 1, top - 3, top / 2 + 2}) {
        SCOPED_TRACE(position);
        EXPECT_FALSE((DynamicPatch{position, "abcd", "wxyz"}).liesWithin(16384));
        EXPECT_FALSE((DynamicPatch{position, "abcd", "wxyz"}).liesWithin(top / 2));
    }
    // The last byte is at top - 3 + 4 - 1 = top, which fits, although position + length alone
    // would overflow.
    EXPECT_TRUE((DynamicPatch{top - 3, "abcd", "wxyz"}).liesWithin(top));
}

TEST(PatchValues, NamesAndOwners)
{
    EXPECT_EQ(patchValueName("Sonic.bin", "fix0"), QString("Sonic.bin|fix0"));
    // Only the first "|" divides a name, so a patch name may contain more of them.
    EXPECT_EQ(patchNameOf("Sonic.bin|a|b"), QString("a|b"));
    EXPECT_EQ(patchImageOf("Sonic.bin|a|b"), QString("Sonic.bin"));
    EXPECT_EQ(patchNameOf("no bar"), std::nullopt);

    // The image name is compared without regard to case, but as a whole, and the "|" must be
    // there.
    EXPECT_TRUE(patchBelongsTo("SONIC.BIN|fix", "sonic.bin"));
    EXPECT_FALSE(patchBelongsTo("game.bin2|x", "game.bin"));
    EXPECT_FALSE(patchBelongsTo("game.bin", "game.bin"));
    EXPECT_FALSE(patchBelongsTo("|x", "game.bin"));

    // The matches keep their order and spelling, and an empty patch name still counts.
    const QStringList names{"game.bin|b", "other.bin|a", "GAME.BIN|a", "game.bin2|c", "broken",
                            "",           "game.bin|"};
    EXPECT_EQ(patchValuesOf(names, "Game.bin"),
              QStringList({"game.bin|b", "GAME.BIN|a", "game.bin|"}));

    QStringList imported{"junk"};
    for (int n = 0; n < 12; ++n)
        imported.append(patchValueName("game.bin", QString("fix%1").arg(n)));
    // Names sort as text, which puts "fix10" before "fix2". "junk" has no "|" and drops out.
    EXPECT_EQ(sortedPatchNames(imported, "GAME.bin"),
              QStringList({"fix0", "fix1", "fix10", "fix11", "fix2", "fix3", "fix4", "fix5", "fix6",
                           "fix7", "fix8", "fix9"}));
    EXPECT_TRUE(sortedPatchNames({}, "game.bin").isEmpty());
}
