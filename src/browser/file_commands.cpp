/*
 * Carries out the copy, move, delete and rename commands on the entry selected in the list. Each
 * command first refuses an empty selection or a name that text cannot hold, then asks the user for
 * what it needs and passes the work to ShellFileOperation. The list is reloaded with MontaFile
 * only after an operation that succeeded and changed the folder on show. Copying has a second
 * route for ZIP mode, where the member is extracted before it is moved to the chosen name.
 */
#include "browser/file_commands.h"

#include "cart/rom_layout.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/file_helpers.h"
#include "services/rom_extension.h"
#include "services/shell_file_operation.h"
#include "services/zip_access.h"
#include "window/launch.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quillon::browser {

namespace {

using platform::FileOps;
using platform::MsgBox;
using services::ShellFileOperation;

// A path without a slash comes back whole, since lastIndexOf then gives -1 and the cut starts at
// 0.
QString nameAfterLastSlash(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The result has no closing slash except for the root: "/roms/x.bin" gives "/roms" and "/x.bin"
// gives "/".
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A name whose text may stand for another file is refused, with its message.
bool refusesName(const QString& path)
{
    if (!platform::textMayMissItsFile(path))
        return false;
    MsgBox(platform::unheldNameNotice(path), platform::kMsgCritical);
    return true;
}

} // namespace

// Answers with the first refused character in the order of this list, not of the name: "a?b*"
// gives "*". A null character means that the name is accepted. The slash is in the list, so a new
// name cannot lead into another folder.
QChar refusedFileNameCharacter(const QString& name)
{
    for (const QChar c : QStringLiteral("\\/*?\"<>|"))
        if (name.contains(c))
            return c;
    return {};
}

FileCommands::FileCommands(Launch& launch) : QObject(&launch), m_launch(launch)
{
    connect(launch.mnu_copy, &QAction::triggered, this, &FileCommands::mnu_copy_Click);
    connect(launch.mnu_move, &QAction::triggered, this, &FileCommands::mnu_move_Click);
    connect(launch.mnu_delete, &QAction::triggered, this, &FileCommands::mnu_delete_Click);
    connect(launch.mnu_ren, &QAction::triggered, this, &FileCommands::mnu_ren_Click);
}

QString FileCommands::selectedFile() const
{
    return services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
}

void FileCommands::mnu_copy_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesName(selectedFile()))
        return;
    // For "Game.smd" the extension is "smd" and the filter ends in "|*.smd".
    const QString extension = entry.mid(entry.lastIndexOf(QLatin1Char('.')) + 1);
    const QString filter = cart::GetFormatName(extension) + QStringLiteral("|*.") + extension;
    // The dialog keeps an existing file: the final name is only known after the extension
    // has been matched, and that name gets its own replace question.
    const QString chosen = services::ShowSaveDialog(QStringLiteral("Choose the destination file"),
                                                    filter, &m_launch, nameAfterLastSlash(entry),
                                                    QString(), services::SaveChoice::KeepExisting);
    if (chosen.isEmpty() || refusesName(chosen))
        return;
    if (m_launch.isZipMode())
        copyOutOfZip(chosen);
    else
        copyFile(chosen);
}

// The member goes into a private folder beside the target first, so a file of the member's
// name in the target folder is not touched; then it is moved to the chosen name.
void FileCommands::copyOutOfZip(const QString& chosen)
{
    const QString member = m_launch.selectedEntry();
    const QString folder = folderOf(chosen);
    if (!services::IsSafeMemberName(member)) {
        MsgBox(QStringLiteral("Error copying %1!!!").arg(nameAfterLastSlash(member)),
               platform::kMsgCritical);
        return;
    }
    // The scratch folder and whatever is left in it are deleted when this object goes out of
    // scope, so the early returns need no clean-up of their own.
    QTemporaryDir scratch(folder + QStringLiteral("/.quillon-XXXXXX"));
    if (!scratch.isValid()) {
        MsgBox(QStringLiteral("Error copying %1!!!").arg(nameAfterLastSlash(member)),
               platform::kMsgCritical);
        return;
    }
    // An archive can hold several members of one name; the occurrence picks the one that is
    // selected.
    const services::ZipExtraction extracted =
        services::ExtractZipMember(m_launch.Diret(), member, scratch.path() + QLatin1Char('/'),
                                   m_launch.selectedMemberOccurrence());
    // Success alone is not enough: the member must also have arrived as a regular file. That case
    // gets the general message, a failed extraction its own.
    if (!extracted.ok() || !QFileInfo(scratch.filePath(member)).isFile()) {
        MsgBox(extracted.ok()
                   ? QStringLiteral("Error copying %1!!!").arg(nameAfterLastSlash(member))
                   : extracted.message,
               platform::kMsgCritical);
        return;
    }
    // No reload follows, because the list shows the archive and the copy leaves that unchanged.
    ShellFileOperation(scratch.filePath(member), chosen, &m_launch, QStringLiteral("move"));
}

