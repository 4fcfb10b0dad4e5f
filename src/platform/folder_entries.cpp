#include "platform/folder_entries.h"

#include <QByteArrayView>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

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

bool isAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// The name as QFile::decodeName reads it, without its copy of the bytes; ASCII bytes read the
// same in Latin-1, faster. Empty when the bytes do not survive the trip: the text would name
// another file, or none.
QString decodedName(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString text = QString::fromLocal8Bit(bytes);
    if (text.contains(QChar::ReplacementCharacter) && QFile::encodeName(text) != bytes)
        return QString();
    return text;
}

} // namespace

bool forEachRegularFile(const QString& folder, const std::function<void(QString&& name)>& take)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    // The names are gathered first and decoded after the folder is read: the system's reading
    // of the folder goes on undisturbed.
    QByteArray names;
    std::vector<qsizetype> ends;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        const unsigned char type = entry->d_type;
        if (type != DT_REG &&
            !((type == DT_LNK || type == DT_UNKNOWN) && isRegularFile(fd, name, type)))
            continue;
        names.append(name, qsizetype(std::strlen(name)));
        ends.push_back(names.size());
    }
    ::closedir(dir);
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        const QByteArrayView bytes(names.constData() + start, end - start);
        start = end;
        if (QString text = decodedName(bytes); !text.isEmpty())
            take(std::move(text));
    }
    return true;
}

} // namespace quillon::platform
