/*
 * Turns one command line into a program path, a word list and a working folder, starts the program
 * and waits for it to end. The text forms go through splitCommandLine and then the ExecuteAndWait
 * that takes separate parts, which starts the child and passes it to WaitForProcessExit. A failed
 * start travels back as FailedToStart; the bool forms answer true for every other outcome, an
 * interrupted wait included.
 */
#include "services/program_runner.h"

#include "platform/command_words.h"
#include "platform/process_folder.h"

namespace quillon::services {

namespace {

const QString kProgramSuffix = QStringLiteral(".exe");

} // namespace

CommandLineParts splitCommandLine(const QString& commandLine)
{
    CommandLineParts parts;
    // The suffix ends the path, not the first blank, so a folder may contain blanks: "/opt/My
    // Emu/run.EXE -f" gives "/opt/My Emu/run.EXE" and leaves " -f" for the arguments.
    const qsizetype at = commandLine.indexOf(kProgramSuffix, 0, Qt::CaseInsensitive);
    if (at < 0)
        return parts;
    const qsizetype end = at + kProgramSuffix.size();
    parts.programPath = commandLine.left(end).trimmed();
    const qsizetype slash = parts.programPath.lastIndexOf(QLatin1Char('/'));
    // Without a slash the index is -1, so slash + 1 is 0: the folder is empty and the whole path
    // is the file name.
    parts.programFolder = parts.programPath.left(slash + 1);
    parts.programFileName = parts.programPath.mid(slash + 1);
    parts.arguments = platform::splitCommandWords(commandLine.mid(end));
    return parts;
}

platform::RunOutcome executeAndWaitOutcome(const QString& commandLine)
{
    const CommandLineParts parts = splitCommandLine(commandLine);
    if (parts.programPath.isEmpty())
        return platform::RunOutcome::FailedToStart;
    // A bare or relative name is completed from the current folder, and the child runs in the
    // program's own folder.
    const QString program = platform::absoluteFromProcessFolder(parts.programPath);
    // Cut from the completed path, because parts.programFolder is empty for a bare name.
    const QString folder = program.left(program.lastIndexOf(QLatin1Char('/')) + 1);
    platform::RunOutcome outcome;
    ExecuteAndWait(program, parts.arguments, folder, &outcome);
    return outcome;
}

bool ExecuteAndWait(const QString& commandLine)
{
    return executeAndWaitOutcome(commandLine) != platform::RunOutcome::FailedToStart;
}

bool ExecuteAndWait(const QString& program, const QStringList& arguments, const QString& workFolder,
                    platform::RunOutcome* outcome)
{
    platform::ChildProcess child = platform::ProcessRunner::start(program, arguments, workFolder);
    const platform::RunOutcome result =
        child.isStarted() ? WaitForProcessExit(child) : platform::RunOutcome::FailedToStart;
    if (outcome)
        *outcome = result;
    return result != platform::RunOutcome::FailedToStart;
}

platform::RunOutcome WaitForProcessExit(platform::ChildProcess& child)
{
    const platform::RunOutcome outcome = platform::ProcessRunner::waitForExit(child);
    child = platform::ChildProcess();
    return outcome;
}

} // namespace quillon::services
