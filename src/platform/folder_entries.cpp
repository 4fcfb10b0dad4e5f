#include "platform/folder_entries.h"

#include "platform/text_rules.h"

#include <QByteArrayView>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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

// Whether the name's bytes survive the trip to text and back as QFile::decodeName and
// encodeName make it: a text that does not would name another file, or none.
bool survivesText(QByteArrayView bytes)
{
    if (text_rules::isAscii(bytes))
        return true;
    const QString text = QFile::decodeName(bytes.toByteArray());
    return !text.contains(QChar::ReplacementCharacter) || QFile::encodeName(text) == bytes;
}

// The folder read ahead, and what its thread answers: the names, none when it could not be
// read.
struct ReadAhead
{
    QString folder;
    std::future<std::optional<FolderNames>> names;
};

ReadAhead& readAhead()
{
    static ReadAhead ahead;
    return ahead;
}

bool readNow(const QString& folder, FolderNames& names);

} // namespace

void readRegularFilesAhead(const QString& folder)
{
    dropReadAhead();
    ReadAhead& ahead = readAhead();
    ahead.folder = folder;
    ahead.names = std::async(std::launch::async, [folder] {
        std::optional<FolderNames> names(std::in_place);
        if (!readNow(folder, *names))
            names.reset();
        return names;
    });
}

void dropReadAhead()
{
    ReadAhead& ahead = readAhead();
    if (ahead.names.valid())
        ahead.names.wait();
    ahead = {};
}

bool readRegularFiles(const QString& folder, FolderNames& names)
{
    ReadAhead& ahead = readAhead();
    if (ahead.names.valid() && ahead.folder == folder) {
        std::optional<FolderNames> read = ahead.names.get();
        ahead = {};
        names = read ? std::move(*read) : FolderNames();
        return read.has_value();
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
        if (!survivesText(names.at(name)))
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
