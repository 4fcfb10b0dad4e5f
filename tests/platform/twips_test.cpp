#include "platform/twips.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

// The three roundings side by side, at the values where they part.
TEST(Twips, EachConversionRoundsByItsRule)
{
    const struct
    {
        double twips;
        int nearest;  // halves away from zero
        int halfEven; // halves to the even pixel
        int whole;    // the remainder dropped
    } cases[] = {
        {0, 0, 0, 0},        {7, 0, 0, 0},      {7.5, 1, 0, 0},        {8, 1, 1, 0},
        {14, 1, 1, 0},       {15, 1, 1, 1},     {22.5, 2, 2, 1},       {29, 2, 2, 1},
        {37.5, 3, 2, 2},     {-7, 0, 0, 0},     {-7.5, -1, 0, 0},      {-8, -1, -1, 0},
        {-22.5, -2, -2, -1}, {-29, -2, -2, -1}, {9900, 660, 660, 660},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips), c.nearest) << c.twips;
        EXPECT_EQ(twipsToPixelsHalfEven(c.twips), c.halfEven) << c.twips;
        if (c.twips == int(c.twips)) {
            EXPECT_EQ(twipsToPixels(int(c.twips)), c.nearest) << c.twips;
            EXPECT_EQ(twipsToWholePixels(int(c.twips)), c.whole) << c.twips;
        }
    }
    EXPECT_EQ(pixelsToTwips(660), 9900);
    EXPECT_EQ(pixelsToTwips(-30), -450);
    static_assert(twipsToPixels(8) == 1 && twipsToPixels(-8) == -1);
}

} // namespace
} // namespace quillon::platform
