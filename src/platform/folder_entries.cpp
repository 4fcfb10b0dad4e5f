#include "platform/folder_entries.h"

#include "platform/file_system.h"
#include "platform/text_rules.h"

#include <QByteArrayView>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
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

bool readNow(const QString& folder, FolderNames& names)
{
    names = {};
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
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
    if (dropped.empty())
        return true;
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
    return true;
}

} // namespace

} // namespace quillon::platform
