#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program from whatever event loop is running when they
// arrive: the main loop, a dialog's or message box's, the wait for an emulator. The work given
// runs once, then the process exits with code 0 on the spot, so no window can refuse the end
// and no loop has to return first. Children (the emulators) go on running.
namespace quillon::platform {

// Call once, after the application object exists. beforeExit gets at most kEndGraceMs to do
// its work; should it hang (a message box nobody answers), the process exits all the same.
void endOnTerminationSignals(std::function<void()> beforeExit);

inline constexpr int kEndGraceMs = 1000;

} // namespace quillon::platform
