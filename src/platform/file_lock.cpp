#include "platform/file_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

// Pause between two tries on a lock that a running process holds (ms).
constexpr int kRetryPauseMs = 5;

int openLockFile(const QByteArray& native, FileLock::Take take)
{
    if (take == FileLock::Take::Existing)
        return ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (take == FileLock::Take::New ? O_EXCL : 0);
    int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0 && take == FileLock::Take::Any && (errno == EACCES || errno == EPERM)) {
        // A file no one may open holds no lock that anyone could take: it goes.
        ::unlink(native.constData());
        fd = ::open(native.constData(), flags, 0600);
    }
    return fd;
}

int flockRetryingSignals(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Whether the locked descriptor still is the file at that name: a holder may have deleted it
// (and another program made a new one) between the open and the lock.
bool stillNamed(int fd, const QByteArray& native)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileLock::~FileLock()
{
    unlock();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(other.m_fd), m_error(other.m_error), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::lock(const QString& path, int waitMs, Take take)
{
    unlock();
    m_error = 0;
    const QByteArray native = QFile::encodeName(path);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const int fd = openLockFile(native, take);
        if (fd < 0) {
            m_error = errno;
            return false;
        }
        if (flockRetryingSignals(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, native)) {
                m_fd = fd;
                m_path = path;
                return true;
            }
            ::close(fd);
            continue;
        }
        m_error = errno;
        ::close(fd);
        if (m_error != EWOULDBLOCK || deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

void FileLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void FileLock::unlockAndRemove()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    unlock();
}

bool FileLock::isHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared try: two programs asking at once do not take each other for holders.
    const bool held = flockRetryingSignals(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace quillon::platform
