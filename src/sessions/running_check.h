#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quillon::sessions {

// A window title that names an emulator: its first eight characters, lower-cased, begin with
// "genem", "genecyst" or "kgen".
bool titleNamesEmulator(const QString& title);
bool anyTitleNamesEmulator(const QStringList& titles);

// The titles of every top-level window on the display (the program's own included).
using WindowTitleSource = std::function<QStringList()>;

} // namespace quillon::sessions
