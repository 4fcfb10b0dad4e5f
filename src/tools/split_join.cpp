/*
 * Does the arithmetic and the copying behind splitting and joining. For a split, planSplit() works
 * out the sizes, the SplitPlan methods turn a volume number into header, length and source
 * position, and WriteSplitVolumes() writes what they answer. JoinSplitSet() and AppendFiles()
 * share its copy loop, appendRange(), which works with 1-based file positions. Failures travel
 * back as a finished message in error with -1 or false; the two joining functions may then leave
 * target partly written, for the caller to discard.
 */
#include "tools/split_join.h"

#include "cart/split_set.h"

#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/file_change_set.h"
#include "platform/file_system.h"
#include "platform/posix_io.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace quillon::tools {

using platform::BinaryFile;
using platform::ReplacingFile;

namespace {

// Copies are made in pieces of this many bytes.
constexpr qint64 kCopyChunk = 1 << 20;

// error may be null: WriteSplitVolumes(), JoinSplitSet() and AppendFiles() default it to that.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString readFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("The file ") + path + QStringLiteral(" cannot be read") +
           (reason.isEmpty() ? QStringLiteral("!")
                             : QStringLiteral(" (") + reason + QStringLiteral(")!"));
}

// Appends length bytes of source from 1-based position from to the end of target.
bool appendRange(const BinaryFile& source, qint64 from, qint64 length, BinaryFile& target,
                 const QString& targetName, QString* error)
{
    QByteArray buffer;
    // Positions count from 1, so the first free one is length + 1; an empty target starts at 1.
    qint64 at = target.length() + 1;
    for (qint64 done = 0; done < length;) {
        const qint64 n = std::min(kCopyChunk, length - done);
        buffer.resize(n);
        // A short read is a failure too, so a source that ends too early never passes for a
        // complete copy.
        if (source.readInto(from + done, buffer.data(), n) != n) {
            setError(error, readFailure(source.path(), source.errorString()));
            return false;
        }
        if (!target.write(at, buffer)) {
            setError(error, writeFailure(targetName, target.errorString()));
            return false;
        }
        at += n;
        done += n;
    }
    return true;
}

} // namespace

QString replaceRefusal(const QString& path)
{
    const QFileInfo info(path);
    // A path that does not exist is accepted. The flag tested is the file owner's, not that of the
    // user running the program.
    if (!info.exists() || info.permissions().testFlag(QFile::WriteOwner))
        return {};
    return writeFailure(path, platform::systemReason(EACCES));
}

bool openReplacing(ReplacingFile& file, const QString& path, QString* error)
{
    if (const QString refusal = replaceRefusal(path); !refusal.isEmpty()) {
        setError(error, refusal);
        return false;
    }
    if (!file.open()) {
        setError(error, writeFailure(path, file.errorString()));
        return false;
    }
    return true;
}

QString splitBaseName(const QString& folder, const QString& entry)
{
    return cart::splitSetBase(folder + entry);
}

bool SplitPlan::splits() const
{
    // Data of exactly one volume do not split. A volumeSize of 0 or less is turned away here,
    // which keeps planSplit() from dividing by zero.
    return volumeSize > 0 && dataLength > volumeSize;
}

int SplitPlan::volumeCount() const
{
    return int(fullVolumes + (remainder != 0 ? 1 : 0));
}

QByteArray SplitPlan::volumeHeader(int n) const
{
    const bool last = n == volumeCount();
    // Only the shorter last volume has a number above fullVolumes. Its byte 0 takes the count of
    // whole blocks: 65536 data bytes in 16 KB blocks give 65536 / 16384 = 4.
    if (n > fullVolumes) {
        QByteArray header = cart::MakeSmdHeader(0, false);
        header[0] = char((remainder / cart::kSmdBlockSize) % 256);
        return header;
    }
    return cart::MakeSmdHeader(volumeSize / cart::kSmdBlockSize, !last);
}

qint64 SplitPlan::volumeLength(int n) const
{
    return n > fullVolumes ? remainder : volumeSize;
}

qint64 SplitPlan::volumeSourcePos(int n) const
{
    // With 131072-byte volumes and the 512-byte header, volume 3 starts at 512 + 1 + 2 * 131072 =
    // 262657.
    return cart::kSmdHeaderSize + 1 + (n - 1) * volumeSize;
}

