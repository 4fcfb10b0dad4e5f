#pragma once

#include "platform/binary_file.h"

#include <QString>

// Split SMD sets: volumes base1, base2, ... in one folder, where base is a volume's path up to
// and including the last "." of its file name.
namespace quillon::cart {

// The base of the set that path belongs to; a file name without "." gets one appended.
QString splitSetBase(const QString& path);
// Path of volume n (from 1) of the set that path belongs to.
QString splitVolumePath(const QString& path, int n);

// Volumes of the set of path: the walk stops after the first missing or unreadable volume
// (not counted) or at the first volume whose split flag is 0 or that is too short to hold one
// (counted).
int CountSplitVolumes(const QString& path);
// Bytes of all volumes from 1 up to the first missing one, less one SMD header for each
// volume after the first; split flags are not looked at, and no volume at all gives 512.
qint64 GetSplitSetSize(const QString& path);

// Megabits of bytes: bytes * 8 \ 1,048,576.
qint64 megabitsOf(qint64 bytes);
// Size in megabits: of the whole set path belongs to for "1" and "1*", else of the open file.
qint64 GetRomSizeMbits(const platform::BinaryFile& file, const QString& path, const QString& type);

} // namespace quillon::cart
