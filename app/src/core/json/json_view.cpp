/*
 * Gives borrowed access to array items and looks up a fixed list of keys in many objects. A lookup
 * first compares the object's key nodes by address with the remembered shapes, and a match yields
 * the values from stored positions without reading any text. Otherwise learn() compares the texts
 * once and replaces the shape learned longest ago. Lookups change this memory without a lock, so
 * threads must not share a finder.
 */
#include "json_view.h"

#include "json_nodes.h"

#include <cstring>
#include <stdexcept>

namespace json {

using detail::ArrayNode;
using detail::ObjectEntry;
using detail::ObjectNode;
using detail::StringNode;

std::span<const Value> elements(const Value &array) noexcept
{
    const ArrayNode *node = array.isArray() ? Reader::arrayNode(array) : nullptr;
    if (!node)
        return {};
    return {node->items(), std::size_t(node->count)};
}

void prefetch(const Array &list, qsizetype index) noexcept
{
    const ArrayNode *node = Reader::arrayNode(list);
    if (node && index >= 0 && index < node->count)
        detail::prefetchRecord(node->items(), index);
}

KeyFinder::KeyFinder(std::initializer_list<QStringView> keys)
{
    if (keys.size() > maxKeys)
        throw std::length_error("KeyFinder: too many keys");
    for (const QStringView key : keys)
        m_keys[m_keyCount++] = key;
}

KeyFinder::~KeyFinder()
{
    for (Shape &shape : m_shapes)
        forget(shape);
}

void KeyFinder::find(const Value &object, const Value **found)
{
    find(object.isObject() ? static_cast<const void *>(Reader::objectNode(object)) : nullptr, found);
}

void KeyFinder::find(const Object &object, const Value **found)
{
    find(static_cast<const void *>(Reader::objectNode(object)), found);
}

void KeyFinder::find(const void *opaque, const Value **found)
{
    const auto *node = static_cast<const ObjectNode *>(opaque);
    if (!node) {
        std::fill(found, found + m_keyCount, nullptr);
        return;
    }
    const ObjectEntry *entries = node->entries();
    const Shape *match = nullptr;
    for (const Shape &shape : m_shapes) {
        // An unused shape has count -1, which equals no node's count, so its null keys are not
        // read.
        if (shape.count != node->count)
            continue;
        std::int32_t i = 0;
        while (i < shape.count && shape.keys[i] == entries[i].key)
            ++i;
        if (i == shape.count) {
            match = &shape;
            break;
        }
    }
    if (!match)
        match = &learn(node);
    for (std::size_t k = 0; k < m_keyCount; ++k) {
        // With positions {2, -1}, found[0] points at the third entry's value and found[1] is null.
        const std::int32_t at = match->positions[k];
        found[k] = at < 0 ? nullptr : &entries[at].value;
    }
}

KeyFinder::Shape &KeyFinder::learn(const void *opaque)
{
    const auto *node = static_cast<const ObjectNode *>(opaque);
    Shape &shape = m_shapes[m_nextShape];
    // Slots are reused in turn: 0, 1, 2, 3, then 0 again.
    m_nextShape = (m_nextShape + 1) % shapeCount;
    forget(shape);
    const ObjectEntry *entries = node->entries();
    shape.keys = new const StringNode *[std::size_t(node->count)];
    for (std::int32_t i = 0; i < node->count; ++i) {
        entries[i].key->retain();
        shape.keys[i] = entries[i].key;
    }
    // Set only after the keys are stored: if the allocation throws, the shape stays unused, as
    // forget() left it.
    shape.count = node->count;
    for (std::size_t k = 0; k < m_keyCount; ++k) {
        const QStringView key = m_keys[k];
        // An object holds each key once; the first place with the text is the one.
        std::int32_t at = -1;
        for (std::int32_t i = 0; i < node->count && at < 0; ++i) {
            if (entries[i].key->view() == key)
                at = i;
        }
        shape.positions[k] = at;
    }
    return shape;
}

void KeyFinder::forget(Shape &shape) noexcept
{
    // For an unused shape the loop does not run and deleting null does nothing, so learn() and the
    // destructor need no check.
    for (std::int32_t i = 0; i < shape.count; ++i)
        StringNode::release(shape.keys[i]);
    delete[] shape.keys;
    shape.keys = nullptr;
    shape.count = -1;
}

} // namespace json
