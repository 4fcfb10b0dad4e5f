#pragma once

// SIGTERM, SIGINT and SIGHUP end the program the orderly way: they quit the application's
// event loop (so aboutToQuit runs) instead of killing the process on the spot.
namespace quillon::platform {

// Call once, after the application object exists.
void quitOnTerminationSignals();

// True once such a signal has arrived; a quit during start-up (inside a dialog's own loop) is
// otherwise forgotten by the main loop that starts after it.
bool terminationRequested();

} // namespace quillon::platform
