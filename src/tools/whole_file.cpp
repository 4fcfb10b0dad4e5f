#include "tools/whole_file.h"

#include "platform/binary_file.h"
#include "platform/user_dialogs.h"

namespace quillon::tools {

std::optional<QByteArray> readWholeFile(const QString& path)
{
    const platform::BinaryFile file(path, platform::BinaryFile::Mode::Read);
    if (file.isOpen()) {
        const qint64 n = file.length();
        QByteArray bytes(n, Qt::Uninitialized);
        if (file.readInto(1, bytes.data(), n) == n)
            return bytes;
    }
    const QString e = file.errorString();
    platform::MsgBox(
        e.isEmpty() ? QStringLiteral("The file ") + path + QStringLiteral(" cannot be read!") : e,
        platform::kMsgCritical);
    return std::nullopt;
}

} // namespace quillon::tools
