#include "platform/folder_entries.h"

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

bool isAscii(const char* bytes, std::size_t size)
{
    // Eight bytes at a time: a byte of 0x80 or more sets its top bit.
    quint64 any = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
    }
    for (; i < size; ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

// Writes the name at out as QFile::decodeName reads it, and answers the characters written (no
// more than its bytes); ASCII bytes read the same in Latin-1, faster. -1 when the bytes do not
// survive the trip: the text would name another file, or none.
qsizetype decodeInto(QByteArrayView bytes, char16_t* out)
{
    if (isAscii(bytes.data(), std::size_t(bytes.size()))) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = static_cast<unsigned char>(bytes[i]);
        return bytes.size();
    }
    const QString text = QString::fromLocal8Bit(bytes);
    if (text.size() > bytes.size() ||
        (text.contains(QChar::ReplacementCharacter) && QFile::encodeName(text) != bytes))
        return -1;
    std::copy(text.utf16(), text.utf16() + text.size(), out);
    return text.size();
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
    // The names are gathered first and decoded after the folder is read: the system's reading
    // of the folder goes on undisturbed.
    std::vector<char> bytes;
    std::vector<quint32> ends;
    bytes.reserve(room);
    ends.reserve(room / 32);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        const unsigned char type = entry->d_type;
        if (type != DT_REG &&
            !((type == DT_LNK || type == DT_UNKNOWN) && isRegularFile(fd, name, type)))
            continue;
        bytes.insert(bytes.end(), name, name + std::strlen(name));
        ends.push_back(quint32(bytes.size()));
    }
    ::closedir(dir);
    // UTF-8 takes no fewer bytes than UTF-16 takes characters: the bytes' count is room enough.
    names.chars.resize(qsizetype(bytes.size()));
    char16_t* const out = reinterpret_cast<char16_t*>(names.chars.data());
    qsizetype used = 0;
    names.ends.reserve(ends.size());
    quint32 start = 0;
    for (const quint32 end : ends) {
        const QByteArrayView name(bytes.data() + start, qsizetype(end - start));
        start = end;
        if (const qsizetype written = decodeInto(name, out + used); written >= 0) {
            used += written;
            names.ends.push_back(quint32(used));
        }
    }
    names.chars.truncate(used);
    return true;
}

} // namespace

} // namespace quillon::platform
