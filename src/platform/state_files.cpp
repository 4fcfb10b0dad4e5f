/*
 * Locates the user's state folder, tracks files by device and inode, and stores small records so
 * that a cut-off one is recognised. encodeRecord builds the bytes, replaceSynced can put them on
 * disk under a temporary name before the real name changes, and readRecordFile loads them and
 * leaves the judgement to decodeRecord. The count and string helpers serve the field callbacks:
 * they report faults through the stream's status, which decodeRecord checks once after the end
 * marker.
 */
#include "platform/state_files.h"

#include "platform/file_system.h"
#include "platform/posix_io.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

// Writing and reading both set this version. A stream otherwise uses the format of the Qt it runs
// with, and stored records would stop matching.
constexpr auto kRecordStreamVersion = QDataStream::Qt_6_0;

bool fail(QString* error, int e)
{
    if (error)
        *error = systemReason(e);
    return false;
}

} // namespace

QString stateFolder()
{
    // An unset variable gives an empty text, which is not absolute, so one test covers both cases.
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillon");
}

QString journalFolder()
{
    return stateFolder() + QStringLiteral("/journal");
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
        // Inode numbers repeat across devices, so a match here only selects candidates; the lstat
        // below decides.
        if (quint64(entry->d_ino) != identity.inode)
            continue;
        // A name that does not survive its text would reach another file, or none.
        if (!nameSurvivesText(entry->d_name))
            continue;
        const QString path = QDir(folder).filePath(QFile::decodeName(entry->d_name));
        struct stat st
        {
        };
        // lstat keeps a symbolic link from passing as the file it points to. Of several hard
        // links, the first in directory order is returned.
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

bool replaceSynced(const QString& path, const QByteArray& bytes, QString* error,
                   const QString& temporary)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray part =
        QFile::encodeName(temporary.isEmpty() ? replacementPathOf(path) : temporary);
    ::unlink(part.constData());
    // O_EXCL ensures a newly created file. Its 0600 mode goes with it to path; the mode of the
    // replaced file is not carried over.
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(error, errno);
    // e holds the first failure. Later steps are skipped once it is set, except close, which must
    // run to release the descriptor.
    int e = writeAll(fd, bytes.constData(), bytes.size());
    if (e == 0 && ::fsync(fd) != 0)
        e = errno;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    // The data is synced before this, or a crash could leave the new name on incomplete contents.
    if (e == 0 && ::rename(part.constData(), target.constData()) != 0)
        e = errno;
    if (e != 0) {
        ::unlink(part.constData());
        return fail(error, e);
    }
    syncFolderOf(target);
    return true;
}

QByteArray encodeRecord(const QByteArray& magic, const RecordFields& write)
{
    QByteArray out = magic;
    // Append makes the stream continue behind the magic instead of writing over it.
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setVersion(kRecordStreamVersion);
    write(s);
    // Streamed, the marker carries a 4-byte length: a 5-byte magic takes 5 bytes in front but 9
    // here.
    s << magic;
    return out;
}

bool decodeRecord(const QByteArray& bytes, const QByteArray& magic, const RecordFields& read,
                  RecordTail tail)
{
    if (!bytes.startsWith(magic))
        return false;
    QDataStream s(bytes.mid(magic.size()));
    s.setVersion(kRecordStreamVersion);
    read(s);
    QByteArray end;
    s >> end;
    // A callback that reads too few or too many bytes misplaces the marker, so the comparison
    // normally catches that too.
    return s.status() == QDataStream::Ok && end == magic &&
           (tail == RecordTail::Anything || s.atEnd());
}

RecordRead readRecordFile(const QString& path, const QByteArray& magic, const RecordFields& read,
                          QString* error, RecordTail tail)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return f.exists() ? RecordRead::Unreadable : RecordRead::Missing;
    }
    const QByteArray bytes = f.readAll();
    // A failed read can still return some bytes; decoding them would report Damaged instead of
    // Unreadable.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return RecordRead::Unreadable;
    }
    return decodeRecord(bytes, magic, read, tail) ? RecordRead::Whole : RecordRead::Damaged;
}

std::optional<quint32> readCount(QDataStream& in, qint64 minItemBytes)
{
    quint32 count = 0;
    in >> count;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    // Dividing avoids an overflowing product: with 10 bytes left and 4 per item, 2 passes and 3 is
    // refused.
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
        // After a fault the list keeps what was read so far, so callers must check the result.
        strings << s;
    }
    return in.status() == QDataStream::Ok;
}

} // namespace quillon::platform
