#pragma once

#include "support/fault_injection.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Runs one disabled test of this runner as a child program under one fault after another: each
// planned call (open, write, ...) failing with EIO or killing the child, at its first, second,
// ... occurrence, until the fault no longer fires. A sweep so tries every failure point of what
// the child does to the files under one root: the user's folder, and the settings and state
// folders the child works with.
namespace quillon::test {

struct SweepTrial
{
    Fault fault;
    bool killed = false;
    bool childFailed = false; // the child test itself failed (not a planned kill)
    QString report;           // what the child reported, "" when it wrote nothing
};

// The root of a sweep: the user's folder "files/roms" and the state folder "files/state" the
// faults fall on, and the settings folder "config" beside them.
class SweepPlace
{
public:
    SweepPlace()
    {
        for (const char* name : {"files/roms", "files/state", "config"})
            QDir().mkpath(m_root.file(QLatin1String(name)));
    }
    QString root() const { return m_root.path(); }
    // What the faults fall on.
    QString faultRoot() const { return m_root.file(QStringLiteral("files")) + QLatin1Char('/'); }
    QString folder() const { return m_root.file(QStringLiteral("files/roms")); }
    QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    QString state() const { return m_root.file(QStringLiteral("files/state")); }
    QString config() const { return m_root.file(QStringLiteral("config")); }

    // Runs step with the state and settings folders of the sweep as this program's, as the next
    // start of the program finds them.
    void asNextStart(const std::function<void()>& step) const
    {
        const QByteArray state = qgetenv("XDG_STATE_HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(this->state()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(this->config()));
        step();
        qputenv("XDG_STATE_HOME", state);
        qputenv("XDG_CONFIG_HOME", config);
    }

    // The names in the user's folder, hidden ones included.
    QStringList names() const
    {
        return QDir(folder()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The records left in the state folder (a running program's owner file aside).
    QStringList records() const
    {
        QStringList names = QDir(state() + QStringLiteral("/quillon/changes"))
                                .entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeIf([](const QString& n) { return n.startsWith(QStringLiteral("owner-")); });
        return names;
    }
    // Empties the user's folder and the state folder.
    void clear() const
    {
        QDir(folder()).removeRecursively();
        QDir(state()).removeRecursively();
        QDir().mkpath(folder());
        QDir().mkpath(state());
    }

private:
    TempFolder m_root;
};

inline std::string joined(const QStringList& texts)
{
    return texts.join(QLatin1Char('|')).toStdString();
}

// In the child: the folders of the sweep, and the report the parent reads (written whole).
struct SweepChild
{
    // Takes over the settings and state folders of the sweep; false outside a sweep.
    static bool enter()
    {
        if (qEnvironmentVariableIsEmpty("QUILLON_SWEEP_FOLDER"))
            return false;
        qputenv("XDG_CONFIG_HOME", qgetenv("QUILLON_SWEEP_CONFIG"));
        qputenv("XDG_STATE_HOME", qgetenv("QUILLON_SWEEP_STATE"));
        return true;
    }
    static QString folder() { return qEnvironmentVariable("QUILLON_SWEEP_FOLDER"); }
    static QString file(const QString& name) { return folder() + QLatin1Char('/') + name; }
    static void report(const QString& text)
    {
        const QString path = qEnvironmentVariable("QUILLON_SWEEP_REPORT");
        writeFile(path + QStringLiteral(".part"), text.toUtf8());
        QFile::rename(path + QStringLiteral(".part"), path);
    }
};

// For each call and action, n = 1, 2, ...: prepare() makes the files, the child test runs under
// the fault, check() judges the trial. A call ends when its fault no longer fired.
inline void sweepFaults(const QString& childTest, const SweepPlace& place, const QStringList& calls,
                        const QStringList& actions, const std::function<void()>& prepare,
                        const std::function<void(const SweepTrial&)>& check)
{
    // Beside the root, so no fault falls on them.
    const QString report = place.root() + QStringLiteral(".report");
    const QString fired = place.root() + QStringLiteral(".fired");
    for (const QString& call : calls) {
        for (const QString& action : actions) {
            for (int n = 1; n < 400; ++n) {
                QFile::remove(report);
                QFile::remove(fired);
                prepare();
                SweepTrial trial;
                trial.fault = {call, n, action, place.faultRoot()};
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                addFault(env, trial.fault, fired);
                env.insert(QStringLiteral("QUILLON_SWEEP_FOLDER"), place.folder());
                env.insert(QStringLiteral("QUILLON_SWEEP_CONFIG"), place.config());
                env.insert(QStringLiteral("QUILLON_SWEEP_STATE"), place.state());
                env.insert(QStringLiteral("QUILLON_SWEEP_REPORT"), report);
                QProcess child;
                child.setProcessEnvironment(env);
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=") + childTest});
                if (!child.waitForFinished(120000)) {
                    child.kill();
                    child.waitForFinished();
                    ADD_FAILURE() << "the child did not end: " << call.toStdString() << " " << n;
                    return;
                }
                trial.killed = child.exitStatus() == QProcess::CrashExit;
                trial.childFailed = !trial.killed && child.exitCode() != 0;
                trial.report = QString::fromUtf8(readFile(report));
                const bool wasFired = QFile::exists(fired);
                QFile::remove(report);
                QFile::remove(fired);
                {
                    SCOPED_TRACE(
                        (call + QLatin1Char(' ') + action + QLatin1Char(' ') + QString::number(n))
                            .toStdString());
                    EXPECT_FALSE(trial.childFailed);
                    check(trial);
                }
                if (!wasFired || ::testing::Test::HasFailure())
                    break;
            }
        }
    }
}

} // namespace quillon::test
