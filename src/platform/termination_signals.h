#pragma once

// SIGTERM, SIGINT and SIGHUP end the program the orderly way: they quit the application's
// event loop (so aboutToQuit runs) instead of killing the process on the spot.
namespace quillon::platform {

// Call once, after the application object exists.
void quitOnTerminationSignals();

} // namespace quillon::platform
