#include "app/attach_controllers.h"
#include "window/launch.h"
#include "platform/resources.h"
#include "platform/termination_signals.h"
#include "sessions/launch_sequence.h"

#include <QApplication>
#include <QFont>

#include <algorithm>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    quillon::platform::initResources();
    // The window's design places its controls for a small, narrow 8-point dialog font.
    QFont font = QApplication::font();
    font.setPointSizeF(std::min(font.pointSizeF(), 8.0));
    font.setStretch(QFont::SemiCondensed);
    QApplication::setFont(font);
    quillon::platform::quitOnTerminationSignals();

    QStringList args = QApplication::arguments();
    args.removeFirst();
    quillon::window::Launch window;
    const auto controllers = quillon::app::attachControllers(window);
    // A start with a path launches it and ends here, without the unload steps.
    if (!window.startUp(args))
        return controllers.launches->lastOpenFailed() ? 1 : 0;
    if (quillon::platform::terminationRequested()) {
        window.shutdown();
        return 0;
    }
    // Closing the window, quitting and SIGTERM all reach Launch::shutdown once.
    return QApplication::exec();
}
