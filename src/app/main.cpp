#include "browser/launch.h"
#include "browser/program_window.h"
#include "platform/resources.h"
#include "platform/termination_signals.h"
#include "sessions/launch_sequence.h"
#include "widgets/program_font.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    quillon::platform::initResources();
    quillon::widgets::applyProgramFont();
    quillon::platform::quitOnTerminationSignals();

    QStringList args = QApplication::arguments();
    args.removeFirst();
    quillon::browser::Launch window;
    const auto controllers = quillon::browser::attachControllers(window);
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
