/*
 * Keeps the Favorites menu in step with the stored section and runs, adds and removes its entries.
 * The settings are the only lasting copy: a change is written there first, then
 * RefreshFavoritesMenu rebuilds the items from them. A click takes the name from the item's data,
 * looks up its value and either launches that path or extracts a ZIP member and launches the copy.
 * Favorites whose file is gone end in askRemoval. The first menu item is permanent, and its
 * visibility tells whether there are any favorites.
 */
#include "browser/favorites.h"

#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/extraction_folder.h"
#include "services/file_helpers.h"
#include "services/frm_listagem.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "services/zip_access.h"
#include "window/launch.h"

#include <QFile>
#include <QListWidget>

namespace quillon::browser {

using platform::MsgBox;

Favorites::Favorites(Launch& launch) : QObject(&launch), m_launch(launch)
{
    // The window's hook is looked up at each call, so it may be set after this constructor has
    // run.
    openAndLaunchRom = [this](const QString& path) {
        if (m_launch.hooks.openAndLaunchRom)
            m_launch.hooks.openAndLaunchRom(path);
    };
    launch.browserHooks.refreshFavoritesMenu = [this] { RefreshFavoritesMenu(); };
    connect(launch.mnu_addfav, &QAction::triggered, this, &Favorites::mnu_addfav_Click);
    connect(launch.mnu_orgfav, &QAction::triggered, this, &Favorites::mnu_orgfav_Click);
    connect(launch.mnufavorite, &QMenu::aboutToShow, this, &Favorites::mnufavorite_Click);
    // The first item is connected once, here, because it outlives every refresh. The others are
    // connected when RefreshFavoritesMenu creates them.
    if (!launch.mnu_fav.isEmpty())
        connect(launch.mnu_fav[0], &QAction::triggered, this, [this] { mnu_fav_Click(0); });
}

void Favorites::RefreshFavoritesMenu()
{
    QList<QAction*>& items = m_launch.mnu_fav;
    // The first item must exist already. It is hidden and cleared rather than deleted, so with no
    // favorites stored it stays behind as the hidden marker that mnufavorite_Click reads.
    items[0]->setVisible(false);
    items[0]->setText(QString());
    items[0]->setData(QString());
    // Deleting an action also takes it out of the menu and drops its connection.
    while (items.size() > 1)
        delete items.takeLast();

    QStringList names;
    services::RegListValueNames(services::HKEY_CURRENT_USER,
                                services::SettingsSectionKey(kFavoriteSection), names);
    if (names.isEmpty())
        return;
    cart::ShellSortStrings(names);
    for (int i = 0; i < names.size(); ++i) {
        QAction* item = items[0];
        if (i > 0) {
            item = m_launch.mnufavorite->addAction(QString());
            item->setObjectName(QStringLiteral("mnu_fav(%1)").arg(i));
            // The handler keeps the position, not the name, so i must equal the item's place in
            // mnu_fav. Items are therefore appended in the sorted order and all rebuilt together.
            connect(item, &QAction::triggered, this, [this, i] { mnu_fav_Click(i); });
            items.append(item);
        }
        // The caption shows the name as typed ("&" marks the access key); the name itself is
        // kept apart so that it is never read back from the caption.
        item->setText(names[i]);
        item->setData(names[i]);
        item->setVisible(true);
    }
}

void Favorites::mnu_addfav_Click()
{
    const QString entry = m_launch.selectedEntry();
    // A favorite names its member by name alone, which finds the first member of that name.
    if (m_launch.isZipMode() && m_launch.selectedMemberOccurrence() > 1) {
        MsgBox(QStringLiteral("Only the first member named %1 in this ZIP file can be a favorite!")
                   .arg(entry),
               platform::kMsgCritical);
        return;
    }
    // A favorite keeps its file by name: one whose text may stand for another file is refused.
    const QString folder = services::GetCurrentFolder(m_launch.Diret());
    if (platform::textMayMissItsFile(folder + entry)) {
        MsgBox(platform::unheldNameNotice(folder + entry), platform::kMsgCritical);
        return;
    }
    const QString text = platform::dialogs().inputBox(
        QStringLiteral("Type the text you wish to see in 'Favorites' menu"),
        QStringLiteral("New Favorite Game"), entry);
    if (text.isEmpty())
        return;
    // The folder already ends in a slash, so one more produces the marker: the archive /roms/a.zip
    // and the member x.bin are stored as "/roms/a.zip//x.bin".
    QString value = folder;
    if (m_launch.isZipMode())
        value += QLatin1Char('/');
    services::SaveSetting(kFavoriteSection, text, value + entry);
    RefreshFavoritesMenu();
}

void Favorites::askRemoval(const QString& name)
{
    if (MsgBox(QStringLiteral("Rom not found, remove favorite from menu?"),
               platform::kMsgYesNoCritical) != platform::kAnswerYes)
        return;
    services::DeleteSetting(kFavoriteSection, name);
    RefreshFavoritesMenu();
}

void Favorites::launchPath(const QString& path)
{
    if (openAndLaunchRom)
        openAndLaunchRom(path);
}

void Favorites::mnu_fav_Click(int index)
{
    if (index < 0 || index >= m_launch.mnu_fav.size())
        return;
    const QString name = m_launch.mnu_fav[index]->data().toString();
    const QString value = services::GetSetting(kFavoriteSection, name);
    // An entry without a value is treated like one whose file is gone.
    if (value.isEmpty()) {
        askRemoval(name);
        return;
    }
    // A path whose text may stand for other bytes would reach another file, or none.
    if (platform::textMayMissItsFile(value)) {
        MsgBox(platform::kLongNameMessage, platform::kMsgCritical);
        return;
    }
    // The first marker splits the value. In "/roms/a.zip//x.bin" it is found at 11, so the archive
    // is the 11 characters before it and the member starts at 13.
    const qsizetype marker = value.indexOf(kZipMemberMarker);
    if (marker >= 0) {
        runFromZip(name, value.left(marker), value.mid(marker + kZipMemberMarker.size()));
        return;
    }
    if (!platform::FileOrDirExists(value, true)) {
        askRemoval(name);
        return;
    }
    launchPath(value);
}

// The member is extracted into a private folder inside the temporary folder, so nothing that
// lies there already is overwritten, and exactly that folder is removed afterwards.
void Favorites::runFromZip(const QString& name, const QString& archive, const QString& member)
{
    // The member's name is appended to a folder path below, so it has to pass the check before
    // anything is extracted.
    if (!services::IsZipArchive(archive) || !services::IsSafeMemberName(member)) {
        askRemoval(name);
        return;
    }
    const QString temp = services::ZipTempFolder();
    if (temp.isEmpty()) {
        MsgBox(services::kNoTempFolderNotice, platform::kMsgCritical);
        return;
    }
    // Recorded before anything is extracted, so a start after a crash removes it.
    services::ExtractionFolder scratch;
    if (!scratch.create(temp)) {
        MsgBox(QStringLiteral("Error extracting %1: %2")
                   .arg(member, QStringLiteral("the folder could not be made in ") + temp),
               platform::kMsgCritical);
        return;
    }
    // A member gone from the archive makes the favorite stale; any other failure is reported.
    const services::ZipExtraction extracted = scratch.extractMember(archive, member);
    const QString path = scratch.path() + member;
    // A member that was not found passes this test and is caught by the existence check below,
    // which offers the removal.
    if (!extracted.ok() && extracted.failure != services::ZipFailure::NotFound) {
        scratch.remove();
        MsgBox(extracted.message, platform::kMsgCritical);
        return;
    }
    if (!platform::FileOrDirExists(path, true)) {
        // The folder goes before the question is asked, so it does not lie around while the dialog
        // waits for an answer.
        scratch.remove();
        askRemoval(name);
        return;
    }
    scratch.finishExtraction();
    // Launching makes the file's folder the current location, which here is the scratch folder.
    // The user's own location is kept now and set again once that folder is removed.
    const QString location = m_launch.Diret();
    {
        // The block ends the file object's life before the folder is removed. launchPath returns
        // only when the launch has finished, so the extracted copy is there for the whole run.
        const platform::BinaryFile file(path, platform::BinaryFile::Mode::Read);
        // Only this one member was extracted, so the further parts of a split image would be
        // missing beside it.
        if (cart::GetRomType(file) == cart::kTypeSplitFirst)
            MsgBox(QStringLiteral("You can't run splitted files stored in a ZIP"),
                   platform::kMsgCritical);
        else
            launchPath(path);
    }
    scratch.remove();
    m_launch.setDiret(location);
    m_launch.UpdateRomStatus();
}

void Favorites::mnu_orgfav_Click()
{
    services::frmListagem chooser(&m_launch);
    // The names come from the items' data, as that is the key DeleteSetting needs. Visible items
    // only, or the hidden first item would add an empty line.
    for (QAction* item : m_launch.mnu_fav)
        if (item->isVisible())
            chooser.List1->addItem(item->data().toString());
    if (chooser.List1->count() > 0)
        chooser.List1->setCurrentRow(0);
    chooser.setWindowTitle(QStringLiteral("Remove items from favorite menu"));
    chooser.exec();
    const QString chosen = chooser.Escolha();
    if (chosen.isEmpty())
        return;
    if (MsgBox(QStringLiteral("Are you sure you want to remove '%1' from the favorites menu?")
                   .arg(chosen),
               platform::kMsgYesNoQuestion) != platform::kAnswerYes)
        return;
    services::DeleteSetting(kFavoriteSection, chosen);
    RefreshFavoritesMenu();
}

void Favorites::mnufavorite_Click()
{
    // Runs each time the menu is about to open. A visible first item means that there is at least
    // one favorite to remove.
    m_launch.mnu_orgfav->setEnabled(m_launch.mnu_fav[0]->isVisible());
    if (m_launch.List1->currentRow() == -1)
        m_launch.mnu_addfav->setEnabled(false);
}

} // namespace quillon::browser
