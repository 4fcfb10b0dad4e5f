#pragma once

#include <QString>
#include <QStringList>

namespace quillon::window {
class Launch;
}

namespace quillon::interface {

// The Options menu commands that save the emulator options, decide when they are saved and
// delete them. The two check items toggle their own check mark when chosen; their handlers
// run after that.
class GeneralSettings
{
public:
    explicit GeneralSettings(window::Launch& launch);

    void mnu_savagora_Click();
    void mnu_savcart_Click();
    void mnu_save_Click();
    void mnu_del_Click();
    void mnu_delgeral_Click();

private:
    window::Launch& m_launch;
};

// The per-cartridge value names that "&Delete Settings of This Cartridge" removes (the entry's
// name is put in front of each), and the general values "Delete &General Settings" removes.
const QStringList& cartridgeSettingSuffixes();
const QStringList& generalSettingNames();

// Deletes every name from a section of the settings store, going on after a failure; true
// when every deletion succeeded (an absent value counts as a failure).
bool DeleteSettingValues(const QString& section, const QStringList& names);

} // namespace quillon::interface
