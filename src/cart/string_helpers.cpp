#include "cart/string_helpers.h"

#include "cart/ranked_sort.h"

#include "platform/ansi.h"
#include "platform/seeded_random.h"
#include "platform/text_rules.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::cart {

namespace {

using platform::Ansi::canEncode;
using platform::Ansi::fromText;
using platform::Ansi::toText;

template <typename S> qsizetype countHits(const S& s, const S& sub)
{
    if (sub.isEmpty())
        return 0;
    qsizetype hits = 0;
    for (qsizetype at = s.indexOf(sub); at >= 0; at = s.indexOf(sub, at + 1))
        ++hits;
    return hits;
}

// 0 no letter, 1 upper case, 2 lower case; the pair's other half in *other.
int letterCase(unsigned char c, unsigned char* other)
{
    if (c >= 'A' && c <= 'Z') {
        *other = c + 32;
        return 1;
    }
    if (c >= 'a' && c <= 'z') {
        *other = c - 32;
        return 2;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        *other = c + 32;
        return 1;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        *other = c - 32;
        return 2;
    }
    // The Windows-1252 letters above 0x7F outside the Latin-1 block.
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        *other = c + 16;
        return 1;
    case 0x9A:
    case 0x9C:
    case 0x9E:
        *other = c - 16;
        return 2;
    case 0x9F:
        *other = 0xFF;
        return 1;
    case 0xFF:
        *other = 0x9F;
        return 2;
    }
    *other = c;
    return 0;
}

bool isTitleBreak(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0;
}

bool allowedInName(unsigned char c)
{
    if ((c >= 0x2C && c <= 0x7A) || c >= 0xC0)
        return true;
    switch (c) {
    case ' ':
    case '!':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '?':
    case '\\':
        return true;
    default:
        return false;
    }
}

void keepWordCase(QByteArray& text, const QByteArray& word)
{
    const QByteArray upperText = upperAnsi(text);
    for (qsizetype at = upperText.indexOf(word); at >= 0; at = upperText.indexOf(word, at + 1))
        text.replace(at, word.size(), word);
}

} // namespace

qsizetype InStrLast(const QByteArray& s, const QByteArray& sub)
{
    return sub.isEmpty() ? 0 : s.lastIndexOf(sub) + 1;
}

qsizetype InStrLast(const QString& s, const QString& sub)
{
    return sub.isEmpty() ? 0 : s.lastIndexOf(sub) + 1;
}

qsizetype CountOccurrences(const QByteArray& s, const QByteArray& sub)
{
    return countHits(s, sub);
}

qsizetype CountOccurrences(const QString& s, const QString& sub)
{
    return countHits(s, sub);
}

QByteArray RemoveChar(const QByteArray& s, char ch)
{
    QByteArray out = s;
    out.removeIf([ch](char c) { return c == ch; });
    return out;
}

QString RemoveChar(const QString& s, QChar ch)
{
    QString out = s;
    out.remove(ch);
    return out;
}

bool IsPrintableName(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        if (!allowedInName(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool IsPrintableName(const QString& s)
{
    return canEncode(s) && IsPrintableName(fromText(s));
}

char upperAnsi(char c)
{
    unsigned char other = 0;
    return letterCase(static_cast<unsigned char>(c), &other) == 2 ? char(other) : c;
}

char lowerAnsi(char c)
{
    unsigned char other = 0;
    return letterCase(static_cast<unsigned char>(c), &other) == 1 ? char(other) : c;
}

QByteArray upperAnsi(const QByteArray& s)
{
    QByteArray out = s;
    for (char& c : out)
        c = upperAnsi(c);
    return out;
}

QByteArray ProperCaseTitle(const QByteArray& s)
{
    if (s.isEmpty())
        return {};
    QByteArray text = s + ' ';
    bool wordStart = true;
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        c = wordStart ? upperAnsi(c) : lowerAnsi(c);
        wordStart = isTitleBreak(b);
    }
    for (const char* word : {" I ", " II ", " III ", " IV ", " V ", " GP "})
        keepWordCase(text, QByteArray(word));
    return text;
}

QString ProperCaseTitle(const QString& s)
{
    if (canEncode(s))
        return toText(ProperCaseTitle(fromText(s)));
    // Characters outside the 8-bit set keep their case and break no word.
    QString text = s;
    QByteArray bytes(text.size(), 'x');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString one(text.at(i));
        if (canEncode(one))
            bytes[i] = fromText(one).at(0);
    }
    const QByteArray cased = ProperCaseTitle(bytes);
    QString out = toText(cased);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!canEncode(QString(text.at(i))))
            out[i] = text.at(i);
    }
    return out;
}

QByteArray LongToBytes(quint64 value, int count, bool msbFirst)
{
    Q_ASSERT(count >= 0 && count <= 8);
    QByteArray out;
    // No byte to fill: nothing can overflow.
    if (count <= 0)
        return out;
    Q_ASSERT(count == 8 || value < (quint64(1) << (8 * count)));
    out.resize(count);
    for (int i = 0; i < count; ++i) {
        const char b = char((value >> (8 * i)) & 0xFF);
        out[msbFirst ? count - 1 - i : i] = b;
    }
    return out;
}