void FileCommands::copyFile(const QString& chosen)
{
    const QString source = selectedFile();
    bool readable = true;
    // The target can differ from the name chosen in the dialog, so everything below uses target. A
    // source that could not be read is not copied at all.
    const QString target = services::MatchRomExtension(chosen, source, &readable);
    if (!readable) {
        MsgBox(QStringLiteral("Error copying %1!!!").arg(m_launch.selectedEntry()),
               platform::kMsgCritical);
        return;
    }
    // Compared only after the extension is matched, since the matching may turn another name into
    // the source's own.
    if (FileOps::sameFile(source, target))
        return; // copying a file onto itself changes nothing
    if (!ShellFileOperation(source, target, &m_launch, QStringLiteral("copy")))
        return;
    // Only a copy that landed in the folder on show changes the list. The two paths differ in
    // their closing slash, so they are compared as files and not as text.
    if (FileOps::sameFile(folderOf(target), services::GetCurrentFolder(m_launch.Diret())))
        m_launch.MontaFile();
}

void FileCommands::mnu_move_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesName(selectedFile()))
        return;
    const QString folder = services::BrowseForFolderDialog(
        &m_launch, QStringLiteral("Choose the destination directory"), false, false);
    if (folder.isEmpty() || refusesName(folder))
        return;
    // The file keeps its name; only the folder changes.
    const QString target = services::GetCurrentFolder(folder) + entry;
    if (ShellFileOperation(selectedFile(), target, &m_launch, QStringLiteral("move")))
        m_launch.MontaFile();
}

void FileCommands::mnu_delete_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesName(selectedFile()))
        return;
    // Taken once and kept, because selectedFile follows the selection and the path is needed again
    // after the operation.
    const QString file = selectedFile();
    if (!ShellFileOperation(file, QString(), &m_launch, QStringLiteral("del")))
        return;
    // If the file is still there, the list and the selection stay as they are.
    if (platform::FileOrDirExists(file, true))
        return;
    const int row = m_launch.List1->currentRow();
    // The selection moves one row up before the reload, from row 5 to row 4 for example. Row 0 has
    // none above it, and -1 means that no row is selected.
    if (row > 0)
        m_launch.List1->setCurrentRow(row - 1);
    m_launch.MontaFile();
}

void FileCommands::mnu_ren_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesName(selectedFile()))
        return;
    QString newName = platform::dialogs().inputBox(QStringLiteral("Type the new file name"),
                                                   QStringLiteral("Rename"), entry);
    if (newName.isEmpty())
        return;
    // Checked on the name as typed, before the extension is matched and before any file is
    // touched.
    if (const QChar c = refusedFileNameCharacter(newName); !c.isNull()) {
        MsgBox(QStringLiteral("Valid Windows95 filenames can't contain the ") + c +
                   QStringLiteral(" character"),
               platform::kMsgCritical);
        return;
    }
    const QString source = selectedFile();
    newName = services::MatchRomExtension(newName, source);
    const QString newPath = services::GetCurrentFolder(m_launch.Diret()) + newName;
    // A failure has been reported by the file operation itself.
    if (!ShellFileOperation(source, newPath, &m_launch, QStringLiteral("ren")))
        return;
    // The order matters: the new name is in the list only after the reload, so it can be selected
    // only then, and the check for a changed selection comes last.
    m_launch.MontaFile();
    m_launch.SelectRomByName(nameAfterLastSlash(newPath));
    m_launch.CheckSelectionChange();
}

} // namespace quillon::browser
