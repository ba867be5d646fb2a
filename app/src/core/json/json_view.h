#pragma once

// Borrowed access for loops over many records (the orders of a workspace): nothing here takes a
// reference, so a view is valid only while the value it was taken from lives.

#include "json.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace json {

namespace detail {
struct StringNode;
} // namespace detail

// The elements of an array value; empty when the value is not an array.
std::span<const Value> elements(const Value &array) noexcept;

// Asks the processor early for the memory of the record at `index` of a list, some records ahead
// of its use: the records of a large list lie far apart in memory, and reading each one cold
// stalls on every line. Nothing for an index out of the list or an item that is not an object.
void prefetch(const Array &list, qsizetype index) noexcept;

// Finds a fixed set of keys in many objects. The records of one list mostly carry the same keys in
// the same order, and the reader gives them one shared text per key: a record whose key texts
// are, place by place, those of a record seen before is matched by their addresses alone. A few
// such shapes are remembered (orders with and without an optional key alternate).
class KeyFinder {
public:
    static constexpr std::size_t maxKeys = 32;

    // The keys must outlive the finder (string literals do).
    KeyFinder(std::initializer_list<QStringView> keys);
    ~KeyFinder();
    KeyFinder(const KeyFinder &) = delete;
    KeyFinder &operator=(const KeyFinder &) = delete;

    // Sets found[k] to the value under the k-th key, or null where the key is absent or `object`
    // is not an object. `found` has room for one pointer per key.
    void find(const Value &object, const Value **found);
    void find(const Object &object, const Value **found);

private:
    // One remembered shape: the key texts of a record, place by place (each holds a reference, so
    // an address cannot come back with another text), and where each wanted key stood.
    struct Shape {
        std::int32_t count = -1;
        const detail::StringNode **keys = nullptr;
        std::array<std::int32_t, maxKeys> positions{};
    };
    static constexpr std::size_t shapeCount = 4;

    void find(const void *node, const Value **found);
    Shape &learn(const void *node);
    void forget(Shape &shape) noexcept;

    std::array<QStringView, maxKeys> m_keys{};
    std::size_t m_keyCount = 0;
    std::array<Shape, shapeCount> m_shapes{};
    std::size_t m_nextShape = 0;
};

} // namespace json