SplitPlan planSplit(qint64 sourceLength, qint64 volumeSize)
{
    SplitPlan plan;
    plan.dataLength = sourceLength - cart::kSmdHeaderSize;
    plan.volumeSize = volumeSize;
    if (plan.splits()) {
        // For 327680 data bytes and 131072 per volume: the division gives 2 full volumes, and
        // 327680 - 262144 leaves 65536 for a third. Without a split both fields stay 0, and so
        // does volumeCount().
        plan.fullVolumes = plan.dataLength / volumeSize;
        plan.remainder = plan.dataLength - plan.fullVolumes * volumeSize;
    }
    return plan;
}

int WriteSplitVolumes(const BinaryFile& source, const QString& base, const SplitPlan& plan,
                      QString* error)
{
    // One set of changes: the old volumes give way only once every new one is written.
    platform::FileChangeSet volumes;
    for (int n = 1; n <= plan.volumeCount(); ++n) {
        const QString path = volumePath(base, n);
        BinaryFile* volume = volumes.replace(path);
        if (!volume) {
            setError(error, writeFailure(path, volumes.errorString()));
            return -1;
        }
        // The header goes in first because appendRange() continues from the current end of the
        // volume.
        if (!volume->write(1, plan.volumeHeader(n))) {
            setError(error, writeFailure(path, volume->errorString()));
            return -1;
        }
        if (!appendRange(source, plan.volumeSourcePos(n), plan.volumeLength(n), *volume, path,
                         error))
            return -1;
    }
    if (!volumes.commit()) {
        setError(error, writeFailure(volumes.failedPath(), volumes.errorString()));
        return -1;
    }
    return plan.volumeCount();
}

bool isJoinSource(const QString& target, const QString& selected, const QString& base)
{
    // canonicalFilePath() resolves links and is empty for a missing file, so a missing path in
    // same() never equals the target.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (canonical.isEmpty())
        return false; // no such file yet
    const auto same = [&](const QString& path) {
        return QFileInfo(path).canonicalFilePath() == canonical;
    };
    if (same(selected))
        return true;
    // Stops at the first missing number just as JoinSplitSet() does, so both look at the same
    // volumes.
    for (int n = 1; platform::FileOrDirExists(volumePath(base, n), true); ++n) {
        if (same(volumePath(base, n)))
            return true;
    }
    return false;
}

int JoinSplitSet(const QString& base, BinaryFile& target, const QString& targetName, QString* error)
{
    int joined = 0;
    for (int n = 1;; ++n) {
        const QString path = volumePath(base, n);
        if (!platform::FileOrDirExists(path, true))
            break;
        const BinaryFile volume(path, BinaryFile::Mode::Read);
        if (!volume.isOpen()) {
            setError(error, readFailure(path, volume.errorString()));
            return -1;
        }
        // The first volume brings its header along; the others add their data only.
        const qint64 from = n == 1 ? 1 : cart::kSmdHeaderSize + 1;
        // A later volume shorter than its header would give a negative length: 100 bytes make 100
        // - 512 = -412, raised to 0. It adds no data but is still counted.
        const qint64 length = std::max<qint64>(0, volume.length() - (from - 1));
        if (!appendRange(volume, from, length, target, targetName, error))
            return -1;
        ++joined;
    }
    // The division drops the header: 512 + 20 * 16384 = 328192 bytes give 20 blocks.
    const qint64 blocks = target.length() / cart::kSmdBlockSize;
    if (target.length() > cart::kSmdSplitFlagOffset) {
        const char count = char(blocks > 255 ? 0 : blocks);
        if (!target.write(1, &count, 1) || !target.write(cart::kSmdSplitFlagOffset + 1, "\0", 1)) {
            setError(error, writeFailure(targetName, target.errorString()));
            return -1;
        }
    }
    return joined;
}

QStringList selectedFilesOf(const QString& buffer)
{
    const QChar nul(0);
    const QStringList parts = buffer.split(nul);
    const QString first = parts.value(0);
    QStringList files;
    const QString folder = platform::withTrailingSep(first);
    // The parts "/roms", "a.smd", "b.smd" and an empty one give "/roms/a.smd" and "/roms/b.smd";
    // whatever follows the empty part is ignored.
    for (qsizetype i = 1; i < parts.size() && !parts.at(i).isEmpty(); ++i)
        files << folder + parts.at(i);
    if (files.isEmpty() && !first.isEmpty())
        files << first;
    return files;
}

bool AppendFiles(const QStringList& files, BinaryFile& target, const QString& targetName,
                 QString* error)
{
    for (const QString& path : files) {
        const BinaryFile file(path, BinaryFile::Mode::Read);
        if (!file.isOpen()) {
            setError(error, readFailure(path, file.errorString()));
            return false;
        }
        if (!appendRange(file, 1, file.length(), target, targetName, error))
            return false;
    }
    return true;
}

} // namespace quillon::tools
