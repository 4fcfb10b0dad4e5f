/*
 * Converts between 8-bit text and UTF-16 one unit at a time, so the length is the same on both
 * sides. Bytes outside 0x80 to 0x9F equal their code point; kHigh serves the rest, indexed when
 * decoding and searched when encoding.
 */
#include "platform/ansi.h"

#include <array>

namespace quillon::platform::Ansi {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest equal their byte.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The index gives the byte back: 0x20AC is found at 0 and becomes 0x80. U+0080 itself is not
    // in the table and gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[size_t(i)] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString toText(const char* data, qsizetype n)
{
    QString text(n, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return text;
}

QString toText(const QByteArray& bytes)
{
    return toText(bytes.constData(), bytes.size());
}

QByteArray fromText(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteOf(text.at(i).unicode());
        // A character beyond U+FFFF is two UTF-16 units and so becomes two question marks.
        bytes[i] = char(b < 0 ? '?' : b);
    }
    return bytes;
}

bool canEncode(const QString& text)
{
    for (const QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace quillon::platform::Ansi
