#include "platform/folder_entries.h"

#include <QByteArrayView>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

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

} // namespace

bool forEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& take)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        const unsigned char type = entry->d_type;
        if (type != DT_REG &&
            !((type == DT_LNK || type == DT_UNKNOWN) && isRegularFile(fd, name, type)))
            continue;
        // The decoding of QFile::decodeName, without its copy of the bytes.
        const QByteArrayView bytes(name, qsizetype(std::strlen(name)));
        QString text = QString::fromLocal8Bit(bytes);
        // Bytes that the text cannot hold would name another file, or none.
        if (text.contains(QChar::ReplacementCharacter) && QFile::encodeName(text) != bytes)
            continue;
        take(std::move(text));
    }
    ::closedir(dir);
    return true;
}

} // namespace quillon::platform
