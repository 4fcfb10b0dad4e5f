#pragma once

#include "cart/rom_layout.h"

#include <QByteArray>

#include <cstdint>

// Cartridge images for the tests, built from bytes: one plain image and its other layouts.
namespace quillon::test {

// size bytes of a fixed pseudo-random pattern with "SEGA" at 0x100.
inline QByteArray plainImage(qint64 size, std::uint32_t seed = 1)
{
    QByteArray image(size, '\0');
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        image[i] = char(x >> 24);
    }
    if (size >= 0x104)
        image.replace(0x100, 4, "SEGA");
    return image;
}

// header + interleaved blocks; plain holds whole 16 KB blocks.
inline QByteArray smdImage(const QByteArray& plain, bool split = false)
{
    QByteArray out = cart::MakeSmdHeader(plain.size() / cart::kSmdBlockSize, split);
    for (qint64 at = 0; at + cart::kSmdBlockSize <= plain.size(); at += cart::kSmdBlockSize) {
        QByteArray block = plain.mid(at, cart::kSmdBlockSize);
        cart::InterleaveSmdBlock(block);
        out += block;
    }
    return out;
}

// Odd cartridge offsets in the first half, even ones in the second; plain has even length.
inline QByteArray mdImage(const QByteArray& plain)
{
    const qint64 half = plain.size() / 2;
    QByteArray out(plain.size(), '\0');
    for (qint64 i = 0; i < half; ++i) {
        out[i] = plain.at(2 * i + 1);
        out[half + i] = plain.at(2 * i);
    }
    return out;
}

// Bytes written over plain at a cartridge offset.
inline void putAt(QByteArray& plain, qint64 offset, const QByteArray& bytes)
{
    plain.replace(offset, bytes.size(), bytes);
}

} // namespace quillon::test
