// Strict reading with simdjson's DOM parser (exact numbers, strict UTF-8), then one walk that
// turns its tape into our shared nodes.

#include "json.h"
#include "json_nodes.h"

#include <simdjson.h>

#include <QHash>

#include <memory>
#include <string_view>
#include <vector>

namespace json {

using detail::ArrayNode;
using detail::ObjectEntry;
using detail::ObjectNode;
using detail::StringNode;

namespace {

// Decodes UTF-8 that simdjson has already validated.
qsizetype decodeUtf8(std::string_view in, char16_t *out) noexcept
{
    const auto *s = reinterpret_cast<const unsigned char *>(in.data());
    const auto *end = s + in.size();
    char16_t *start = out;
    while (s < end) {
        const unsigned char c = *s;
        if (c < 0x80) {
            *out++ = c;
            ++s;
        } else if (c < 0xE0) {
            *out++ = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        } else {
            const char32_t cp =
                ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            s += 4;
        }
    }
    return out - start;
}

StringNode *makeString(std::string_view utf8)
{
    // UTF-16 never needs more units than UTF-8 has bytes.
    StringNode *node = StringNode::allocate(qsizetype(utf8.size()));
    node->length = std::int32_t(decodeUtf8(utf8, node->data()));
    return node;
}

// Keys and short values repeat across thousands of records ("agreedAmountKopecks", "new", ""):
// one node serves every occurrence. A direct-mapped table keeps the lookup to a hash and a
// compare; a collision only costs a fresh node.
class Interner {
public:
    static constexpr std::size_t maxLength = 32;

    ~Interner()
    {
        for (const Slot &slot : m_slots)
            StringNode::release(slot.node);
    }

    StringNode *get(std::string_view utf8)
    {
        if (utf8.size() > maxLength)
            return makeString(utf8);
        Slot &slot = m_slots[hash(utf8) & (m_slots.size() - 1)];
        if (slot.node && slot.text == utf8) {
            slot.node->retain();
            return slot.node;
        }
        StringNode *node = makeString(utf8);
        StringNode::release(slot.node);
        node->retain();
        slot = {utf8, node};
        return node;
    }

private:
    static std::size_t hash(std::string_view text) noexcept
    {
        std::size_t h = 1469598103934665603ull ^ text.size();
        for (const char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    struct Slot {
        std::string_view text; // points into the parser's string buffer, valid for one parse
        StringNode *node = nullptr;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(4096);
};

class Walker {
public:
    Value convert(simdjson::dom::element element)
    {
        using simdjson::dom::element_type;
        switch (element.type()) {
        case element_type::NULL_VALUE:
            return Value();
        case element_type::BOOL:
            return Value(bool(element.get_bool().value_unsafe()));
        case element_type::INT64:
            return Value(element.get_int64().value_unsafe());
        case element_type::UINT64:
            // Above the signed range: kept as the nearest double rather than wrapped.
            return Value(double(element.get_uint64().value_unsafe()));
        case element_type::DOUBLE:
            return Value(element.get_double().value_unsafe());
        case element_type::STRING:
            return makeStringValue(element.get_string().value_unsafe());
        case element_type::ARRAY:
            return Value(convertArray(element.get_array().value_unsafe()));
        case element_type::OBJECT:
            return Value(convertObject(element.get_object().value_unsafe()));
        }
        return Value();
    }

private:
    Value makeStringValue(std::string_view utf8);
    Array convertArray(simdjson::dom::array array);
    Object convertObject(simdjson::dom::object object);

    Interner m_interner;
};

} // namespace

// A friend of the value types, so the walk can adopt nodes it has built.
class Reader {
public:
    static Value adoptString(StringNode *node) noexcept { return Value(node); }
    static Array adoptArray(ArrayNode *node) noexcept { return Array(node); }
    static Object adoptObject(ObjectNode *node) noexcept { return Object(node); }
};

namespace {

Value Walker::makeStringValue(std::string_view utf8)
{
    return Reader::adoptString(m_interner.get(utf8));
}

Array Walker::convertArray(simdjson::dom::array array)
{
    std::size_t count = 0;
    for ([[maybe_unused]] auto item : array)
        ++count;
    if (count == 0)
        return {};
    ArrayNode *node = ArrayNode::allocate(qsizetype(count));
    node->count = 0; // grows as items are built, so a failure frees exactly what exists
    Array owner = Reader::adoptArray(node);
    for (simdjson::dom::element item : array) {
        new (&node->items()[node->count]) Value(convert(item));
        ++node->count;
    }
    return owner;
}

Object Walker::convertObject(simdjson::dom::object object)
{
    std::size_t capacity = 0;
    for ([[maybe_unused]] auto field : object)
        ++capacity;
    if (capacity == 0)
        return {};
    ObjectNode *node = ObjectNode::allocate(qsizetype(capacity));
    Object owner = Reader::adoptObject(node);
    // Large objects find duplicate keys through a hash; small ones by a scan.
    QHash<QStringView, std::int32_t> positions;
    const bool hashed = capacity > std::size_t(ObjectNode::indexThreshold);
    for (simdjson::dom::key_value_pair field : object) {
        StringNode *key = m_interner.get(field.key);
        Value value = convert(field.value);
        std::int32_t existing = -1;
        if (hashed) {
            const auto found = positions.constFind(key->view());
            if (found != positions.constEnd())
                existing = found.value();
        } else {
            existing = node->linearFind(key->view(), node->count);
        }
        if (existing >= 0) {
            // A repeated key keeps its first place and takes the last value.
            node->entries()[existing].value = std::move(value);
            StringNode::release(key);
            continue;
        }
        new (&node->entries()[node->count]) ObjectEntry{key, std::move(value)};
        if (hashed)
            positions.insert(key->view(), node->count);
        ++node->count;
    }
    node->finish();
    return owner;
}

} // namespace

Value parse(QByteArrayView utf8)
{
    // Small documents reuse one parser per thread; a large one gets its own, so its buffers are
    // not kept for the life of the thread.
    constexpr qsizetype reusableLimit = 1 << 20;
    thread_local simdjson::dom::parser reusable;
    std::unique_ptr<simdjson::dom::parser> own;
    simdjson::dom::parser *parser = &reusable;
    if (utf8.size() > reusableLimit) {
        own = std::make_unique<simdjson::dom::parser>();
        parser = own.get();
    }
    simdjson::dom::element root;
    const auto error = parser->parse(utf8.data(), std::size_t(utf8.size()), true).get(root);
    if (error)
        throw ParseError(std::string("Invalid JSON: ") + simdjson::error_message(error));
    Walker walker;
    return walker.convert(root);
}

} // namespace json
