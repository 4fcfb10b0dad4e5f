#include "browser/launch.h"
#include "platform/resources.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    quillon::platform::initResources();

    QStringList args = QApplication::arguments();
    args.removeFirst();
    quillon::browser::Launch window;
    if (!window.startUp(args))
        return 0;
    return QApplication::exec();
}
