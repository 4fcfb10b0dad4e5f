/*
 * Pins down text and number helpers that follow Basic conventions: positions count from 1, 0 means
 * not found, and out-of-range or unreadable input gives a plain result and no error. Each test is
 * a table of calls with their exact answers, for QString and in places for QByteArray too.
 */
#include "platform/text_rules.h"

#include <gtest/gtest.h>

using namespace quillon::platform::text_rules;

TEST(TextRules, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Trim(QString("  a b  ")), QString("a b"));
    EXPECT_EQ(Trim(QString("\ta\r\n")), QString("\ta\r\n"));
    EXPECT_EQ(LTrim(QString("  a  ")), QString("a  "));
    EXPECT_EQ(RTrim(QString("  a  ")), QString("  a"));
    // The zero bytes at both ends are not blanks, so they shield the blanks inside them and all
    // five bytes stay.
    EXPECT_EQ(Trim(QByteArray("\0 x \0", 5)), QByteArray("\0 x \0", 5));
    EXPECT_EQ(Trim(QByteArray("   ")), QByteArray());
}

TEST(TextRules, MidLeftRightNeverThrow)
{
    EXPECT_EQ(Mid(QString("abcdef"), 2, 3), QString("bcd"));
    EXPECT_EQ(Mid(QString("abc"), 3), QString("c"));
    EXPECT_EQ(Mid(QString("abc"), 4), QString());
    EXPECT_EQ(Mid(QString("abc"), 2, 100), QString("bc"));
    // A start of 0 lies before the first character and reads from the beginning.
    EXPECT_EQ(Mid(QString("abc"), 0, 2), QString("ab"));
    EXPECT_EQ(Mid(QByteArray("abc"), 2, 0), QByteArray());
    EXPECT_EQ(Left(QString("abc"), 5), QString("abc"));
    EXPECT_EQ(Left(QString("abc"), -1), QString());
    EXPECT_EQ(Right(QString("abc"), 2), QString("bc"));
}

TEST(TextRules, InStr)
{
    EXPECT_EQ(InStr(QString("a.b.c"), QString(".")), 2);
    // The search starts at position 3, yet the answer is still counted from the start of the text.
    EXPECT_EQ(InStr(QString("a.b.c"), QString("."), 3), 4);
    EXPECT_EQ(InStr(QString("abc"), QString("c"), 4), 0);
    EXPECT_EQ(InStr(QString("abc"), QString()), 0);
    EXPECT_EQ(InStr(QString("ABC"), QString("b"), 1, Qt::CaseInsensitive), 2);
    EXPECT_EQ(InStr(QByteArray("xxEA"), QByteArray("EA")), 3);
    EXPECT_EQ(InStrRev(QString("a.b.c"), QString(".")), 4);
    EXPECT_EQ(InStrRev(QString("abc"), QString()), 0);
}

TEST(TextRules, IntegerDivisionAndRounding)
{
    EXPECT_EQ(IntDiv(7, 2), 3);
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_EQ(IntDiv(7, 0), 0);
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2.
    for (auto [in, out] : {std::pair{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}})
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(TextRules, ValAndIsNumeric)
{
    EXPECT_EQ(Val(QString("50 ")), 50);
    EXPECT_EQ(Val(QString("SEGA")), 0);
    EXPECT_EQ(Val(QString("1 2")), 12);
    // Blanks between digits are skipped, so "12 1994" reads as 121994; the letter after the point
    // ends the number.
    EXPECT_EQ(Val(QString(" 12 1994.DEC")), 121994);
    EXPECT_EQ(Val(QString("-3x")), -3);
    EXPECT_EQ(Val(QString("&H10")), 0);
    EXPECT_EQ(Val(QString("1e3")), 1);
    EXPECT_DOUBLE_EQ(Val(QString("2.5.1")), 2.5);
    EXPECT_EQ(Val(QString()), 0);

    EXPECT_TRUE(IsNumeric(QString("1993")));
    EXPECT_TRUE(IsNumeric(QString(" 93 ")));
    // Stricter than Val: only digits pass, with blanks allowed around them but not between.
    for (const char* no : {"", "  ", "N 93", "1e3", "$5", "1,000", "-1", "9 3", "199X"})
        EXPECT_FALSE(IsNumeric(QString(no))) << no;
}
