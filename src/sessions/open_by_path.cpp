/*
 * Turns a text into an absolute path, checks that the file opens, selects it in the window's list
 * and hands over to the Launch command. The order of steps matters: the location comes before the
 * selection, the selection before the cartridge options, which are read under the selected entry's
 * name, and the launch comes last. A failed open leaves the window as it was, while a name missing
 * from the list is noticed after the location has changed.
 */
#include "sessions/open_by_path.h"

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "sessions/emulator_sessions.h"
#include "sessions/launch_sequence.h"
#include "window/launch.h"

#include <QFileInfo>

namespace quillon::sessions {

namespace {

// Selection under the name key can land on a name that differs only in case or blanks; the
// exact name wins when it is listed too.
void preferExactName(window::Launch& l, const QString& name)
{
    // Rows are searched just when the selected text differs, so the usual case costs no loop.
    if (l.selectedEntry() == name)
        return;
    for (int row = 0; row < l.List1->count(); ++row) {
        if (l.List1->text(row) == name) {
            l.List1->setCurrentRow(row);
            return;
        }
    }
}

} // namespace

QString romPathFromText(const QString& text)
{
    QString path = text;
    if (!QFileInfo::exists(path))
        path.remove(QLatin1Char('"'));
    // A text of nothing but quotes and blanks ends here, and the caller reports it as missing.
    if (path.trimmed().isEmpty())
        return QString();
    return QFileInfo(path).absoluteFilePath();
}

bool OpenAndLaunchRom(LaunchSequence& sequence, const QString& text)
{
    EmulatorSessions& s = sequence.sessions();
    window::Launch& l = s.launch();
    const QString path = romPathFromText(text);
    platform::BinaryFile file;
    if (path.isEmpty() || !QFileInfo(path).isFile() ||
        !file.open(path, platform::BinaryFile::Mode::Read)) {
        platform::MsgBox(kRomMissingMessage, platform::kMsgCritical);
        return false;
    }
    l.setDiret(platform::folderOf(path));
    l.List1->setCurrentRow(-1);
    l.List1->clearSelection();
    const QString name = platform::fileNameOf(path);
    if (!l.SelectRomByName(name)) {
        file.close();
        platform::MsgBox(kRomMissingMessage, platform::kMsgCritical);
        return false;
    }
    preferExactName(l, name);
    if (!s.LoadCartOptions())
        s.LoadGeneralOptions();
    s.FillCountryCombo(file);
    if (!l.isVisible())
        l.show();
    file.close();
    // The command returns nothing, so true means that it was run, not that an emulator started.
    sequence.CmdLaunch_Click();
    return true;
}

} // namespace quillon::sessions
