/*
 * Checks the text helpers: searching, filtering, title case, conversion between numbers and bytes,
 * scrambling and the name sort. The sort gets the closest look: it must give exactly the order of
 * a plain reference sort, even among names with equal keys, for fixed, random and awkward lists.
 * Comparisons follow the default locale, so the locale tests set it before sorting, through a
 * guard that puts the old one back.
 */
#include "cart/string_helpers.h"

#include "cart/sort_reference.h"
#include "cart/tricky_names.h"
#include "support/test_env.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace quillon::cart;
using quillon::test::bytes;
using quillon::test::DefaultLocale;
using quillon::test::referenceShellSort;

TEST(StringHelpers, SearchAndCount)
{
    // Results count from 1, and 0 means not found, which is also the answer for an empty search
    // text.
    EXPECT_EQ(InStrLast(QByteArray("a.b.c"), QByteArray(".")), 4);
    EXPECT_EQ(InStrLast(QByteArray("abc"), QByteArray(".")), 0);
    EXPECT_EQ(InStrLast(QByteArray("aaa"), QByteArray("aa")), 2);
    EXPECT_EQ(InStrLast(QString("/roms/game.1"), QString(".")), 11);
    EXPECT_EQ(InStrLast(QByteArray("abc"), QByteArray()), 0);
    // Matches may overlap: "aa" starts at 1 and at 2 in "aaa", so it counts twice.
    EXPECT_EQ(CountOccurrences(QByteArray("aaa"), QByteArray("aa")), 2);
    EXPECT_EQ(CountOccurrences(QString("a|b|c"), QString("|")), 2);
    EXPECT_EQ(CountOccurrences(QByteArray("abc"), QByteArray()), 0);
    EXPECT_EQ(CountOccurrences(QByteArray(), QByteArray("a")), 0);
}

TEST(StringHelpers, RemoveChar)
{
    EXPECT_EQ(RemoveChar(QByteArray("a  b"), ' '), QByteArray("ab"));
    EXPECT_EQ(RemoveChar(QByteArray(3, '\0'), '\0'), QByteArray());
    EXPECT_EQ(RemoveChar(QString("Sonic 2 "), QLatin1Char(' ')), QString("Sonic2"));
}

TEST(StringHelpers, PrintableName)
{
    EXPECT_TRUE(IsPrintableName(QByteArray("SONIC & KNUCKLES")));
    EXPECT_TRUE(IsPrintableName(QByteArray("WHERE? (C)*!\\'")));
    EXPECT_TRUE(IsPrintableName(bytes({0xC0, 0xE9, 0xFF})));
    EXPECT_FALSE(IsPrintableName(QByteArray()));
    // The character is appended on its own so that the zero byte becomes part of the name instead
    // of ending it.
    for (char bad : {'\0', '"', '#', '$', '%', '+', '{', '|', '}', '~', '\t'})
        EXPECT_FALSE(IsPrintableName(QByteArray("AB") + bad)) << int(bad);
    for (int b = 0x80; b <= 0xBF; ++b)
        EXPECT_FALSE(IsPrintableName(bytes({'A', b}))) << b;
    EXPECT_TRUE(IsPrintableName(QString::fromUtf8("CAFÉ")));
    EXPECT_FALSE(IsPrintableName(QString::fromUtf8("日本")));
}

