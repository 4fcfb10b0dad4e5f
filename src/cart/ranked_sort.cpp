#include "cart/ranked_sort.h"

#include "cart/string_helpers.h"
#include "platform/text_rules.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string_view>

namespace quillon::cart {

namespace {

// Quick sort keys that give nearly the collator's order, as byte strings compared with memcmp.
// Per column: the letters' weights, a 0 byte, their accents, a 0 byte. An ASCII character
// counts with its weight under the collator (ignored ones left out), an accented letter as its
// base letter with its marks among the accents, any other character by its code after all of
// them; so accents count only between otherwise equal keys, as in the collator's order. A key of
// ASCII characters alone has no accents to tell: its accents are left empty, which keeps its
// place among keys with marks. Values below 0x80 take one byte, others three (first byte 0x80
// and up), which keeps the order of the values and lets a shorter key sort first.
class GuessedKeys
{
public:
    GuessedKeys(const std::vector<KeyColumn>& columns, std::size_t count)
        : m_weights(nameAsciiWeights())
    {
        std::size_t chars = 0;
        for (const KeyColumn& column : columns)
            for (const QStringView key : column)
                chars += std::size_t(key.size());
        m_bytes.reserve(chars + 2 * columns.size() * count);
        m_end.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            for (const KeyColumn& column : columns)
                addKey(column[i]);
            m_end.push_back(m_bytes.size());
        }
    }

    std::string_view at(std::size_t i) const
    {
        const std::size_t start = i == 0 ? 0 : m_end[i - 1];
        return {reinterpret_cast<const char*>(m_bytes.data()) + start, m_end[i] - start};
    }

private:
    // A character beyond ASCII as its base letter's weight (0: none) and its marks.
    struct Decomposed
    {
        char16_t baseWeight = 0;
        QString marks;
    };

    static void put(std::vector<unsigned char>& out, char32_t value)
    {
        if (value < 0x80) {
            out.push_back(static_cast<unsigned char>(value));
            return;
        }
        out.push_back(static_cast<unsigned char>(0x80 | (value >> 14)));
        out.push_back(static_cast<unsigned char>((value >> 7) & 0x7F));
        out.push_back(static_cast<unsigned char>(value & 0x7F));
    }

    const Decomposed& decomposed(char16_t u)
    {
        auto found = m_decomposed.constFind(u);
        if (found != m_decomposed.cend())
            return *found;
        Decomposed d;
        const QString parts = QString(QChar(u)).normalized(QString::NormalizationForm_D);
        const char16_t base = parts.at(0).unicode();
        if (base < 0x80 && m_weights[base] != 0) {
            d.baseWeight = m_weights[base];
            d.marks = parts.mid(1);
        }
        return *m_decomposed.insert(u, d);
    }

    void addKey(QStringView key)
    {
        const char16_t* text = key.utf16();
        const qsizetype size = key.size();
        qsizetype i = 0;
        // Weights below 0x80 take one byte each.
        for (; i < size && text[i] < 0x80; ++i) {
            if (const char16_t w = m_weights[text[i]]; w != 0)
                put(m_bytes, w);
        }
        if (i == size) {
            m_bytes.push_back(0);
            m_bytes.push_back(0);
            return;
        }
        m_accents.clear();
        for (qsizetype k = 0; k < i; ++k)
            if (m_weights[text[k]] != 0)
                m_accents.push_back(1);
        for (; i < size; ++i) {
            const char16_t u = text[i];
            if (u < 0x80) {
                if (const char16_t w = m_weights[u]; w != 0) {
                    put(m_bytes, w);
                    m_accents.push_back(1);
                }
                continue;
            }
            const Decomposed& d = decomposed(u);
            if (d.baseWeight != 0) {
                put(m_bytes, d.baseWeight);
                m_accents.push_back(1);
                for (const QChar mark : d.marks)
                    put(m_accents, 2 + char32_t(mark.unicode()));
            } else {
                put(m_bytes, 0x100 + char32_t(u));
                m_accents.push_back(1);
            }
        }
        m_bytes.push_back(0);
        m_bytes.insert(m_bytes.end(), m_accents.begin(), m_accents.end());
        m_bytes.push_back(0);
    }

