#pragma once

#include <QByteArray>
#include <QString>

// Small POSIX file helpers of the platform layer: whole reads and writes that go on after an
// interruption, and the syncs that make a rename last. Results are 0 or an errno.
namespace quillon::platform {

// The system's text for an errno.
QString systemReason(int error);

// Reads up to n bytes at 0-based offset; the count read, -1 on an error (errno set).
qint64 preadAll(int fd, char* buffer, qint64 n, qint64 offset);
int pwriteAll(int fd, const QByteArray& bytes, qint64 offset);
int writeAll(int fd, const char* data, qint64 n);

// Whether fd is the file that path names now (device and inode).
bool sameFile(int fd, const QByteArray& path);

// rename(2) that fails with EEXIST instead of replacing a file at to.
int renameNoReplace(const QByteArray& from, const QByteArray& to);

// Syncs the folder that holds path, so a rename or a new name in it lasts.
void syncFolderOf(const QByteArray& path);

} // namespace quillon::platform
