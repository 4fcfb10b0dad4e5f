// Emulator paths, the first-run and running checks and the extra command box.
#include "platform/process_runner.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "window/launch.h"

namespace quillon::sessions {

using services::GetSetting;

// The shared body of the four locate commands, which differ only in title, file name and key. The
// key must be spelled as the readers of the setting spell it, or the chosen path is never found.
void EmulatorSessions::locate(const QString& title, const QString& fileName, const QString& key)
{
    // Only the program's own name; the file dialog matches it in any letter case.
    const QString filter = QStringLiteral("Executables|") + fileName;
    // The filter pairs a description with a pattern, as in "Executables|kgen.exe". The dialog is
    // given the window's current folder.
    const QString path = services::ShowOpenDialog(title, filter, services::kOfnReadOnly, &m_launch,
                                                  m_launch.Diret());
    // Without a chosen file the path stored earlier stays in force.
    if (path.isEmpty()) {
        return;
    }
    services::SaveSetting(kSectionSettings, key, path);
}

void EmulatorSessions::mnu_locateGen_Click()
{
    locate(QStringLiteral("Locate GenEm.exe"), QStringLiteral("genem.exe"),
           QStringLiteral("Genem"));
}

void EmulatorSessions::mnu_locatenew_Click()
{
    locate(QStringLiteral("Locate GenEmnew.exe"), QStringLiteral("gennew.exe"),
           QStringLiteral("Genemnew"));
}

void EmulatorSessions::mnu_locateGenecyst_Click()
{
    locate(QStringLiteral("Locate genecyst.exe"), QStringLiteral("genecyst.exe"),
           QStringLiteral("Genecyst"));
}

void EmulatorSessions::mnu_locateKGen_Click()
{
    locate(QStringLiteral("Locate KGen.exe"), QStringLiteral("kgen.exe"), QStringLiteral("KGen"));
}

// Returns true when none of the three keys holds a path. There is no separate first-run flag, so
// the message returns at each check until a path is stored. CmdLaunch_Click stops on true; the
// start-up hook ignores the result.
bool EmulatorSessions::CheckFirstRun()
{
    QString path = GetSetting(kSectionSettings, QStringLiteral("Genem"));
    if (path.isEmpty()) {
        path = GetSetting(kSectionSettings, QStringLiteral("Genecyst"));
    }
    if (path.isEmpty()) {
        path = GetSetting(kSectionSettings, QStringLiteral("KGen"));
    }
    if (!path.isEmpty()) {
        return false;
    }
    platform::MsgBox(QStringLiteral("This is the first time you run Quillon. Click on Options "
                                    "menu, item 'Search <emulator's name>' to specify the "
                                    "emulator's directory"),
                     platform::kMsgCritical);
    return true;
}

bool EmulatorSessions::IsEmulatorRunning()
{
    // The titles are fetched anew on each call. With no title source set the answer is false.
    return m_titles && anyTitleNamesEmulator(m_titles());
}

void EmulatorSessions::txtCmd_KeyPress(int KeyAscii)
{
    // 13 is the carriage return, the code that the returnPressed connection passes in.
    if (KeyAscii != 13) {
        return;
    }
    // The words of the text, started detached; never through a shell.
    if (platform::Shell(panes.txtCmd->text()) == 0) {
        platform::MsgBox(QStringLiteral("Error executing specified command!"),
                         platform::kMsgCritical);
        // The text stays in the field after a failure, so it can be corrected and tried again.
        return;
    }
    panes.txtCmd->clear();
}

} // namespace quillon::sessions
