// Writing straight into one buffer reserved up front: the nodes are walked without taking
// references, texts go from UTF-16 to UTF-8 eight units at a time, texts that many values share
// (keys, statuses, names of staff) are encoded once per call, and numbers are formatted by
// std::to_chars. A save writes the whole workspace, some hundred megabytes at 100,000 orders.

#include "json.h"
#include "json_nodes.h"
#include "memory_hints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {

using detail::ArrayNode;
using detail::ObjectNode;
using detail::StringNode;

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// How a run of eight UTF-16 units can be written.
enum class Block { Ascii, TwoByte, Mixed, Other };

#if defined(__SSE2__)
inline __m128i loadUnits(const char16_t *units8)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(units8));
}

// Inlined into each loop that asks: a call per eight units costs as much as the test itself. Bits
// set in `ignore` (two per unit, as _mm_movemask_epi8 gives them) mark units that do not count.
[[gnu::always_inline]] inline Block classify(__m128i units, int ignore = 0)
{
    const __m128i zero = _mm_setzero_si128();
    auto none = [zero, ignore](__m128i lanes) {
        return (_mm_movemask_epi8(_mm_cmpeq_epi16(lanes, zero)) | ignore) == 0xFFFF;
    };
    // A saturating difference is zero exactly where the unit is on the allowed side of a bound.
    const __m128i aboveAscii = _mm_subs_epu16(units, _mm_set1_epi16(0x7F));
    const __m128i aboveTwoBytes = _mm_subs_epu16(units, _mm_set1_epi16(0x7FF));
    const __m128i belowSpace = _mm_subs_epu16(_mm_set1_epi16(0x20), units);
    const __m128i belowTwoBytes = _mm_subs_epu16(_mm_set1_epi16(0x80), units);
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                         _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
    const __m128i escaped = _mm_or_si128(belowSpace, special);
    if (none(_mm_or_si128(aboveAscii, escaped)))
        return Block::Ascii;
    if (none(_mm_or_si128(aboveTwoBytes, belowTwoBytes)))
        return Block::TwoByte;
    if (none(_mm_or_si128(aboveTwoBytes, escaped)))
        return Block::Mixed;
    return Block::Other;
}

// Eight units below 0x800 as two bytes each, the lead byte low in each 16-bit lane and the
// continuation byte high: their order in memory.
inline __m128i twoByteForm(__m128i units)
{
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0xC0));
    const __m128i continuation =
        _mm_or_si128(_mm_and_si128(units, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    return _mm_or_si128(lead, _mm_slli_epi16(continuation, 8));
}
#endif

// The bytes one UTF-16 unit of a text needs beyond one; a surrogate pair counts on its first unit.
std::size_t extraBytes(const char16_t *s, std::size_t i, std::size_t n, std::size_t &units)
{
    const char16_t c = s[i];
    units = 1;
    if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\')
        return 0;
    if (c < 0x80) {
        const bool shortEscape =
            c == u'"' || c == u'\\' || c == u'\n' || c == u'\r' || c == u'\t' || c == u'\b' || c == u'\f';
        return shortEscape ? 1 : 5;
    }
    if (c < 0x800)
        return 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        units = 2;
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF)
        return 5;
    return 2;
}

// The exact length of a written text, quotes included.
std::size_t measureString(const StringNode *node)
{
    const char16_t *s = node->data();
    const std::size_t n = std::size_t(node->length);
    std::size_t bytes = n + 2;
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (n - i >= 8) {
            const Block block = classify(loadUnits(s + i));
            if (block == Block::Ascii || block == Block::TwoByte) {
                bytes += block == Block::TwoByte ? 8 : 0;
                i += 8;
                continue;
            }
        }
#endif
        std::size_t units = 1;
        bytes += extraBytes(s, i, n, units);
        i += units;
    }
    return bytes;
}

std::size_t measure(const Value &value, int sampleStride);

// Sampled lists are measured on runs of this many neighbouring items.
constexpr std::int64_t sampleRun = 8;

