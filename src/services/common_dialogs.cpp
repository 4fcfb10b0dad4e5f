/*
 * Offers title-and-filter style calls on top of the platform dialogs. Each file function builds a
 * FileDialogRequest through requestOf, passes it to whichever dialogs are current, and trims the
 * paths that come back. A cancel reaches the caller as an empty string or list.
 */
#include "services/common_dialogs.h"

#include "platform/process_folder.h"
#include "platform/text_rules.h"
#include "platform/user_dialogs.h"

#include <QFileInfo>

namespace quillon::services {

namespace {

using platform::FileDialogRequest;
using platform::text_rules::Trim;

FileDialogRequest requestOf(const QString& title, const QString& filter, QWidget* owner,
                            const QString& folder)
{
    FileDialogRequest r;
    r.title = title;
    r.filter = filter;
    r.folder = folder;
    r.defaultSuffix = DefaultExtension(filter);
    r.owner = owner;
    return r;
}

bool hasWildcards(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

// Takes the first pattern of the first filter: "Text|*.bin;*.gen|All|*.*" is cut to "*.bin" and
// gives "bin".
QString DefaultExtension(const QString& filter)
{
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {};
    QString pattern = filter.mid(bar + 1);
    // Without a further separator indexOf returns -1, and left(-1) keeps the whole string, so a
    // single pattern passes through both cuts intact.
    pattern = pattern.left(pattern.indexOf(QLatin1Char('|')));
    pattern = pattern.left(pattern.indexOf(QLatin1Char(';'))).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = pattern.mid(2);
    // "*.*" leaves "*" and "*.tar.gz" leaves "tar.gz"; neither is accepted, so no suffix is added
    // to a typed name.
    if (extension.isEmpty() || hasWildcards(extension) || extension.contains(QLatin1Char('.')))
        return {};
    return extension;
}

QString BrowseForFolderDialog(QWidget* owner, const QString& title, bool forComputer,
                              bool forPrinter)
{
    Q_UNUSED(owner);
    Q_UNUSED(forComputer);
    Q_UNUSED(forPrinter);
    return Trim(platform::dialogs().chooseFolder(title, QString()));
}

QString ShowOpenDialog(const QString& title, const QString& filter, int flags, QWidget* owner,
                       const QString& initialDir)
{
    const FileDialogRequest r = requestOf(title, filter, owner, initialDir);
    // Without the multi-select flag the result is a plain path with no NUL characters, unlike the
    // buffer built below.
    if (!(flags & kOfnAllowMultiSelect))
        return Trim(platform::dialogs().openFile(r));

    QStringList files = platform::dialogs().openFiles(r);
    for (QString& f : files)
        f = Trim(f);
    files.removeAll(QString());
    if (files.isEmpty())
        return {};
    const QChar nul(0);
    // A single file is its full path and two NULs. Several are the folder, then bare names, each
    // ended by NUL, with one more NUL at the end: "/a/x.bin" and "/a/y.bin" become "/a", "x.bin",
    // "y.bin".
    if (files.size() == 1)
        return files.first() + nul + nul;
    // The first file's folder stands for all of them, as the other names are stored without
    // theirs.
    const QString folder = QFileInfo(files.first()).path();
    QString buffer = folder + nul;
    for (const QString& f : files)
        buffer += QFileInfo(f).fileName() + nul;
    return buffer + nul;
}

QStringList ShowOpenDialogMulti(const QString& title, const QString& filter, QWidget* owner,
                                const QString& initialDir)
{
    QStringList files = platform::dialogs().openFiles(requestOf(title, filter, owner, initialDir));
    for (QString& f : files)
        f = Trim(f);
    files.removeAll(QString());
    return files;
}

QString ShowSaveDialog(const QString& title, const QString& filter, QWidget* owner,
                       const QString& defaultName, const QString& initialDir, SaveChoice choice)
{
    // An empty start folder means the process folder here, whereas the open dialogs pass it on
    // empty.
    const QString folder = initialDir.isEmpty() ? Trim(platform::ProcessFolder()) : initialDir;
    FileDialogRequest r = requestOf(title, filter, owner, folder);
    // A default such as "*.sav" is a pattern, not a name, so the name field is left empty.
    if (!hasWildcards(defaultName))
        r.fileName = defaultName;
    r.confirmOverwrite = choice == SaveChoice::AskBeforeReplacing;
    // An existing file is not deleted here: a command that then fails, or is killed, must not
    // have lost it.
    return Trim(platform::dialogs().saveFile(r));
}

} // namespace quillon::services
