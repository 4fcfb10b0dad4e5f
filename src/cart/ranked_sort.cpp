#include "cart/ranked_sort.h"

#include "cart/string_helpers.h"
#include "platform/text_rules.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

namespace quillon::cart {

namespace {

// An element's place in the key order (equal keys share it) and its index in the input.
struct RankedItem
{
    qsizetype rank;
    qsizetype index;
};

// The sort keys as weights, end to end, for a quick first sort. Each key is its letters'
// weights, a 0, then their accents: ASCII characters by their weight under the collator (ignored
// ones left out), an accented letter as its base letter with its marks counted among the
// accents, any other character by its code after all of them. Accents thus count only between
// otherwise equal keys, as in the collator's order.
class WeightedKeys
{
public:
    explicit WeightedKeys(qsizetype count) : m_weights(nameAsciiWeights())
    {
        m_start.reserve(count + 1);
        m_start.push_back(0);
    }

    void add(QStringView key)
    {
        m_accents.clear();
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            if (u < 0x80) {
                if (const char16_t w = m_weights[u]; w != 0) {
                    m_text.push_back(w);
                    m_accents.push_back(1);
                }
                continue;
            }
            const QString parts = QString(c).normalized(QString::NormalizationForm_D);
            const char16_t base = parts.at(0).unicode();
            if (base < 0x80 && m_weights[base] != 0) {
                m_text.push_back(m_weights[base]);
                m_accents.push_back(1);
                for (qsizetype i = 1; i < parts.size(); ++i)
                    m_accents.push_back(2 + char32_t(parts.at(i).unicode()));
            } else {
                m_text.push_back(0x100 + char32_t(u));
                m_accents.push_back(1);
            }
        }
        m_text.push_back(0);
        m_text.insert(m_text.end(), m_accents.begin(), m_accents.end());
        m_start.push_back(m_text.size());
    }

    std::u32string_view at(qsizetype i) const
    {
        return {m_text.data() + m_start[i], m_start[i + 1] - m_start[i]};
    }

private:
    const std::array<char16_t, 128>& m_weights;
    std::vector<char32_t> m_text;
    std::vector<char32_t> m_accents;
    std::vector<std::size_t> m_start;
};

// Ranks the elements in the order of byKey, checking each neighbouring pair with compare (a
// three-way comparison of two indices); false when byKey does not ascend under compare.
// Equal neighbours share a rank.
template <typename Compare>
bool rankInOrder(const std::vector<qsizetype>& byKey, Compare compare,
                 std::vector<RankedItem>& items)
{
    qsizetype rank = 0;
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0) {
            const int order = compare(byKey[k - 1], byKey[k]);
            if (order > 0)
                return false;
            if (order < 0)
                ++rank;
        }
        items[byKey[k]] = {rank, byKey[k]};
    }
    return true;
}

// The exact order: each key becomes its collation key once, and those are sorted.
void sortByCollationKeys(const std::vector<QStringList>& keys, std::vector<qsizetype>& byKey,
                         std::vector<RankedItem>& ranked)
{
    const QCollator& collator = nameCollator();
    const qsizetype n = qsizetype(byKey.size());
    std::vector<std::vector<QCollatorSortKey>> sortKeys(keys.size());
    for (std::size_t c = 0; c < keys.size(); ++c) {
        // A column such as the extensions repeats few texts: each gets its key once.
        QHash<QString, std::size_t> seen;
        sortKeys[c].reserve(std::size_t(n));
        for (const QString& key : keys[c]) {
            const auto found = seen.constFind(key);
            if (found != seen.cend()) {
                sortKeys[c].push_back(sortKeys[c][*found]);
                continue;
            }
            seen.insert(key, sortKeys[c].size());
            sortKeys[c].push_back(collator.sortKey(key));
        }
    }
    auto compare = [&sortKeys](qsizetype a, qsizetype b) {
        for (const auto& column : sortKeys) {
            if (const int order = column[std::size_t(a)].compare(column[std::size_t(b)]);
                order != 0)
                return order;
        }
        return 0;
    };
    std::sort(byKey.begin(), byKey.end(),
              [&compare](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
    rankInOrder(byKey, compare, ranked);
}

qsizetype halfGap(qsizetype value)
{
    return platform::text_rules::RoundHalfEven(double(value) / 2.0);
}

// Shell sort by rank: for each gap, passes over the array swap i and i + gap when the latter
// ranks lower, until a pass makes no swap. Equal ranks never swap.
void shellSortRanked(std::vector<RankedItem>& items)
{
    const qsizetype n = qsizetype(items.size());
    for (qsizetype gap = halfGap(n); gap >= 1; gap = halfGap(gap)) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (qsizetype i = 0; i + gap < n; ++i) {
                if (items[i + gap].rank < items[i].rank) {
                    std::swap(items[i], items[i + gap]);
                    swapped = true;
                }
            }
        }
    }
}

} // namespace

void shellSortByKeys(QStringList& items, const std::vector<QStringList>& keys)
{
    const qsizetype n = items.size();
    if (n < 2)
        return;
    std::vector<WeightedKeys> weighted;
    weighted.reserve(keys.size());
    for (const QStringList& column : keys) {
        weighted.emplace_back(n);
        for (const QString& key : column)
            weighted.back().add(key);
    }
    auto compare = [&keys](qsizetype a, qsizetype b) {
        for (const QStringList& column : keys) {
            if (const int order = textCompare(column.at(a), column.at(b)); order != 0)
                return order;
        }
        return 0;
    };
    // The weights give the order quickly for most names; when a neighbouring pair disagrees
    // with textCompare, the collation keys decide.
    std::vector<qsizetype> byKey(n);
    std::iota(byKey.begin(), byKey.end(), qsizetype(0));
    std::sort(byKey.begin(), byKey.end(), [&weighted](qsizetype a, qsizetype b) {
        for (const WeightedKeys& column : weighted) {
            if (const int order = column.at(a).compare(column.at(b)); order != 0)
                return order < 0;
        }
        return false;
    });
    std::vector<RankedItem> ranked(n);
    if (!rankInOrder(byKey, compare, ranked))
        sortByCollationKeys(keys, byKey, ranked);
    shellSortRanked(ranked);
    QStringList sorted;
    sorted.reserve(n);
    for (const RankedItem& item : ranked)
        sorted.append(items.at(item.index));
    items = std::move(sorted);
}

} // namespace quillon::cart
