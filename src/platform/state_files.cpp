#include "platform/state_files.h"

#include "platform/file_system.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool fail(QString* error)
{
    if (error)
        *error = systemError();
    return false;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += put;
    }
    return true;
}

void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString journalFolder()
{
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillon/journal");
}

std::optional<FileIdentity> identityOfPath(const QString& path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

QString nameWithIdentity(const QString& folder, const FileIdentity& identity)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return QString();
    QString found;
    while (const dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) != identity.inode)
            continue;
        // A name that does not survive its text would reach another file, or none.
        if (!nameSurvivesText(entry->d_name))
            continue;
        const QString path = QDir(folder).filePath(QFile::decodeName(entry->d_name));
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            quint64(st.st_dev) == identity.device && quint64(st.st_ino) == identity.inode) {
            found = path;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

QString replacementPathOf(const QString& path)
{
    return path + QStringLiteral(".new");
}

bool replaceSynced(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(replacementPathOf(path));
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(error);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        errno = saved;
        return fail(error);
    }
    ::close(fd);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int saved = errno;
        ::unlink(temporary.constData());
        errno = saved;
        return fail(error);
    }
    syncFolderOf(path);
    return true;
}

std::optional<quint32> readCount(QDataStream& in, qint64 minItemBytes)
{
    quint32 count = 0;
    in >> count;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (in.status() != QDataStream::Ok ||
        qint64(count) > left / std::max<qint64>(minItemBytes, 1)) {
        in.setStatus(QDataStream::ReadPastEnd);
        return std::nullopt;
    }
    return count;
}

void writeStrings(QDataStream& out, const QStringList& strings)
{
    out << quint32(strings.size());
    for (const QString& s : strings)
        out << s;
}

bool readStrings(QDataStream& in, QStringList& strings)
{
    strings.clear();
    // Each string is at least its 4-byte length.
    const std::optional<quint32> count = readCount(in, 4);
    for (quint32 i = 0; count && i < *count && in.status() == QDataStream::Ok; ++i) {
        QString s;
        in >> s;
        strings << s;
    }
    return in.status() == QDataStream::Ok;
}

} // namespace quillon::platform
