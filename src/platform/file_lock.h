#pragma once

#include <QString>

// A lock whose holder's life the kernel decides: an flock on an open descriptor of the lock
// file, gone the moment its process ends, however it ends. What a lock file holds means nothing:
// an empty, unreadable or half-written one is no holder, and no waiting tells a dead holder from
// a slow one.
namespace quillon::platform {

class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Which file at path a lock is taken on.
    enum class Take {
        Any,      // the one there, made when missing
        Existing, // only one that is there: a missing file is not made
        New,      // only one made now: a file that is there already is left alone
    };

    // Takes the lock on the file at path; while a running process holds it, tries again for up
    // to waitMs. False when it stays held or the file cannot be opened or made; error() says why.
    bool lock(const QString& path, int waitMs = 0, Take take = Take::Any);
    // Why the last lock failed, an errno: EWOULDBLOCK while a running process holds the file,
    // ENOENT when an existing one was asked for and there is none, EEXIST when a new one was.
    int error() const { return m_error; }
    bool isLocked() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    void unlock();
    // Deletes the lock file, then lets it go: whoever waits for it finds the name gone and
    // takes a new file of that name.
    void unlockAndRemove();

    // Whether a running process holds a lock on the file at path. Makes nothing: a missing or
    // unreadable file is held by no one.
    static bool isHeld(const QString& path);

private:
    int m_fd = -1;
    int m_error = 0;
    QString m_path;
};

} // namespace quillon::platform
