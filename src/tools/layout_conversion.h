#pragma once

#include "platform/binary_file.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Writing an image in another copier layout: plain binary, interleaved SMD or Multi Game
// Doctor. The source is only read; the target is a fresh, empty file.
namespace quillon::tools {

// Target extensions of the three conversions.
inline const QString kExtBin = QStringLiteral("bin");
inline const QString kExtSmd = QStringLiteral("smd");
inline const QString kExtMd = QStringLiteral("md");

// The type code ("BIN", "SMD", "MD") of a target extension; "" for any other text.
QString conversionTargetType(const QString& extension);

// sourcePath with the extension of its file name replaced by extension; a file name without
// "." gets "." and the extension appended (a "." in a folder name is never taken).
QString conversionTargetPath(const QString& sourcePath, const QString& extension);

// Free bytes a conversion of a source of sourceLength bytes asks for.
inline qint64 conversionSpaceNeeded(qint64 sourceLength)
{
    return sourceLength + 512;
}

struct ConversionSteps
{
    // After each 16 KB block: the percentage done, 0 to 100; the last block gives 100.
    std::function<void(int percent)> progress;
    // SMD target: once its header is written, before the first block.
    std::function<void()> headerWritten;
};

// Writes the image in source, of type sourceType ("BIN", "SMD" or "MD"), to target in the
// layout of targetExtension. Cartridge data are whole 16 KB blocks; a partial last block is
// carried over whole: into an SMD target it is padded with zero bytes to a block, out of an
// SMD source it is read as a full block (zero bytes past the end). Every byte of a plain or
// MD source reaches the target. False, with error set, when a read or write fails or the
// pair of layouts is no conversion.
bool ConvertRom(const platform::BinaryFile& source, const QString& sourceType,
                const QString& targetExtension, platform::BinaryFile& target,
                const ConversionSteps& steps = {}, QString* error = nullptr);

// Multi Game Doctor order to plain order, for data of any length: in MD order the bytes of the
// odd 0-based plain offsets come first, then those of the even offsets.
QByteArray plainFromMd(const QByteArray& md);

} // namespace quillon::tools
