#pragma once

namespace quillon::platform {

// Gives the pages of memory the program has freed back to the system. The allocator keeps
// freed memory for reuse, and a big listing frees its working copies between blocks that stay
// in use, so without this they would stay counted against the program for the rest of its run.
void releaseFreedMemory();

// While one lives, memory the program frees, big blocks included, stays with it for its next
// allocations instead of going back to the system at once: a listing's working copies then
// reuse the pages of those before them, which the system would otherwise have to hand out and
// clear again, page by page. releaseFreedMemory gives them back at the end.
class FreedMemoryKept
{
public:
    FreedMemoryKept();
    ~FreedMemoryKept();
    FreedMemoryKept(const FreedMemoryKept&) = delete;
    FreedMemoryKept& operator=(const FreedMemoryKept&) = delete;
};

} // namespace quillon::platform
