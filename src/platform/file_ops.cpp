#include "platform/file_ops.h"

#include "platform/user_dialogs.h"

#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

std::function<bool()>& shiftProbe()
{
    static std::function<bool()> probe;
    return probe;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool statPath(const QString& path, struct stat& st)
{
    return ::stat(native(path).constData(), &st) == 0;
}

bool isFolder(const QString& path)
{
    struct stat st
    {
    };
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool exists(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(native(path).constData(), &st) == 0;
}

QString nameOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isWriteErrno(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EIO || e == EFBIG || e == EROFS;
}

// One failure: counted, its text kept, and shown as the shell's own error box would be.
void fail(FileOpResult& r, const QString& title, const QString& what, const QString& path,
          const QString& reason, bool writeError = false)
{
    ++r.failed;
    r.writeError = r.writeError || writeError;
    if (r.error.isEmpty())
        r.error = reason;
    MsgBox(QStringLiteral("Cannot %1 \"%2\": %3").arg(what, nameOf(path), reason), kMsgCritical,
           title);
}

void failErrno(FileOpResult& r, const QString& title, const QString& what, const QString& path,
               int e)
{
    fail(r, title, what, path, QString::fromLocal8Bit(std::strerror(e)), isWriteErrno(e));
}

const QString kCopyTitle = QStringLiteral("Error Copying File");
const QString kMoveTitle = QStringLiteral("Error Moving File");
const QString kDeleteTitle = QStringLiteral("Error Deleting File");
const QString kRenameTitle = QStringLiteral("Error Renaming File");

bool askReplace(const QString& target)
{
    const QString text = QStringLiteral("The file \"%1\" already exists in \"%2\".\n"
                                        "Do you want to replace it?")
                             .arg(nameOf(target), folderOf(target));
    return MsgBox(text, kMsgYesNoExclamation, QStringLiteral("Confirm File Replace")) == kAnswerYes;
}

// rename(2) that fails with EEXIST instead of replacing.
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    if (exists(to))
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

int renameReplacing(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

int writeAll(int fd, const char* data, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += w;
        n -= w;
    }
    return 0;
}

// Copies source into a new temporary file in folder, with the source's mode and times.
// Answers 0 and the temporary path, or the errno of the failure (nothing left behind).
int copyToTemporary(const QString& source, const QString& folder, QString& tempPath)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st
    {
    };
    ::fstat(in, &st);
    QByteArray name = native(joined(folder, QLatin1Char('.') + nameOf(source))) + ".XXXXXX";
    const int out = ::mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int e = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            e = errno;
            break;
        }
        if (n == 0)
            break;
        if ((e = writeAll(out, buffer, n)) != 0)
            break;
    }
    if (e == 0 && ::fsync(out) != 0)
        e = errno;
    if (e == 0) {
        ::fchmod(out, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    if (::close(out) != 0 && e == 0)
        e = errno;
    if (e != 0) {
        ::unlink(name.constData());
        return e;
    }
    tempPath = QFile::decodeName(name);
    return 0;
}

// Copies source over target; replace says whether an existing target may be replaced.
int copyFile(const QString& source, const QString& target, bool replace)
{
    QString temp;
    if (const int e = copyToTemporary(source, folderOf(target), temp); e != 0)
        return e;
    const int e = replace ? renameReplacing(temp, target) : renameNoReplace(temp, target);
    if (e != 0)
        ::unlink(native(temp).constData());
    return e;
}

QString into(const QString& source, const QString& target)
{
    return isFolder(target) ? joined(target, nameOf(source)) : target;
}

// The checks every copy and move makes of a source and its resolved target.
enum class Check { Go, GoReplacing, Declined, Failed, SameFile };

Check checkPair(FileOpResult& r, const QString& title, const QString& what, const QString& source,
                const QString& target)
{
    struct stat st
    {
    };
    if (!statPath(source, st)) {
        failErrno(r, title, what, source, errno);
        return Check::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        failErrno(r, title, what, source, EISDIR);
        return Check::Failed;
    }
    if (!exists(target))
        return Check::Go;
    if (FileOps::sameFile(source, target))
        return Check::SameFile;
    if (isFolder(target)) {
        failErrno(r, title, what, source, EISDIR);
        return Check::Failed;
    }
    if (!askReplace(target)) {
        ++r.declined;
        return Check::Declined;
    }
    return Check::GoReplacing;
}

bool deleteForGood(FileOpResult& r, const QString& path)
{
    if (::unlink(native(path).constData()) != 0) {
        failErrno(r, kDeleteTitle, QStringLiteral("delete"), path, errno);
        return false;
    }
    ++r.done;
    return true;
}

QString deleteQuestion(const QStringList& sources, bool permanently)
{
    if (sources.size() == 1) {
        return permanently ? QStringLiteral("Are you sure you want to permanently delete \"%1\"?")
                                 .arg(nameOf(sources.first()))
                           : QStringLiteral("Are you sure you want to move \"%1\" to the trash?")
                                 .arg(nameOf(sources.first()));
    }
    return permanently
               ? QStringLiteral("Are you sure you want to permanently delete these %1 items?")
                     .arg(sources.size())
               : QStringLiteral("Are you sure you want to move these %1 items to the trash?")
                     .arg(sources.size());
}

} // namespace

