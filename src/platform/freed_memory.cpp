#include "platform/freed_memory.h"

// Any C library header tells which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillon::platform {

namespace {

#if defined(__GLIBC__)
// The allocator's own starting values: blocks from 128 KiB on are mapped apart, and free
// memory above 128 KiB at the heap's top goes back.
constexpr int kMappedFrom = 128 * 1024;
constexpr int kTrimmedAbove = 128 * 1024;
// While memory is kept: every block from the heap, and nothing given back by itself.
constexpr int kKeptUpTo = 1 << 30;
#endif

int keptScopes = 0;

} // namespace

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Whole free pages anywhere in the heap, not only at its top.
    ::malloc_trim(0);
#endif
}

FreedMemoryKept::FreedMemoryKept()
{
#if defined(__GLIBC__)
    if (keptScopes++ == 0) {
        ::mallopt(M_MMAP_THRESHOLD, kKeptUpTo);
        ::mallopt(M_TRIM_THRESHOLD, kKeptUpTo);
    }
#endif
}

FreedMemoryKept::~FreedMemoryKept()
{
#if defined(__GLIBC__)
    if (--keptScopes == 0) {
        ::mallopt(M_MMAP_THRESHOLD, kMappedFrom);
        ::mallopt(M_TRIM_THRESHOLD, kTrimmedAbove);
    }
#endif
}

} // namespace quillon::platform