TEST(StringHelpers, ProperCaseTitle)
{
    // A title that is not empty gains a trailing blank. A numeral keeps its capitals after another
    // word, but the II that opens a title becomes "Ii". A tab starts a new word, an apostrophe
    // does not.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"ROCKY IV", "Rocky IV "},
        {"II COOL", "Ii Cool "},
        {"SAGE'S", "Sage's "},
        {"3D", "3d "},
        {"STREETS OF RAGE II", "Streets Of Rage II "},
        {"SUPER MONACO GP", "Super Monaco GP "},
        {"ROCKY II II V", "Rocky II II V "},
        {"A I I III", "A I I III "},
        {"mega\tman", "Mega\tMan "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProperCaseTitle(QByteArray(c.in)), QByteArray(c.out)) << c.in;
    // 0xC9 and 0xE9 are the capital and small e acute in Latin-1. The sign 0xD7 between letters
    // does not start a word, so the letter after it becomes small.
    EXPECT_EQ(ProperCaseTitle(bytes({0xC9, 0xC9, ' ', 0xE9, 0xD7, 0xC9})),
              bytes({0xC9, 0xE9, ' ', 0xC9, 0xD7, 0xE9, ' '}));
    EXPECT_EQ(ProperCaseTitle(QString::fromUtf8("ÉTÉ 日本 ZONE")),
              QString::fromUtf8("Été 日本 Zone "));
}

TEST(StringHelpers, NumbersAndBytes)
{
    // 258 is 1 * 256 + 2; true puts the high byte first, the order that BytesToNumber reads.
    EXPECT_EQ(LongToBytes(258, 2, true), bytes({1, 2}));
    EXPECT_EQ(LongToBytes(258, 2, false), bytes({2, 1}));
    EXPECT_EQ(LongToBytes(0xFFFFFFFF, 4, true), bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(LongToBytes(5, 0, true), QByteArray());
    EXPECT_EQ(BytesToNumber(bytes({1, 2})), 258u);
    EXPECT_EQ(BytesToNumber(QByteArray()), 0u);
    EXPECT_EQ(BytesToNumber(bytes({0xFF, 0xFF, 0xFF, 0xFF})), 0xFFFFFFFFu);
    EXPECT_EQ(BytesToNumber(LongToBytes(0x123456, 3, true)), 0x123456u);
}

TEST(StringHelpers, XorScrambleRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The same call scrambles and restores, so what it mixes in may depend on the seed but not on
    // the text. The seeds include both ends of the signed 16-bit range.
    for (int seed : {0, 1, 1234, -32768, 32767}) {
        const QByteArray scrambled = XorScramble(all, seed);
        EXPECT_EQ(scrambled.size(), all.size());
        EXPECT_NE(scrambled, all);
        EXPECT_EQ(XorScramble(scrambled, seed), all) << seed;
    }
    EXPECT_NE(XorScramble(all, 1), XorScramble(all, 2));
    EXPECT_EQ(XorScramble(all, 7), XorScramble(all, 7));
}

TEST(StringHelpers, ShellSort)
{
    QStringList list{"Sonic 2",    "golden axe", "GoldenAxe II",
                     "Golden Axe", "sonic2",     "Altered Beast"};
    // For six names the gaps are 3, 2 and 1. At 3 "Golden Axe" changes places with "Sonic 2", and
    // "Altered Beast" with "GoldenAxe II". At 2 "Altered Beast" reaches the front and "GoldenAxe
    // II" changes places with "Sonic 2", which so ends up after "sonic2".
    ShellSortStrings(list);
    // Equal keys never swap directly; the gaps settle "sonic2" and "Sonic 2" in this order.
    EXPECT_EQ(list, QStringList({"Altered Beast", "golden axe", "Golden Axe", "GoldenAxe II",
                                 "sonic2", "Sonic 2"}));

    QStringList one{"only"};
    ShellSortStrings(one);
    EXPECT_EQ(one, QStringList{"only"});
    QStringList none;
    ShellSortStrings(none);
    EXPECT_TRUE(none.isEmpty());

    QStringList numbers;
    // 37 and 50 share no factor, so each number from 0 to 49 comes up once. The leading zero makes
    // text order agree with number order.
    for (int i = 0; i < 50; ++i)
        numbers.append(QString::number((i * 37) % 50).rightJustified(2, '0'));
    ShellSortStrings(numbers);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(numbers.at(i), QString::number(i).rightJustified(2, '0'));
}

TEST(StringHelpers, ListOrderFollowsTheLocale)
{
    const struct
    {
        QLocale locale;
        QStringList names, sorted;
    } cases[] = {
        // Accented letters sit with their base letters, whatever the case.
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"Zoom", "\u00c9clair", "eclair 2", "apple", "Edge"},
         {"apple", "\u00c9clair", "eclair 2", "Edge", "Zoom"}},
        // The C locale gets the language-neutral order, not the order of the code points.
        {QLocale::c(), {"Zoom", "\u00c9clair", "apple"}, {"apple", "\u00c9clair", "Zoom"}},
        // Swedish puts "\u00d6" after "Z"; English does not.
        {QLocale(QLocale::Swedish, QLocale::Sweden),
         {"\u00d6land", "Zebra"},
         {"Zebra", "\u00d6land"}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"\u00d6land", "Zebra"},
         {"\u00d6land", "Zebra"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // This must come before the sort, which compares by the default locale; the old one
        // returns at the end of each round.
        const DefaultLocale locale(c.locale);
        QStringList list = c.names;
        ShellSortStrings(list);
        EXPECT_EQ(list, c.sorted);
        EXPECT_EQ(textCompare("SONIC", "sonic"), 0);
        EXPECT_LT(textCompare("\u00e9clair", "Zoom"), 0);
    }
}