std::size_t measureNumber(const Value &value)
{
    char buffer[40];
    if (value.isInt())
        return std::size_t(std::to_chars(buffer, buffer + sizeof buffer, value.toInt()).ptr - buffer);
    if (!std::isfinite(value.toDouble()))
        return 0; // the writer refuses it
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble()).ptr;
    const std::string_view text(buffer, std::size_t(end - buffer));
    return text.size() + (text.find_first_of(".e") == std::string_view::npos ? 2 : 0);
}

// The length of the written text. With a stride above 1, long arrays are measured on every
// stride-th item and the rest estimated from them: a save reserves its buffer from this, and a
// full count would cost as much as reading the whole tree once more.
std::size_t measure(const Value &value, int sampleStride)
{
    switch (value.type()) {
    case Type::Null:
        return 4;
    case Type::Bool:
        return value.toBool() ? 4 : 5;
    case Type::Int:
    case Type::Double:
        return measureNumber(value);
    case Type::String:
        return measureString(Reader::stringNode(value));
    case Type::Array: {
        const ArrayNode *node = Reader::arrayNode(value);
        if (!node || node->count == 0)
            return 2;
        const std::int64_t count = node->count;
        std::size_t bytes = 2 + std::size_t(count - 1); // brackets and commas
        // Runs of neighbouring items rather than single ones far apart: the items of a list lie
        // in memory in their order, so a run is read at the speed of memory, not of its latency.
        const std::int64_t stride = count >= 64 * sampleStride ? sampleStride * sampleRun : 1;
        const std::int64_t run = stride == 1 ? 1 : sampleRun;
        std::size_t sampled = 0;
        std::int64_t samples = 0;
        for (std::int64_t first = 0; first < count; first += stride) {
            for (std::int64_t i = first; i < std::min(first + run, count); ++i, ++samples)
                sampled += measure(node->items()[i], sampleStride);
        }
        return bytes +
               (stride == 1 ? sampled : std::size_t(double(sampled) / double(samples) * double(count)));
    }
    case Type::Object: {
        const ObjectNode *node = Reader::objectNode(value);
        if (!node || node->count == 0)
            return 2;
        std::size_t bytes = 2 + std::size_t(2 * node->count - 1); // braces, colons and commas
        for (std::int32_t i = 0; i < node->count; ++i)
            bytes += measureString(node->entries()[i].key) + measure(node->entries()[i].value, sampleStride);
        return bytes;
    }
    }
    return 0;
}

class Writer {
public:
    // Room for `bytes` up front, so that the text is written in place rather than copied as it grows.
    explicit Writer(std::size_t bytes)
    {
        grow(nullptr, bytes + slack);
        if (bytes >= largeText) {
            m_shared = std::make_unique<SharedText[]>(sharedSlots);
            m_keys = std::make_unique<KeyText[]>(keyDepths * keyPositions);
        }
    }

    QByteArray write(const Value &value)
    {
        char *out = room(m_begin, scalarRoom);
        out = writeValue(value, out, 0);
        m_out.resize(out - m_begin);
        // Room left over after the buffer had to grow would stay with the text while it is held.
        if (m_out.capacity() - m_out.size() > m_out.size() / 8 + qsizetype(slack))
            m_out.squeeze();
        m_begin = m_end = nullptr;
        return std::move(m_out);
    }

    // Outputs from this size on are written with large pages and the caches of shared texts.
    static constexpr std::size_t largeText = std::size_t(1) << 20;

private:
    // The output cursor lives in a local passed along and returned: were it a member, every byte
    // stored through a char pointer could alias it and it would be reloaded and stored around each.

    // Numbers ask for room for their longest form; the slack spares a copy at the very end.
    static constexpr std::size_t slack = 64;
    // Room a value without a node of its own (null, a boolean, a number) may take.
    static constexpr std::size_t scalarRoom = 48;
    // A text may be stored in blocks reaching this far past its end.
    static constexpr std::size_t overshoot = 16;

    // A shared text as written, quotes included, found by its node.
    struct SharedText {
        const StringNode *node = nullptr;
        std::uint32_t length = 0;
        char bytes[52];
    };
    static constexpr std::size_t sharedSlots = 1024;

