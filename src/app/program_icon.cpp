/*
 * Builds one icon from an embedded picture for each size in kProgramIconSizes.
 */
#include "app/program_icon.h"

#include <QString>

namespace quillon::app {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : kProgramIconSizes)
        icon.addFile(QStringLiteral(":/program-icon/quillon-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace quillon::app
