#include "alloc_counter.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>

// glibc's own entry points, which the definitions below forward to.
extern "C" {
void *__libc_malloc(std::size_t size);
void __libc_free(void *pointer);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// The benchmarks run on one thread; counting is off while time is measured.
bool counting = false;
std::int64_t inUse = 0;
std::int64_t highest = 0;

void add(void *pointer)
{
    if (counting && pointer) {
        inUse += std::int64_t(malloc_usable_size(pointer));
        if (inUse > highest)
            highest = inUse;
    }
}

void remove(void *pointer)
{
    if (counting && pointer)
        inUse -= std::int64_t(malloc_usable_size(pointer));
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
    return inUse;
}

std::int64_t peak()
{
    return highest;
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
    add(pointer);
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
