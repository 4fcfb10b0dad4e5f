#pragma once

namespace quillon::platform {

// Registers the program's artwork (":/..."); call once before any window is built.
void initResources();

} // namespace quillon::platform
