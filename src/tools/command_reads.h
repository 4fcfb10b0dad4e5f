#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon::tools {

// The whole file for a tool command, or nothing once the reason it cannot be read has been
// shown (style 16).
std::optional<QByteArray> readWholeFileOrSay(const QString& path);

} // namespace quillon::tools
