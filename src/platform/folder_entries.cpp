#include "platform/folder_entries.h"

#include "platform/file_system.h"
#include "platform/text_rules.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <future>
#include <optional>

namespace quillon::platform {

namespace {

// What an entry of unknown type, or a link, is: looked up beside the folder's other entries.
bool isRegularFile(int folder, const char* name, unsigned char type)
{
    struct stat st
    {
    };
    if (type == DT_UNKNOWN) {
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISREG(st.st_mode))
            return true;
        if (!S_ISLNK(st.st_mode))
            return false;
    }
    // A link: its target decides; a dangling one fails here.
    return ::fstatat(folder, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// What the thread of a read ahead answers: the folder it read, and its names (none when it
// could not be read).
struct ReadAheadResult
{
    QString folder;
    std::optional<FolderNames> names;
};

std::future<ReadAheadResult>& readAhead()
{
    static std::future<ReadAheadResult> ahead;
    return ahead;
}

bool readNow(const QString& folder, FolderNames& names);

} // namespace

void readRegularFilesAhead(std::function<QString()> folderOf)
{
    dropReadAhead();
    readAhead() = std::async(std::launch::async, [folderOf = std::move(folderOf)] {
        ReadAheadResult result{folderOf(), std::nullopt};
        if (!result.folder.isEmpty()) {
            result.names.emplace();
            if (!readNow(result.folder, *result.names))
                result.names.reset();
        }
        return result;
    });
}

void dropReadAhead()
{
    if (readAhead().valid())
        readAhead().get();
}

bool readRegularFiles(const QString& folder, FolderNames& names)
{
    if (readAhead().valid()) {
        ReadAheadResult read = readAhead().get();
        if (read.folder == folder) {
            names = read.names ? std::move(*read.names) : FolderNames();
            return read.names.has_value();
        }
    }
    return readNow(folder, names);
}

namespace {

// A big folder's names are kept in the user's cache with what the folder was when they were
// read: its identity and its modification and change times, which every entry made, removed or
// renamed in it moves on. While the folder still has them, its names are read from there: the
// system's reading of a folder of 100,000 entries takes longer than the program's start.
constexpr qsizetype kKeptFrom = 4096;
// Times that close to the reading may stand for changes made after it in the same tick.
constexpr qint64 kSettledSeconds = 2;
constexpr char kKeptMagic[] = "quillon folder names 1\n";

struct FolderStamp
{
    qint64 device = 0;
    qint64 inode = 0;
    qint64 modified = 0;
    qint64 modifiedNs = 0;
    qint64 changed = 0;
    qint64 changedNs = 0;
    qint64 readAt = 0;

