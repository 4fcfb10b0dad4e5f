/*
 * Checks folder listing and row lookup against slower, simpler models. The listing test writes
 * real files and compares the production list, row for row, with one built from wildcard matches.
 * The lookup test sorts names through the same helpers for each order, then searches the result
 * through a callback that counts row reads. The layout ties both halves together: building an
 * archive list fills its groups, so the list must be built before the search uses that layout.
 */
#include "window/rom_listing.h"

#include "cart/string_helpers.h"
#include "cart/tricky_names.h"
#include "platform/unzip_fixture.h"
#include "services/file_helpers.h"
#include "services/zip_access.h"
#include "support/test_env.h"

#include "widgets/entry_list.h"
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillon::window::test {

namespace {

// The listing as wildcard patterns give it: QDir's normal files, then for each pattern in turn
// the names it matches without regard to case.
QStringList listedByPatterns(const QString& folder, const QStringList& patterns)
{
    // Unsorted keeps the directory's own order, which the comparison therefore expects within each
    // pattern's block.
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    QStringList names;
    for (const QString& pattern : patterns) {
        // The converted wildcard is anchored at both ends, so "*.bin" takes "n.txt.bin" but not
        // "m.bin.txt".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : all)
            if (re.match(name).hasMatch())
                names.append(name);
    }
    return names;
}

QStringList listed(const QString& folder, RomFilter filter)
{
    const widgets::EntryTexts names = listFolder(folder, filter);
    QStringList texts;
    for (qsizetype row = 0; row < names.size(); ++row)
        texts.append(names.text(row));
    return texts;
}

} // namespace

TEST(RomListing, FiltersMatchTheirPatternsInTurn)
{
    quillon::test::TempFolder dir;
    // Near misses, letter cases, several dots, no dot, endings inside names, blanks.
    const char* const names[] = {
        "a.bin",     "B.BIN",     "c.Bin",      "d.smd", "E.SMD",  "f.md",
        "G.MD",      "h.1",       "i.2",        "j.11",  "k.bi",   "l.smdx",
        "m.bin.txt", "n.txt.bin", "o.smd.md",   "p.mdd", "readme", "q.md ",
        "r .bin",    "s.1.bin",   "t.\u00e9md", "bin",   "x.ſmd",  "Game (U) [!].Smd"};
    // The round number keeps names distinct while giving each ending several files: "0a.bin",
    // "1a.bin", "2a.bin". Order inside a pattern's block is thus tested too.
    for (int round = 0; round < 3; ++round)
        for (const char* name : names)
            dir.write(QStringLiteral("%1%2").arg(round).arg(QString::fromUtf8(name)), "x");
    // The folder's name matches "*.bin", but it is not a file and must stay out of both listings.
    QDir(dir.path()).mkdir(QStringLiteral("folder.bin"));
    dir.write(QStringLiteral(".hidden.smd"), "x");

    EXPECT_EQ(listed(dir.path(), RomFilter::RomFiles),
              listedByPatterns(dir.path(), {"*.bin", "*.smd", "*.md", "*.1"}));
    EXPECT_EQ(listed(dir.path(), RomFilter::AllFiles), listedByPatterns(dir.path(), {"*"}));
    // An absolute count, 3 rounds of 24 names or 72, catches entries that both listings might drop
    // or add alike.
    EXPECT_EQ(listed(dir.path(), RomFilter::AllFiles).size(), 3 * int(std::size(names)));
}

} // namespace quillon::window::test

