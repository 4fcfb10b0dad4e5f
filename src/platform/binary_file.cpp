/*
 * Wraps a POSIX descriptor for reads and writes at explicit 1-based positions, and builds
 * replacement of a whole file on top of a change set. Reads and writes do not use the descriptor's
 * own offset, so their order does not matter. Failures are reported by the return value, with the
 * reason kept in m_error. A ReplacingFile must be opened, filled through file() and then
 * committed.
 */
#include "platform/binary_file.h"

#include "platform/file_change_set.h"
#include "platform/posix_io.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

QString systemError()
{
    return systemReason(errno);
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
    // The descriptor has one owner; without this, the other object's destructor would close it.
    other.m_fd = -1;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    // Self-assignment must skip close(), which would lose the descriptor about to be taken.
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
        // O_EXCL makes the open fail if the name already exists, even as a symbolic link, so
        // nothing is overwritten.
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
    // A directory can be opened read-only without an error, so it is turned away here, before any
    // member takes the descriptor.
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

void BinaryFile::adopt(int fd, const QString& path, Mode mode)
{
    close();
    m_fd = fd;
    m_mode = mode;
    m_path = path;
    m_error.clear();
}

void BinaryFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Marks the object closed, so a second close() or the destructor does nothing.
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
        // Position 1 is offset 0. pread may deliver less than asked, so the loop goes on from done
        // until n bytes or the end of the file.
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
    // The result has n bytes even at the end or after an error: reading 4 bytes at position 9 of a
    // 10-byte file gives two bytes and two zeros. Callers that must tell these cases apart use
    // readInto.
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
        // pwrite may also accept only part of the data; the rest follows at the advanced offset.
        // On failure, the bytes already written stay in the file.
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
    m_error = m_fd >= 0 ? systemError() : QStringLiteral("File not open");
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
    // Device and inode come from the open descriptor, so a rename does not change the answer.
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

ReplacingFile::ReplacingFile(const QString& target)
    : m_target(target), m_set(std::make_unique<FileChangeSet>())
{
}

// Defined here, where FileChangeSet is complete, as the unique_ptr needs to delete it.
ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::open()
{
    // A repeated open() keeps the file already in progress.
    if (!m_file)
        m_file = m_set->replace(m_target);
    return m_file != nullptr;
}

QString ReplacingFile::temporaryPath() const
{
    return m_set->temporaryPath(0);
}

bool ReplacingFile::commit()
{
    if (!m_file)
        return false;
    // Cleared first, so file() falls back to the closed m_closed and a second commit() without a
    // new open() answers false.
    m_file = nullptr;
    return m_set->commit();
}

void ReplacingFile::discard()
{
    m_file = nullptr;
    m_set->discard();
}

QString ReplacingFile::errorString() const
{
    return m_set->errorString();
}

} // namespace quillon::platform
