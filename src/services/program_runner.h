#pragma once

#include "platform/process_runner.h"

#include <QString>

// Starting an emulator from one command line and waiting for it while the windows stay usable.
namespace quillon::services {

// The parts of a command line: the program path runs up to and including the first ".exe" (any
// letter case), blanks trimmed; the folder is that path up to and including its last "/"; the
// arguments are the words of the rest, by the layer's word rules.
struct CommandLineParts
{
    QString programPath;
    QString programFolder;
    QString programFileName;
    QStringList arguments;
};

// Empty programPath when the text holds no ".exe".
CommandLineParts splitCommandLine(const QString& commandLine);

// True when the program was started; it then answers once the program has ended (or the
// application quits meanwhile). False when it could not be started: no ".exe", a missing file.
bool ExecuteAndWait(const QString& commandLine);

// The same, telling an ended child from an interrupted wait.
platform::RunOutcome executeAndWaitOutcome(const QString& commandLine);

// Starts program (made absolute against ProcessFolder() when it is not) with arguments as its
// argument vector, never through a shell, in workFolder, and waits as above. outcome, when
// given, receives how the run went.
bool ExecuteAndWait(const QString& program, const QStringList& arguments, const QString& workFolder,
                    platform::RunOutcome* outcome = nullptr);

// Waits for child as ExecuteAndWait does and closes its handle.
platform::RunOutcome WaitForProcessExit(platform::ChildProcess& child);

} // namespace quillon::services