namespace quillon::window::test {

namespace {

// The entries of each order as the rebuild makes them, and the layout it leaves.
QStringList inOrder(ListLayout& layout, const QStringList& names)
{
    QStringList list = names;
    switch (layout.order) {
    // The two folder orders sort in place and leave the layout's groups untouched.
    case ListOrder::FolderByName:
        cart::ShellSortStrings(list);
        return list;
    case ListOrder::FolderByType:
        services::SortByExtension(list);
        return list;
    default:
        break;
    }
    quillon::test::TempFolder dir;
    QList<QByteArray> members;
    for (const QString& name : names)
        members.append(name.toUtf8());
    const QString archive =
        dir.write(QStringLiteral("a.zip"), quillon::test::makeZipOfNames(members));
    const bool byName = layout.order == ListOrder::ArchiveByName;
    widgets::EntryList listed;
    // The binding outlives this call, so it must precede UnzipFiles, which fills the list through
    // it. The groups belong to the caller's layout and remain available after this function
    // returns.
    services::bindZipMemberList(
        &listed, [byName] { return byName; }, &layout.groups);
    services::UnzipFiles(archive, QStringLiteral("*"), QString(), false, true);
    // Unbinding comes before the local list is destroyed; otherwise the binding would keep a
    // dangling pointer.
    services::bindZipMemberList(nullptr, {});
    list.clear();
    for (int row = 0; row < listed.count(); ++row)
        list.append(listed.text(row));
    return list;
}

// Whether two entries are equal as the order compares them.
bool equalInOrder(ListOrder order, const QString& a, const QString& b)
{
    switch (order) {
    case ListOrder::FolderByName:
        // Blanks do not count in this order, so "Game 1" and "Game1" are equal and a search may
        // return either's row, whichever is first.
        return cart::textCompare(cart::RemoveChar(a, ' '), cart::RemoveChar(b, ' ')) == 0;
    case ListOrder::FolderByType:
        return cart::textCompare(services::extensionSortKey(a), services::extensionSortKey(b)) ==
                   0 &&
               cart::textCompare(a, b) == 0;
    case ListOrder::ArchiveByType:
        return services::zipTypeExtension(a).compare(services::zipTypeExtension(b),
                                                     Qt::CaseInsensitive) == 0 &&
               cart::textCompare(a, b) == 0;
    default:
        return cart::textCompare(a, b) == 0;
    }
}

} // namespace

// Every listed entry is found at the first row equal to it, an absent name nowhere, each by
// looking at a few rows: halving, and for an archive's type order halving per extension group.
TEST(RomListing, FindsEntriesInTheListsOrderWithFewLooks)
{
    QStringList names = quillon::test::trickyNames();
    const char* const extensions[] = {".bin", ".SMD", ".md", ".1", "", ".txt"};
    // 7919 shares no factor with 3000, so each number from 0 to 2999 occurs once, in scrambled
    // order: 0, 1919, 838 and so on.
    for (int i = 0; i < 3000; ++i)
        names.append(QStringLiteral("Game %1 (U)%2")
                         .arg((i * 7919) % 3000)
                         .arg(QLatin1String(extensions[i % 6])));
    names.append(names.mid(0, 40)); // members of one name
    for (const ListOrder order : {ListOrder::FolderByName, ListOrder::FolderByType,
                                  ListOrder::ArchiveByName, ListOrder::ArchiveByType}) {
        SCOPED_TRACE(int(order));
        ListLayout layout{order, {}};
        const QStringList list = inOrder(layout, names);
        // Duplicates must survive the sorting or the trip through the archive.
        ASSERT_EQ(list.size(), names.size());
        int looks = 0;
        auto entryAt = [&](int row) {
            ++looks;
            return list.at(row);
        };
        int worst = 0;
        for (int row = 0; row < list.size(); row += 7) {
            looks = 0;
            const int found = findInListOrder(layout, int(list.size()), entryAt, list.at(row));
            ASSERT_GE(found, 0) << list.at(row).toStdString();
            EXPECT_TRUE(equalInOrder(order, list.at(found), list.at(row)));
            // A linear scan proves that no earlier row is equal, which matters for the repeated
            // names.
            for (int before = 0; before < found; ++before)
                ASSERT_FALSE(equalInOrder(order, list.at(before), list.at(row)));
            // Keeps the costliest single search, not a total, since the counter restarts before
            // each one.
            worst = std::max(worst, looks);
        }
        looks = 0;
        EXPECT_EQ(findInListOrder(layout, int(list.size()), entryAt, QStringLiteral("absent.bin")),
                  -1);
        worst = std::max(worst, looks);
        // Some 3,000 entries: a dozen looks a halving.
        EXPECT_LT(worst, 30);
    }
}

} // namespace quillon::window::test
