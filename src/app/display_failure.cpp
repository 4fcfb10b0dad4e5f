/*
 * Takes over the toolkit's message handler for the life of one guard object. Messages that are not
 * fatal are queued in g_state; a fatal one prints the notices and the display line and ends the
 * process there. If none comes, the destructor restores the former handler and replays the queue
 * in order.
 */
#include "app/display_failure.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quillon::app {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The handler is a plain function: its state lives here, for the one guard at a time.
struct GuardState
{
    QtMessageHandler previous = nullptr;
    QStringList notices;
    std::vector<HeldMessage> held;
};
// Null outside a guard's life. holdOrExit uses it unchecked, so it is filled before the handler is
// installed and deleted after the handler is replaced.
GuardState* g_state = nullptr;

void printLine(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

void holdOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        g_state->held.push_back({type, QByteArray(context.category), text});
        return;
    }
    for (const QString& line : g_state->notices)
        printLine(line);
    printLine(
        noDisplayLine(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY")));
    std::fflush(stderr);
    // The application object is half made: nothing of it may run on.
    std::_Exit(1);
}

} // namespace

QString noDisplayLine(const QString& x11Display, const QString& waylandDisplay)
{
    const QString named = !x11Display.isEmpty() ? x11Display : waylandDisplay;
    if (named.isEmpty())
        return QStringLiteral("quillon: no display to open (DISPLAY is not set)");
    return QStringLiteral("quillon: cannot open the display \"%1\"").arg(named);
}

DisplayFailureExit::DisplayFailureExit(const QStringList& noticeLines)
{
    g_state = new GuardState;
    g_state->notices = noticeLines;
    g_state->previous = qInstallMessageHandler(holdOrExit);
}

DisplayFailureExit::~DisplayFailureExit()
{
    // The former handler must be back before the replay, or each message would be queued again in
    // the list being walked.
    qInstallMessageHandler(g_state->previous);
    for (const HeldMessage& m : g_state->held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    delete g_state;
    g_state = nullptr;
}

} // namespace quillon::app
