#include "cart/ranked_sort.h"
#include "cart/sort_reference.h"
#include "cart/string_helpers.h"
#include "cart/tricky_names.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

using namespace quillon::cart;
using quillon::test::DefaultLocale;
using quillon::test::referenceShellSort;

namespace {

// Locales with contractions of ASCII letters (Danish "aa", Czech "ch", Hungarian "cs" and
// "dzs", Welsh "ll" and "ch", Albanian "dh" and "ll"), one where "y" is an "i" with a
// secondary difference (Lithuanian), and ones without either.
const struct
{
    QLocale locale;
    bool decides;
} kLocales[] = {
    {QLocale::c(), true},
    {QLocale(QLocale::English, QLocale::UnitedStates), true},
    {QLocale(QLocale::German, QLocale::Germany), true},
    {QLocale(QLocale::Swedish, QLocale::Sweden), true},
    {QLocale(QLocale::Spanish, QLocale::Spain), true},
    {QLocale(QLocale::Danish, QLocale::Denmark), false},
    {QLocale(QLocale::Czech, QLocale::CzechRepublic), false},
    {QLocale(QLocale::Hungarian, QLocale::Hungary), false},
    {QLocale(QLocale::Lithuanian, QLocale::Lithuania), false},
    {QLocale(QLocale::Welsh, QLocale::UnitedKingdom), false},
    {QLocale(QLocale::Albanian, QLocale::Albania), false},
};

// ASCII name sets whose order a comparison of weights could get wrong.
const QStringList kNameSets[] = {
    // Control characters (ignored), blanks and punctuation (counted).
    {"a\x01"
     "b",
     "ab", "a\tb", "a-b", "a_b", "a.b", "a,b", "(a)", "[a]", "a!", "a\x7f", "\x01", "!", "~a",
     "a\x1f", "a b"},
    // A key of blanks alone is empty and comes before one of ignored characters.
    {"\x01", " "},
    {"\x01", "  ", "\x02\x03", "a", " ", "\x7f"},
    // Digits one by one, and punctuation between them.
    {"10 Pin.bin", "9 Pin.bin", "09", "9", "1.5", "1,5", "1-5", "015", "1 5", "0"},
    // Case, prefixes, and names equal apart from case or blanks (ties).
    {"ab", "abc", "AB", "Abc", "aB c", "a", "A", "abcd", "ab c", "ABC", "a bc"},
    {"Sonic 2.bin", "sonic2.bin", "SONIC 2.BIN", "Sonic  2.bin", "so nic2.bin", "Sonic 2.bin",
     "Sonic 3.bin", "sonic 2.bin"},
    // Letters that locales put elsewhere, alone or in pairs.
    {"Chip", "Ci", "Cup",  "Hop", "Izba",     "Aarhus", "Abe", "Zebra", "Zz", "Lloyd",
     "Lz",   "Lu", "Csak", "Cz",  "Dzsungel", "Dz",     "Dh",  "Di",    "Ya", "Ia",
     "Ib",   "Yb", "vw",   "wv",  "Vb",       "Wa",     "Ng",  "Nz",    "Rr", "Ss",
     "aa",   "AA", "ch",   "CH",  "ll",       "th",     "Th",  "ij",    "IJ"},
};

// Random names from ASCII pieces: letter pairs that contract somewhere, case pairs, blanks,
// digits, punctuation and an ignored character.
QStringList randomAsciiNames(std::mt19937& random, int count)
{
    static const QStringList pieces{"a", "A",  "aa",   "c",  "ch", "CH", "h", "i", "y",  "Y",
                                    "l", "ll", "d",    "dz", "s",  "zs", " ", "1", "10", "-",
                                    "_", ".",  "\x01", "v",  "w",  "z",  "n", "g", "th", "j"};
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int k = length(random); k > 0; --k)
            name += pieces.at(pick(random));
        names.append(name);
    }
    return names;
}

// The names in the order the sort gives with the check as chosen.
QStringList sortedBy(const QStringList& names, AsciiCheck check)
{
    TextColumn keys;
    for (const QString& name : names)
        keys.appendWithout(name, QLatin1Char(' '));
    QStringList sorted = names;
    putInOrder(sorted, shellSortOrder({keys.views()}, check));
    return sorted;
}

