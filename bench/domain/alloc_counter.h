#pragma once

// Counts the heap bytes in use while counting is on, by standing in for the C allocator of the
// whole process (the app and JSON libraries included).

#include <cstdint>

namespace alloccounter {

// Starts counting from zero; the peak starts there too.
void start();
void stop();
// Bytes allocated and not yet freed since start(), net of frees of older blocks.
std::int64_t current();
std::int64_t peak();

} // namespace alloccounter
