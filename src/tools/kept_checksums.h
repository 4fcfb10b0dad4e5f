#pragma once

#include "platform/binary_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The header checksum field and the checksums a fix replaced, kept in settings section "CRCs"
// under the image's file name as listed (raw bytes, most significant first).
namespace quillon::tools {

inline const QString kCrcsSection = QStringLiteral("CRCs");
// Logical ROM position (1-based) of the two checksum bytes.
inline constexpr qint64 kChecksumPosition = 399;

// A checksum as shown: upper-case hexadecimal without leading zeros (255 gives "FF").
QString checksumHex(int value);

// The two bytes of a checksum, most significant first.
QByteArray checksumBytes(int value);

// The registry key path of section "CRCs".
QString keptChecksumKey();

// Keeps oldChecksum for entryName; the registry's result (0 when written).
qint32 saveKeptChecksum(const QString& entryName, int oldChecksum);
// The kept bytes of entryName; the registry's result (0 when read), value empty otherwise.
qint32 readKeptChecksum(const QString& entryName, QByteArray& value);
// The registry's result (0 when deleted).
qint32 removeKeptChecksum(const QString& entryName);
// Whether a kept value of entryName can be read.
bool hasKeptChecksum(const QString& entryName);

// Writes bytes at the checksum position through the layout of type; empty bytes write nothing.
bool writeChecksumField(platform::BinaryFile& file, const QString& type, const QByteArray& bytes);

// Writes bytes into the checksum field of the image at path (for a split set its first volume),
// both bytes or neither, synced. False with the failure's text in error.
bool WriteChecksum(const QString& path, const QByteArray& bytes, QString* error);

} // namespace quillon::tools
