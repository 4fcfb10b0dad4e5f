#include "window/rom_listing.h"

#include "cart/string_helpers.h"
#include "platform/folder_entries.h"
#include "services/file_helpers.h"
#include "services/zip_access.h"

#include <array>

namespace quillon::window {

namespace {

// The "Rom files" patterns "*.bin", "*.smd", "*.md", "*.1" as the endings they ask for. No name
// has two of them, so each name goes to at most one group.
const std::array<QLatin1StringView, 4> kRomEndings = {
    QLatin1StringView(".bin"), QLatin1StringView(".smd"), QLatin1StringView(".md"),
    QLatin1StringView(".1")};

} // namespace

QString zipPatterns(RomFilter filter)
{
    return filter == RomFilter::AllFiles ? QStringLiteral("*.*")
                                         : QStringLiteral("*.bin;*.smd;*.md;*.1");
}

QStringList listFolder(const QString& folder, RomFilter filter)
{
    QStringList names;
    if (filter == RomFilter::AllFiles) {
        platform::forEachRegularFile(folder,
                                     [&names](QString&& name) { names.append(std::move(name)); });
        return names;
    }
    std::array<QStringList, kRomEndings.size()> groups;
    platform::forEachRegularFile(folder, [&groups](QString&& name) {
        for (std::size_t k = 0; k < kRomEndings.size(); ++k) {
            if (name.endsWith(kRomEndings[k], Qt::CaseInsensitive)) {
                groups[k].append(std::move(name));
                return;
            }
        }
    });
    qsizetype count = 0;
    for (const QStringList& group : groups)
        count += group.size();
    names.reserve(count);
    for (QStringList& group : groups)
        names.append(std::move(group));
    return names;
}

namespace {

using EntryAt = std::function<QString(int)>;

// The first row of [first, last) at which before(row) turns false; before holds for a prefix.
template <typename Before> int firstNotBefore(int first, int last, Before before)
{
    while (first < last) {
        const int middle = first + (last - first) / 2;
        if (before(middle))
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

// The first row of [first, last), sorted by compare (entry against name, three-way), whose
// entry compares equal to name; -1 when none does.
template <typename Compare> int findSorted(int first, int last, Compare compare)
{
    const int row = firstNotBefore(first, last, [&](int r) { return compare(r) < 0; });
    return row < last && compare(row) == 0 ? row : -1;
}

} // namespace

int findInListOrder(const ListLayout& layout, int count, const EntryAt& entryAt,
                    const QString& name)
{
    switch (layout.order) {
    case ListOrder::FolderByName:
        // Sorted by the name with its blanks removed.
        return findSorted(0, count, [&](int row) {
            return cart::textCompare(cart::RemoveChar(entryAt(row), QLatin1Char(' ')),
                                     cart::RemoveChar(name, QLatin1Char(' ')));
        });
    case ListOrder::FolderByType:
        return findSorted(0, count, [&](int row) {
            const QString entry = entryAt(row);
            const int byExtension = cart::textCompare(services::extensionSortKey(entry),
                                                      services::extensionSortKey(name));
            return byExtension != 0 ? byExtension : cart::textCompare(entry, name);
        });
    case ListOrder::ArchiveByName:
        return findSorted(0, count, [&](int row) { return cart::textCompare(entryAt(row), name); });
    case ListOrder::ArchiveByType: {
        const auto group =
            layout.groups.constFind(services::zipTypeExtension(name).toString().toCaseFolded());
        if (group == layout.groups.cend())
            return -1;
        const int end = std::min(count, group->second);
        return findSorted(std::min(group->first, end), end,
                          [&](int row) { return cart::textCompare(entryAt(row), name); });
    }
    case ListOrder::Unknown:
        break;
    }
    const QString key = cart::RemoveChar(name, QLatin1Char(' '));
    for (int row = 0; row < count; ++row)
        if (cart::textCompare(cart::RemoveChar(entryAt(row), QLatin1Char(' ')), key) == 0)
            return row;
    return -1;
}

} // namespace quillon::window
