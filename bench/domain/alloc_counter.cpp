#include "alloc_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

// glibc's own entry points, which the definitions below forward to.
extern "C" {
void *__libc_malloc(std::size_t size);
void __libc_free(void *pointer);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Counting is off while time is measured. Some benchmarks allocate on several threads (a
// loopback server, the thread pool): the counts are atomic, which costs nothing measurable while
// counting is off.
std::atomic<bool> counting = false;
std::atomic<std::int64_t> inUse = 0;
std::atomic<std::int64_t> highest = 0;

// Aligned blocks (the JSON reader's chunks) are counted at the size asked for: glibc serves a
// large one from a mapping with room for the alignment, most of which is never touched, and its
// usable size would count that room too. A small table without allocations of its own keeps the
// blocks aligned to a page or more; any other block is counted at its usable size both ways.
// Only a page-aligned free looks in the table, under a lock of its own.
constexpr std::size_t pageAlignment = 4096;
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;

struct TableLock {
    TableLock()
    {
        while (tableLock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~TableLock() { tableLock.clear(std::memory_order_release); }
};

struct AlignedBlock {
    void *pointer = nullptr;
    std::size_t size = 0;
};
AlignedBlock alignedBlocks[8192];

std::size_t slotOf(void *pointer)
{
    return (reinterpret_cast<std::uintptr_t>(pointer) >> 12) % (sizeof alignedBlocks / sizeof *alignedBlocks);
}

void rememberAligned(void *pointer, std::size_t size)
{
    for (std::size_t slot = slotOf(pointer);;
         slot = (slot + 1) % (sizeof alignedBlocks / sizeof *alignedBlocks)) {
        if (!alignedBlocks[slot].pointer) {
            alignedBlocks[slot] = {pointer, size};
            return;
        }
    }
}

// The size remembered for an aligned block (and forgets it), or 0 for any other block.
std::size_t forgetAligned(void *pointer)
{
    const std::size_t count = sizeof alignedBlocks / sizeof *alignedBlocks;
    for (std::size_t slot = slotOf(pointer), probes = 0; probes < count;
         slot = (slot + 1) % count, ++probes) {
        if (!alignedBlocks[slot].pointer)
            return 0;
        if (alignedBlocks[slot].pointer == pointer) {
            const std::size_t size = alignedBlocks[slot].size;
            // Close the gap so that later entries of the run stay reachable.
            alignedBlocks[slot] = {};
            for (std::size_t next = (slot + 1) % count; alignedBlocks[next].pointer;
                 next = (next + 1) % count) {
                const AlignedBlock moved = alignedBlocks[next];
                alignedBlocks[next] = {};
                rememberAligned(moved.pointer, moved.size);
            }
            return size;
        }
    }
    return 0;
}

void count(std::int64_t bytes)
{
    const std::int64_t now = inUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = highest.load(std::memory_order_relaxed);
    while (now > peak && !highest.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

bool isCounting()
{
    return counting.load(std::memory_order_relaxed);
}

void add(void *pointer)
{
    if (isCounting() && pointer)
        count(std::int64_t(malloc_usable_size(pointer)));
}

void remove(void *pointer)
{
    if (!pointer)
        return;
    std::size_t aligned = 0;
    if (reinterpret_cast<std::uintptr_t>(pointer) % pageAlignment == 0) {
        const TableLock lock;
        aligned = forgetAligned(pointer);
    }
    if (isCounting())
        count(-std::int64_t(aligned ? aligned : malloc_usable_size(pointer)));
}

} // namespace

namespace alloccounter {

void start()
{
    inUse = 0;
    highest = 0;
    counting = true;
}

void stop()
{
    counting = false;
}

std::int64_t current()
{
    return inUse.load();
}

std::int64_t peak()
{
    return highest.load();
}

} // namespace alloccounter

extern "C" {

void *malloc(std::size_t size)
{
    void *pointer = __libc_malloc(size);
    add(pointer);
    return pointer;
}

void free(void *pointer)
{
    remove(pointer);
    __libc_free(pointer);
}

void *calloc(std::size_t count, std::size_t size)
{
    void *pointer = __libc_calloc(count, size);
    add(pointer);
    return pointer;
}

void *realloc(void *pointer, std::size_t size)
{
    remove(pointer);
    void *moved = __libc_realloc(pointer, size);
    add(moved ? moved : (size ? pointer : nullptr));
    return moved;
}

void *memalign(std::size_t alignment, std::size_t size)
{
    void *pointer = __libc_memalign(alignment, size);
    if (!pointer)
        return pointer;
    if (alignment < pageAlignment) {
        add(pointer);
        return pointer;
    }
    {
        const TableLock lock;
        rememberAligned(pointer, size);
    }
    if (isCounting())
        count(std::int64_t(size));
    return pointer;
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **result, std::size_t alignment, std::size_t size)
{
    void *pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

} // extern "C"
