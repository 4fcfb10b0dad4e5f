#include "services/shell_file_operation.h"

#include "cart/string_helpers.h"
#include "platform/file_ops.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"

#include <QFileInfo>

namespace quillon::services {

namespace {

using platform::FileOpResult;
using platform::FileOps;

QString verbOf(const QString& operation)
{
    if (operation == QLatin1String("copy"))
        return QStringLiteral("copying");
    if (operation == QLatin1String("move"))
        return QStringLiteral("moving");
    if (operation == QLatin1String("del"))
        return QStringLiteral("deleting");
    if (operation == QLatin1String("ren"))
        return QStringLiteral("renaming");
    return {};
}

QString folderOf(const QString& path)
{
    const qsizetype slash = cart::InStrLast(path, QStringLiteral("/"));
    return slash > 0 ? path.left(slash) : QString();
}

// A move that needs no file work: onto the file itself, or into the folder that holds it.
bool moveIsDone(const QString& source, const QString& target)
{
    if (source == target || FileOps::sameFile(source, target))
        return true;
    const QString folder = target.endsWith(QLatin1Char('/')) ? target : target + QLatin1Char('/');
    // The root is no folder for this short cut, as a drive root was not.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).canonicalFilePath() == QLatin1String("/"))
        return false;
    const QString sourceFolder = folderOf(source);
    return !sourceFolder.isEmpty() && FileOps::sameFile(sourceFolder, folder);
}

// aborted: part of the work was not done, by the user's choice or because one file of several
// failed.
void reportFailure(const FileOpResult& r, bool aborted, const QString& verb, const QString& source)
{
    if (r.writeError)
        platform::MsgBox(QStringLiteral("Error writing to disc!"), platform::kMsgCritical);
    else if (aborted)
        platform::MsgBox(QStringLiteral("Operation Failure!"), platform::kMsgCritical,
                         QStringLiteral("Contact the author!"));
    const QString name =
        platform::text_rules::Mid(source, cart::InStrLast(source, QStringLiteral("/")) + 1);
    platform::MsgBox(QStringLiteral("Error %1 %2!!!").arg(verb, name), platform::kMsgCritical);
}

} // namespace

bool ShellFileOperation(const QString& source, const QString& target, QWidget* owner,
                        const QString& operation)
{
    Q_UNUSED(owner); // confirmations go to the active window through UserDialogs
    const QString verb = verbOf(operation);
    if (verb.isEmpty())
        return false;
    const QStringList sources = source.split(QChar(0), Qt::SkipEmptyParts);
    // Several sources are checked one by one: a file already in place counts as moved.
    if (operation == QLatin1String("move") && sources.size() == 1 &&
        moveIsDone(sources.first(), target))
        return true;

    FileOps ops;
    FileOpResult r;
    if (sources.isEmpty())
        r.failed = 1;
    else if (operation == QLatin1String("copy"))
        r = ops.copy(sources, target);
    else if (operation == QLatin1String("move"))
        r = ops.move(sources, target);
    else if (operation == QLatin1String("del"))
        r = ops.remove(sources, platform::IsShiftKeyDown());
    else
        r = ops.rename(source, target);

    if (r.ok())
        return true;
    if (r.failed > 0)
        reportFailure(r, r.declined > 0 || sources.size() > 1, verb, source);
    return false;
}

} // namespace quillon::services
