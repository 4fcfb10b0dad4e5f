#pragma once

#include "sessions/option_strings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Starting the emulator of the visible pane and waiting for it; Genecyst's gen.ini.
namespace quillon::sessions {

class EmulatorSessions;

inline const QString kGenIniName = QStringLiteral("gen.ini");

// The "Settings" key holding the program path of emu ("Genemnew" for GenEm with Use GenNew).
QString emulatorSettingKey(Emulator emu, bool useGenNew);

// The lines of an existing gen.ini; a CR, a CR LF or a lone LF ends a line.
QList<QByteArray> genIniLines(const QByteArray& bytes);
// Whether a line of the existing file survives: its first word (up to and including its first
// blank, lower case, blanks trimmed) is one of the input, path and resolution keys.
bool isKeptGenIniLine(const QByteArray& line);
// The new gen.ini: the two comment lines, rest (the Genecyst parameters after their first line),
// then each kept line of the old file, each preceded by CR LF. No line break at the end.
QByteArray composeGenIni(const QByteArray& rest, const std::optional<QByteArray>& oldFile);
// gen.ini in folder, in the spelling of the one existing file that matches it without regard
// to case; "gen.ini" otherwise.
QString genIniPath(const QString& folder);
// Rewrites gen.ini in folder from rest, keeping the old file's kept lines. The old file is
// replaced only once the new one is complete. On failure error (when given) receives the
// system's reason.
bool writeGenIni(const QString& folder, const QString& rest, QString* error = nullptr);

enum class RunEmuResult {
    NoPane,        // no option pane visible
    NotFound,      // no program file at the stored path
    FailedToStart, // it could not be started
    NoGenIni,      // Genecyst's gen.ini could not be written; Genecyst was not started
    Ended,         // it ran and has ended
    Interrupted,   // the program quit while it ran
};

// The run itself for the program at programPath: gen.ini for Genecyst, the program's folder as
// ProcessFolder and as the child's working folder, the parameters (for Genecyst their first
// line) split by the layer's word rules, and the wait. No messages; for NoGenIni failure (when
// given) receives the path of gen.ini and the system's reason.
struct RunFailure
{
    QString path;
    QString reason;
};
RunEmuResult runEmulator(const QString& programPath, bool genecyst, const QString& params,
                         RunFailure* failure = nullptr);

// The message for a gen.ini that could not be written.
QString genIniFailureMessage(const RunFailure& failure);

// launch.RunEmu and the calibrate button, on the panes of the sessions controller.
class EmulatorRunner
{
public:
    explicit EmulatorRunner(EmulatorSessions& sessions) : m_sessions(sessions) {}

    // Picks the program of the visible pane, runs it with params and reports failures; after
    // a run the saved games are refreshed.
    RunEmuResult RunEmu(const QString& params);
    void cmdCalib_Click();

private:
    EmulatorSessions& m_sessions;
};

} // namespace quillon::sessions
