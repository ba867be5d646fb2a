#pragma once

// How this process's allocator treats the workspace's large blocks. Set once by the app's entry
// before any workspace loads, and by the benchmarks that build the workspace screen without it, so
// they measure the process the app runs.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace crm {

inline void applyProcessMemorySettings()
{
#if defined(__GLIBC__)
    // A workspace's large blocks (the answer's body, the reader's chunks, the search index, the
    // lists of orders) get mappings of their own that go back to the system as soon as they are
    // freed. Without this the allocator raises the limit after the first large free and keeps
    // such blocks in its heap, and every reload grows the process by a workspace; trimming the
    // heap afterwards instead holds the allocator's lock long enough to stall the window.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace crm
