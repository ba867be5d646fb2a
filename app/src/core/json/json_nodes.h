#pragma once

// Node layouts behind json::Value. Private to the JSON layer.

#include "json.h"
#include "memory_hints.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace json::detail {

// Nodes read from a large document are carved out of big chunks rather than allocated one by
// one: reading and freeing a 100 MB workspace then costs a few hundred allocations instead of
// millions, without their per-allocation overhead, and the chunks can be backed by large pages. A
// chunk is aligned to its size, so a node finds its chunk from its own address; the chunk counts
// its nodes and goes with the last of them.
struct Chunk {
    static constexpr std::size_t size = std::size_t(2) << 20;
    static constexpr std::size_t header = 64;

    std::atomic<std::int64_t> live{1}; // its nodes, plus one while a reader still fills it

    static Chunk *of(const void *node) noexcept
    {
        return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(node) &
                                         ~(std::uintptr_t(size) - 1));
    }
    void release() noexcept
    {
        if (live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~Chunk();
            ::operator delete(static_cast<void *>(this), std::align_val_t(size));
        }
    }
};

// Hands out room in chunks to one reader, on one thread.
class Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena()
    {
        if (m_chunk)
            m_chunk->release();
    }

    // Room for `bytes`, or null when a node that large should have an allocation of its own.
    void *allocate(std::size_t bytes)
    {
        bytes = (bytes + 7) & ~std::size_t(7);
        if (bytes > Chunk::size / 8)
            return nullptr;
        if (std::size_t(m_end - m_at) < bytes)
            next();
        void *memory = m_at;
        m_at += bytes;
        // No other thread can see the chunk while it is being filled.
        m_chunk->live.store(m_chunk->live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return memory;
    }

    // Gives back the end of the room just handed out for `bytes`, once its node turned out to
    // need only `needed` (a text decodes to fewer units than its UTF-8 has bytes). Room that came
    // from elsewhere is left alone.
    void shrinkLast(void *memory, std::size_t bytes, std::size_t needed) noexcept
    {
        bytes = (bytes + 7) & ~std::size_t(7);
        needed = (needed + 7) & ~std::size_t(7);
        if (static_cast<char *>(memory) + bytes == m_at)
            m_at -= bytes - needed;
    }

    // Room for a node too large for a chunk (the list of a workspace's orders): a block of its own
    // that looks like a chunk holding that one node, so that it is freed the same way.
    static void *allocateLarge(std::size_t bytes);

private:
    void next();

    Chunk *m_chunk = nullptr;
    char *m_at = nullptr;
    char *m_end = nullptr;
};

