#pragma once

namespace quillon::widgets {

// The program's font: the platform's dialog font, at most 8 points and semi-condensed, the
// size the windows' places are laid out for. Call once the application exists, before any
// window is built.
void applyProgramFont();

} // namespace quillon::widgets
