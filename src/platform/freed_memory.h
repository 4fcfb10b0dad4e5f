#pragma once

namespace quillon::platform {

// Gives the pages of memory the program has freed back to the system. The allocator keeps
// freed memory for reuse, and a big listing frees its working copies between blocks that stay
// in use, so without this they would stay counted against the program for the rest of its run.
void releaseFreedMemory();

} // namespace quillon::platform
