/*
 * Carries out copies, moves, deletions and renames, asking the user before a file is replaced or
 * removed, and tallies the outcome in a FileOpResult. Copying and moving share one route: into
 * settles the target, checkPair tests the pair and asks, and the Check it answers decides whether
 * anything is touched. A source that fails or is declined does not stop the rest of its list.
 * Failures travel as errno values until failErrno turns them into a count, a text and a message
 * box. The Shift key query at the end is independent and keeps its probe in a function static.
 */
#include "platform/file_ops.h"

#include "platform/file_change_set.h"
#include "platform/posix_io.h"
#include "platform/user_dialogs.h"

#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

std::function<bool()>& shiftProbe()
{
    // Built on first use, so it exists however early it is asked for. Reader and writer share this
    // one object without a lock.
    static std::function<bool()> probe;
    return probe;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Follows links. After false, errno holds the reason, which checkPair reports.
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

// Looks at the entry itself, so a dangling link counts as existing and checkPair does not take its
// name for a free one.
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
    // For "/x/a.txt" this gives "/x", for "/a.txt" the root, and for a bare "a.txt" the current
    // folder ".", so that the replace question has a folder to show.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// These errors set writeError in the result. Others, such as a refused permission, count as plain
// failures.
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
    // Later failures still count and show their box, but the first reason stays. writeError
    // likewise stays set once a failure has set it.
    if (r.error.isEmpty())
        r.error = reason;
    // The three texts go into one arg call, which fills the places in a single pass, so a file
    // name containing "%3" is not expanded again.
    MsgBox(QStringLiteral("Cannot %1 \"%2\": %3").arg(what, nameOf(path), reason), kMsgCritical,
           title);
}

void failErrno(FileOpResult& r, const QString& title, const QString& what, const QString& path,
               int e)
{
    fail(r, title, what, path, systemReason(e), isWriteErrno(e));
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

// rename(2) swaps the name in one step. When the target is a link, the link itself is replaced,
// not the file it points to.
int renameReplacing(const QString& from, const QString& to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

// Copies source over target with the source's mode and times, through a temporary file beside
// the file target refers to that the next start removes should the program die meanwhile;
// replace says whether an existing target may be replaced. 0 or the errno of the failure.
int copyFile(const QString& source, const QString& target, bool replace)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat st
    {
    };
    ::fstat(in, &st);
    FileChangeSet set;
    BinaryFile* out = set.replace(target, {replace, false, true});
    int e = out ? 0 : set.errorCode();
    char buffer[1 << 16];
    // Ends with e at 0 at the end of the source, or with the errno of the first failed read or
    // write. If no output could be opened, e is already set and nothing is read.
    while (e == 0) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read interrupted by a signal has transferred nothing and is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e = n < 0 ? errno : 0;
            break;
        }
        e = writeAll(out->nativeHandle(), buffer, n);
    }
    ::close(in);
    // Mode and times are set before the commit, so the file has them when it takes the target's
    // name. The times come after the last write, which would otherwise move the modification time
    // on. The mask drops the file type bits: 0100644 becomes 0644.
    if (e == 0) {
        ::fchmod(out->nativeHandle(), st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out->nativeHandle(), times);
        if (!set.commit())
            e = set.errorCode();
    }
    return e;
}

// With "/roms" an existing folder, "/tmp/a.gb" resolves to "/roms/a.gb". Any other target is taken
// as the full path of the new file.
QString into(const QString& source, const QString& target)
{
    return isFolder(target) ? joined(target, nameOf(source)) : target;
}

// The checks every copy and move makes of a source and its resolved target.
enum class Check { Go, GoReplacing, Declined, Failed, SameFile };

// Failed and Declined are already counted here, so callers must not count them again. SameFile is
// left uncounted, because copy and move judge it differently.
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
    // Go leads to calls told not to replace, so a file that appears after this test is not
    // overwritten without a question.
    if (!exists(target))
        return Check::Go;
    // Comes before the question, or the user would be asked to replace a file with itself.
    if (FileOps::sameFile(source, target))
        return Check::SameFile;
    // The target was already resolved by into, so a folder here is one that bears the source's
    // name inside the target folder. It is not replaced by a file.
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

// Counts its own outcome, so remove adds nothing after calling it. unlink takes away a link, not
// the file behind it.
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
        // Each source ends up in exactly one of done, declined and failed, so the three add up to
        // the length of the list.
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
        // The file is already where it was asked to be. Going on to the copy and unlink below
        // could only endanger it.
        if (check == Check::SameFile) {
            ++r.done;
            continue;
        }
        if (check != Check::Go && check != Check::GoReplacing)
            continue;
        const bool replace = check == Check::GoReplacing;
        int e =
            replace ? renameReplacing(source, dest) : renameNoReplace(native(source), native(dest));
        // rename(2) cannot cross file systems, so the bytes are copied instead. The source is
        // unlinked only after the copy was committed. If the unlink fails, both files remain and
        // the source counts as failed.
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
        // A refusal covers the whole list: with three sources declined is 3, and cancelled() is
        // true.
        r.declined = int(sources.size());
        return r;
    }
    const QString what = QStringLiteral("delete");
    for (const QString& source : sources) {
        struct stat st
        {
        };
        // Not following links matters here: a link to a folder passes the folder test below and is
        // removed as a link.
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
        // Asked for each file the trash refuses, even though the list was confirmed, since that
        // answer did not cover a permanent loss.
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
    // The target would be found to exist, so an unchanged name is settled before the call that
    // refuses existing targets. A missing source has already failed above.
    if (source == target) {
        ++r.done;
        return r;
    }
    // An occupied name gets a text that names the target, and leaves writeError unset.
    if (const int e = renameNoReplace(native(source), native(target)); e == EEXIST)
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
    // Inode numbers are unique only within one device, so both must match. Links are followed, and
    // two hard links to one file count as the same.
    return statPath(a, sa) && statPath(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsShiftKeyDown()
{
    // An empty std::function tests false, which is how clearing the probe brings the keyboard
    // query back.
    if (const auto& probe = shiftProbe())
        return probe();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void setShiftKeyProbe(std::function<bool()> probe)
{
    shiftProbe() = std::move(probe);
}

} // namespace quillon::platform
