#include "platform/binary_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

BinaryFile::BinaryFile(const QString& path, Mode mode)
{
    open(path, mode);
}

BinaryFile::~BinaryFile()
{
    close();
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : m_fd(other.m_fd), m_mode(other.m_mode), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error))
{
    other.m_fd = -1;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_mode = other.m_mode;
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        other.m_fd = -1;
    }
    return *this;
}

bool BinaryFile::open(const QString& path, Mode mode)
{
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags, 0666);
    if (fd < 0) {
        m_error = systemError();
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        m_error = QStringLiteral("Is a directory");
        return false;
    }
    m_fd = fd;
    m_mode = mode;
    m_path = path;
    m_error.clear();
    return true;
}

void BinaryFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

qint64 BinaryFile::length() const
{
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

qint64 BinaryFile::readInto(qint64 pos, char* buf, qint64 n) const
{
    if (m_fd < 0 || pos < 1 || n < 0)
        return -1;
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, buf + done, size_t(n - done), off_t(pos - 1 + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_error = systemError();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

QByteArray BinaryFile::read(qint64 pos, qint64 n) const
{
    if (n <= 0)
        return {};
    QByteArray bytes(n, '\0');
    const qint64 got = readInto(pos, bytes.data(), n);
    if (got > 0 && got < n)
        std::memset(bytes.data() + got, 0, size_t(n - got));
    return bytes;
}

bool BinaryFile::write(qint64 pos, const QByteArray& bytes)
{
    return write(pos, bytes.constData(), bytes.size());
}

bool BinaryFile::write(qint64 pos, const char* data, qint64 n)
{
    if (!isWritable() || pos < 1) {
        m_error = QStringLiteral("File not open for writing");
        return false;
    }
    qint64 done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(m_fd, data + done, size_t(n - done), off_t(pos - 1 + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            m_error = systemError();
            return false;
        }
        done += put;
    }
    return true;
}

bool BinaryFile::truncate(qint64 newLength)
{
    if (!isWritable() || ::ftruncate(m_fd, off_t(newLength)) != 0) {
        m_error = systemError();
        return false;
    }
    return true;
}

bool BinaryFile::sync()
{
    if (m_fd >= 0 && ::fsync(m_fd) == 0)
        return true;
    const int saved = errno;
    m_error = systemError();
    errno = saved;
    return false;
}

std::optional<FileIdentity> BinaryFile::identity() const
{
    struct stat st
    {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

ReplacingFile::ReplacingFile(const QString& target) : m_target(target) {}

ReplacingFile::~ReplacingFile()
{
    if (!m_committed)
        discard();
}

bool ReplacingFile::open()
{
    const QFileInfo info(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        m_tempPath = info.absoluteDir().filePath(name);
        if (m_file.open(m_tempPath, BinaryFile::Mode::CreateNew))
            return true;
        m_error = m_file.errorString();
        if (errno != EEXIST)
            break;
    }
    m_tempPath.clear();
    return false;
}

bool ReplacingFile::commit()
{
    if (!m_file.isOpen())
        return false;
    struct stat st
    {
    };
    // Keep the permissions of a file that is replaced.
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0)
        ::chmod(QFile::encodeName(m_tempPath).constData(), st.st_mode & 07777);
    // A file that may not be on the disk yet never replaces the target; space that the file
    // system allots only on sync shows up here.
    if (!m_file.sync()) {
        m_error = systemError();
        return false;
    }
    m_file.close();
    if (::rename(QFile::encodeName(m_tempPath).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        m_error = systemError();
        return false;
    }
    m_committed = true;
    // The rename itself lasts once the folder is synced; a folder that cannot be opened for
    // that keeps the rename as the system wrote it.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void ReplacingFile::discard()
{
    m_file.close();
    if (!m_tempPath.isEmpty())
        ::unlink(QFile::encodeName(m_tempPath).constData());
    m_tempPath.clear();
}

} // namespace quillon::platform
