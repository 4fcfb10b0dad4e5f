#include "app/attach_controllers.h"
#include "app/command_line.h"
#include "app/display_failure.h"
#include "app/program_icon.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "platform/termination_signals.h"
#include "platform/user_dialogs.h"
#include "sessions/launch_sequence.h"
#include "sessions/open_by_path.h"
#include "widgets/program_font.h"
#include "window/launch.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <optional>

int main(int argc, char* argv[])
{
    // --help, --version and unknown options are answered before a display is needed.
    if (const std::optional<int> code =
            quillon::app::answerCommandLine(argc, argv, QStringLiteral(QUILLON_VERSION)))
        return *code;
    // Every other word belongs to the path: the toolkit reads none of them as its own option.
    const QStringList args = quillon::app::pathWords(argc, argv);
    // The last folder is read while the window is built.
    if (args.isEmpty())
        quillon::window::Launch::readLastFolderAhead();
    int toolkitArgc = 1;
    std::optional<QApplication> application;
    {
        // Without a display the program says so and ends; a path that names no file is told
        // first, as the window would have told it.
        QStringList notices;
        const QString path = quillon::sessions::romPathFromText(args.join(QLatin1Char(' ')));
        if (!path.isEmpty() && !QFileInfo(path).isFile())
            notices << QStringLiteral("quillon: ") + quillon::sessions::kRomMissingMessage;
        const quillon::app::DisplayFailureExit noDisplay(notices);
        application.emplace(toolkitArgc, argv);
    }
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    quillon::platform::initResources();
    quillon::widgets::applyProgramFont();

    // The program's own icon at every size, on the main window and on every other window.
    QApplication::setWindowIcon(quillon::app::programIcon());
    quillon::window::Launch window;
    window.setWindowIcon(QApplication::windowIcon());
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
