#include "app/command_line.h"
#include "browser/launch.h"
#include "browser/program_window.h"
#include "platform/resources.h"
#include "platform/termination_signals.h"
#include "sessions/launch_sequence.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <optional>

int main(int argc, char* argv[])
{
    // --help, --version and unknown options are answered before a display is needed.
    if (const std::optional<int> code =
            quillon::app::answerCommandLine(argc, argv, QStringLiteral(QUILLON_VERSION)))
        return *code;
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
