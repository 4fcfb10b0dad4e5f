#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace quillon::platform {

namespace {

int g_pipe[2] = {-1, -1};
std::function<void()> g_beforeExit;

void onSignal(int)
{
    // Only async-signal-safe work here: one byte into the pipe.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

void onGraceExpired(int)
{
    ::_exit(0);
}

// The end's work may not take longer than the grace time.
void armGraceTimer()
{
    struct sigaction action
    {
    };
    action.sa_handler = onGraceExpired;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    itimerval timer{};
    timer.it_value.tv_sec = kEndGraceMs / 1000;
    timer.it_value.tv_usec = (kEndGraceMs % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

void endNow()
{
    static bool ending = false;
    // A signal that arrives while the end's work runs (inside a loop it opened) changes nothing.
    if (ending)
        return;
    ending = true;
    armGraceTimer();
    if (g_beforeExit)
        g_beforeExit();
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

void endOnTerminationSignals(std::function<void()> beforeExit)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_beforeExit = std::move(beforeExit);
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        endNow();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace quillon::platform
