/*
 * Trims, cuts and searches texts by 1-based positions and turns texts and fractions into numbers.
 * Out-of-range arguments lead to a clamped, empty or zero result. The QString and QByteArray
 * versions of Trim and Mid share one template each, so the two kinds of text follow the same
 * rules. No state is kept between calls.
 */
#include "platform/text_rules.h"

#include <cmath>

namespace quillon::platform::text_rules {

namespace {

template <typename S> S trimBlanks(const S& s, bool left, bool right)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (left) {
        while (begin < end && s.at(begin) == ' ')
            ++begin;
    }
    // For an all-blank text begin has already reached end when left is set, so this loop stops at
    // once and the result is empty.
    if (right) {
        while (end > begin && s.at(end - 1) == ' ')
            --end;
    }
    return s.mid(begin, end - begin);
}

template <typename S> S midOf(const S& s, qsizetype start, qsizetype length)
{
    // A start below 1 moves to 1 without shortening length: Mid("abc", 0, 2) gives "ab".
    if (start < 1)
        start = 1;
    if (start > s.size())
        return {};
    if (length < 0)
        return s.mid(start - 1);
    return s.mid(start - 1, length);
}

} // namespace

QString Trim(const QString& s)
{
    return trimBlanks(s, true, true);
}
QString LTrim(const QString& s)
{
    return trimBlanks(s, true, false);
}
QString RTrim(const QString& s)
{
    return trimBlanks(s, false, true);
}
QByteArray Trim(const QByteArray& s)
{
    return trimBlanks(s, true, true);
}

QString Mid(const QString& s, qsizetype start, qsizetype length)
{
    return midOf(s, start, length);
}

QByteArray Mid(const QByteArray& s, qsizetype start, qsizetype length)
{
    return midOf(s, start, length);
}

QString Left(const QString& s, qsizetype n)
{
    // QString::left returns the whole text for a negative n, so that case is caught first.
    return n <= 0 ? QString() : s.left(n);
}

QString Right(const QString& s, qsizetype n)
{
    return n <= 0 ? QString() : s.right(n);
}

qsizetype InStr(const QString& s, const QString& sub, qsizetype start, Qt::CaseSensitivity cs)
{
    if (sub.isEmpty() || start < 1 || start > s.size())
        return 0;
    // indexOf counts from 0 and gives -1 for no match, so adding 1 yields both the position and
    // the 0. For "c" in "abcabc" from 4, it searches from 3, finds 5 and returns 6.
    return s.indexOf(sub, start - 1, cs) + 1;
}

qsizetype InStr(const QByteArray& s, const QByteArray& sub, qsizetype start)
{
    if (sub.isEmpty() || start < 1 || start > s.size())
        return 0;
    return s.indexOf(sub, start - 1) + 1;
}

qsizetype InStrRev(const QString& s, const QString& sub)
{
    if (sub.isEmpty())
        return 0;
    return s.lastIndexOf(sub) + 1;
}

qint64 IntDiv(qint64 a, qint64 b)
{
    return b == 0 ? 0 : a / b;
}

// 2.5 gives 2 and 3.5 gives 4. The value must fit a qint64, since the cast is undefined beyond
// that.
qint64 RoundHalfEven(double value)
{
    // nearbyint follows the default rounding mode, to nearest with ties to even.
    return static_cast<qint64>(std::nearbyint(value));
}

double Val(const QString& s)
{
    // Blanks go first, even between digits: "- 1 2.5x" becomes "-12.5x", builds 1, 12, then 12.5,
    // stops at x and returns -12.5.
    QString compact;
    compact.reserve(s.size());
    for (const QChar c : s) {
        if (c != QLatin1Char(' '))
            compact.append(c);
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < compact.size() && (compact[i] == '-' || compact[i] == '+')) {
        negative = compact[i] == '-';
        ++i;
    }
    double value = 0;
    bool point = false;
    double scale = 0.1;
    for (; i < compact.size(); ++i) {
        const QChar c = compact[i];
        if (c >= '0' && c <= '9') {
            if (point) {
                value += (c.unicode() - '0') * scale;
                scale /= 10;
            } else {
                value = value * 10 + (c.unicode() - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // A second point ends the number as well: "1.2.3" reads as 1.2.
            break;
        }
    }
    return negative ? -value : value;
}

bool IsNumeric(const QString& s)
{
    // Stricter than Val: " 12 " passes, while "-1", "1.5" and "1 2" do not.
    const QString t = Trim(s);
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace quillon::platform::text_rules
