/*
 * Pins the numbers that keyCodeOf, shiftBitsOf and buttonBitsOf give for Qt keys, modifiers and
 * mouse buttons, including the 0 returned for the accented key, for no modifier and for the back
 * button.
 */
#include "widgets/input_codes.h"

#include <gtest/gtest.h>

namespace quillon::widgets {
namespace {

TEST(InputCodes, KeyCodesOfQtKeys)
{
    const struct
    {
        int key;
        int code;
    } cases[] = {
        {Qt::Key_A, 65},    {Qt::Key_Z, 90},      {Qt::Key_0, 48},     {Qt::Key_F1, 112},
        {Qt::Key_F13, 124}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Backtab, 9},
        {Qt::Key_Left, 37}, {Qt::Key_Delete, 46}, {Qt::Key_Pause, 19}, {Qt::Key_Eacute, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyCodeOf(c.key), c.code) << c.key;
}

TEST(InputCodes, ShiftAndButtonBits)
{
    EXPECT_EQ(shiftBitsOf(Qt::NoModifier), 0);
    EXPECT_EQ(shiftBitsOf(Qt::ShiftModifier | Qt::AltModifier), 5);
    // Holding both gives one bit, not two; Shift with Alt above makes 5 (4 + 1).
    EXPECT_EQ(shiftBitsOf(Qt::ControlModifier | Qt::MetaModifier), 2);
    EXPECT_EQ(buttonBitsOf(Qt::RightButton), 2);
    EXPECT_EQ(buttonBitsOf(Qt::LeftButton | Qt::MiddleButton), 5);
    EXPECT_EQ(buttonBitsOf(Qt::BackButton), 0);
}

} // namespace
} // namespace quillon::widgets
