/*
 * Runs the built quillon binary as a separate process on a test X server, and lets a test wait for
 * its windows, end it and judge how it ended. SetUp connects to the display and clears settings,
 * so a test stores its own values after that and before start. Windows are looked up by the
 * program's process id and polled for, since they show some time after the start. TearDown kills a
 * program that still runs.
 */
#pragma once

#include "services/settings_store.h"
#include "support/test_env.h"
#include "support/x11_connection.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace quillon::test {

// The condition is tried before the deadline is looked at, so it runs at least once, even with ms
// at 0, and once more after the last sleep. No Qt events are processed between tries.
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The real program on the private test X server (with its window manager, under
// scripts/test.sh); it shares this test's settings store.
class ProgramOnDisplay : public ::testing::Test
{
protected:
    static constexpr int kEndWithinMs = 2000;

    // A skip returns before x is made, yet TearDown still runs; stop copes because it looks only
    // at program.
    void SetUp() override
    {
        m_display = qgetenv("QUILLON_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "no test X display (QUILLON_TEST_DISPLAY)";
        x = std::make_unique<TestDisplay>(m_display);
        ASSERT_TRUE(x->ok());
        for (const char* key : {"Genem", "Genemnew", "Genecyst", "KGen", "dir0", "prevX", "prevY",
                                "LaunchX", "LaunchY", "ativapatch"})
            services::DeleteSetting(settings(), QLatin1String(key));
    }

    void TearDown() override { stop(); }

    static QString settings() { return QStringLiteral("Settings"); }

    void start(const QStringList& args, const QString& standInLog = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(m_display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!standInLog.isEmpty())
            env.insert(QStringLiteral("STANDIN_LOG"), standInLog);
        program.setProcessEnvironment(env);
        program.start(binaryFolder() + QStringLiteral("/quillon"), args);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    void stop()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    std::vector<ClientWindow> shown() { return x->windowsOf(program.processId()); }

    // Waits for the main window and its preview (the one window the main window owns) to show
    // with their frames; false when they do not within the time.
    bool waitForMainAndPreview(ClientWindow& main, ClientWindow& preview, int ms = 15000)
    {
        return waitFor(
            [&] {
                const std::vector<ClientWindow> windows = shown();
                // Cleared on each try, so a window seen earlier but gone since is not reported.
                main = preview = ClientWindow();
                for (const ClientWindow& w : windows)
                    (w.transient ? preview : main) = w;
                // Two windows of the same kind leave one id at 0 and do not pass. Under a window
                // manager, a frame equal to the client area counts as not decorated yet, and the
                // wait goes on.
                return windows.size() == 2 && main.id && preview.id &&
                       (!x->hasWindowManager() ||
                        (main.frame != main.client && preview.frame != preview.client));
            },
            ms);
    }

    // Sends sig and answers whether the program ended with code 0 in time.
    ::testing::AssertionResult endsBy(int sig)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(program.processId()), sig);
        return endsInTime(clock);
    }
    ::testing::AssertionResult endsInTime(const QElapsedTimer& clock)
    {
        // The limit counts from this call; clock serves only the success message. waitForFinished
        // also answers false when QProcess has already noted the end, so call this once per start.
        if (!program.waitForFinished(kEndWithinMs))
            return ::testing::AssertionFailure() << "still running after " << kEndWithinMs << " ms";
        // A signal the program does not handle gives CrashExit, so dying quickly from SIGTERM
        // still fails.
        if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
            return ::testing::AssertionFailure() << "ended with status " << program.exitStatus()
                                                 << ", code " << program.exitCode();
        return ::testing::AssertionSuccess() << "ended after " << clock.elapsed() << " ms";
    }

    QProcess program;
    std::unique_ptr<TestDisplay> x;

private:
    QByteArray m_display;
};

} // namespace quillon::test
