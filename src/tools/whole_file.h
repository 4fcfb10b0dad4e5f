#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon::tools {

// The whole file, or nothing with the message that tells why in failure: the system's error
// text, else "The file <path> cannot be read!".
std::optional<QByteArray> readWholeFile(const QString& path, QString* failure = nullptr);

} // namespace quillon::tools
