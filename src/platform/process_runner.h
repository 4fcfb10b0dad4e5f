#pragma once

#include <QString>
#include <QStringList>

// Child processes: started with posix_spawn of an absolute path (never a shell, no PATH search),
// standard streams on /dev/null, in a session of their own so that they outlive the program.
namespace quillon::platform {

enum class RunOutcome {
    Ended,         // the child was started and has ended
    FailedToStart, // nothing runs
    Interrupted,   // the application quit during the wait; the child may still run
};

// A started child. Closing it (destruction) neither kills nor waits for the process.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    bool isStarted() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }
    bool hasEnded() const { return m_reaped; }
    // The exit code of a child that ended normally; -1 otherwise (killed, running, unknown).
    int exitCode() const;
    // errno of a failed start, 0 otherwise.
    int startError() const { return m_error; }

private:
    friend class ProcessRunner;
    void closeHandle();
    bool reapIfEnded(bool block);

    qint64 m_pid = -1;
    int m_pidfd = -1;
    bool m_reaped = false;
    int m_status = -1;
    int m_error = 0;
};

class ProcessRunner
{
public:
    // Starts program (made absolute against ProcessFolder() when it is not) with args as
    // argv[1..], in workFolder ("" keeps the program's own working folder). A Windows or DOS
    // program file ("MZ" at its start) that the system cannot execute goes through `wine` when
    // wine is on PATH.
    static ChildProcess start(const QString& program, const QStringList& args,
                              const QString& workFolder);

    // Waits in a nested event loop that the child's exit wakes, so windows stay usable and a
    // wait started meanwhile returns first. Quitting the application ends the wait as
    // Interrupted and leaves the child running.
    static RunOutcome waitForExit(ChildProcess& child);

    static RunOutcome runAndWait(const QString& program, const QStringList& args,
                                 const QString& workFolder);

    // Starts without waiting; the child is reaped in the background. The pid, 0 on failure.
    static qint64 startDetached(const QString& program, const QStringList& args,
                                const QString& workFolder);
};

// The words of text (the layer's word rules) started detached in ProcessFolder(): the first word
// names the program, searched on PATH when it holds no "/". The pid, 0 on failure.
qint64 Shell(const QString& text);

} // namespace quillon::platform
