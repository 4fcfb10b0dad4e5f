#pragma once

#include "platform/binary_file.h"

#include <QByteArray>
#include <QString>

// Copier layouts of cartridge images, their detection and the map from 1-based logical ROM
// positions (plain cartridge order) to 1-based file positions.
namespace quillon::cart {

// Image type codes.
inline const QString kTypeBin = QStringLiteral("BIN");
inline const QString kTypeSmd = QStringLiteral("SMD");
inline const QString kTypeMd = QStringLiteral("MD");
inline const QString kTypeSplitFirst = QStringLiteral("1");
inline const QString kTypeSplitLater = QStringLiteral("1*");
inline const QString kTypeNoRom = QStringLiteral("NOROM");

inline constexpr qint64 kSmdHeaderSize = 512;
inline constexpr qint64 kSmdBlockSize = 16384;
inline constexpr qint64 kSmdHalfBlock = kSmdBlockSize / 2;
// File offset of the split flag in an SMD header.
inline constexpr qint64 kSmdSplitFlagOffset = 2;
inline constexpr char kSmdSplitFlag = 0x40;

// One of "BIN", "SMD", "MD", "1", "1*".
bool isImageType(const QString& type);
// SMD, "1" or "1*": 512-byte header, then interleaved 16 KB blocks.
bool isInterleavedType(const QString& type);

// The type code of an open image. Reads only; a file too short for any layout is "NOROM".
QString GetRomType(const platform::BinaryFile& file);
// The type code from an entry's name: the upper-cased text after its last ".", when that is
// one of the five image codes, else "NOROM".
QString GetRomTypeFromName(const QString& entryName);

// n bytes at logical positions p to p + n - 1, through the layout of the file's detected type;
// "" when n < 1 or the file is no image. Bytes past the end read as 0.
QByteArray ReadRomBytes(const platform::BinaryFile& file, qint64 p, qint64 n);
// The same with the type already known.
QByteArray ReadRomBytes(const platform::BinaryFile& file, qint64 p, qint64 n, const QString& type);
inline const QString kPastEndOfFile =
    QStringLiteral("The file is too short to hold this header field: nothing was written");

// Writes data at logical positions from p through the layout of type; nothing for other types
// or empty data (true). False when the file refuses a write. A plain image grows to hold the
// data; an interleaved one never grows: when a byte would lie past its end nothing is written
// and the file's error text is kPastEndOfFile.
bool WriteRomBytes(const QByteArray& data, platform::BinaryFile& file, qint64 p,
                   const QString& type);

qint64 SmdFilePos(qint64 p);
qint64 MdFilePos(qint64 p, qint64 fileLength);
qint64 MdToRomPos(qint64 q, qint64 fileLength);

// A 16 KB block between SMD order (odd cartridge bytes first) and plain order, in place.
// A block of any other size is left as it is (false).
bool DeinterleaveSmdBlock(QByteArray& block);
bool InterleaveSmdBlock(QByteArray& block);
// The same from in to out, both kSmdBlockSize bytes and not overlapping.
void deinterleaveSmdBlock(const char* in, char* out);
void interleaveSmdBlock(const char* in, char* out);

// The 512-byte SMD header for a count of 16 KB blocks.
QByteArray MakeSmdHeader(qint64 blocks, bool split);

// Long name of a type code or extension, in any letter case.
QString GetFormatName(const QString& type);

} // namespace quillon::cart
