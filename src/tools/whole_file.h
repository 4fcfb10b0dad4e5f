#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon::tools {

// The whole file, or nothing after a message (the system's error text, style 16).
std::optional<QByteArray> readWholeFile(const QString& path);

} // namespace quillon::tools
