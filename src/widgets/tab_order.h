#pragma once

class QWidget;

namespace quillon::widgets {

// Sets the Tab order of the controls inside root by their places: rows from top to bottom,
// each row from left to right. The controls of a container (a frame, a pane) follow one another
// at the container's place. Call it once the controls stand at their places.
void orderTabsByPlace(QWidget* root);

} // namespace quillon::widgets
