#include "app/attach_controllers.h"
#include "app/command_line.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "platform/termination_signals.h"
#include "platform/user_dialogs.h"
#include "sessions/launch_sequence.h"
#include "widgets/program_font.h"
#include "window/launch.h"

#include <QApplication>
#include <QPointer>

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
    quillon::widgets::applyProgramFont();

    QStringList args = QApplication::arguments();
    args.removeFirst();
    quillon::window::Launch window;
    const auto controllers = quillon::app::attachControllers(window);
    const QPointer<quillon::sessions::LaunchSequence> launches(controllers.launches);
    if (!quillon::app::commandLineSurvivesText(argc, argv)) {
        quillon::platform::MsgBox(quillon::platform::kLongNameMessage,
                                  quillon::platform::kMsgCritical);
        return 1;
    }

    // A signal ends the program from any state: first the clean-up of every launch still
    // waiting for its emulator (the user's images come first), then the unload steps (skipped
    // on the start with a path).
    quillon::platform::endOnTerminationSignals([&window, launches] {
        if (launches)
            launches->finishPendingLaunches();
        window.shutdown();
    });
    // Closing the window ends every loop that runs, the wait for an emulator included; the
    // waiting launches clean up as they return.
    bool windowClosed = false;
    window.endProgram = [&windowClosed] {
        windowClosed = true;
        QCoreApplication::exit(0);
    };

    // A start with a path launches it and ends here, without the unload steps.
    if (!window.startUp(args))
        return launches && launches->lastOpenFailed() ? 1 : 0;
    if (windowClosed)
        return 0;
    return QApplication::exec();
}
