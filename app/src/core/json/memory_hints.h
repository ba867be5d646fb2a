#pragma once

// Hints to the system and the processor for large workspaces, where most of the time goes to
// waiting for memory rather than to work.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace memory {

// Large buffers filled once from end to end (the chunks of a read workspace, its orders, its
// search index, the body of a save) pay a page fault for every four kilobytes of fresh memory;
// large pages, where the system offers them, spare nearly all of them.
// Asks for large pages over the whole 2 MiB pages that lie inside the buffer. A hint: nothing
// changes where the system says no.
inline void adviseLargePages(void *data, std::size_t size) noexcept
{
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t largePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t last = (start + size) & ~(largePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

// Asks the processor early for the line at `address`, which a loop over many records will read a
// few records later. Never a fault, wherever it points. Always inlined: a call to a function that
// does nothing but this counts as a call without effects, which the compiler drops.
[[gnu::always_inline]] inline void prefetch(const void *address) noexcept
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace memory
