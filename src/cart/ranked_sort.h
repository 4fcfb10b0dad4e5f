#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace quillon::cart {

// One key per item: the texts the items are ordered by, compared with textCompare.
using KeyColumn = std::vector<QStringView>;

// The place of each item in the order of its keys (columns compared in turn): rank 0 is the
// lowest, ranks are dense, and items whose keys compare equal share one.
struct KeyRanks
{
    std::vector<quint32> rank;
    quint32 distinct = 0;
};

// How the check of the quick order compares two keys of ASCII characters alone: by their
// weights where nameAsciiWeightsDecide() holds, or always with the collator (for tests that
// compare both ways).
enum class AsciiCheck { ByWeights, ByCollator };

// Every column holds one key per item; the texts must outlive the call.
KeyRanks rankByKeys(const std::vector<KeyColumn>& columns,
                    AsciiCheck check = AsciiCheck::ByWeights);

// Item indices in the order of the program's Shell sort by rank: for each gap, passes that
// swap items gap apart when the latter ranks lower, until a pass swaps nothing. Equal ranks
// never swap, so the order among them follows the passes.
std::vector<quint32> shellOrder(const KeyRanks& ranks);

// Item indices by rank, items of equal rank in their given order.
std::vector<quint32> stableOrder(const KeyRanks& ranks);

// Item indices in shellOrder by the items' keys: keys[c][i] is the c-th key of item i.
std::vector<quint32> shellSortOrder(const std::vector<KeyColumn>& keys,
                                    AsciiCheck check = AsciiCheck::ByWeights);

// Puts items in order: item order[k] becomes the k-th.
void putInOrder(QStringList& items, const std::vector<quint32>& order);

// Puts items in shellSortOrder by their keys.
void shellSortByKeys(QStringList& items, const std::vector<QStringList>& keys);
void shellSortByKeys(QStringList& items, const std::vector<KeyColumn>& keys);

// Texts kept end to end in one buffer, for keys made on the way: one allocation for many.
class TextColumn
{
public:
    // The texts end to end, read as they are or from UTF-8, without the character skipped when
    // one is given.
    static TextColumn copyOf(const KeyColumn& texts, std::optional<QChar> skipped = {});
    static TextColumn copyOfUtf8(const std::vector<QByteArrayView>& texts,
                                 std::optional<QChar> skipped = {});

    void reserve(qsizetype texts, qsizetype chars);
    void append(QStringView text);
    // Appends text without the character skipped.
    void appendWithout(QStringView text, QChar skipped);
    // The same of UTF-8 text, which takes no fewer bytes than its characters.
    void appendUtf8(QByteArrayView text);
    void appendUtf8Without(QByteArrayView text, QChar skipped);
    // Views of every text; valid until the next append.
    KeyColumn views() const;

private:
    // Space for chars more characters after those in use.
    char16_t* room(qsizetype chars);
    // Appends text, without skipped, when it is ASCII; false, with nothing appended, otherwise.
    bool appendAscii(QByteArrayView text, std::optional<char16_t> skipped);
    // Appends UTF-8 text of any characters, without skipped.
    void appendDecoded(QByteArrayView text, std::optional<char16_t> skipped);
    void grow(std::size_t capacity);

    std::unique_ptr<char16_t[]> m_chars;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::vector<qsizetype> m_end;
};

} // namespace quillon::cart