quint64 BytesToNumber(const QByteArray& s)
{
    quint64 value = 0;
    for (const char c : s)
        value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

QByteArray XorScramble(const QByteArray& s, int seed)
{
    platform::SeededRandom random(-static_cast<std::int64_t>(seed));
    QByteArray out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int key = static_cast<int>(256.0 * random.next());
        out[i] = char(static_cast<unsigned char>(s.at(i)) ^ key);
    }
    return out;
}

namespace {

struct NameOrder
{
    QLocale locale = QLocale::c();
    std::optional<QCollator> collator;
    std::array<char16_t, 128> asciiWeights{};
    // The locale the collator was made for.
    QLocale icuLocale = QLocale::c();
    bool asciiWeightsDecide = false;
};

void buildAsciiWeights(const QCollator& collator, std::array<char16_t, 128>& weights)
{
    QStringList chars;
    for (char16_t c = 0; c < 128; ++c)
        chars.append(QString(QChar(c)));
    std::stable_sort(chars.begin(), chars.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    // QCollator puts "" before every other text, ignored characters too: whether the lowest
    // characters are ignored shows when one follows a character that is not.
    const QString& highest = chars.last();
    char16_t weight = collator.compare(highest + chars.first(), highest) == 0 ? 0 : 1;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (i > 0 && collator.compare(chars.at(i), chars.at(i - 1)) != 0)
            ++weight;
        weights[chars.at(i).at(0).unicode()] = weight;
    }
}

// An ICU collator of a locale, opened by the name QCollator gives ICU for it.
class IcuCollator
{
public:
    explicit IcuCollator(const QLocale& locale)
    {
        const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open(name.constData(), &status);
        if (U_FAILURE(status) && m_collator) {
            ucol_close(m_collator);
            m_collator = nullptr;
        }
    }
    ~IcuCollator()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    IcuCollator(const IcuCollator&) = delete;
    IcuCollator& operator=(const IcuCollator&) = delete;

    // False when the collator did not open or refused a setting.
    bool set(UColAttribute attribute, UColAttributeValue value)
    {
        UErrorCode status = U_ZERO_ERROR;
        if (m_collator)
            ucol_setAttribute(m_collator, attribute, value, &status);
        return m_collator && U_SUCCESS(status);
    }

    int compare(QStringView a, QStringView b) const
    {
        const auto* x = reinterpret_cast<const UChar*>(a.utf16());
        const auto* y = reinterpret_cast<const UChar*>(b.utf16());
        return ucol_strcoll(m_collator, x, int32_t(a.size()), y, int32_t(b.size()));
    }

    UCollator* get() const { return m_collator; }

private:
    UCollator* m_collator = nullptr;
};

// The collator's classes of the ASCII characters, numbered in its order: 0 for the characters
// equal to "" (ignored), then 1 up.
std::array<char16_t, 128> asciiClasses(const IcuCollator& collator)
{
    std::vector<QString> strings{QString()};
    for (char16_t c = 0; c < 128; ++c)
        strings.push_back(QString(QChar(c)));
    std::vector<int> order(strings.size());
    std::iota(order.begin(), order.end(), 0);
    auto compare = [&](int a, int b) { return collator.compare(strings[a], strings[b]); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::array<char16_t, 128> classes{};
    char16_t number = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && compare(order[k - 1], order[k]) != 0)
            ++number;
        // "" sorts first: its class is 0 whether or not a character shares it.
        if (order[k] > 0)
            classes[std::size_t(order[k] - 1)] = number;
    }
    return classes;
}

// Whether an element of the set is made of ASCII characters alone.
bool holdsAsciiText(const USet* set)
{
    const int32_t items = uset_getItemCount(set);
    for (int32_t i = 0; i < items; ++i) {
        UChar32 first = 0;
        UChar32 last = 0;
        std::array<UChar, 64> text{};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            uset_getItem(set, i, &first, &last, text.data(), int32_t(text.size()), &status);
        if (U_FAILURE(status) || (length == 0 && first < 0x80))
            return true;
        if (length > 0 &&
            std::all_of(text.begin(), text.begin() + length, [](UChar u) { return u < 0x80; }))
            return true;
    }
    return false;
}

// Whether the locale's tailoring changes an ASCII character or a text of ASCII characters
// alone (a contraction, a context); true when ICU cannot tell. The language-neutral order has
// no contraction, expansion or context made of ASCII characters alone, so together these
// leave each ASCII character one collation element in any text of them.
bool tailorsAscii(const IcuCollator& collator)
{
    UErrorCode status = U_ZERO_ERROR;
    USet* tailored = ucol_getTailoredSet(collator.get(), &status);
    const bool found = U_FAILURE(status) || !tailored || holdsAsciiText(tailored);
    if (tailored)
        uset_close(tailored);
    return found;
}

