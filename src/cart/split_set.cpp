/*
 * Finds the numbered volumes of a split image and measures them. The paths are built from
 * splitSetBase(), so any volume of a set leads to the same walk from volume 1. CountSplitVolumes()
 * obeys the split flags and GetSplitSetSize() does not, so the two can cover different volumes.
 */
#include "cart/split_set.h"

#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/file_system.h"

#include <QFileInfo>

namespace quillon::cart {

QString splitSetBase(const QString& path)
{
    const QString name = platform::fileNameOf(path);
    const qsizetype dot = InStrLast(name, QStringLiteral("."));
    if (dot == 0)
        return path + QLatin1Char('.');
    // dot counts from 1, so it is also the number of name characters kept: "dir/game.2" keeps 10 -
    // 6 + 5 = 9, "dir/game.".
    return path.left(path.size() - name.size() + dot);
}

QString splitVolumePath(const QString& path, int n)
{
    return splitSetBase(path) + QString::number(n);
}

int CountSplitVolumes(const QString& path)
{
    const QString base = splitSetBase(path);
    for (int n = 1;; ++n) {
        const QString volume = base + QString::number(n);
        if (!platform::FileOrDirExists(volume, true))
            return n - 1;
        const platform::BinaryFile file(volume, platform::BinaryFile::Mode::Read);
        if (!file.isOpen())
            return n - 1;
        if (file.length() <= kSmdSplitFlagOffset)
            return n;
        // Any flag other than 0 continues the walk, not just kSmdSplitFlag.
        if (file.read(kSmdSplitFlagOffset + 1, 1).at(0) == 0)
            return n;
    }
}

qint64 GetSplitSetSize(const QString& path)
{
    const QString base = splitSetBase(path);
    qint64 total = 0;
    qint64 count = 0;
    for (int n = 1;; ++n) {
        const QString volume = base + QString::number(n);
        if (!platform::FileOrDirExists(volume, true))
            break;
        total += QFileInfo(volume).size();
        ++count;
    }
    // Three volumes of 524800 bytes give 1574400 - 1024 = 1573376.
    return total - kSmdHeaderSize * (count - 1);
}

qint64 megabitsOf(qint64 bytes)
{
    // Rounds down, which absorbs the one header left in a set's size: 1573376 / 131072 gives 12.
    return bytes / (1048576 / 8);
}

qint64 GetRomSizeMbits(const platform::BinaryFile& file, const QString& path, const QString& type)
{
    if (type == kTypeSplitFirst || type == kTypeSplitLater)
        return megabitsOf(GetSplitSetSize(path));
    return megabitsOf(file.length());
}

} // namespace quillon::cart
