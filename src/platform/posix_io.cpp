/*
 * Wraps POSIX calls so that callers get complete transfers and plain results. The transfer loops
 * advance by what each call moved and repeat a call that a signal interrupted; the other helpers
 * compare, rename and sync files by path.
 */
#include "platform/posix_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

qint64 preadAll(int fd, char* buffer, qint64 n, qint64 offset)
{
    qint64 done = 0;
    // Only end of file gives a short count: with n = 100 and a file that ends after 60 bytes, the
    // second call returns 0 and the result is 60.
    while (done < n) {
        const ssize_t got = ::pread(fd, buffer + done, size_t(n - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int pwriteAll(int fd, const QByteArray& bytes, qint64 offset)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done),
                                     off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        done += put;
    }
    return 0;
}

int writeAll(int fd, const char* data, qint64 n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, data, size_t(n));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        data += put;
        n -= put;
    }
    return 0;
}

bool sameFile(int fd, const QByteArray& path)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    // Inode numbers are unique only within a device, so both must match. A path that no longer
    // exists gives false.
    return ::fstat(fd, &a) == 0 && ::stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat st
    {
    };
    // lstat does not follow links, so even a dangling symbolic link at the target counts as an
    // existing name.
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

void syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace quillon::platform
