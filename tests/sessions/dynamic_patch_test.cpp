/*
 * Pins the stored text form of a patch: a position, the new bytes and the old bytes, joined by
 * bars. Decoding and encoding are checked against each other, because the bytes may themselves
 * hold bars or zeros. The last test covers the range check and the file name prefix of a patch
 * key.
 */
#include "sessions/dynamic_patch.h"

#include <gtest/gtest.h>

namespace quillon::sessions {
namespace {

TEST(DynamicPatch, DecodesTheStoredForm)
{
    struct Case
    {
        // A value with a zero byte is built with its length, since a plain literal would end at
        // the first zero.
        QByteArray data;
        bool valid;
        qint64 pos;
        QByteArray newBytes;
        QByteArray oldBytes;
    };
    const Case cases[] = {
        {"513|AB|xy", true, 513, "AB", "xy"},
        {QByteArray("1|\0\x7c\0|abc", 9), true, 1, QByteArray("\0|\0", 3), "abc"}, // "|" in new
        {"7|a|||b", true, 7, "a|", "|b"},   // odd rest, "|" in the middle
        {"7|a||b", true, 7, "a", "|b"},     // even rest: up to the next "|"
        {"7|ab|c|d", true, 7, "ab", "c|d"}, // even rest: up to the next "|"
        {"10||", true, 10, "", ""},
        {"5|only", false, 0, "", ""},
        {"|a|b", false, 0, "", ""},
        {"x5|a|b", false, 0, "", ""},
        {" 5|a|b", false, 0, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto v = DynPatchValue::decode(c.data);
        ASSERT_EQ(v.has_value(), c.valid) << c.data.toHex().constData();
        if (!v)
            continue;
        EXPECT_EQ(v->position, c.pos);
        EXPECT_EQ(v->newBytes, c.newBytes) << c.data.toHex().constData();
        EXPECT_EQ(v->oldBytes, c.oldBytes) << c.data.toHex().constData();
    }
}

TEST(DynamicPatch, EncodeRoundTripsAnyBytes)
{
    // Both fields hold 3 bytes, so 7 bytes follow the first bar and the middle one, at offset 3,
    // is the separator.
    const DynPatchValue v{400, QByteArray("|\0|", 3), QByteArray("\xff|\0", 3)};
    EXPECT_EQ(v.encode(), QByteArray("400||\0||\xff|\0", 11));
    const auto back = DynPatchValue::decode(v.encode());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->position, 400);
    EXPECT_EQ(back->newBytes, v.newBytes);
    EXPECT_EQ(back->oldBytes, v.oldBytes);
}

TEST(DynamicPatch, RangeAndOwner)
{
    // Positions count from 1: two bytes at 9 fill 9 and 10, so size 10 is enough and 9 is not.
    const DynPatchValue v{9, "ab", "cd"};
    EXPECT_TRUE(v.fitsIn(10));
    EXPECT_FALSE(v.fitsIn(9));
    EXPECT_FALSE((DynPatchValue{0, "a", "b"}.fitsIn(100)));

    EXPECT_TRUE(patchBelongsTo("game.bin|lives", "game.bin"));
    EXPECT_FALSE(patchBelongsTo("game.bin2|x", "game.bin"));
    EXPECT_FALSE(patchBelongsTo("GAME.BIN|x", "game.bin"));
    EXPECT_FALSE(patchBelongsTo("game.bin", "game.bin"));
    EXPECT_EQ(patchNameOf("game.bin|fix|2"), "fix|2");
}

} // namespace
} // namespace quillon::sessions
