#include "cart/string_helpers.h"

#include "cart/ranked_sort.h"

#include "platform/ansi.h"
#include "platform/seeded_random.h"
#include "platform/text_rules.h"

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
};

void buildAsciiWeights(const QCollator& collator, std::array<char16_t, 128>& weights)
{
    QStringList chars;
    for (char16_t c = 0; c < 128; ++c)
        chars.append(QString(QChar(c)));
    std::stable_sort(chars.begin(), chars.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    char16_t weight = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (collator.compare(chars.at(i), i == 0 ? QString() : chars.at(i - 1)) != 0)
            ++weight;
        weights[chars.at(i).at(0).unicode()] = weight;
    }
}

const NameOrder& nameOrder()
{
    thread_local NameOrder order;
    const QLocale user;
    if (!order.collator || user != order.locale) {
        order.locale = user;
        // English has no tailoring of its own: its order is the language-neutral one.
        order.collator.emplace(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
        order.collator->setCaseSensitivity(Qt::CaseInsensitive);
        buildAsciiWeights(*order.collator, order.asciiWeights);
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
    TextColumn keys;
    qsizetype chars = 0;
    for (const QStringView name : names)
        chars += name.size();
    keys.reserve(qsizetype(names.size()), chars);
    for (const QStringView name : names)
        keys.appendWithout(name, QLatin1Char(' '));
    return shellOrder(rankByKeys({keys.views()}));
}

void ShellSortStrings(QStringList& arr)
{
    if (arr.size() < 2)
        return;
    const std::vector<quint32> order = ShellSortOrder({arr.cbegin(), arr.cend()});
    QStringList sorted;
    sorted.reserve(arr.size());
    for (const quint32 index : order)
        sorted.append(std::move(arr[index]));
    arr = std::move(sorted);
}

} // namespace quillon::cart
