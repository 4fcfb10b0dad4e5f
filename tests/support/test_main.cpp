#include "platform/resources.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

// A nested event loop that is not a modal window (a control move, a wait) and runs on past the
// deadline fails the test; Esc and a left-button release, which end every move and sizing loop,
// are sent to each window.
static void endForgottenLoop()
{
    static QDeadlineTimer deadline;
    static bool inLoop = false;
    const bool nested = QThread::currentThread()->loopLevel() > 0;
    if (nested != inLoop) {
        inLoop = nested;
        deadline.setRemainingTime(10000);
        return;
    }
    if (!nested || !deadline.hasExpired())
        return;
    ADD_FAILURE() << "an event loop ran on with nothing to end it";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &esc);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(QCursor::pos()),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    }
    deadline.setRemainingTime(10000);
}

// A modal window that no test answers would hang the run: after a while it fails the test
// and is closed.
static void watchForForgottenModals(QApplication& app)
{
    static QPointer<QWidget> seen;
    static QDeadlineTimer deadline;
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            endForgottenLoop();
        if (modal != seen) {
            seen = modal;
            deadline.setRemainingTime(15000);
            return;
        }
        if (!modal || !deadline.hasExpired())
            return;
        ADD_FAILURE() << "a modal window was left open: \"" << modal->windowTitle().toStdString()
                      << "\" (" << modal->metaObject()->className() << ")";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        seen = nullptr;
    });
    timer->start(250);
}

// Each run gets its own configuration, data, state and temporary folders, and the offscreen
// platform unless a test run asks for a real display (QUILLON_TEST_X11=1 under Xvfb).
int main(int argc, char** argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillon-run-XXXXXX"));
    const QString base = root.path();
    for (const char* name : {"config", "data", "state", "tmp", "cache", "runtime"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(name));
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (base + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("TMPDIR", (base + QStringLiteral("/tmp")).toLocal8Bit());
    if (qgetenv("QUILLON_TEST_X11") != "1" || qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    quillon::platform::initResources();
    watchForForgottenModals(app);
    return RUN_ALL_TESTS();
}
