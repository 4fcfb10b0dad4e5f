/*
 * Handles the menu commands that store or delete emulator settings. The two delete commands build
 * a list of value names and pass it to DeleteSettingValues, which turns the section into a
 * registry key and removes the names one by one; a false result brings up a single message. Saving
 * the options is left to a hook held by the main window. The object keeps no state besides its
 * reference to that window, which must outlive it.
 */
#include "interface/general_settings.h"

#include "platform/user_dialogs.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "window/launch.h"

namespace quillon::interface {

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kCartridge = QStringLiteral("Cartridge");

void reportFailedDeletion()
{
    platform::MsgBox(
        QStringLiteral("There were errors deleting settings. Maybe some wasn't deleted at all."),
        platform::kMsgCritical);
}

} // namespace

const QStringList& cartridgeSettingSuffixes()
{
    // Each suffix keeps its leading dot because it is joined to the entry name as it stands: entry
    // "ROCKY IV" gives "ROCKY IV.frm". The list is built on the first call and the same object is
    // returned afterwards.
    static const QStringList suffixes = {
        QStringLiteral(".frm"),         QStringLiteral(".fz80"),        QStringLiteral(".joy"),
        QStringLiteral(".modex"),       QStringLiteral(".snd"),         QStringLiteral(".z80"),
        QStringLiteral(".cystdac"),     QStringLiteral(".cystfakez80"), QStringLiteral(".cystfm"),
        QStringLiteral(".cystforcefm"), QStringLiteral(".cystFPU"),     QStringLiteral(".cystTSC"),
        QStringLiteral(".cystz80"),     QStringLiteral(".kfrm"),        QStringLiteral(".Ksnd"),
        QStringLiteral(".prefemu"),
    };
    return suffixes;
}

const QStringList& generalSettingNames()
{
    // "savex", "tray", "title" and "showprev", which LoadInterfaceSettings also reads from this
    // section, are not in the list, so they survive the general deletion.
    static const QStringList names = {
        QStringLiteral("cart"),     QStringLiteral("cystdac"),     QStringLiteral("cystfakez80"),
        QStringLiteral("cystfm"),   QStringLiteral("cystforcefm"), QStringLiteral("cystFPU"),
        QStringLiteral("cystTSC"),  QStringLiteral("cystz80"),     QStringLiteral("dir0"),
        QStringLiteral("dir1"),     QStringLiteral("dir2"),        QStringLiteral("dir3"),
        QStringLiteral("dir4"),     QStringLiteral("frm"),         QStringLiteral("fz80"),
        QStringLiteral("Genecyst"), QStringLiteral("Genem"),       QStringLiteral("Joy"),
        QStringLiteral("kfrm"),     QStringLiteral("KGen"),        QStringLiteral("ksnd"),
        QStringLiteral("modex"),    QStringLiteral("ordem"),       QStringLiteral("prefemu"),
        QStringLiteral("show"),     QStringLiteral("snd"),         QStringLiteral("z80"),
    };
    return names;
}

bool DeleteSettingValues(const QString& section, const QStringList& names)
{
    const QString key = services::SettingsSectionKey(section);
    bool allDeleted = true;
    for (const QString& name : names) {
        // The failure is only noted here. If one of 16 names fails, the other 15 are still tried
        // and the result is false.
        if (services::RegRemoveValue(services::HKEY_CURRENT_USER, key, name) != 0)
            allDeleted = false;
    }
    return allDeleted;
}

GeneralSettings::GeneralSettings(window::Launch& launch) : m_launch(launch) {}

void GeneralSettings::mnu_savagora_Click()
{
    // The hook is tested first, so the command does nothing while none is set.
    if (m_launch.hooks.saveEmuOptions)
        m_launch.hooks.saveEmuOptions(kSettings);
}

void GeneralSettings::mnu_savcart_Click()
{
    // The check mark is the whole state; it reaches the store as "cart" with the next
    // general save.
}

void GeneralSettings::mnu_save_Click()
{
    // The item has already toggled, so isChecked() is the new choice. LoadInterfaceSettings reads
    // the value back with readBoolean.
    services::SaveSetting(kSettings, QStringLiteral("savex"),
                          m_launch.mnu_save->isChecked() ? QStringLiteral("True")
                                                         : QStringLiteral("False"));
}

void GeneralSettings::mnu_del_Click()
{
    // The selection is read once, before the loop, so that all names belong to one cartridge.
    const QString entry = m_launch.selectedEntry();
    QStringList names;
    for (const QString& suffix : cartridgeSettingSuffixes())
        names.append(entry + suffix);
    if (!DeleteSettingValues(kCartridge, names))
        reportFailedDeletion();
}

void GeneralSettings::mnu_delgeral_Click()
{
    if (!DeleteSettingValues(kSettings, generalSettingNames()))
        reportFailedDeletion();
}

} // namespace quillon::interface
