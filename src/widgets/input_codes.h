#pragma once

#include <Qt>

namespace quillon::widgets {

// The key code a handler tests for a Qt key (37 Left, 39 Right, 13 Enter, 65 "A", 112 F1, ...);
// 0 for the keys a handler never tests.
int keyCodeOf(int qtKey);
// Shift bits of the key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftBitsOf(Qt::KeyboardModifiers modifiers);
// Button bits: 1 left, 2 right, 4 middle.
int buttonBitsOf(Qt::MouseButtons buttons);

} // namespace quillon::widgets
