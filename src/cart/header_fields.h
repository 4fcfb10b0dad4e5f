#pragma once

#include "platform/binary_file.h"

#include <QByteArray>
#include <QString>

// Decoders of the cartridge header fields at cartridge offsets 0x100 to 0x1FF. Each reads its
// field through the image's layout, so they work alike on every layout; header bytes become
// text through the Ansi codec.
namespace quillon::cart {

// Logical positions (cartridge offset + 1) and sizes of the header fields.
inline constexpr qint64 kConsoleNamePos = 0x101;
inline constexpr qint64 kCopyrightPos = 0x111;
inline constexpr qint64 kCopyrightSize = 16;
inline constexpr qint64 kDomesticNamePos = 0x121;
inline constexpr qint64 kOverseasNamePos = 0x151;
inline constexpr qint64 kGameNameSize = 48;
inline constexpr qint64 kProductTypePos = 0x181;
inline constexpr qint64 kProductCodePos = 0x184;
inline constexpr qint64 kProductCodeSize = 8;
inline constexpr qint64 kRomVersionPos = 0x18D;
inline constexpr qint64 kHeaderChecksumPos = 0x18F;
inline constexpr qint64 kIoDevicesPos = 0x191;
inline constexpr qint64 kIoDevicesSize = 16;
inline constexpr qint64 kRomRangePos = 0x1A1;
inline constexpr qint64 kSramRangePos = 0x1B5;
inline constexpr qint64 kCountriesPos = 0x1F1;
inline constexpr qint64 kCountriesSize = 3;

inline const QString kNotFound = QStringLiteral("NOT FOUND");

// which 0: the domestic name, otherwise the overseas one. NULs and outer blanks removed; raw
// gives that text as stored, otherwise it is title-cased (with a blank appended) when printable,
// else "NOT FOUND".
QString GetGameName(const platform::BinaryFile& file, int which, bool raw);
// Country names joined by "," ("Japan,USA"), or "NOT FOUND".
QString GetCountryNames(const platform::BinaryFile& file);
// "Game", "Educational" or "Unknown".
QString GetProductType(const platform::BinaryFile& file);
// The 8 product-code bytes and the 2 version bytes as they stand, NULs and blanks kept.
QString GetProductCode(const platform::BinaryFile& file);
QString GetRomVersion(const platform::BinaryFile& file);
// The stored checksum, 0 to 65535; 0 when both bytes are blanks or the file is no image.
int GetHeaderChecksum(const platform::BinaryFile& file);
// Device names joined by ","; an unlisted letter adds ", Unknown (X)". NULs are dropped.
QString GetIoDevices(const platform::BinaryFile& file);
// |ROM end - ROM start| + 1 in bytes; 0 for a file that is no image.
qint64 GetHeaderRomSize(const platform::BinaryFile& file);
// Backup RAM start and end addresses, read unsigned; both 0 for a blank field.
void GetSramRange(const platform::BinaryFile& file, quint64& start, quint64& end);

// The same decoders on field bytes already read (used by the ones above).
QString countryNamesOf(const QByteArray& field);
QString ioDevicesOf(const QByteArray& field);
QString gameNameOf(const QByteArray& field, bool raw);
qint64 romSizeOf(const QByteArray& field);
void sramRangeOf(const QByteArray& field, quint64& start, quint64& end);

} // namespace quillon::cart
