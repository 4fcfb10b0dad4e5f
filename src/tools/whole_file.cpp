/*
 * Reads a file into memory in one piece and answers it only when every byte arrived.
 */
#include "tools/whole_file.h"

#include "platform/binary_file.h"

namespace quillon::tools {

std::optional<QByteArray> readWholeFile(const QString& path, QString* failure)
{
    const platform::BinaryFile file(path, platform::BinaryFile::Mode::Read);
    if (file.isOpen()) {
        const qint64 n = file.length();
        // Left unfilled, as bytes is returned only after the read has supplied all n bytes.
        QByteArray bytes(n, Qt::Uninitialized);
        if (file.readInto(1, bytes.data(), n) == n)
            return bytes;
    }
    // A short read may leave no system error text; the general message then takes its place.
    if (failure) {
        const QString e = file.errorString();
        *failure = e.isEmpty()
                       ? QStringLiteral("The file ") + path + QStringLiteral(" cannot be read!")
                       : e;
    }
    return std::nullopt;
}

} // namespace quillon::tools
