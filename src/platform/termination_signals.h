#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program from whatever event loop is running when they
// arrive: the main loop, a dialog's or message box's, the wait for an emulator. The work given
// runs once, then the process exits with code 0 on the spot, so no window can refuse the end
// and no loop has to return first. Children (the emulators) go on running.
namespace quillon::platform {

// The time the work before the end may take; should it hang (a message box nobody answers),
// the process exits all the same.
inline constexpr int kEndGraceMs = 1000;

// Call once, after the application object exists.
void endOnTerminationSignals(std::function<void()> beforeExit);

} // namespace quillon::platform
