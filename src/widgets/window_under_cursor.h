#pragma once

#include <functional>

class QWidget;

namespace quillon::widgets {

// The enabled widget under the mouse cursor: a disabled widget is never answered, the first
// enabled ancestor is. nullptr over no window.
QWidget* windowUnderCursor();

// Replaces the lookup of the widget at the cursor (QApplication::widgetAt(QCursor::pos()));
// tests use it, as the offscreen platform has no real cursor. An empty function restores it.
void setWidgetAtCursorProbe(std::function<QWidget*()> probe);

} // namespace quillon::widgets
