#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>

// String and number rules that stored data and the image model rely on: how texts are trimmed,
// cut, searched and read as numbers.
// Positions are 1-based; nothing here throws or reads past an end.
namespace quillon::platform::text_rules {

// Blanks (0x20) only: tabs, CR and LF stay.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QByteArray Trim(const QByteArray& s);

// Mid(s, start, length): a shorter or empty result past the end; length < 0 means the rest.
QString Mid(const QString& s, qsizetype start, qsizetype length = -1);
QByteArray Mid(const QByteArray& s, qsizetype start, qsizetype length = -1);
QString Left(const QString& s, qsizetype n);
QString Right(const QString& s, qsizetype n);

// 1-based position of sub in s from start, 0 when absent; an empty sub is never found.
qsizetype InStr(const QString& s, const QString& sub, qsizetype start = 1,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);
qsizetype InStr(const QByteArray& s, const QByteArray& sub, qsizetype start = 1);
// 1-based position of the last sub in s, 0 when absent.
qsizetype InStrRev(const QString& s, const QString& sub);

// Integer division a \ b: truncates toward zero; 0 when b is 0.
qint64 IntDiv(qint64 a, qint64 b);
// A fraction to the nearest whole number, halves to the even neighbour.
qint64 RoundHalfEven(double value);

// The decimal number a text begins with, blanks anywhere skipped; 0 when there is none.
// An optional sign and one decimal point are taken; no hex, no exponent.
double Val(const QString& s);
// The text, blanks trimmed at both ends, is one or more decimal digits and nothing else.
bool IsNumeric(const QString& s);

// The place of the first byte of 0x80 or more from start on, or the size when there is none.
inline qsizetype firstNonAscii(QByteArrayView bytes, qsizetype start = 0)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = start;
    // Eight bytes at a time: such a byte sets its top bit.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return i;
    return size;
}

// Whether every byte is below 0x80.
inline bool isAscii(QByteArrayView bytes)
{
    return firstNonAscii(bytes) == bytes.size();
}

} // namespace quillon::platform::text_rules