// Texts whose order differs between common tailorings: QCollator and the ICU collator that
// stands for it must agree on each pair, or the ICU one is not the collator in use.
bool agreesWithQCollator(const IcuCollator& icu, const QCollator& collator)
{
    static const char16_t* const probes[] = {
        u"a",      u"aa",     u"az",     u"b",      u"c",      u"ch",     u"ci",     u"cs",
        u"cz",     u"d",      u"dz",     u"dzs",    u"h",      u"hz",     u"i",      u"iz",
        u"j",      u"l",      u"ll",     u"lz",     u"n",      u"ng",     u"nz",     u"o",
        u"v",      u"vz",     u"w",      u"y",      u"yz",     u"z",      u"9",      u"10",
        u"a-b",    u"ab",     u"A",      u"_a",     u"\u00e5", u"\u00e4", u"\u00f6", u"\u00f8",
        u"\u00f1", u"\u00fc", u"\u00e6", u"\u00fe", u"\u010d"};
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (std::size_t i = 0; i < std::size(probes); ++i) {
        for (std::size_t j = i + 1; j < std::size(probes); ++j) {
            const QStringView a(probes[i]);
            const QStringView b(probes[j]);
            if (sign(icu.compare(a, b)) != sign(collator.compare(a, b)))
                return false;
        }
    }
    return true;
}

// Whether nameAsciiWeightsDecide() holds for collator, a QCollator of locale made as nameOrder()
// makes it (case-insensitive: secondary strength; numbers digit by digit; punctuation counted),
// whose ASCII weights are weights.
bool provesAsciiWeights(const QLocale& locale, const QCollator& collator,
                        const std::array<char16_t, 128>& weights)
{
    // The same collator through ICU, and one that compares base letters alone.
    IcuCollator same(locale);
    IcuCollator primary(locale);
    const bool opened =
        same.set(UCOL_NORMALIZATION_MODE, UCOL_ON) && same.set(UCOL_STRENGTH, UCOL_SECONDARY) &&
        same.set(UCOL_NUMERIC_COLLATION, UCOL_OFF) &&
        same.set(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE) &&
        primary.set(UCOL_NORMALIZATION_MODE, UCOL_ON) && primary.set(UCOL_STRENGTH, UCOL_PRIMARY) &&
        primary.set(UCOL_CASE_LEVEL, UCOL_OFF) && primary.set(UCOL_NUMERIC_COLLATION, UCOL_OFF) &&
        primary.set(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE);
    if (!opened || !agreesWithQCollator(same, collator) || tailorsAscii(same))
        return false;
    // Each ASCII character is then one collation element. The weights stand for its primary
    // weight when characters of one primary weight share every level the collator compares
    // (no case level, no secondary difference) and the ignored ones are those of no weight.
    return asciiClasses(same) == weights && asciiClasses(primary) == weights;
}

const NameOrder& nameOrder()
{
    thread_local NameOrder order;
    const QLocale user;
    if (!order.collator || user != order.locale) {
        order.locale = user;
        // English has no tailoring of its own: its order is the language-neutral one.
        const QLocale ordered = user.language() == QLocale::C ? QLocale(QLocale::English) : user;
        order.icuLocale = ordered;
        order.collator.emplace(ordered);
        order.collator->setCaseSensitivity(Qt::CaseInsensitive);
        buildAsciiWeights(*order.collator, order.asciiWeights);
        order.asciiWeightsDecide = provesAsciiWeights(ordered, *order.collator, order.asciiWeights);
    }
    return order;
}

} // namespace

const QCollator& nameCollator()
{
    return *nameOrder().collator;
}

const std::array<char16_t, 128>& nameAsciiWeights()
{
    return nameOrder().asciiWeights;
}

bool nameAsciiWeightsDecide()
{
    return nameOrder().asciiWeightsDecide;
}

bool nameOrderListsAsciiContractions()
{
    IcuCollator collator(nameOrder().icuLocale);
    if (!collator.get())
        return true;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    UErrorCode status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(collator.get(), contractions, expansions, true, &status);
    const bool found =
        U_FAILURE(status) || holdsAsciiText(contractions) || holdsAsciiText(expansions);
    uset_close(contractions);
    uset_close(expansions);
    return found;
}

int textCompare(const QString& a, const QString& b)
{
    return nameCollator().compare(a, b);
}

int textCompare(QStringView a, QStringView b)
{
    return nameCollator().compare(a, b);
}

std::vector<quint32> ShellSortOrder(const std::vector<QStringView>& names)
{
    // The keys, blanks removed, end to end in one buffer.
    const TextColumn keys = TextColumn::copyOf(names, QLatin1Char(' '));
    return shellSortOrder({keys.views()});
}

std::vector<quint32> ShellSortOrderUtf8(const std::vector<QByteArrayView>& names)
{
    const TextColumn keys = TextColumn::copyOfUtf8(names, QLatin1Char(' '));
    return shellSortOrder({keys.views()});
}

void ShellSortStrings(QStringList& arr)
{
    if (arr.size() < 2)
        return;
    putInOrder(arr, ShellSortOrder({arr.cbegin(), arr.cend()}));
}

} // namespace quillon::cart
