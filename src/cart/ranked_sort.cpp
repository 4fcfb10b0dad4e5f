#include "cart/ranked_sort.h"

#include "cart/string_helpers.h"
#include "platform/file_system.h"
#include "platform/text_rules.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <string_view>
#include <utility>

namespace quillon::cart {

namespace {

// Quick sort keys that give nearly the collator's order, as byte strings compared with memcmp:
// the letters' weights, a 0 byte, their accents, a 0 byte. An ASCII character
// counts with its weight under the collator (ignored ones left out), an accented letter as its
// base letter with its marks among the accents, any other character by its code after all of
// them; so accents count only between otherwise equal keys, as in the collator's order. A key of
// ASCII characters alone has no accents to tell: its accents are left empty, which keeps its
// place among keys with marks. Values below 0x80 take one byte, others three (first byte 0x80
// and up), which keeps the order of the values and lets a shorter key sort first. Where
// nameAsciiWeightsDecide() holds, two keys of ASCII characters alone compare as the collator
// compares their texts.
class GuessedKeys
{
public:
    explicit GuessedKeys(const KeyColumn& column) : m_weights(nameAsciiWeights())
    {
        std::size_t chars = 0;
        for (const QStringView key : column)
            chars += std::size_t(key.size());
        m_bytes.reserve(chars + 2 * column.size());
        m_end.reserve(column.size());
        m_ascii.reserve(column.size());
        for (const QStringView key : column) {
            m_ascii.push_back(addKey(key) && !key.isEmpty());
            m_end.push_back(m_bytes.size());
        }
    }

    std::size_t size() const { return m_end.size(); }

    // Whether key i is not empty and holds ASCII characters alone (QCollator puts "" before
    // any other text, even one of ignored characters).
    bool ascii(std::size_t i) const { return m_ascii[i] != 0; }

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

    // Adds the key's bytes; true when it holds ASCII characters alone.
    bool addKey(QStringView key)
    {
        const char16_t* text = key.utf16();
        const qsizetype size = key.size();
        // The ASCII characters from the start: weights below 0x80, one byte each, at most
        // size of them and the two 0 bytes.
        const std::size_t start = m_bytes.size();
        m_bytes.resize(start + std::size_t(size) + 2);
        unsigned char* out = m_bytes.data() + start;
        qsizetype i = 0;
        for (; i < size && text[i] < 0x80; ++i) {
            // Written always, kept only when not 0: no branch on the text.
            const char16_t w = m_weights[text[i]];
            *out = static_cast<unsigned char>(w);
            out += w != 0;
        }
        if (i == size) {
            *out++ = 0;
            *out++ = 0;
            m_bytes.resize(std::size_t(out - m_bytes.data()));
            return true;
        }
        m_bytes.resize(std::size_t(out - m_bytes.data()));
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
        return false;
    }

