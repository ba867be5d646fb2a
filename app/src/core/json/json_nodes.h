#pragma once

// Node layouts behind json::Value. Private to the JSON layer.

#include "json.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace json::detail {

// Reference counts are atomic so finished documents may cross threads; nodes never change after
// they are built.
struct RefCounted {
    mutable std::atomic<std::int32_t> ref{1};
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

    static StringNode *allocate(qsizetype length)
    {
        void *memory = std::malloc(sizeof(StringNode) + sizeof(char16_t) * std::size_t(length));
        if (!memory)
            throw std::bad_alloc();
        auto *node = new (memory) StringNode;
        node->length = std::int32_t(length);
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
            node->~StringNode();
            std::free(const_cast<StringNode *>(node));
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
    static ArrayNode *allocate(qsizetype count)
    {
        static_assert(alignof(Value) <= alignof(ArrayNode) || sizeof(ArrayNode) % alignof(Value) == 0);
        void *memory = std::malloc(sizeof(ArrayNode) + sizeof(Value) * std::size_t(count));
        if (!memory)
            throw std::bad_alloc();
        auto *node = new (memory) ArrayNode;
        node->count = count;
        return node;
    }
    static void release(const ArrayNode *node) noexcept
    {
        if (node && node->releaseLast()) {
            auto *mutableNode = const_cast<ArrayNode *>(node);
            for (std::int64_t i = 0; i < node->count; ++i)
                mutableNode->items()[i].~Value();
            const ArrayNode *base = node->base;
            mutableNode->~ArrayNode();
            std::free(mutableNode);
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

    static constexpr std::int32_t indexThreshold = 12;

    ObjectEntry *entries() noexcept { return reinterpret_cast<ObjectEntry *>(this + 1); }
    const ObjectEntry *entries() const noexcept { return reinterpret_cast<const ObjectEntry *>(this + 1); }
    std::int32_t *index() noexcept { return reinterpret_cast<std::int32_t *>(entries() + capacity); }
    const std::int32_t *index() const noexcept
    {
        return reinterpret_cast<const std::int32_t *>(entries() + capacity);
    }

    // Room for `capacity` entries; the caller fills entries() and sets count, then calls finish().
    static ObjectNode *allocate(qsizetype capacity)
    {
        const bool indexed = capacity > indexThreshold;
        std::size_t bytes = sizeof(ObjectNode) + sizeof(ObjectEntry) * std::size_t(capacity);
        if (indexed)
            bytes += sizeof(std::int32_t) * std::size_t(capacity);
        void *memory = std::malloc(bytes);
        if (!memory)
            throw std::bad_alloc();
        auto *node = new (memory) ObjectNode;
        node->capacity = std::int32_t(capacity);
        node->indexed = indexed;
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
            mutableNode->~ObjectNode();
            std::free(mutableNode);
        }
    }
};

} // namespace json::detail
