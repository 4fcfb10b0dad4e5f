#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// ZIP archives written byte by byte, so a test can hold names and flags that no tool would
// write ("../evil.bin", encrypted flags, unsupported methods, a wrong CRC).
namespace quillon::test {

struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    uint16_t method = 0; // 0 stored, 8 deflate (data compressed here), others written as given
    bool encrypted = false;
    bool wrongCrc = false;
};

inline uint32_t crc32Of(const QByteArray& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= uint8_t(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putLe(QByteArray& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Raw deflate data: qCompress gives a 4-byte length, a zlib header and an Adler trailer.
inline QByteArray rawDeflate(const QByteArray& data)
{
    const QByteArray z = qCompress(data, 9);
    return z.mid(6, z.size() - 10);
}

inline QByteArray makeZip(const QList<ZipEntry>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntry& e : entries) {
        const QByteArray stored = e.method == 8 ? rawDeflate(e.data) : e.data;
        const uint32_t crc = crc32Of(e.data) ^ (e.wrongCrc ? 0x5A5A5A5Au : 0u);
        const uint16_t flags = e.encrypted ? 1 : 0;
        const uint32_t offset = uint32_t(out.size());
        auto common = [&](QByteArray& h) {
            putLe(h, 20, 2); // version needed
            putLe(h, flags, 2);
            putLe(h, e.method, 2);
            putLe(h, 0x6000, 2);                     // 12:00
            putLe(h, (44u << 9) | (3 << 5) | 15, 2); // 2024-03-15
            putLe(h, crc, 4);
            putLe(h, uint32_t(stored.size()), 4);
            putLe(h, uint32_t(e.data.size()), 4);
            putLe(h, uint32_t(e.name.size()), 2);
            putLe(h, 0, 2); // extra length
        };
        putLe(out, 0x04034b50, 4);
        common(out);
        out.append(e.name);
        out.append(stored);

        putLe(central, 0x02014b50, 4);
        putLe(central, 20, 2); // made by
        common(central);
        putLe(central, 0, 2); // comment length
        putLe(central, 0, 2); // disk
        putLe(central, 0, 2); // internal attributes
        putLe(central, 0, 4); // external attributes
        putLe(central, offset, 4);
        central.append(e.name);
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out.append(central);
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, uint32_t(entries.size()), 2);
    putLe(out, uint32_t(entries.size()), 2);
    putLe(out, uint32_t(central.size()), 4);
    putLe(out, centralOffset, 4);
    putLe(out, 0, 2);
    return out;
}

// Entries of the given names, each holding its own name as data.
inline QByteArray makeZipOfNames(const QList<QByteArray>& names)
{
    QList<ZipEntry> entries;
    for (const QByteArray& name : names)
        entries.append({name, "data of " + name});
    return makeZip(entries);
}

} // namespace quillon::test