    const std::array<char16_t, 128>& m_weights;
    std::vector<unsigned char> m_bytes;
    std::vector<unsigned char> m_accents;
    std::vector<std::size_t> m_end;
    std::vector<unsigned char> m_ascii;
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
    if (key.size() >= offset + 8)
        return qFromBigEndian<quint64>(key.data() + offset);
    quint64 head = 0;
    for (std::size_t b = offset; b < offset + 8; ++b)
        head = (head << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0);
    return head;
}

// Stable sort of items by head, a byte at a time from the last; bytes that every item shares
// are skipped. The counts of all eight bytes come from one pass, and the items move between
// the range and scratch in turn.
void radixSortByHead(std::vector<GuessedItem>::iterator first,
                     std::vector<GuessedItem>::iterator last, std::vector<GuessedItem>& scratch)
{
    const std::size_t n = std::size_t(last - first);
    if (scratch.size() < n)
        scratch.resize(n);
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (auto it = first; it != last; ++it)
        for (std::size_t b = 0; b < 8; ++b)
            ++counts[b][(it->head >> (8 * b)) & 0xFF];
    GuessedItem* from = &*first;
    GuessedItem* to = scratch.data();
    for (std::size_t b = 0; b < 8; ++b) {
        std::array<std::size_t, 256>& start = counts[b];
        if (std::find(start.begin(), start.end(), n) != start.end())
            continue;
        std::size_t sum = 0;
        for (std::size_t& count : start)
            sum += std::exchange(count, sum);
        for (std::size_t k = 0; k < n; ++k)
            to[start[(from[k].head >> (8 * b)) & 0xFF]++] = from[k];
        std::swap(from, to);
    }
    if (from != &*first)
        std::copy(from, from + n, first);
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
std::vector<quint32> guessedOrder(const GuessedKeys& guessed)
{
    const std::size_t count = guessed.size();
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

// The exact three-way order of two texts under collator (nameCollator()).
int compareTexts(const QCollator& collator, QStringView a, QStringView b)
{
    return a == b ? 0 : collator.compare(a, b);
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
void rankByCollationKeys(const KeyColumn& column, std::vector<quint32>& byKey, KeyRanks& ranks)
{
    const QCollator& collator = nameCollator();
    std::vector<QCollatorSortKey> sortKeys;
    QHash<QStringView, std::size_t> seen;
    sortKeys.reserve(column.size());
    for (const QStringView key : column) {
        const auto found = seen.constFind(key);
        if (found != seen.cend()) {
            sortKeys.push_back(sortKeys[*found]);
            continue;
        }
        seen.insert(key, sortKeys.size());
        sortKeys.push_back(collator.sortKey(key.toString()));
    }
    // QCollator puts "" before any other text, even one whose sort key is that of "".
    auto compare = [&](quint32 a, quint32 b) {
        const bool emptyA = column[a].isEmpty();
        const bool emptyB = column[b].isEmpty();
        if (emptyA || emptyB)
            return int(emptyB) - int(emptyA);
        return sortKeys[a].compare(sortKeys[b]);
    };
    std::sort(byKey.begin(), byKey.end(),
              [&compare](quint32 a, quint32 b) { return compare(a, b) < 0; });
    rankInOrder(byKey, compare, ranks);
}

// A column of few distinct texts, such as the extensions, ranked by its distinct texts alone;
// false, with nothing ranked, when it holds more than a few.
bool rankFewTexts(const KeyColumn& column, KeyRanks& ranks)
{
    const std::size_t n = column.size();
    const std::size_t most = std::max<std::size_t>(16, n / 64);
    QHash<QStringView, quint32> ids;
    std::vector<QStringView> texts;
    std::vector<quint32> idOf;
    idOf.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbouring items often hold one text (a folder's names come grouped by pattern).
        if (i > 0 && column[i] == column[i - 1]) {
            idOf.push_back(idOf.back());
            continue;
        }
        auto found = ids.constFind(column[i]);
        if (found == ids.cend()) {
            if (texts.size() == most)
                return false;
            found = ids.insert(column[i], quint32(texts.size()));
            texts.push_back(column[i]);
        }
        idOf.push_back(*found);
    }
    std::vector<quint32> byText(texts.size());
    std::iota(byText.begin(), byText.end(), quint32(0));
    const QCollator& collator = nameCollator();
    auto compare = [&](quint32 a, quint32 b) { return compareTexts(collator, texts[a], texts[b]); };
    std::sort(byText.begin(), byText.end(),
              [&compare](quint32 a, quint32 b) { return compare(a, b) < 0; });
    KeyRanks textRanks;
    textRanks.rank.assign(texts.size(), 0);
    rankInOrder(byText, compare, textRanks);
    for (std::size_t i = 0; i < n; ++i)
        ranks.rank[i] = textRanks.rank[idOf[i]];
    ranks.distinct = textRanks.distinct;
    return true;
}

// Whether each text begins where the one before it ends.
bool endToEnd(const KeyColumn& column)
{
    for (std::size_t i = 1; i < column.size(); ++i)
        if (column[i].utf16() != column[i - 1].utf16() + column[i - 1].size())
            return false;
    return true;
}

// The ranks of one column.
KeyRanks rankColumn(const KeyColumn& given, AsciiCheck check)
{
    KeyRanks ranks;
    ranks.rank.assign(given.size(), 0);
    if (given.empty() || rankFewTexts(given, ranks))
        return ranks;
    // The texts end to end, so that the guess and the checks read them in one run, not from
    // wherever each text lies; texts that lie so already stay where they are.
    TextColumn copy;
    KeyColumn copied;
    if (!endToEnd(given)) {
        copy = TextColumn::copyOf(given);
        copied = copy.views();
    }
    const KeyColumn& column = copied.empty() ? given : copied;
    // The guessed keys give the order quickly for most texts; when a neighbouring pair
    // disagrees with the collator, the collation keys decide. Two keys of ASCII characters
    // alone are compared by their guessed keys where those are known to decide.
    const GuessedKeys guessed(column);
    std::vector<quint32> byKey = guessedOrder(guessed);
    const QCollator& collator = nameCollator();
    const bool byWeights = check == AsciiCheck::ByWeights && nameAsciiWeightsDecide();
    auto compare = [&](quint32 a, quint32 b) {
        if (byWeights && guessed.ascii(a) && guessed.ascii(b))
            return guessed.at(a).compare(guessed.at(b));
        return compareTexts(collator, column[a], column[b]);
    };
    if (!rankInOrder(byKey, compare, ranks))
        rankByCollationKeys(column, byKey, ranks);
    return ranks;
}

// The ranks of items ordered by first, then by second between equal ranks of first.
KeyRanks combineRanks(const KeyRanks& first, const KeyRanks& second)
{
    const std::vector<quint32> bySecond = stableOrder(second);
    KeyRanks firstOfThose;
    firstOfThose.distinct = first.distinct;
    firstOfThose.rank.reserve(bySecond.size());
    for (const quint32 index : bySecond)
        firstOfThose.rank.push_back(first.rank[index]);
    KeyRanks combined;
    combined.rank.assign(bySecond.size(), 0);
    quint32 rank = 0;
    bool started = false;
    quint32 lastFirst = 0;
    quint32 lastSecond = 0;
    for (const quint32 at : stableOrder(firstOfThose)) {
        const quint32 index = bySecond[at];
        if (started && (first.rank[index] != lastFirst || second.rank[index] != lastSecond))
            ++rank;
        started = true;
        lastFirst = first.rank[index];
        lastSecond = second.rank[index];
        combined.rank[index] = rank;
    }
    combined.distinct = started ? rank + 1 : 0;
    return combined;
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

KeyRanks rankByKeys(const std::vector<KeyColumn>& columns, AsciiCheck check)
{
    if (columns.empty())
        return {};
    KeyRanks ranks = rankColumn(columns.front(), check);
    for (std::size_t c = 1; c < columns.size(); ++c)
        ranks = combineRanks(ranks, rankColumn(columns[c], check));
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

std::vector<quint32> shellSortOrder(const std::vector<KeyColumn>& keys, AsciiCheck check)
{
    return shellOrder(rankByKeys(keys, check));
}

void putInOrder(QStringList& items, const std::vector<quint32>& order)
{
    // Each item is read in its place and written to its new one: the texts' data are reached
    // in the order they were made, not in sorted order.
    const std::size_t n = order.size();
    std::vector<quint32> place(n);
    for (std::size_t k = 0; k < n; ++k)
        place[order[k]] = quint32(k);
    QStringList sorted(items.size());
    QString* out = sorted.data();
    if (items.isDetached()) {
        QString* in = items.data();
        for (std::size_t i = 0; i < n; ++i)
            out[place[i]] = std::move(in[i]);
    } else {
        // A list shared with another is read, not detached.
        const QString* in = items.constData();
        for (std::size_t i = 0; i < n; ++i)
            out[place[i]] = in[i];
    }
    items = std::move(sorted);
}

void shellSortByKeys(QStringList& items, const std::vector<KeyColumn>& keys)
{
    if (items.size() < 2)
        return;
    putInOrder(items, shellSortOrder(keys));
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
    grow(std::size_t(chars));
}

void TextColumn::grow(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // Left uninitialised: every character is written before it is read.
    auto chars = std::make_unique_for_overwrite<char16_t[]>(capacity);
    std::copy(m_chars.get(), m_chars.get() + m_used, chars.get());
    m_chars = std::move(chars);
    m_capacity = capacity;
}

char16_t* TextColumn::room(qsizetype chars)
{
    const std::size_t needed = m_used + std::size_t(chars);
    if (needed > m_capacity)
        grow(std::max(needed, 2 * m_capacity));
    return m_chars.get() + m_used;
}

void TextColumn::append(QStringView text)
{
    std::copy(text.utf16(), text.utf16() + text.size(), room(text.size()));
    m_used += std::size_t(text.size());
    m_end.push_back(qsizetype(m_used));
}

void TextColumn::appendWithout(QStringView text, QChar skipped)
{
    char16_t* const start = room(text.size());
    char16_t* out = start;
    const char16_t drop = skipped.unicode();
    const char16_t* in = text.utf16();
    // Written always, kept only when not skipped: no branch on the text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        *out = in[i];
        out += in[i] != drop;
    }
    m_used += std::size_t(out - start);
    m_end.push_back(qsizetype(m_used));
}

namespace {

// The texts end to end, each put in by append(column, text); a text's size bounds the
// characters it adds.
template <typename Texts, typename Append> TextColumn copied(const Texts& texts, Append append)
{
    TextColumn column;
    qsizetype size = 0;
    for (const auto& text : texts)
        size += text.size();
    column.reserve(qsizetype(texts.size()), size);
    for (const auto& text : texts)
        append(column, text);
    return column;
}

} // namespace

TextColumn TextColumn::copyOf(const KeyColumn& texts, std::optional<QChar> skipped)
{
    return copied(texts, [skipped](TextColumn& column, QStringView text) {
        if (skipped)
            column.appendWithout(text, *skipped);
        else
            column.append(text);
    });
}

TextColumn TextColumn::copyOfUtf8(const std::vector<QByteArrayView>& texts,
                                  std::optional<QChar> skipped)
{
    return copied(texts, [skipped](TextColumn& column, QByteArrayView text) {
        if (skipped)
            column.appendUtf8Without(text, *skipped);
        else
            column.appendUtf8(text);
    });
}

void TextColumn::appendUtf8(QByteArrayView text)
{
    if (!appendAscii(text, std::nullopt))
        appendDecoded(text, std::nullopt);
}

void TextColumn::appendUtf8Without(QByteArrayView text, QChar skipped)
{
    if (!appendAscii(text, skipped.unicode()))
        appendDecoded(text, skipped.unicode());
}

void TextColumn::appendDecoded(QByteArrayView text, std::optional<char16_t> skipped)
{
    // Decoded in place, then the skipped characters squeezed out.
    char16_t* const start = room(text.size());
    char16_t* const end = platform::writeFileNameText(start, text);
    char16_t* out = start;
    for (const char16_t* in = start; in != end; ++in) {
        *out = *in;
        out += !skipped || *in != *skipped;
    }
    m_used += std::size_t(out - start);
    m_end.push_back(qsizetype(m_used));
}

bool TextColumn::appendAscii(QByteArrayView text, std::optional<char16_t> skipped)
{
    // ASCII bytes are their characters: written as they are read, and taken only when none of
    // them turns out to begin a longer character.
    char16_t* const start = room(text.size());
    char16_t* out = start;
    // No byte is 0x100: nothing is skipped.
    const unsigned drop = skipped ? *skipped : 0x100;
    unsigned char any = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        any |= c;
        *out = c;
        out += c != drop;
    }
    if (any >= 0x80)
        return false;
    m_used += std::size_t(out - start);
    m_end.push_back(qsizetype(m_used));
    return true;
}

KeyColumn TextColumn::views() const
{
    KeyColumn column;
    column.reserve(m_end.size());
    qsizetype start = 0;
    for (const qsizetype end : m_end) {
        column.emplace_back(m_chars.get() + start, end - start);
        start = end;
    }
    return column;
}

} // namespace quillon::cart
