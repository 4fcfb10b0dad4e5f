#pragma once

#include "platform/binary_file.h"
#include "platform/file_system.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cutting an interleaved image into a split set, putting a set back together, and appending
// whole files one after the other. Every output is written under a temporary name and takes
// its final name only when complete.
namespace quillon::tools {

// Bytes in a megabit of cartridge data.
inline constexpr qint64 kMegabitBytes = 131072;

// folder (ending in "/") and the entry's name up to and including its last "."; an entry
// without "." gets one, as every reader of split sets expects ("noext" -> "noext.1").
QString splitBaseName(const QString& folder, const QString& entry);

// How an image of sourceLength bytes (its SMD header included) is cut into volumes of
// volumeSize bytes of data each.
struct SplitPlan
{
    qint64 dataLength = 0; // the image less its SMD header
    qint64 volumeSize = 0;
    qint64 fullVolumes = 0;
    qint64 remainder = 0; // data of the last, shorter volume; 0 when the size divides evenly

    // Volumes are written only when the data are larger than one volume.
    bool splits() const;
    int volumeCount() const;
    // The SMD header of volume n (from 1).
    QByteArray volumeHeader(int n) const;
    // Data bytes of volume n and the 1-based source position they start at.
    qint64 volumeLength(int n) const;
    qint64 volumeSourcePos(int n) const;
};

SplitPlan planSplit(qint64 sourceLength, qint64 volumeSize);

// "The file <path> cannot be written (No space left on device)!".
using platform::writeFailure;
// An existing file without its owner's write permission is never replaced, as the system would
// refuse to delete it: the message that refuses path then, "" when path may be replaced.
QString replaceRefusal(const QString& path);
// Opens file, the replacement of path (named so in messages). False, with the reason in error,
// when path may not be replaced or the replacement cannot be made.
bool openReplacing(platform::ReplacingFile& file, const QString& path, QString* error);

// Path of volume n of the set with that base name.
inline QString volumePath(const QString& base, int n)
{
    return base + QString::number(n);
}

// Writes the volumes of plan from source, each header and its stretch of data, replacing
// files of those names all together once every one is written. Answers the number written; on a
// failure error is set, every file is as it was and the answer is -1.
int WriteSplitVolumes(const platform::BinaryFile& source, const QString& base,
                      const SplitPlan& plan, QString* error = nullptr);

// The joined file of the set with that base name.
inline QString joinTargetPath(const QString& base)
{
    return base + QStringLiteral("smd");
}

// True when target is, by its path or through a link, the selected file or an existing volume
// of the set with that base name: a join must not replace a file it reads from.
bool isJoinSource(const QString& target, const QString& selected, const QString& base);

// Appends base1 whole and the data of base2, base3, ... (each less its 512-byte header) to
// target (named targetName in messages), as long as volumes of those names exist, then marks the
// joined header: byte 0 the 16 KB block count of the whole file (0 above 255), byte 2 no split
// flag. Answers the number of volumes appended, -1 with error set when a read or write fails.
int JoinSplitSet(const QString& base, platform::BinaryFile& target, const QString& targetName,
                 QString* error = nullptr);

// The files of an Open dialog's multi-select answer: the folder up to the first NUL, then
// each name ended by a NUL up to an empty one; an answer with no names is one full path.
QStringList selectedFilesOf(const QString& buffer);

// Appends each file whole to target, in order. False with error set on the first failure.
bool AppendFiles(const QStringList& files, platform::BinaryFile& target, const QString& targetName,
                 QString* error = nullptr);

} // namespace quillon::tools
