#pragma once

#include <QRect>

class QWidget;

namespace quillon::platform {

// The screen rectangle of a shown top-level window with the window manager's frame (caption
// and borders) around it. A window manager frames a newly shown window a moment after the
// program shows it; until then the toolkit knows the window without its frame. Under X11 with
// a window manager running, this waits up to waitMs for the frame and reads it from the
// server; otherwise (no manager, another platform, a hidden window) it is the toolkit's frame
// geometry.
QRect managedFrameGeometry(QWidget* window, int waitMs);

} // namespace quillon::platform