FileOpResult FileOps::copy(const QStringList& sources, const QString& target)
{
    FileOpResult r;
    const QString what = QStringLiteral("copy");
    for (const QString& source : sources) {
        const QString dest = into(source, target);
        const Check check = checkPair(r, kCopyTitle, what, source, dest);
        if (check == Check::SameFile) {
            fail(r, kCopyTitle, what, source,
                 QStringLiteral("The source and the target are the same file."));
            continue;
        }
        if (check != Check::Go && check != Check::GoReplacing)
            continue;
        if (const int e = copyFile(source, dest, check == Check::GoReplacing); e != 0)
            failErrno(r, kCopyTitle, what, source, e);
        else
            ++r.done;
    }
    return r;
}

FileOpResult FileOps::move(const QStringList& sources, const QString& target)
{
    FileOpResult r;
    const QString what = QStringLiteral("move");
    for (const QString& source : sources) {
        const QString dest = into(source, target);
        const Check check = checkPair(r, kMoveTitle, what, source, dest);
        if (check == Check::SameFile) {
            ++r.done;
            continue;
        }
        if (check != Check::Go && check != Check::GoReplacing)
            continue;
        const bool replace = check == Check::GoReplacing;
        int e = replace ? renameReplacing(source, dest) : renameNoReplace(source, dest);
        if (e == EXDEV) {
            e = copyFile(source, dest, replace);
            if (e == 0 && ::unlink(native(source).constData()) != 0)
                e = errno;
        }
        if (e != 0)
            failErrno(r, kMoveTitle, what, source, e);
        else
            ++r.done;
    }
    return r;
}

FileOpResult FileOps::remove(const QStringList& sources, bool permanently)
{
    FileOpResult r;
    if (sources.isEmpty())
        return r;
    if (MsgBox(deleteQuestion(sources, permanently), kMsgYesNoQuestion,
               QStringLiteral("Confirm File Delete")) != kAnswerYes) {
        r.declined = int(sources.size());
        return r;
    }
    const QString what = QStringLiteral("delete");
    for (const QString& source : sources) {
        struct stat st
        {
        };
        if (::lstat(native(source).constData(), &st) != 0) {
            failErrno(r, kDeleteTitle, what, source, errno);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            failErrno(r, kDeleteTitle, what, source, EISDIR);
            continue;
        }
        if (permanently) {
            deleteForGood(r, source);
            continue;
        }
        if (QFile::moveToTrash(source)) {
            ++r.done;
            continue;
        }
        const QString text = QStringLiteral("\"%1\" cannot be moved to the trash.\n"
                                            "Do you want to delete it permanently?")
                                 .arg(nameOf(source));
        if (MsgBox(text, kMsgYesNoExclamation, QStringLiteral("Confirm File Delete")) == kAnswerYes)
            deleteForGood(r, source);
        else
            ++r.declined;
    }
    return r;
}

FileOpResult FileOps::rename(const QString& source, const QString& target)
{
    FileOpResult r;
    const QString what = QStringLiteral("rename");
    struct stat st
    {
    };
    if (::lstat(native(source).constData(), &st) != 0) {
        failErrno(r, kRenameTitle, what, source, errno);
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
        failErrno(r, kRenameTitle, what, source, EISDIR);
        return r;
    }
    if (source == target) {
        ++r.done;
        return r;
    }
    if (const int e = renameNoReplace(source, target); e == EEXIST)
        fail(r, kRenameTitle, what, source,
             QStringLiteral("A file named \"%1\" already exists.").arg(nameOf(target)));
    else if (e != 0)
        failErrno(r, kRenameTitle, what, source, e);
    else
        ++r.done;
    return r;
}

bool FileOps::sameFile(const QString& a, const QString& b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    return statPath(a, sa) && statPath(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsShiftKeyDown()
{
    if (const auto& probe = shiftProbe())
        return probe();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void setShiftKeyProbe(std::function<bool()> probe)
{
    shiftProbe() = std::move(probe);
}

} // namespace quillon::platform
