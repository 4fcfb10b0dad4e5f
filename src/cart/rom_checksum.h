#pragma once

#include "platform/binary_file.h"

#include <QString>

#include <functional>
#include <optional>

// The header checksum an image should hold: the sum of its big-endian 16-bit words from
// cartridge offset 0x200 to the end, modulo 65536, read in the image's own layout.
namespace quillon::cart {

// Told after each 16 KB block (after each half of an MD image): percent done of the file being
// read, and the volume (from 1) for a split set, 0 otherwise. The caller shows it and may let
// pending events run.
using ChecksumProgress = std::function<void(int percent, int volume)>;

// Caption of the progress dialog while volume v of a split set is summed.
QString volumeProgressCaption(int volume);

// Checksum of the image open in file, of type "BIN", "SMD", "MD" or "1"; 0 for any other type,
// without reading. For "1" the volumes of the set that path belongs to are opened read-only one
// after the other in file, which holds the last volume on return (file is left alone when the
// set has no volume). Only whole 16 KB blocks count, except for MD. No progress is told when
// onProgress is empty. std::nullopt when a file cannot be opened or read.
std::optional<int> CalcRomChecksum(platform::BinaryFile& file, const QString& path,
                                   const QString& type, const ChecksumProgress& onProgress = {});

// Sums over bytes in memory, the building blocks of the above.
// Plain order: the sum of the words hi * 256 + lo of each byte pair, mod 65536; n is even.
quint64 plainWordSum(const char* data, qint64 n);
// The sum of the bytes.
quint64 byteSum(const char* data, qint64 n);

} // namespace quillon::cart