    // A key as written with the comma before it and the colon after it, kept by the depth of its
    // object and its place there: records of a list repeat their keys in the same places.
    struct KeyText {
        const StringNode *node = nullptr;
        std::uint32_t length = 0; // comma included
        char bytes[52];
    };
    static constexpr int keyDepths = 16;
    static constexpr int keyPositions = 32;
    static constexpr std::size_t keyCopy = 48; // copied whole from the comma or past it
    static constexpr std::size_t keyRoom = keyCopy;

    [[gnu::always_inline]] char *room(char *out, std::size_t bytes)
    {
        if (std::size_t(m_end - out) < bytes) [[unlikely]]
            return grow(out, bytes);
        return out;
    }

    // Moves the text written so far (up to `out`) into a buffer with room for `bytes` more.
    [[gnu::noinline]] char *grow(char *out, std::size_t bytes)
    {
        const qsizetype used = out ? out - m_begin : 0;
        const qsizetype capacity = std::max<qsizetype>({qsizetype(256), used * 2, used + qsizetype(bytes)});
        // A fresh buffer rather than a reallocation, so that large pages can be asked for before
        // any of it is touched: a large text otherwise pays a page fault for every four kilobytes.
        QByteArray larger(capacity, Qt::Uninitialized);
        memory::adviseLargePages(larger.data(), std::size_t(capacity));
        if (used)
            std::memcpy(larger.data(), m_begin, std::size_t(used));
        m_out.swap(larger);
        m_begin = m_out.data();
        m_end = m_begin + capacity;
        return m_begin + used;
    }

    // `out` has room for scalarRoom bytes.
    char *writeValue(const Value &value, char *out, int depth)
    {
        switch (value.type()) {
        case Type::Null:
            std::memcpy(out, "null", 4);
            return out + 4;
        case Type::Bool:
            if (value.toBool()) {
                std::memcpy(out, "true", 4);
                return out + 4;
            }
            std::memcpy(out, "false", 5);
            return out + 5;
        case Type::Int:
            return std::to_chars(out, out + 24, value.toInt()).ptr;
        case Type::Double:
            return writeDouble(value.toDouble(), out);
        case Type::String:
            return writeString(Reader::stringNode(value), out);
        case Type::Array:
            return writeArray(Reader::arrayNode(value), out, depth + 1);
        case Type::Object:
            return writeObject(Reader::objectNode(value), out, depth + 1);
        }
        return out;
    }

    char *writeArray(const ArrayNode *node, char *out, int depth)
    {
        if (!node || node->count == 0) {
            std::memcpy(out, "[]", 2);
            return out + 2;
        }
        *out++ = '[';
        const Value *items = node->items();
        const std::int64_t count = node->count;
        for (std::int64_t i = 0; i < count; ++i) {
            if (i + prefetchDistance < count)
                detail::prefetchRecord(items, i + prefetchDistance);
            out = room(out, scalarRoom + 1);
            if (i)
                *out++ = ',';
            out = writeValue(items[i], out, depth);
        }
        out = room(out, 1);
        *out++ = ']';
        return out;
    }

    // Records of a long list lie far apart in memory: an object some items ahead is asked for
    // early, so that its entries are at hand when its turn comes.
    static constexpr std::int64_t prefetchDistance = 2;

    char *writeObject(const ObjectNode *node, char *out, int depth)
    {
        if (!node || node->count == 0) {
            std::memcpy(out, "{}", 2);
            return out + 2;
        }
        *out++ = '{';
        const detail::ObjectEntry *entries = node->entries();
        const std::int32_t count = node->count;
        for (std::int32_t i = 0; i < count; ++i) {
            out = room(out, keyRoom + scalarRoom);
            out = writeKey(entries[i].key, depth, i, out);
            out = writeValue(entries[i].value, out, depth);
        }
        out = room(out, 1);
        *out++ = '}';
        return out;
    }

