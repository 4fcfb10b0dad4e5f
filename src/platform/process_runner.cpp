/*
 * Starts programs with posix_spawn and collects their exit status, either in a nested event loop
 * or in the background. Each start goes through spawnProgram, which falls back to wine, and yields
 * a ChildProcess holding the pid and, where the kernel offers it, a pidfd that reports the exit.
 * Both kinds of waiting end in reapIfEnded, the one place that calls waitpid. A ChildProcess is
 * moved, not copied, so a single owner closes the pidfd.
 */
#include "platform/process_runner.h"

#include "platform/command_words.h"
#include "platform/process_folder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace quillon::platform {

namespace {

// Without a pidfd (old kernels) the exit is polled at this pace: slow enough to cost nothing.
constexpr int kPollMs = 50;

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    // The child has not been waited for yet, so its pid still belongs to it even if it has already
    // ended. A result of -1 makes the callers fall back to a timer.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    Q_UNUSED(pid);
#endif
    return -1;
}

class SpawnSetup
{
public:
    explicit SpawnSetup(const QByteArray& workFolder)
    {
        // The child carries out these actions in the order they are added. The standard streams
        // are opened first, then everything from descriptor 3 up is closed so that none of the
        // program's files or sockets leak into it. The folder change happens in the child alone.
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        if (!workFolder.isEmpty())
            posix_spawn_file_actions_addchdir_np(&m_actions, workFolder.constData());

        // A blocked-signal mask and ignored signals survive exec, so without these two sets the
        // child would inherit whatever this program blocks or ignores. Each set takes effect only
        // because its flag is named in the setflags call below.
        posix_spawnattr_init(&m_attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attr, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&m_attr, &defaults);
        // A session of its own: the child survives our end and our terminal's hang-up.
        posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSID);
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&m_attr);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 and the pid, or the errno of the failed start (exec errors included).
    int spawn(const QByteArray& path, const std::vector<QByteArray>& words, pid_t* pid)
    {
        // argv borrows the bytes of words, which must stay unchanged until posix_spawn returns.
        // The list has to end with a null pointer. posix_spawn returns its error number directly
        // instead of setting errno.
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (const QByteArray& w : words)
            argv.push_back(const_cast<char*>(w.constData()));
        argv.push_back(nullptr);
        return posix_spawn(pid, path.constData(), &m_actions, &m_attr, argv.data(), environ);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

bool startsWithMz(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "MZ";
}

// pid, or 0 with *error set.
pid_t spawnProgram(const QString& program, const QStringList& args, const QString& workFolder,
                   int* error)
{
    const QString path = absoluteFromProcessFolder(program);
    std::vector<QByteArray> words;
    words.reserve(args.size() + 2);
    words.push_back(QFile::encodeName(path));
    for (const QString& a : args)
        words.push_back(QFile::encodeName(a));

    SpawnSetup setup(QFile::encodeName(workFolder));
    pid_t pid = 0;
    int rc = path.isEmpty() ? ENOENT : setup.spawn(words.front(), words, &pid);
    // ENOEXEC means the system knows no way to run the file, EACCES typically that it lacks the
    // execute permission. Only then are the first two bytes read.
    if ((rc == ENOEXEC || rc == EACCES) && startsWithMz(path)) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (!wine.isEmpty()) {
            // The program's path moves from argv[0] to argv[1]: "/g/a.exe" and "-x" become wine's
            // path, "/g/a.exe", "-x". Without wine, the first error stands.
            words.insert(words.begin(), QFile::encodeName(wine));
            rc = setup.spawn(words.front(), words, &pid);
        }
    }
    *error = rc;
    return rc == 0 ? pid : 0;
}

// Reaps a detached child when it ends, then deletes itself.
class Reaper : public QObject
{
public:
    // The application object is the parent, so a Reaper still waiting goes away with it. The
    // reaping step comes in as a function because reapIfEnded is private to ChildProcess and its
    // friend ProcessRunner.
    explicit Reaper(ChildProcess child, std::function<bool(ChildProcess&)> reap, int pidfd)
        : QObject(QCoreApplication::instance()), m_child(std::move(child)), m_reap(std::move(reap))
    {
        if (pidfd >= 0) {
            auto* n = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
            connect(n, &QSocketNotifier::activated, this, [this, n] {
                // A successful reap closes the pidfd, and the notifier must not be watching a
                // closed descriptor. It is switched on again only when the child is still there.
                n->setEnabled(false);
                if (m_reap(m_child))
                    deleteLater();
                else
                    n->setEnabled(true);
            });
        } else {
            auto* t = new QTimer(this);
            connect(t, &QTimer::timeout, this, [this] {
                if (m_reap(m_child))
                    deleteLater();
            });
            t->start(1000);
        }
    }

private:
    ChildProcess m_child;
    std::function<bool(ChildProcess&)> m_reap;
};

} // namespace

