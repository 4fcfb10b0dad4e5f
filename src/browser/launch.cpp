/*
 * Sets the main window's object name, title and starting size, and shows it without reading the
 * start arguments.
 */
#include "browser/launch.h"

namespace quillon::browser {

Launch::Launch(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("launch"));
    setWindowTitle(QStringLiteral("Quillon"));
    resize(660, 346);
}

Launch::~Launch() = default;

bool Launch::startUp(const QStringList& args)
{
    Q_UNUSED(args);
    show();
    return true;
}

} // namespace quillon::browser
