#include "platform/freed_memory.h"

// Any C library header tells which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillon::platform {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Whole free pages anywhere in the heap, not only at its top.
    ::malloc_trim(0);
#endif
}

} // namespace quillon::platform
