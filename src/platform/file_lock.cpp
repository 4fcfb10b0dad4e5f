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

int openLockFile(const QByteArray& native)
{
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // A file no one may open holds no lock that anyone could take: it goes.
        ::unlink(native.constData());
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

FileLock::FileLock(FileLock&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::lock(const QString& path, int waitMs)
{
    unlock();
    const QByteArray native = QFile::encodeName(path);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const int fd = openLockFile(native);
        if (fd < 0)
            return false;
        if (flockRetryingSignals(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, native)) {
                m_fd = fd;
                m_path = path;
                return true;
            }
            ::close(fd);
            continue;
        }
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (!held || deadline.hasExpired())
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