    // The key at `position` of an object, with the comma before it unless it is the first and the
    // colon after it. `out` has room for keyRoom + scalarRoom bytes; so does the result.
    char *writeKey(const StringNode *key, int depth, std::int32_t position, char *out)
    {
        const bool first = position == 0;
        KeyText *slot = nullptr;
        if (m_keys && depth < keyDepths && position < keyPositions) {
            slot = &m_keys[depth * keyPositions + position];
            if (slot->node == key) {
                std::memcpy(out, slot->bytes + first, keyCopy);
                return out + slot->length - first;
            }
        }
        if (!first)
            *out++ = ',';
        out = roomFor(key, out);
        const char *start = out;
        out = encode(key, out);
        const std::size_t length = std::size_t(out - start);
        out = room(out, scalarRoom + 1);
        *out++ = ':';
        if (slot && length + 2 <= keyCopy && key->ref.load(std::memory_order_relaxed) > 1) {
            slot->node = key;
            slot->length = std::uint32_t(length + 2);
            slot->bytes[0] = ',';
            std::memcpy(slot->bytes + 1, out - length - 1, length + 1);
        }
        return out;
    }

    char *writeDouble(double number, char *out)
    {
        if (!std::isfinite(number))
            throw WriteError("JSON cannot hold a non-finite number");
        char *start = out;
        out = std::to_chars(out, out + 40, number).ptr;
        // Shortest form of an integral double has no point ("7"); keep it a double on the wire.
        if (std::string_view(start, std::size_t(out - start)).find_first_of(".e") == std::string_view::npos) {
            out[0] = '.';
            out[1] = '0';
            out += 2;
        }
        return out;
    }

    static std::size_t slotOf(const StringNode *node)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(node);
        return ((address >> 3) ^ (address >> 13)) & (sharedSlots - 1);
    }

    char *writeString(const StringNode *node, char *out)
    {
        // A text met before in this call is found by its address alone, without reading its node:
        // the texts many records share lie anywhere in a large tree, mostly out of the caches.
        SharedText *slot = nullptr;
        if (m_shared) {
            slot = &m_shared[slotOf(node)];
            if (slot->node == node) {
                out = room(out, sizeof slot->bytes);
                std::memcpy(out, slot->bytes, sizeof slot->bytes);
                return out + slot->length;
            }
        }
        out = roomFor(node, out);
        if (!slot || node->ref.load(std::memory_order_relaxed) < 2)
            return encode(node, out);
        char *start = out;
        out = encode(node, out);
        const std::size_t length = std::size_t(out - start);
        if (length <= sizeof slot->bytes) {
            slot->node = node;
            slot->length = std::uint32_t(length);
            std::memcpy(slot->bytes, start, length);
        }
        return out;
    }

    // Room for the text as encode() writes it and for a whole cached text.
    [[gnu::always_inline]] char *roomFor(const StringNode *node, char *out)
    {
        // The worst case (every unit escaped) is mostly at hand; near the end of the buffer, what
        // this text really needs.
        const std::size_t worst = std::size_t(node->length) * 6 + 2;
        if (std::size_t(m_end - out) < std::max(worst, sizeof(SharedText::bytes)) + overshoot) [[unlikely]]
            return grow(out, std::max(measureString(node), sizeof(SharedText::bytes)) + overshoot);
        return out;
    }

    // Writes the text with its quotes at `out`, which has room for it and `overshoot` bytes more;
    // returns the end.
    static char *encode(const StringNode *node, char *out)
    {
        const char16_t *s = node->data();
        const std::size_t n = std::size_t(node->length);
        *out++ = '"';
        std::size_t i = 0;
#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
        while (n - i >= 8) {
            const __m128i units = loadUnits(s + i);
            switch (classify(units)) {
            case Block::Ascii:
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
                out += 8;
                i += 8;
                break;
            case Block::TwoByte:
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), twoByteForm(units));
                out += 16;
                i += 8;
                break;
            case Block::Mixed:
                // Letters and plain ASCII, nothing to escape (words with spaces between).
                out = encodeNarrow(s + i, 8, out);
                i += 8;
                break;
            case Block::Other:
                i = encodeUnit(s, i, n, out);
                break;
            }
        }
        // The last units (fewer than eight) as one block: the eight units ending with the text.
        // Those before them are ignored; for a short text they reach back into its node, never
        // further than past its reference count, which another thread may change meanwhile.
        const char *window = reinterpret_cast<const char *>(s + n) - 16;
        if (i < n && window >= reinterpret_cast<const char *>(node) + sizeof(node->ref)) {
            const std::size_t rest = n - i;
            const std::size_t skipped = 8 - rest;
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(window));
            switch (classify(units, (1 << (2 * skipped)) - 1)) {
            case Block::Ascii: {
                const auto bytes = std::uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(units, units)));
                const std::uint64_t kept = bytes >> (8 * skipped);
                std::memcpy(out, &kept, sizeof kept);
                out += rest;
                i = n;
                break;
            }
            case Block::TwoByte: {
                unsigned __int128 bytes;
                const __m128i form = twoByteForm(units);
                std::memcpy(&bytes, &form, sizeof bytes);
                bytes >>= 16 * skipped;
                std::memcpy(out, &bytes, sizeof bytes);
                out += 2 * rest;
                i = n;
                break;
            }
            case Block::Mixed:
                out = encodeNarrow(s + i, rest, out);
                i = n;
                break;
            case Block::Other:
                break;
            }
        }
