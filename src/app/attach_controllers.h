#pragma once

#include "window/launch.h"

namespace quillon::sessions {
class EmulatorSessions;
class LaunchSequence;
} // namespace quillon::sessions

namespace quillon::app {

// The controllers of every subsystem, attached to one main window. The window owns them.
struct ProgramControllers
{
    sessions::EmulatorSessions* sessions = nullptr;
    sessions::LaunchSequence* launches = nullptr;
};

// Attaches every subsystem to the window, in the order their start-up steps need; call once,
// before startUp.
ProgramControllers attachControllers(window::Launch& launch);

} // namespace quillon::app
