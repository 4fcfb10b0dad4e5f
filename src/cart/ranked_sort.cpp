#include "cart/ranked_sort.h"

#include "cart/string_helpers.h"
#include "platform/vb_string.h"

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

// Case-folded copies of the sort keys, end to end, for a quick first sort.
class FoldedKeys
{
public:
    explicit FoldedKeys(qsizetype count)
    {
        m_start.reserve(count + 1);
        m_start.push_back(0);
    }

    void add(QStringView key)
    {
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            // ASCII folds A to Z only.
            m_text.push_back(u < 0x80 ? (u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u)
                                      : char16_t(QChar::toCaseFolded(u)));
        }
        m_start.push_back(m_text.size());
    }

    std::u16string_view at(qsizetype i) const
    {
        return {m_text.data() + m_start[i], m_start[i + 1] - m_start[i]};
    }

private:
    std::vector<char16_t> m_text;
    std::vector<std::size_t> m_start;
};

// Ranks the elements in the order of byKey, checking each neighbouring pair with compare (a
// three-way comparison of two indices); false when byKey does not ascend under compare.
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

qsizetype halfGap(qsizetype value)
{
    return platform::vb::RoundHalfEven(double(value) / 2.0);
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
    std::vector<FoldedKeys> folded;
    folded.reserve(keys.size());
    for (const QStringList& column : keys) {
        folded.emplace_back(n);
        for (const QString& key : column)
            folded.back().add(key);
    }
    auto compare = [&keys](qsizetype a, qsizetype b) {
        for (const QStringList& column : keys) {
            if (const int order = textCompare(column.at(a), column.at(b)); order != 0)
                return order;
        }
        return 0;
    };
    // The folded keys give that order quickly; when a neighbouring pair disagrees with
    // textCompare, a full sort decides.
    std::vector<qsizetype> byKey(n);
    std::iota(byKey.begin(), byKey.end(), qsizetype(0));
    std::sort(byKey.begin(), byKey.end(), [&folded](qsizetype a, qsizetype b) {
        for (const FoldedKeys& column : folded) {
            if (const int order = column.at(a).compare(column.at(b)); order != 0)
                return order < 0;
        }
        return false;
    });
    std::vector<RankedItem> ranked(n);
    if (!rankInOrder(byKey, compare, ranked)) {
        std::sort(byKey.begin(), byKey.end(),
                  [&compare](qsizetype a, qsizetype b) { return compare(a, b) < 0; });
        rankInOrder(byKey, compare, ranked);
    }
    shellSortRanked(ranked);
    QStringList sorted;
    sorted.reserve(n);
    for (const RankedItem& item : ranked)
        sorted.append(items.at(item.index));
    items = std::move(sorted);
}

} // namespace quillon::cart