#endif
        while (i < n)
            i = encodeUnit(s, i, n, out);
        *out++ = '"';
        return out;
    }

    // Units below 0x800 that need no escape, one or two bytes each, without a branch per unit:
    // the two bytes of a letter are stored for every unit and the cursor moves by what it needs.
    static char *encodeNarrow(const char16_t *s, std::size_t count, char *out)
    {
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned c = s[k];
            const unsigned wide = c >= 0x80;
            out[0] = char(wide ? 0xC0 | (c >> 6) : c);
            out[1] = char(0x80 | (c & 0x3F));
            out += 1 + wide;
        }
        return out;
    }

    // Writes the unit at `i` (and its pair, for a surrogate pair); returns the next index.
    static std::size_t encodeUnit(const char16_t *s, std::size_t i, std::size_t n, char *&out)
    {
        const char16_t c = s[i];
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            *out++ = char(c);
        } else if (c < 0x80) {
            out = escape(out, c);
        } else if (c < 0x800) {
            out[0] = char(0xC0 | (c >> 6));
            out[1] = char(0x80 | (c & 0x3F));
            out += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            out[0] = char(0xF0 | (cp >> 18));
            out[1] = char(0x80 | ((cp >> 12) & 0x3F));
            out[2] = char(0x80 | ((cp >> 6) & 0x3F));
            out[3] = char(0x80 | (cp & 0x3F));
            out += 4;
            return i + 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form; the escape keeps it and stays valid JSON.
            const char escaped[] = {'\\',
                                    'u',
                                    hexDigits[c >> 12],
                                    hexDigits[(c >> 8) & 0xF],
                                    hexDigits[(c >> 4) & 0xF],
                                    hexDigits[c & 0xF]};
            std::memcpy(out, escaped, sizeof escaped);
            out += sizeof escaped;
        } else {
            out[0] = char(0xE0 | (c >> 12));
            out[1] = char(0x80 | ((c >> 6) & 0x3F));
            out[2] = char(0x80 | (c & 0x3F));
            out += 3;
        }
        return i + 1;
    }

    // An ASCII character that JSON must escape.
    static char *escape(char *out, char16_t c)
    {
        char second = 0;
        switch (c) {
        case u'"':
            second = '"';
            break;
        case u'\\':
            second = '\\';
            break;
        case u'\n':
            second = 'n';
            break;
        case u'\r':
            second = 'r';
            break;
        case u'\t':
            second = 't';
            break;
        case u'\b':
            second = 'b';
            break;
        case u'\f':
            second = 'f';
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
            std::memcpy(out, escaped, sizeof escaped);
            return out + sizeof escaped;
        }
        }
        out[0] = '\\';
        out[1] = second;
        return out + 2;
    }

    QByteArray m_out;
    char *m_begin = nullptr;
    char *m_end = nullptr;
    std::unique_ptr<SharedText[]> m_shared;
    std::unique_ptr<KeyText[]> m_keys;
};

} // namespace

QByteArray serialize(const Value &value)
{
    // Long arrays are sampled one item in 64; what the estimate misses costs one copy.
    const std::size_t estimate = measure(value, 64);
    Writer writer(estimate + estimate / 32);
    return writer.write(value);
}

} // namespace json