ChildProcess::~ChildProcess()
{
    closeHandle();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
{
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        closeHandle();
        // The source is left as a child that was never started, with no pidfd, so its destructor
        // cannot close the descriptor taken over here.
        m_pid = std::exchange(other.m_pid, -1);
        m_pidfd = std::exchange(other.m_pidfd, -1);
        m_reaped = std::exchange(other.m_reaped, false);
        m_status = std::exchange(other.m_status, -1);
        m_error = std::exchange(other.m_error, 0);
    }
    return *this;
}

int ChildProcess::exitCode() const
{
    // m_status is the raw wait status, not the exit code: on Linux a child that exits with 3
    // leaves 768, from which WEXITSTATUS takes 3. A child ended by a signal fails WIFEXITED.
    if (!m_reaped || m_status < 0 || !WIFEXITED(m_status))
        return -1;
    return WEXITSTATUS(m_status);
}

void ChildProcess::closeHandle()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
}

bool ChildProcess::reapIfEnded(bool block)
{
    // waitpid must not run again after a success, since the system may by then have given the pid
    // to another process.
    if (m_reaped || m_pid <= 0)
        return m_reaped;
    int status = 0;
    pid_t r;
    do {
        // With WNOHANG a running child gives 0; a blocking call returns only at the end or on an
        // error.
        r = ::waitpid(static_cast<pid_t>(m_pid), &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    // r < 0: somebody else reaped it (ECHILD); it has ended all the same.
    m_reaped = true;
    m_status = r > 0 ? status : -1;
    closeHandle();
    return true;
}

ChildProcess ProcessRunner::start(const QString& program, const QStringList& args,
                                  const QString& workFolder)
{
    ChildProcess child;
    const pid_t pid = spawnProgram(program, args, workFolder, &child.m_error);
    if (pid > 0) {
        child.m_pid = pid;
        child.m_pidfd = openPidfd(pid);
    }
    return child;
}

RunOutcome ProcessRunner::waitForExit(ChildProcess& child)
{
    if (!child.isStarted())
        return RunOutcome::FailedToStart;
    if (child.reapIfEnded(false))
        return RunOutcome::Ended;
    auto* app = QCoreApplication::instance();
    if (!app) {
        child.reapIfEnded(true);
        return RunOutcome::Ended;
    }

    // Other code runs inside this loop while child is held by reference, so the caller's object
    // must be neither moved nor destroyed until the wait returns.
    QEventLoop loop;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> poll;
    auto check = [&] {
        if (child.reapIfEnded(false))
            loop.quit();
    };
    if (child.m_pidfd >= 0) {
        // The pidfd turns readable once the child has ended, and stays so until it is closed.
        notifier = std::make_unique<QSocketNotifier>(child.m_pidfd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
            // Switched off before the check for the same reason as in Reaper: the check may close
            // the descriptor.
            notifier->setEnabled(false);
            check();
            if (!child.hasEnded())
                notifier->setEnabled(true);
        });
    } else {
        poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, &loop, check);
        poll->start(kPollMs);
    }
    // QCoreApplication::exit() ends every running loop too; this covers a quit announced first.
    QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec();
    notifier.reset();
    poll.reset();

    // A last look, because the child may have ended at the moment the application quit; that still
    // counts as Ended.
    if (child.reapIfEnded(false))
        return RunOutcome::Ended;
    return RunOutcome::Interrupted;
}

RunOutcome ProcessRunner::runAndWait(const QString& program, const QStringList& args,
                                     const QString& workFolder)
{
    ChildProcess child = start(program, args, workFolder);
    return waitForExit(child);
}

qint64 ProcessRunner::startDetached(const QString& program, const QStringList& args,
                                    const QString& workFolder)
{
    ChildProcess child = start(program, args, workFolder);
    if (!child.isStarted())
        return 0;
    const qint64 pid = child.pid();
    if (QCoreApplication::instance()) {
        // Read before the move below, which resets the field to -1.
        const int pidfd = child.m_pidfd;
        new Reaper(
            std::move(child), [](ChildProcess& c) { return c.reapIfEnded(false); }, pidfd);
    }
    return pid;
}

qint64 Shell(const QString& text)
{
    QStringList words = splitCommandWords(text);
    if (words.isEmpty() || words.front().isEmpty())
        return 0;
    QString program = words.takeFirst();
    // A name with "/" is taken from the process folder: "bin/tool" under "/home/u" becomes
    // "/home/u/bin/tool". A bare "tool" is looked up on PATH only, even when the process folder
    // holds one.
    if (program.contains(QLatin1Char('/')))
        program = absoluteFromProcessFolder(program);
    else
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return 0;
    return ProcessRunner::startDetached(program, words, ProcessFolder());
}

} // namespace quillon::platform