    bool sameFolderAs(const FolderStamp& other) const
    {
        return device == other.device && inode == other.inode && modified == other.modified &&
               modifiedNs == other.modifiedNs && changed == other.changed &&
               changedNs == other.changedNs;
    }
    bool settled() const { return std::max(modified, changed) + kSettledSeconds <= readAt; }
};

std::optional<FolderStamp> stampOf(int fd)
{
    struct stat st
    {
    };
    struct statfs fs
    {
    };
    if (::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0)
        return std::nullopt;
    // Only local file systems whose folders' times follow every change made to them.
    switch (quint64(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // f2fs
        break;
    default:
        return std::nullopt;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return FolderStamp{qint64(st.st_dev),         qint64(st.st_ino),
                       qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
                       qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec),
                       qint64(now.tv_sec)};
}

QString keptNamesPath()
{
    QString cache = QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"));
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/quillon/folder-names");
}

template <typename T> void putValue(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> bool takeValue(QByteArrayView& in, T& value)
{
    if (in.size() < qsizetype(sizeof value))
        return false;
    std::memcpy(&value, in.data(), sizeof value);
    in = in.sliced(sizeof value);
    return true;
}

void keepNames(const QString& folder, const FolderStamp& stamp, const FolderNames& names)
{
    const QByteArray path = QFile::encodeName(folder);
    QByteArray out(kKeptMagic);
    putValue(out, quint32(path.size()));
    out.append(path);
    for (const qint64 v : {stamp.device, stamp.inode, stamp.modified, stamp.modifiedNs,
                           stamp.changed, stamp.changedNs, stamp.readAt})
        putValue(out, v);
    putValue(out, quint32(names.ends.size()));
    out.append(reinterpret_cast<const char*>(names.ends.data()),
               qsizetype(names.ends.size() * sizeof(quint32)));
    out.append(names.bytes);
    // Written apart and renamed over the old: a reader finds the old names or the new, whole.
    const QString kept = keptNamesPath();
    QDir().mkpath(QFileInfo(kept).path());
    const QString part = kept + QStringLiteral(".part-%1").arg(::getpid());
    QFile file(part);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size() &&
        file.flush()) {
        file.close();
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(kept).constData()) == 0)
            return;
    }
    QFile::remove(part);
}

// The names kept of folder when the folder is still as it was then.
bool keptNames(const QString& folder, const FolderStamp& now, FolderNames& names)
{
    QFile file(keptNamesPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    QByteArrayView in(all);
    const QByteArrayView magic(kKeptMagic);
    if (!in.startsWith(magic))
        return false;
    in = in.sliced(magic.size());
    const QByteArray path = QFile::encodeName(folder);
    quint32 pathSize = 0;
    if (!takeValue(in, pathSize) || pathSize != quint32(path.size()) || !in.startsWith(path))
        return false;
    in = in.sliced(pathSize);
    FolderStamp then;
    for (qint64* v : {&then.device, &then.inode, &then.modified, &then.modifiedNs, &then.changed,
                      &then.changedNs, &then.readAt})
        if (!takeValue(in, *v))
            return false;
    quint32 count = 0;
    if (!then.sameFolderAs(now) || !then.settled() || !takeValue(in, count) ||
        in.size() < qsizetype(count) * qsizetype(sizeof(quint32)))
        return false;
    std::vector<quint32> ends(count);
    std::memcpy(ends.data(), in.data(), count * sizeof(quint32));
    in = in.sliced(qsizetype(count) * qsizetype(sizeof(quint32)));
    // The ends must climb to the end of the bytes, or the file is not what this wrote.
    quint32 previous = 0;
    for (const quint32 end : ends) {
        if (end < previous)
            return false;
        previous = end;
    }
    if (previous != quint32(in.size()))
        return false;
    names.bytes = in.toByteArray();
    names.ends = std::move(ends);
    return true;
}

bool readNow(const QString& folder, FolderNames& names)
{
    names = {};
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    const std::optional<FolderStamp> stamp = stampOf(fd);
    if (stamp && keptNames(folder, *stamp, names)) {
        ::closedir(dir);
        return true;
    }
    // Names of links, or of entries of unknown type, may change without the folder: none such
    // is kept.
    bool onlyFiles = true;
    // The folder's own size is near the bytes its names take: room for them is made once.
    struct stat st
    {
    };
    std::size_t room = 1 << 16;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        room = std::clamp<std::size_t>(std::size_t(st.st_size), room, std::size_t(1) << 28);
    names.bytes.reserve(qsizetype(room));
    names.ends.reserve(room / 32);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        const unsigned char type = entry->d_type;
        if (type != DT_REG &&
            !((type == DT_LNK || type == DT_UNKNOWN) && isRegularFile(fd, name, type)))
            continue;
        onlyFiles = onlyFiles && type == DT_REG;
        names.bytes.append(name, qsizetype(std::strlen(name)));
        names.ends.push_back(quint32(names.bytes.size()));
    }
    ::closedir(dir);
    // A name that text cannot hold is left out; as a rule there is none, and nothing moves.
    // Only the names that hold a byte of 0x80 or more need a look.
    std::vector<qsizetype> dropped;
    qsizetype name = 0;
    for (qsizetype at = text_rules::firstNonAscii(names.bytes); at < names.bytes.size();) {
        while (names.ends[std::size_t(name)] <= quint32(at))
            ++name;
        if (!fileNameSurvivesText(names.at(name)))
            dropped.push_back(name);
        at = text_rules::firstNonAscii(names.bytes, names.ends[std::size_t(name)]);
    }
    const bool keep = stamp && stamp->settled() && onlyFiles && names.size() >= kKeptFrom;
    if (dropped.empty()) {
        if (keep)
            keepNames(folder, *stamp, names);
        return true;
    }
    FolderNames kept;
    kept.bytes.reserve(names.bytes.size());
    kept.ends.reserve(names.ends.size());
    auto next = dropped.cbegin();
    for (qsizetype k = 0; k < names.size(); ++k) {
        if (next != dropped.cend() && *next == k) {
            ++next;
            continue;
        }
        kept.bytes.append(names.at(k));
        kept.ends.push_back(quint32(kept.bytes.size()));
    }
    names = std::move(kept);
    if (keep)
        keepNames(folder, *stamp, names);
    return true;
}

} // namespace

} // namespace quillon::platform
