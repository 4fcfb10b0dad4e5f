#pragma once

#include "browser/launch.h"

namespace quillon::sessions {
class EmulatorSessions;
class LaunchSequence;
} // namespace quillon::sessions

namespace quillon::browser {

// The controllers of every subsystem, attached to one main window. The window owns them.
struct ProgramControllers
{
    sessions::EmulatorSessions* sessions = nullptr;
    sessions::LaunchSequence* launches = nullptr;
};

// Attaches every subsystem to the window, in the order their start-up steps need; call once,
// before startUp.
ProgramControllers attachControllers(Launch& launch);

} // namespace quillon::browser
