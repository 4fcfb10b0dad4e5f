#pragma once

#include "platform/state_files.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quillon::platform {

// An open file with 1-based positioned reads and writes: the image model and stored patches
// count file positions from 1.
// Reads past the end come back as zero bytes, padded to the length asked for.
class BinaryFile
{
public:
    enum class Mode {
        Read,      // existing file, read only
        ReadWrite, // existing file; never creates or truncates
        CreateNew, // a file that must not exist yet
    };

    BinaryFile() = default;
    BinaryFile(const QString& path, Mode mode);
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;

    // Closes any file held, then opens path; false (and closed) when it cannot.
    bool open(const QString& path, Mode mode);
    bool reopen(const QString& path, Mode mode) { return open(path, mode); }
    // Takes over fd, an open file, which path names in messages.
    void adopt(int fd, const QString& path, Mode mode);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int nativeHandle() const { return m_fd; }
    bool isWritable() const { return isOpen() && m_mode != Mode::Read; }
    const QString& path() const { return m_path; }
    Mode mode() const { return m_mode; }
    QString errorString() const { return m_error; }

    qint64 length() const;
    // n bytes from 1-based position pos, zero-padded past the end.
    QByteArray read(qint64 pos, qint64 n) const;
    // Up to n bytes into buf from 1-based position pos; answers how many were read (-1 on error).
    qint64 readInto(qint64 pos, char* buf, qint64 n) const;
    // Writes at 1-based position pos; writing past the end extends the file.
    bool write(qint64 pos, const QByteArray& bytes);
    bool write(qint64 pos, const char* data, qint64 n);
    bool truncate(qint64 newLength);
    bool sync();
    // The open file's identity, whatever its name is now.
    std::optional<FileIdentity> identity() const;
    // A write that the caller refuses before touching the file: reason becomes the error text.
    bool refuse(const QString& reason) const
    {
        m_error = reason;
        return false;
    }

private:
    int m_fd = -1;
    Mode m_mode = Mode::Read;
    QString m_path;
    mutable QString m_error;
};

class FileChangeSet;

// New output for a target file: written under a hidden temporary name beside the file the
// target refers to and put in its place by commit(); dropped when not committed. A target with
// other names (hard links) gets the new content written into it, so every name sees it.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    const QString& targetPath() const { return m_target; }
    BinaryFile& file() { return m_file ? *m_file : m_closed; }
    QString temporaryPath() const;
    // Syncs the new file and puts it in the target's place.
    bool commit();
    void discard();
    // The system's reason for the last failed open() or commit().
    QString errorString() const;

private:
    QString m_target;
    std::unique_ptr<FileChangeSet> m_set;
    BinaryFile* m_file = nullptr;
    BinaryFile m_closed;
};

} // namespace quillon::platform
