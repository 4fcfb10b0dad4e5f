#include "platform/file_change_set.h"

#include "platform/posix_io.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

struct FileChangeSet::Entry
{
    ~Entry()
    {
        if (fd >= 0)
            ::close(fd);
    }

    bool isEdit = false;
    QString path;      // as the caller named it, for messages
    QByteArray target; // the real file: symlinks followed
    QByteArray temp;   // replacement: the new content beside target
    ReplaceOptions options;
    BinaryFile file; // the temporary file, or the copy being edited
    int fd = -1;     // edit: the file itself, open for writing
    QByteArray before;
    quint64 device = 0;
    quint64 inode = 0;
    qsizetype change = -1; // its change in the committed list
};

namespace {

QByteArray folderPart(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray namePart(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A hidden name beside target that no file has yet, as far as chance goes: ".NAME.XXXXXXXX" and
// the suffix.
QByteArray besideName(const QByteArray& target, const char* suffix)
{
    return folderPart(target) + "/." + namePart(target) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
           suffix;
}

// The file a name refers to: a symlink's final target (a dangling one stays as it is).
QByteArray realTarget(const QByteArray& path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    const QByteArray real(resolved);
    std::free(resolved);
    return real;
}

// An existing file that may be written: a regular file with its owner's write permission
// (root may write anything, so the bits are read, not asked of the system). 0 or an errno.
int writableFileCheck(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    return (st.st_mode & S_IWUSR) ? 0 : EACCES;
}

// The whole file at path; an errno on failure.
int readWhole(const QByteArray& path, QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st
    {
    };
    int e = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (e == 0) {
        bytes.resize(st.st_size);
        const qint64 got = preadAll(fd, bytes.data(), bytes.size(), 0);
        if (got < 0)
            e = errno;
        else
            bytes.truncate(got);
    }
    ::close(fd);
    return e;
}

bool readWhole(const BinaryFile& file, QByteArray& bytes)
{
    const qint64 n = file.length();
    bytes.resize(n);
    return file.readInto(1, bytes.data(), n) == n;
}

} // namespace

FileChangeSet::FileChangeSet()
{
    clearUnfinishedChanges();
}

FileChangeSet::~FileChangeSet()
{
    if (!m_finished)
        discard();
}

bool FileChangeSet::fail(const QString& path, const QString& reason, int code)
{
    m_failedPath = path;
    m_error = reason;
    m_errorCode = code != 0 ? code : EIO;
    return false;
}

bool FileChangeSet::fail(const QString& path, int code)
{
    return fail(path, systemReason(code), code);
}

QString FileChangeSet::temporaryPath(int n) const
{
    int seen = 0;
    for (const auto& e : m_entries) {
        if (e->isEdit)
            continue;
        if (seen++ == n)
            return QFile::decodeName(e->temp);
    }
    return {};
}

// The record lists every temporary file before it is made, so a kill never leaves one behind
// that the next start does not know.
bool FileChangeSet::saveWriting()
{
    ChangeList list;
    for (const auto& e : m_entries) {
        if (e->isEdit)
            continue;
        FileChange c;
        c.target = e->target;
        c.temp = e->temp;
        list.changes << c;
    }
    if (list.changes.isEmpty())
        return m_record.remove();
    QString reason;
    if (m_record.save(list, &reason))
        return true;
    return fail(m_entries.back()->path, reason);
}

BinaryFile* FileChangeSet::replace(const QString& path)
{
    return replace(path, ReplaceOptions{});
}

BinaryFile* FileChangeSet::replace(const QString& path, const ReplaceOptions& options)
{
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->options = options;
    entry->target = realTarget(QFile::encodeName(path));
    struct stat st
    {
    };
    if (::stat(entry->target.constData(), &st) == 0) {
        if (const int e = writableFileCheck(st);
            e != 0 && !(e == EACCES && options.replaceReadOnly)) {
            fail(path, e);
            return nullptr;
        }
    }
    Entry& e = *m_entries.emplace_back(std::move(entry));
    int error = EEXIST;
    for (int attempt = 0; attempt < 64 && error == EEXIST; ++attempt) {
        e.temp = besideName(e.target, ".part");
        if (!saveWriting())
            break;
        const int fd =
            ::open(e.temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & ~0022);
        if (fd >= 0) {
            e.file.adopt(fd, QFile::decodeName(e.temp), BinaryFile::Mode::CreateNew);
            return &e.file;
        }
        error = errno;
        fail(path, error);
    }
    m_entries.pop_back();
    const QString failed = m_failedPath;
    const QString reason = m_error;
    const int code = m_errorCode;
    if (!saveWriting())
        m_record.giveUp();
    fail(failed, reason, code);
    return nullptr;
}

BinaryFile* FileChangeSet::edit(const QString& path)
{
    auto e = std::make_unique<Entry>();
    e->isEdit = true;
    e->path = path;
    e->target = realTarget(QFile::encodeName(path));
    e->fd = ::open(e->target.constData(), O_RDWR | O_CLOEXEC);
    if (e->fd < 0) {
        fail(path, errno);
        return nullptr;
    }
    struct stat st
    {
    };
    int error = ::fstat(e->fd, &st) == 0 ? writableFileCheck(st) : errno;
    if (error == 0) {
        e->device = st.st_dev;
        e->inode = st.st_ino;
        e->before.resize(st.st_size);
        const qint64 got = preadAll(e->fd, e->before.data(), e->before.size(), 0);
        if (got < 0)
            error = errno;
        else
            e->before.truncate(got);
    }
    // The copy lives in memory: nothing of it reaches a folder.
    const int copy = error == 0 ? ::memfd_create("quillon-edit", MFD_CLOEXEC) : -1;
    if (error == 0 && copy < 0)
        error = errno;
    if (error == 0)
        error = writeAll(copy, e->before.constData(), e->before.size());
    if (error != 0) {
        if (copy >= 0)
            ::close(copy);
        fail(path, error);
        return nullptr;
    }
    e->file.adopt(copy, path, BinaryFile::Mode::ReadWrite);
    return &m_entries.emplace_back(std::move(e))->file;
}

// The change an entry makes, added to list: nothing for an edit that changed no byte.
bool FileChangeSet::prepare(Entry& e, ChangeList& list, int changeCount)
{
    FileChange c;
    c.target = e.target;
    if (!(e.isEdit ? prepareEdit(e, c) : prepareReplacement(e, c, changeCount)))
        return false;
    if (c.kind == FileChange::Kind::InPlace && c.ranges.isEmpty() && c.temp.isEmpty())
        return true;
    e.change = list.changes.size();
    list.changes << c;
    return true;
}

bool FileChangeSet::prepareEdit(Entry& e, FileChange& c)
{
    QByteArray after;
    if (!readWhole(e.file, after))
        return fail(e.path, e.file.errorString());
    c.kind = FileChange::Kind::InPlace;
    c.ranges = changedRanges(e.before, after);
    c.device = e.device;
    c.inode = e.inode;
    c.lengthBefore = e.before.size();
    c.lengthAfter = after.size();
    return true;
}

bool FileChangeSet::prepareReplacement(Entry& e, FileChange& c, int changeCount)
{
    struct stat made
    {
    };
    if (!e.file.sync() || ::fstat(e.file.nativeHandle(), &made) != 0)
        return fail(e.path, e.file.errorString());
    e.file.close();
    c.temp = e.temp;
    struct stat old
    {
    };
    const bool exists = ::stat(e.target.constData(), &old) == 0;
    if (exists && e.options.keepMode)
        ::chmod(e.temp.constData(), old.st_mode & 07777);
    if (!exists || !S_ISREG(old.st_mode) || old.st_nlink <= 1) {
        c.kind = FileChange::Kind::Rename;
        c.device = made.st_dev;
        c.inode = made.st_ino;
        // Beside other changes the old file is kept until all of them are made.
        if (exists && changeCount > 1)
            c.backup = besideName(e.target, ".old");
        return true;
    }
    // Every name of the file sees the new content: it is written into the file itself.
    QByteArray before;
    QByteArray after;
    if (const int r = readWhole(e.target, before); r != 0)
        return fail(e.path, r);
    if (const int r = readWhole(e.temp, after); r != 0)
        return fail(e.path, r);
    c.kind = FileChange::Kind::InPlace;
    c.device = old.st_dev;
    c.inode = old.st_ino;
    c.lengthBefore = before.size();
    c.lengthAfter = after.size();
    c.ranges = changedRanges(before, after);
    return true;
}

bool FileChangeSet::perform(const Entry& e, const FileChange& c)
{
    if (c.kind == FileChange::Kind::Rename) {
        if (!c.backup.isEmpty() && ::rename(c.target.constData(), c.backup.constData()) != 0 &&
            errno != ENOENT)
            return fail(e.path, errno);
        const int r = e.options.replaceExisting
                          ? (::rename(c.temp.constData(), c.target.constData()) == 0 ? 0 : errno)
                          : renameNoReplace(c.temp, c.target);
        if (r != 0)
            return fail(e.path, r);
        syncFolderOf(c.target);
        return true;
    }
    const int fd = e.isEdit ? e.fd : ::open(c.target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(e.path, errno);
    int r = 0;
    if (!e.isEdit && !sameFile(fd, c.target))
        r = ESTALE;
    for (qsizetype i = 0; r == 0 && i < c.ranges.size(); ++i)
        if (!c.ranges.at(i).after.isEmpty())
            r = pwriteAll(fd, c.ranges.at(i).after, c.ranges.at(i).offset);
    if (r == 0 && c.lengthAfter < c.lengthBefore && ::ftruncate(fd, c.lengthAfter) != 0)
        r = errno;
    if (r == 0 && ::fsync(fd) != 0)
        r = errno;
    if (!e.isEdit)
        ::close(fd);
    return r == 0 || fail(e.path, r);
}

// Puts every change of list back, in reverse order; the record stays for the next start when
// something could not be put back.
bool FileChangeSet::undo(const ChangeList& list)
{
    bool ok = true;
    for (qsizetype i = list.changes.size() - 1; i >= 0; --i) {
        int fd = -1;
        for (const auto& e : m_entries)
            if (e->change == i && e->isEdit)
                fd = e->fd;
        ok = undoChange(list.changes.at(i), fd) && ok;
    }
    if (!ok || !m_record.remove())
        m_record.giveUp();
    return ok;
}

bool FileChangeSet::commitList(ChangeList& list)
{
    const auto ownerOf = [this](qsizetype i) -> const Entry& {
        for (const auto& e : m_entries)
            if (e->change == i)
                return *e;
        return *m_entries.front();
    };
    const FileChange& only = list.changes.front();
    if (list.changes.size() == 1 && only.kind == FileChange::Kind::Rename &&
        only.backup.isEmpty()) {
        // One rename is all or nothing by itself.
        if (!perform(ownerOf(0), only))
            return false;
        if (!m_record.remove())
            m_record.giveUp();
        return true;
    }
    QString reason;
    if (!m_record.save(list, &reason))
        return fail(ownerOf(0).path, reason);
    for (qsizetype i = 0; i < list.changes.size(); ++i) {
        if (!perform(ownerOf(i), list.changes.at(i))) {
            undo(list);
            return false;
        }
    }
    // Done once the record says so; what is left to remove is removed by whoever comes next.
    list.stage = ChangeList::Stage::Committed;
    if (!m_record.save(list, &reason)) {
        fail(ownerOf(0).path, reason);
        list.stage = ChangeList::Stage::Committing;
        undo(list);
        return false;
    }
    if (!settleChanges(list) || !m_record.remove())
        m_record.giveUp();
    return true;
}

bool FileChangeSet::commit()
{
    if (m_finished)
        return false;
    ChangeList list;
    list.stage = ChangeList::Stage::Committing;
    bool ok = true;
    for (const auto& e : m_entries)
        ok = ok && prepare(*e, list, int(m_entries.size()));
    ok = ok && (list.changes.isEmpty() || commitList(list));
    if (!ok) {
        // What is left of the set goes: temporary files, and the record once they are gone.
        const QString failed = m_failedPath;
        const QString reason = m_error;
        const int code = m_errorCode;
        discard();
        return fail(failed, reason, code);
    }
    for (const auto& e : m_entries)
        e->file.close();
    m_entries.clear();
    m_finished = true;
    return true;
}

void FileChangeSet::discard()
{
    bool removed = true;
    for (const auto& e : m_entries) {
        e->file.close();
        if (!e->isEdit && !e->temp.isEmpty() && ::unlink(e->temp.constData()) != 0 &&
            errno != ENOENT)
            removed = false;
    }
    m_entries.clear();
    if (!removed || !m_record.remove())
        m_record.giveUp();
    m_finished = true;
}

} // namespace quillon::platform