    const std::array<char16_t, 128>& m_weights;
    std::vector<unsigned char> m_bytes;
    std::vector<unsigned char> m_accents;
    std::vector<std::size_t> m_end;
    QHash<char16_t, Decomposed> m_decomposed;
};

// An item during the sort of the guessed keys: eight bytes of its key, from the offset the sort
// has reached, as a number in the order of the bytes (zero bytes past the key's end).
struct GuessedItem
{
    quint64 head;
    quint32 index;
};

quint64 headAt(std::string_view key, std::size_t offset)
{
    quint64 head = 0;
    for (std::size_t b = offset; b < offset + 8; ++b)
        head = (head << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0);
    return head;
}

// Stable sort of items by head, a byte at a time from the last; bytes that every item shares
// are skipped.
void radixSortByHead(std::vector<GuessedItem>::iterator first,
                     std::vector<GuessedItem>::iterator last, std::vector<GuessedItem>& scratch)
{
    const std::size_t n = std::size_t(last - first);
    scratch.resize(n);
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (auto it = first; it != last; ++it)
            ++start[((it->head >> shift) & 0xFF) + 1];
        if (std::find(start.begin() + 1, start.end(), n) != start.end())
            continue;
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (auto it = first; it != last; ++it)
            scratch[start[(it->head >> shift) & 0xFF]++] = *it;
        std::copy(scratch.begin(), scratch.begin() + std::ptrdiff_t(n), first);
    }
}

// Sorts items whose keys agree on their first offset bytes (as padded with zero bytes): by the
// next eight bytes, then each run that agrees on those by the bytes after them. Short runs, and
// runs whose keys all end here, are sorted by whole keys.
void sortGuessed(const GuessedKeys& guessed, std::vector<GuessedItem>::iterator first,
                 std::vector<GuessedItem>::iterator last, std::size_t offset,
                 std::vector<GuessedItem>& scratch)
{
    auto byWholeKey = [&guessed](const GuessedItem& a, const GuessedItem& b) {
        return guessed.at(a.index) < guessed.at(b.index);
    };
    if (last - first <= 32) {
        std::sort(first, last, byWholeKey);
        return;
    }
    for (auto it = first; it != last; ++it)
        it->head = headAt(guessed.at(it->index), offset);
    radixSortByHead(first, last, scratch);
    for (auto run = first; run != last;) {
        auto end = run + 1;
        bool longer = guessed.at(run->index).size() > offset + 8;
        while (end != last && end->head == run->head) {
            longer = longer || guessed.at(end->index).size() > offset + 8;
            ++end;
        }
        if (end - run > 1) {
            if (longer)
                sortGuessed(guessed, run, end, offset + 8, scratch);
            else
                std::sort(run, end, byWholeKey);
        }
        run = end;
    }
}

// Item indices in the order of the guessed keys.
std::vector<quint32> guessedOrder(const std::vector<KeyColumn>& columns, std::size_t count)
{
    const GuessedKeys guessed(columns, count);
    std::vector<GuessedItem> items(count);
    for (std::size_t i = 0; i < count; ++i)
        items[i] = {0, quint32(i)};
    std::vector<GuessedItem> scratch;
    sortGuessed(guessed, items.begin(), items.end(), 0, scratch);
    std::vector<quint32> order(count);
    for (std::size_t k = 0; k < count; ++k)
        order[k] = items[k].index;
    return order;
}

// The exact three-way order of items a and b: textCompare of each column in turn.
int compareItems(const std::vector<KeyColumn>& columns, quint32 a, quint32 b)
{
    for (const KeyColumn& column : columns) {
        const QStringView x = column[a];
        const QStringView y = column[b];
        if (x == y)
            continue;
        if (const int order = textCompare(x, y); order != 0)
            return order;
    }
    return 0;
}

// Ranks the items in the order of byKey, checking each neighbouring pair with compare (a
// three-way comparison of two items); false when byKey does not ascend under compare.
template <typename Compare>
bool rankInOrder(const std::vector<quint32>& byKey, Compare compare, KeyRanks& ranks)
{
    quint32 rank = 0;
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0) {
            const int order = compare(byKey[k - 1], byKey[k]);
            if (order > 0)
                return false;
            if (order < 0)
                ++rank;
        }
        ranks.rank[byKey[k]] = rank;
    }
    ranks.distinct = byKey.empty() ? 0 : rank + 1;
    return true;
}

// The exact order: each distinct text becomes its collation key once, and those are sorted.
void rankByCollationKeys(const std::vector<KeyColumn>& columns, std::vector<quint32>& byKey,
                         KeyRanks& ranks)
{
    const QCollator& collator = nameCollator();
    std::vector<std::vector<QCollatorSortKey>> sortKeys(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // A column such as the extensions repeats few texts: each gets its key once.
        QHash<QStringView, std::size_t> seen;
        sortKeys[c].reserve(columns[c].size());
        for (const QStringView key : columns[c]) {
            const auto found = seen.constFind(key);
            if (found != seen.cend()) {
                sortKeys[c].push_back(sortKeys[c][*found]);
                continue;
            }
            seen.insert(key, sortKeys[c].size());
            sortKeys[c].push_back(collator.sortKey(key.toString()));
        }
    }
    auto compare = [&sortKeys](quint32 a, quint32 b) {
        for (const auto& column : sortKeys) {
            if (const int order = column[a].compare(column[b]); order != 0)
                return order;
        }
        return 0;
    };
    std::sort(byKey.begin(), byKey.end(),
              [&compare](quint32 a, quint32 b) { return compare(a, b) < 0; });
    rankInOrder(byKey, compare, ranks);
}

