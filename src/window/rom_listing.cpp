#include "window/rom_listing.h"

#include "cart/string_helpers.h"
#include "platform/file_system.h"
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
constexpr int kNoGroup = -1;

// The group of the first ending that name (UTF-8) has, without regard to case.
int romGroupOf(QByteArrayView name)
{
    // A name ending in four ASCII bytes ends in those characters, folded here by hand; any other
    // character there may fold to an ASCII letter (the long s to "s"), and Qt folds it.
    const QByteArrayView tail = name.last(std::min<qsizetype>(4, name.size()));
    bool ascii = true;
    for (const char c : tail)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
        const QString text = platform::fileNameText(name);
        for (std::size_t k = 0; k < kRomEndings.size(); ++k)
            if (text.endsWith(kRomEndings[k], Qt::CaseInsensitive))
                return int(k);
        return kNoGroup;
    }
    for (std::size_t k = 0; k < kRomEndings.size(); ++k) {
        const QLatin1StringView ending = kRomEndings[k];
        if (tail.size() < ending.size())
            continue;
        const QByteArrayView end = tail.last(ending.size());
        bool same = true;
        for (qsizetype i = 0; same && i < ending.size(); ++i) {
            char c = end[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            same = c == ending[i];
        }
        if (same)
            return int(k);
    }
    return kNoGroup;
}

} // namespace

QString zipPatterns(RomFilter filter)
{
    return filter == RomFilter::AllFiles ? QStringLiteral("*.*")
                                         : QStringLiteral("*.bin;*.smd;*.md;*.1");
}

widgets::EntryTexts listFolder(const QString& folder, RomFilter filter)
{
    using Span = widgets::EntryTexts::Span;
    platform::FolderNames names;
    platform::readRegularFiles(folder, names);
    std::vector<Span> rows;
    if (filter == RomFilter::AllFiles) {
        rows.reserve(std::size_t(names.size()));
        for (qsizetype i = 0; i < names.size(); ++i)
            rows.push_back({names.startOf(i), quint32(names.at(i).size())});
        return {std::move(names.bytes), std::move(rows)};
    }
    // Each name's group first, then the rows group by group, each in the folder's order.
    std::vector<qint8> groupOf(std::size_t(names.size()));
    std::array<std::size_t, kRomEndings.size() + 1> start{};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int group = romGroupOf(names.at(i));
        groupOf[std::size_t(i)] = qint8(group);
        if (group != kNoGroup)
            ++start[std::size_t(group) + 1];
    }
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    rows.resize(start.back());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (const int group = groupOf[std::size_t(i)]; group != kNoGroup)
            rows[start[std::size_t(group)]++] = {names.startOf(i), quint32(names.at(i).size())};
    }
    return {std::move(names.bytes), std::move(rows)};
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