namespace {

// Short texts from pieces that make many equal keys: case pairs, blanks, accented and Greek
// letters, and letters outside the 16-bit range whose case pairs fold as pairs.
QString randomText(std::mt19937& random, int maxPieces)
{
    static const QStringList pieces{
        "a",      "A",      "b", "B", " ", "  ", "\u00e9",     "\u00c9",     "\u00df",    "\u03c3",
        "\u03a3", "\u03c2", "1", ".", "Z", "_",  "\U00010400", "\U00010428", "\U00010410"};
    // The count may be 0, so empty texts occur as well.
    std::uniform_int_distribution<int> count(0, maxPieces);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QString text;
    for (int k = count(random); k > 0; --k)
        text += pieces.at(pick(random));
    return text;
}

} // namespace

TEST(StringHelpers, ShellSortMatchesThePlainSort)
{
    // Letters outside the 16-bit range whose folded order differs piece by piece.
    QStringList wide{"\U00010410", "\U00010428", "\U00010400", "x", "\U00010428 "};
    // U+10400 is the capital of U+10428 and the last name adds only a blank, so three of the five
    // keys are equal.
    QStringList expected = wide;
    referenceShellSort(expected);
    ShellSortStrings(wide);
    EXPECT_EQ(wide, expected);

    // The fixed seed repeats the same lists on each run, so a failing trial can be reproduced by
    // its number.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 400; ++trial) {
        // The first 390 trials go through the sizes 0 to 39, and the last ten sort 1500 names.
        // Even trials use shorter texts, which give more equal keys.
        const int size = trial < 390 ? trial % 40 : 1500;
        QStringList list;
        for (int i = 0; i < size; ++i)
            list.append(randomText(random, trial % 2 == 0 ? 3 : 6));
        // The copy is taken before either sort, because the order among equal keys depends on the
        // starting order.
        QStringList want = list;
        referenceShellSort(want);
        ShellSortStrings(list);
        ASSERT_EQ(list, want) << "trial " << trial;
    }
}

TEST(StringHelpers, ShellSortKeepsThePlainOrderOfTrickyNames)
{
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Swedish, QLocale::Sweden),
                               QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const DefaultLocale chosen(locale);
        QStringList names = quillon::test::trickyNames();
        // Reversed too: the order among equal keys follows the passes from either start.
        for (int pass = 0; pass < 2; ++pass) {
            QStringList want = names;
            referenceShellSort(want);
            QStringList got = names;
            ShellSortStrings(got);
            EXPECT_EQ(got, want);
            std::reverse(names.begin(), names.end());
        }
    }
}