qsizetype halfGap(qsizetype value)
{
    return platform::text_rules::RoundHalfEven(double(value) / 2.0);
}

struct RankedItem
{
    quint32 rank;
    quint32 index;
};

// The Shell sort's passes for one gap swap neighbours of each chain of items gap apart until
// none is out of order; equal ranks never swap. That leaves each chain sorted by rank with
// equal ranks in their order before, which insertion along the chains gives directly.
void shellSortRanked(std::vector<RankedItem>& items)
{
    const qsizetype n = qsizetype(items.size());
    for (qsizetype gap = halfGap(n); gap >= 1; gap = halfGap(gap)) {
        for (qsizetype i = gap; i < n; ++i) {
            const RankedItem moving = items[i];
            qsizetype j = i;
            while (j >= gap && items[j - gap].rank > moving.rank) {
                items[j] = items[j - gap];
                j -= gap;
            }
            items[j] = moving;
        }
    }
}

} // namespace

KeyRanks rankByKeys(const std::vector<KeyColumn>& columns)
{
    KeyRanks ranks;
    const std::size_t n = columns.empty() ? 0 : columns.front().size();
    ranks.rank.assign(n, 0);
    if (n == 0)
        return ranks;
    // The guessed keys give the order quickly for most texts; when a neighbouring pair
    // disagrees with textCompare, the collation keys decide.
    std::vector<quint32> byKey = guessedOrder(columns, n);
    auto compare = [&columns](quint32 a, quint32 b) { return compareItems(columns, a, b); };
    if (!rankInOrder(byKey, compare, ranks))
        rankByCollationKeys(columns, byKey, ranks);
    return ranks;
}

std::vector<quint32> shellOrder(const KeyRanks& ranks)
{
    const std::size_t n = ranks.rank.size();
    std::vector<quint32> order(n);
    if (ranks.distinct == n) {
        // No two items tie: every sort gives the same order.
        for (std::size_t i = 0; i < n; ++i)
            order[ranks.rank[i]] = quint32(i);
        return order;
    }
    std::vector<RankedItem> items(n);
    for (std::size_t i = 0; i < n; ++i)
        items[i] = {ranks.rank[i], quint32(i)};
    shellSortRanked(items);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = items[k].index;
    return order;
}

std::vector<quint32> stableOrder(const KeyRanks& ranks)
{
    // Counting sort: each rank's items take the next places, in their given order.
    std::vector<quint32> start(std::size_t(ranks.distinct) + 1, 0);
    for (const quint32 rank : ranks.rank)
        ++start[rank + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<quint32> order(ranks.rank.size());
    for (std::size_t i = 0; i < ranks.rank.size(); ++i)
        order[start[ranks.rank[i]]++] = quint32(i);
    return order;
}

void shellSortByKeys(QStringList& items, const std::vector<KeyColumn>& keys)
{
    if (items.size() < 2)
        return;
    const std::vector<quint32> order = shellOrder(rankByKeys(keys));
    QStringList sorted;
    sorted.reserve(items.size());
    for (const quint32 index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

void shellSortByKeys(QStringList& items, const std::vector<QStringList>& keys)
{
    std::vector<KeyColumn> columns;
    columns.reserve(keys.size());
    for (const QStringList& texts : keys)
        columns.emplace_back(texts.cbegin(), texts.cend());
    shellSortByKeys(items, columns);
}

void TextColumn::reserve(qsizetype texts, qsizetype chars)
{
    m_end.reserve(std::size_t(texts));
    m_chars.reserve(std::size_t(chars));
}

void TextColumn::append(QStringView text)
{
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    m_end.push_back(qsizetype(m_chars.size()));
}

void TextColumn::appendWithout(QStringView text, QChar skipped)
{
    const std::size_t start = m_chars.size();
    m_chars.resize(start + std::size_t(text.size()));
    char16_t* out = m_chars.data() + start;
    const char16_t drop = skipped.unicode();
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (in[i] != drop)
            *out++ = in[i];
    m_chars.resize(std::size_t(out - m_chars.data()));
    m_end.push_back(qsizetype(m_chars.size()));
}

KeyColumn TextColumn::views() const
{
    KeyColumn column;
    column.reserve(m_end.size());
    qsizetype start = 0;
    for (const qsizetype end : m_end) {
        column.emplace_back(m_chars.data() + start, end - start);
        start = end;
    }
    return column;
}

} // namespace quillon::cart