// Memory for a node: from the arena when there is one and the node fits, else its own.
inline void *allocateNode(std::size_t bytes, Arena *arena, bool &inChunk)
{
    if (arena) {
        void *memory = arena->allocate(bytes);
        if (!memory)
            memory = Arena::allocateLarge(bytes);
        inChunk = true;
        return memory;
    }
    inChunk = false;
    void *memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

inline void freeNode(void *memory, bool inChunk) noexcept
{
    if (inChunk)
        Chunk::of(memory)->release();
    else
        std::free(memory);
}

// Reference counts are atomic so finished documents may cross threads; nodes never change after
// they are built.
struct RefCounted {
    mutable std::atomic<std::int32_t> ref{1};
    bool inChunk = false; // where the node's memory came from (see Chunk)
    void retain() const noexcept { ref.fetch_add(1, std::memory_order_relaxed); }
    // For a node that no other thread can see yet (the reader's own, during the parse): the same
    // count without the cost of an atomic update.
    void retainUnshared() const noexcept
    {
        ref.store(ref.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    bool releaseLast() const noexcept { return ref.fetch_sub(1, std::memory_order_acq_rel) == 1; }
};

// UTF-16 text stored after the header, so a view costs nothing.
struct StringNode : RefCounted {
    std::int32_t length = 0;

    char16_t *data() noexcept { return reinterpret_cast<char16_t *>(this + 1); }
    const char16_t *data() const noexcept { return reinterpret_cast<const char16_t *>(this + 1); }
    QStringView view() const noexcept { return QStringView(data(), length); }

    static std::size_t bytesFor(qsizetype length)
    {
        return sizeof(StringNode) + sizeof(char16_t) * std::size_t(length);
    }
    static StringNode *allocate(qsizetype length, Arena *arena = nullptr)
    {
        bool inChunk = false;
        void *memory = allocateNode(bytesFor(length), arena, inChunk);
        auto *node = new (memory) StringNode;
        node->length = std::int32_t(length);
        node->inChunk = inChunk;
        return node;
    }
    static StringNode *make(QStringView text)
    {
        StringNode *node = allocate(text.size());
        std::memcpy(node->data(), text.utf16(), sizeof(char16_t) * std::size_t(text.size()));
        return node;
    }
    static void release(const StringNode *node) noexcept
    {
        if (node && node->releaseLast()) {
            const bool inChunk = node->inChunk;
            node->~StringNode();
            freeNode(const_cast<StringNode *>(node), inChunk);
        }
    }
};

struct ArrayNode : RefCounted {
    std::int64_t count = 0;
    // The array whose reference keeps this one's borrowed items alive; such a base never has a
    // base itself, so copies of copies do not pile up.
    const ArrayNode *base = nullptr;

    Value *items() noexcept { return reinterpret_cast<Value *>(this + 1); }
    const Value *items() const noexcept { return reinterpret_cast<const Value *>(this + 1); }

    // The caller constructs exactly `count` values in items() before the node is used.
    static ArrayNode *allocate(qsizetype count, Arena *arena = nullptr)
    {
        static_assert(alignof(Value) <= alignof(ArrayNode) || sizeof(ArrayNode) % alignof(Value) == 0);
        bool inChunk = false;
        void *memory = allocateNode(sizeof(ArrayNode) + sizeof(Value) * std::size_t(count), arena, inChunk);
        auto *node = new (memory) ArrayNode;
        node->count = count;
        node->inChunk = inChunk;
        return node;
    }
    static void release(const ArrayNode *node) noexcept
    {
        if (node && node->releaseLast()) {
            auto *mutableNode = const_cast<ArrayNode *>(node);
            for (std::int64_t i = 0; i < node->count; ++i)
                mutableNode->items()[i].~Value();
            const ArrayNode *base = node->base;
            const bool inChunk = node->inChunk;
            mutableNode->~ArrayNode();
            freeNode(mutableNode, inChunk);
            release(base);
        }
    }
};

struct ObjectEntry {
    StringNode *key;
    Value value;
};

// Entries in document order, then (for larger objects) an index of entry positions sorted by
// key, so lookups stay logarithmic however many keys an object has.
struct alignas(8) ObjectNode : RefCounted {
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    bool indexed = false;

    // Up to this many keys a scan (which mostly compares lengths) is as quick as the index and
    // spares sorting it: records of the workspace (an order has some 24 keys) stay below.
    static constexpr std::int32_t indexThreshold = 32;

    ObjectEntry *entries() noexcept { return reinterpret_cast<ObjectEntry *>(this + 1); }
    const ObjectEntry *entries() const noexcept { return reinterpret_cast<const ObjectEntry *>(this + 1); }
    std::int32_t *index() noexcept { return reinterpret_cast<std::int32_t *>(entries() + capacity); }
    const std::int32_t *index() const noexcept
    {
        return reinterpret_cast<const std::int32_t *>(entries() + capacity);
    }

    // Room for `capacity` entries; the caller fills entries() and sets count, then calls finish().
    static ObjectNode *allocate(qsizetype capacity, Arena *arena = nullptr)
    {
        const bool indexed = capacity > indexThreshold;
        std::size_t bytes = sizeof(ObjectNode) + sizeof(ObjectEntry) * std::size_t(capacity);
        if (indexed)
            bytes += sizeof(std::int32_t) * std::size_t(capacity);
        bool inChunk = false;
        void *memory = allocateNode(bytes, arena, inChunk);
        auto *node = new (memory) ObjectNode;
        node->capacity = std::int32_t(capacity);
        node->indexed = indexed;
        node->inChunk = inChunk;
        return node;
    }
    void finish();
    const Value *find(QStringView key) const noexcept;
    // Position of the key among the first `limit` entries, or -1 (builds use it before finish()).
    std::int32_t linearFind(QStringView key, std::int32_t limit) const noexcept;

    static void release(const ObjectNode *node) noexcept
    {
        if (node && node->releaseLast()) {
            auto *mutableNode = const_cast<ObjectNode *>(node);
            for (std::int32_t i = 0; i < node->count; ++i) {
                StringNode::release(mutableNode->entries()[i].key);
                mutableNode->entries()[i].value.~Value();
            }
            const bool inChunk = node->inChunk;
            mutableNode->~ObjectNode();
            freeNode(mutableNode, inChunk);
        }
    }
};

} // namespace json::detail

namespace json {

// A friend of the value types: the reader adopts the nodes it builds through it, the writer walks
// the nodes without taking references.
class Reader {
public:
    static Value adoptString(detail::StringNode *node) noexcept { return Value(node); }

    // A value as the reader's stacks hold it: its kind and payload, owning the reference of its
    // node (if any) but with none of a value's bookkeeping, so that moving it is a plain copy.
    // Only emplace() and adopt() turn it back into a value.
    struct Bits {
        Type type = Type::Null;
        decltype(Value::m_u) u{};
    };
    static Bits bits(detail::StringNode *node) noexcept
    {
        Bits bits{Type::String};
        bits.u.s = node;
        return bits;
    }
    // Null is the empty array or object.
    static Bits bits(detail::ArrayNode *node) noexcept
    {
        Bits bits{Type::Array};
        bits.u.a = node;
        return bits;
    }
    static Bits bits(detail::ObjectNode *node) noexcept
    {
        Bits bits{Type::Object};
        bits.u.o = node;
        return bits;
    }
    // The bits of a value that is no item of a shared array (see Value::m_borrowed), which is
    // left null.
    static Bits take(Value &&value) noexcept
    {
        Bits bits{value.m_type, value.m_u};
        value.m_type = Type::Null;
        value.m_u.i = 0;
        return bits;
    }
    static void emplace(Value *at, const Bits &bits) noexcept
    {
        Value *value = new (at) Value;
        value->m_type = bits.type;
        value->m_u = bits.u;
    }
    static Value adopt(const Bits &bits) noexcept
    {
        Value value;
        value.m_type = bits.type;
        value.m_u = bits.u;
        return value;
    }

    static const detail::StringNode *stringNode(const Value &value) noexcept { return value.m_u.s; }
    // Null for the empty array or object.
    static const detail::ArrayNode *arrayNode(const Value &value) noexcept { return value.m_u.a; }
    static const detail::ObjectNode *objectNode(const Value &value) noexcept { return value.m_u.o; }
    static const detail::ObjectNode *objectNode(const Object &object) noexcept { return object.m_node; }
    static const detail::ArrayNode *arrayNode(const Array &array) noexcept { return array.m_node; }
};

namespace detail {

// Asks early for the memory of the object at items[i] of a long list, whose records lie far apart
// in memory. Without reading the node (that would wait for it). A document read from text holds
// what a record contains (its texts and nested objects) just before the record's own node, after
// the node of the record before it: those lines as well. Always inlined: a function that only
// prefetches counts as free of effects, and a call to it whose result nobody uses is dropped.
[[gnu::always_inline]] inline void prefetchRecord(const Value *items, std::int64_t i) noexcept
{
    // The lines of the entries of a record of some twenty keys.
    constexpr std::uintptr_t recordBytes = 640;
    // Farther than this, the item before is not taken for a neighbour in memory.
    constexpr std::uintptr_t neighbourSpan = 8192;
    if (!items[i].isObject())
        return;
    const ObjectNode *node = Reader::objectNode(items[i]);
    if (!node)
        return;
    const auto end = reinterpret_cast<std::uintptr_t>(node) + recordBytes;
    std::uintptr_t start = end - recordBytes;
    if (i > 0 && items[i - 1].isObject()) {
        const auto before = reinterpret_cast<std::uintptr_t>(Reader::objectNode(items[i - 1]));
        if (before < start && start - before < neighbourSpan)
            start = before + recordBytes;
    }
    for (std::uintptr_t line = start & ~std::uintptr_t(63); line < end; line += 64)
        memory::prefetch(reinterpret_cast<const void *>(line));
}

} // namespace detail

} // namespace json
