// The current location, the ROM list and the recent folders of the main window.
#include "window/launch.h"

#include "cart/string_helpers.h"
#include "platform/file_system.h"
#include "platform/freed_memory.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/extraction_folder.h"
#include "services/file_helpers.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "widgets/wait_cursor.h"
#include "window/rom_listing.h"

#include <QGuiApplication>

namespace quillon::window {

using platform::MsgBox;
using services::GetCurrentFolder;
using services::IsZipArchive;
using services::SaveSetting;

namespace {

const QString kSettings = QStringLiteral("Settings");
QString blanksRemoved(const QString& s)
{
    return cart::RemoveChar(s, QLatin1Char(' '));
}

} // namespace

// ---------------------------------------------------------------- current location

void Launch::setDiret(const QString& location)
{
    const bool accepted = platform::FileOrDirExists(location, false) ||
                          (platform::FileOrDirExists(location, true) && IsZipArchive(location));
    if (!accepted) {
        MsgBox(QStringLiteral("Directory no longer exists"), platform::kMsgCritical);
        CheckSelectionChange();
        return;
    }
    m_diret = location;
    ShownEntry.clear();
    setWindowTitle(platform::kAppTitle);
    txtarquivo->setText(kNormalArchiveCaption);
    MontaFile();
    if (List1->count() == 0)
        EnableFileCommands(false);
}

// ---------------------------------------------------------------- the ROM list

void Launch::MontaFile()
{
    // The rebuild's working copies reuse each other's pages; they go back once it ends.
    const platform::FreedMemoryKept kept;
    const QString previous = selectedEntry();
    const RomFilter filter = showsAllFiles() ? RomFilter::AllFiles : RomFilter::RomFiles;
    const bool byName = sortsByName();
    QString unreadable;

    if (!IsZipArchive(m_diret)) {
        const QString folder = GetCurrentFolder(m_diret);
        widgets::EntryTexts names = listFolder(folder, filter);
        // The old entries stay visible while the folder is read; the new ones replace them at
        // once.
        const std::vector<QByteArrayView> views = names.views();
        names.reorder(byName ? cart::ShellSortOrderUtf8(views)
                             : services::ExtensionSortOrderUtf8(views));
        List1->setItems(std::move(names));
        m_listLayout = {byName ? ListOrder::FolderByName : ListOrder::FolderByType, {}};
        List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        List1->clear();
        // The members arrive in archive order and go in at their places in the list's order once
        // the listing ends. The list is bound for this listing only.
        m_listLayout = {byName ? ListOrder::ArchiveByName : ListOrder::ArchiveByType, {}};
        services::bindZipMemberList(
            List1, [byName] { return byName; }, &m_listLayout.groups);
        services::UnzipFiles(m_diret, zipPatterns(filter), QString(), false, true, &unreadable);
        services::bindZipMemberList(nullptr, {});
        txtarquivo->setText(kZipFileCaption);
        QPalette blue = txtarquivo->palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
        txtarquivo->setPalette(blue);
        // No horizontal extent in ZIP mode.
        List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    SelectRomByName(previous);
    CheckSelectionChange();
    txtFiles->setText(QStringLiteral("%1 file(s)").arg(List1->count()));
    // The rebuild's working copies, and the list view's for its new rows, are freed: their
    // pages go back to the system.
    platform::releaseFreedMemory();
    // An archive that cannot be read must not pass for an empty one.
    if (!unreadable.isEmpty())
        MsgBox(unreadable, platform::kMsgCritical);
}

bool Launch::SelectRomByName(const QString& name)
{
    const int n = List1->count();
    if (n == 0)
        return false;
    const QString key = blanksRemoved(name);
    auto entryAt = [this](int row) { return List1->text(row); };
    auto select = [&](int row) {
        // Selecting from code raises no handler of the window.
        List1->setCurrentRow(row);
    };
    int low = 0;
    int high = n - 1;
    while (high >= low) {
        const int middle = low + (high - low) / 2;
        const int c = cart::textCompare(key, blanksRemoved(entryAt(middle)));
        if (c < 0) {
            high = middle - 1;
        } else if (c > 0) {
            low = middle + 1;
        } else {
            select(middle);
            return true;
        }
    }
    // Type order and archive order are not sorted by this key: the entry is looked for in the
    // order the list is in. In name order the halving has looked already.
    if (m_listLayout.order != ListOrder::FolderByName) {
        if (const int row = findInListOrder(m_listLayout, n, entryAt, name); row >= 0) {
            select(row);
            return true;
        }
    }
    select(0);
    return false;
}

void Launch::mnu_showsub_Click(int index)
{
    for (QAction* item : mnu_showsub)
        item->setChecked(false);
    mnu_showsub[index]->setChecked(true);
    MontaFile();
}

void Launch::mnu_sortsub_Click(int index)
{
    for (QAction* item : mnu_sortsub)
        item->setChecked(false);
    mnu_sortsub[index]->setChecked(true);
    MontaFile();
}

void Launch::mnuTitle_Click(int index)
{
    // The window's title choice; the status refresh reads which item is checked.
    for (QAction* item : mnuTitle)
        item->setChecked(false);
    mnuTitle[index]->setChecked(true);
}

// ---------------------------------------------------------------- selection and status

void Launch::CheckSelectionChange()
{
    const QString text = selectedEntry();
    if (text == ShownEntry)
        return;
    ShownEntry = text;
    UpdateRomStatus();
    if (hooks.showCurrentPane)
        hooks.showCurrentPane();
}

void Launch::UpdateRomStatus()
{
    if (browserHooks.updateRomStatus) {
        browserHooks.updateRomStatus();
        return;
    }
    // Without the full refresh only the command states follow the list.
    if (List1->count() == 0)
        EnableFileCommands(false);
    else if (!selectedEntry().isEmpty())
        EnableFileCommands(true);
}

void Launch::JogosSalvos()
{
    if (hooks.jogosSalvos)
        hooks.jogosSalvos();
}

int Launch::ProcMsg(qintptr hwnd, int message, qintptr wParam, qintptr lParam)
{
    if (hooks.procMsg)
        hooks.procMsg(hwnd, message, wParam, lParam);
    return 0;
}

// ---------------------------------------------------------------- recent folders

QString Launch::recentDir(int index) const
{
    return mnu_dirs[index]->data().toString();
}

void Launch::setRecentDir(int index, const QString& location)
{
    QAction* item = mnu_dirs[index];
    item->setData(location);
    // A "&" in a path is text, not a mnemonic.
    item->setText(QString(location).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setVisible(true);
}

void Launch::AddRecentDir(const QString& location)
{
    QString carried = location;
    for (int i = 0; i < 5; ++i) {
        const QString remembered = recentDir(i);
        setRecentDir(i, carried);
        carried = remembered;
        if (carried == location || carried.isEmpty())
            break;
    }
    for (int i = 0; i < 5; ++i)
        SaveSetting(kSettings, QStringLiteral("dir%1").arg(i), recentDir(i));
}

void Launch::mnu_dirs_Click(int index)
{
    widgets::WaitCursor hourglass;
    const QString location = recentDir(index);
    ShownEntry.clear();
    setDiret(location);
    if (m_diret == location)
        AddRecentDir(location);
}

void Launch::mnu_opendir_Click()
{
    const QString folder =
        services::BrowseForFolderDialog(this, QStringLiteral("Choose a ROM directory"));
    if (folder.isEmpty())
        return;
    setDiret(folder);
    AddRecentDir(folder);
}

void Launch::mnu_openzip_Click()
{
    const QString archive =
        services::ShowOpenDialog(QStringLiteral("Choose a ZIP directory"),
                                 QStringLiteral("Zipped volumes|*.zip"), 0, this, m_diret);
    if (archive.isEmpty())
        return;
    if (!IsZipArchive(archive)) {
        MsgBox(QStringLiteral("The selected file isn't a valid ZIP volume!"),
               platform::kMsgCritical);
        return;
    }
    setDiret(archive);
    if (services::ZipTempFolder().isEmpty())
        MsgBox(services::kNoTempFolderNotice, platform::kMsgExclamation);
    AddRecentDir(archive);
}

void Launch::mnu_settemp_Click()
{
    const QString folder =
        services::BrowseForFolderDialog(this, QStringLiteral("Choose temporary directory"));
    if (!folder.isEmpty())
        SaveSetting(kSettings, QStringLiteral("temp"), folder);
}

} // namespace quillon::window
