/*
 * Tells from window titles whether an emulator is among them. The list check stops at the first
 * title that matches, and an empty list gives false.
 */
#include "sessions/running_check.h"

namespace quillon::sessions {

bool titleNamesEmulator(const QString& title)
{
    const QString head = title.left(8).toLower();
    return head.startsWith(QLatin1String("genem")) || head.startsWith(QLatin1String("genecyst")) ||
           head.startsWith(QLatin1String("kgen"));
}

bool anyTitleNamesEmulator(const QStringList& titles)
{
    for (const QString& title : titles) {
        if (titleNamesEmulator(title)) {
            return true;
        }
    }
    return false;
}

} // namespace quillon::sessions
