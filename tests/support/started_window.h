#pragma once

namespace quillon::window {
class Launch;
}

namespace quillon::test {

// Runs the main window's load step with no arguments, as the program starts, with whatever
// controllers the test attached. In a store without emulator paths that step tells of the first
// run; that notice, and nothing else, is answered here, so a fixture's tests see only the
// messages of what they do. Answers what the load step answers.
bool startWindow(window::Launch& launch);

} // namespace quillon::test
