// The "Saved Games:" box of the main window.
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/settings_store.h"
#include "services/shell_file_operation.h"
#include "sessions/emulator_sessions.h"
#include "sessions/saved_games.h"
#include "window/launch.h"

namespace quillon::sessions {

// Refills the box from a fresh search for the selected image.
void EmulatorSessions::JogosSalvos()
{
    const QString path = selectedFilePath();
    const QStringList lines =
        savedGameLines(path, services::GetShortPath(path),
                       services::GetSetting(kSectionSettings, QStringLiteral("KGen")));
    QComboBox* box = panes.cmbSave;
    box->clear();
    box->addItems(lines);
    // savedGameLines stops right after adding the error line, so looking at the last line is
    // enough, even when Genecyst lines come before it.
    if (!lines.isEmpty() && lines.back() == kShortPathError) {
        // No line selected; the delete button keeps its state.
        box->setCurrentIndex(-1);
        return;
    }
    if (lines.isEmpty()) {
        // This text stands for no file, so the delete button is switched off with it.
        box->addItem(kNoSavedGames);
        panes.cmdDeletaSave->setEnabled(false);
    } else {
        panes.cmdDeletaSave->setEnabled(true);
    }
    box->setCurrentIndex(0);
}

// Deletes the file behind the current line. The paths and the setting are fetched again here, as
// the box holds nothing but text.
void EmulatorSessions::cmdDeletaSave_Click()
{
    const QString line = panes.cmbSave->currentText();
    if (line == kGenecystSnapshots || line == kKGenSnapshots) {
        platform::MsgBox(QStringLiteral("You can't Delete a file type"), platform::kMsgCritical);
        return;
    }
    const QString path = selectedFilePath();
    const QString target =
        savedGameFile(line, path, services::GetShortPath(path),
                      services::GetSetting(kSectionSettings, QStringLiteral("KGen")),
                      services::GetCurrentFolder(m_launch.Diret()));
    // A state file that has vanished since the box was filled also gives an empty target.
    if (target.isEmpty()) {
        return;
    }
    services::ShellFileOperation(target, QString(), &m_launch, QStringLiteral("del"));
    // Searching the disk again makes the box show what the operation really left there.
    JogosSalvos();
}

} // namespace quillon::sessions
