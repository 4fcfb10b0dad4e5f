/*
 * Reads a file for a command and shows the failure text in a message box, so callers can simply
 * stop on an empty result.
 */
#include "tools/command_reads.h"

#include "platform/user_dialogs.h"
#include "tools/whole_file.h"

namespace quillon::tools {

std::optional<QByteArray> readWholeFileOrSay(const QString& path)
{
    QString failure;
    std::optional<QByteArray> bytes = readWholeFile(path, &failure);
    if (!bytes)
        platform::MsgBox(failure, platform::kMsgCritical);
    return bytes;
}

} // namespace quillon::tools