// The sort with and without the weights, and ShellSortStrings, against the plain sort.
void expectThePlainOrder(const QStringList& names)
{
    QStringList want = names;
    referenceShellSort(want);
    EXPECT_EQ(sortedBy(names, AsciiCheck::ByWeights), want);
    EXPECT_EQ(sortedBy(names, AsciiCheck::ByCollator), want);
    QStringList got = names;
    ShellSortStrings(got);
    EXPECT_EQ(got, want);
}

} // namespace

TEST(RankedSort, AsciiWeightsDecideOnlyWhereTheLocaleAllows)
{
    for (const auto& c : kLocales) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const DefaultLocale chosen(c.locale);
        const bool decides = nameAsciiWeightsDecide();
        const bool listed = nameOrderListsAsciiContractions();
        std::cout << "[          ] " << c.locale.name().toStdString() << ": weights "
                  << (decides ? "decide" : "do not decide") << "; contractions or expansions of "
                  << (listed ? "" : "no ") << "ASCII letters alone\n";
        EXPECT_EQ(decides, c.decides);
        // The quick test of the tailoring never misses what the whole list shows.
        EXPECT_FALSE(decides && listed);
        // Ignored characters weigh nothing; case does not count.
        const auto& weights = nameAsciiWeights();
        EXPECT_EQ(weights[0x01], 0);
        EXPECT_EQ(weights[0x7f], 0);
        EXPECT_NE(weights[' '], 0);
        EXPECT_EQ(weights['a'], weights['A']);
    }
    // The language-neutral order has none, which the quick test relies on.
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(nameOrderListsAsciiContractions());
}

TEST(RankedSort, AsciiNamesKeepThePlainOrderInEveryLocale)
{
    for (const auto& c : kLocales) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const DefaultLocale chosen(c.locale);
        for (const QStringList& names : kNameSets) {
            SCOPED_TRACE(names.join('|').toStdString());
            expectThePlainOrder(names);
            QStringList reversed(names.crbegin(), names.crend());
            expectThePlainOrder(reversed);
        }
        std::mt19937 random(20240612);
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(trial);
            expectThePlainOrder(randomAsciiNames(random, trial == 0 ? 40 : 700));
        }
    }
}

TEST(RankedSort, OrderOfViewsIsTheOrderOfTheSort)
{
    const DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList names = quillon::test::trickyNames();
    // The names end to end in one buffer, as a list keeps them.
    const QString buffer = names.join(QString());
    std::vector<QStringView> views;
    qsizetype at = 0;
    for (const QString& name : names) {
        views.emplace_back(QStringView(buffer).mid(at, name.size()));
        at += name.size();
    }
    QStringList sorted = names;
    ShellSortStrings(sorted);
    QStringList byOrder;
    for (const quint32 index : ShellSortOrder(views))
        byOrder.append(names.at(index));
    EXPECT_EQ(byOrder, sorted);
    // The sort of a shared list leaves the other list as it was.
    EXPECT_EQ(names, quillon::test::trickyNames());
    EXPECT_TRUE(ShellSortOrder({}).empty());

    // The same names in UTF-8, end to end, come out in the same order.
    const QByteArray utf8 = buffer.toUtf8();
    std::vector<QByteArrayView> bytes;
    qsizetype from = 0;
    for (const QString& name : names) {
        const qsizetype size = name.toUtf8().size();
        bytes.emplace_back(QByteArrayView(utf8).sliced(from, size));
        from += size;
    }
    QStringList byUtf8Order;
    for (const quint32 index : ShellSortOrderUtf8(bytes))
        byUtf8Order.append(names.at(index));
    EXPECT_EQ(byUtf8Order, sorted);
}

TEST(RankedSort, TextColumnsTakeUtf8AsItsCharacters)
{
    TextColumn column;
    column.appendUtf8(QByteArrayView("A b"));
    column.appendUtf8(QStringLiteral("\u0100 b\u00e9").toUtf8());
    column.appendUtf8Without(QByteArrayView("A b c"), QLatin1Char(' '));
    column.appendUtf8Without(QStringLiteral("\u0100 b\u00e9").toUtf8(), QLatin1Char(' '));
    const KeyColumn views = column.views();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0], u"A b");
    EXPECT_EQ(views[1], u"\u0100 b\u00e9");
    EXPECT_EQ(views[2], u"Abc");
    EXPECT_EQ(views[3], u"\u0100b\u00e9");
}
