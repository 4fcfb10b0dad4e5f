#pragma once

#include <QIcon>

namespace quillon::app {

// The sizes the program's icon is drawn at (pixels, square); the desktop's icon theme holds
// the same set.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon at every one of those sizes, for its windows and its tray icon.
QIcon programIcon();

} // namespace quillon::app
