// Writing straight into one buffer reserved up front: the nodes are walked without taking
// references, texts go from UTF-16 to UTF-8 eight units at a time, texts that many values share
// (keys, statuses, names of staff) are encoded once per call, and numbers are formatted by
// std::to_chars. A save writes the whole workspace, some hundred megabytes at 100,000 orders.

#include "json.h"
#include "json_nodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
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
// Inlined into each loop that asks: a call per eight units costs as much as the test itself.
[[gnu::always_inline]] inline Block classify(const char16_t *units8)
{
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units8));
    const __m128i zero = _mm_setzero_si128();
    auto none = [zero](__m128i lanes) {
        return _mm_movemask_epi8(_mm_cmpeq_epi16(lanes, zero)) == 0xFFFF;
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
            const Block block = classify(s + i);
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
        grow(bytes + slack);
        if (bytes >= largeText)
            m_shared = std::make_unique<SharedText[]>(sharedSlots);
    }

    void write(const Value &value)
    {
        switch (value.type()) {
        case Type::Null:
            put("null", 4);
            break;
        case Type::Bool:
            if (value.toBool())
                put("true", 4);
            else
                put("false", 5);
            break;
        case Type::Int:
            ensure(24);
            m_at = std::to_chars(m_at, m_end, value.toInt()).ptr;
            break;
        case Type::Double:
            writeDouble(value.toDouble());
            break;
        case Type::String:
            writeString(Reader::stringNode(value));
            break;
        case Type::Array:
            writeArray(Reader::arrayNode(value));
            break;
        case Type::Object:
            writeObject(Reader::objectNode(value));
            break;
        }
    }

    QByteArray take()
    {
        m_out.resize(m_at - m_out.data());
        // Room left over after the buffer had to grow would stay with the text while it is held.
        if (m_out.capacity() - m_out.size() > m_out.size() / 8 + qsizetype(slack))
            m_out.squeeze();
        m_at = m_end = nullptr;
        return std::move(m_out);
    }

    // Outputs from this size on are written with large pages and the cache of shared texts.
    static constexpr std::size_t largeText = std::size_t(1) << 20;

private:
    // Numbers ask for room for their longest form; the slack spares a copy at the very end.
    static constexpr std::size_t slack = 64;

    // A shared text as written, quotes included, found by its node.
    struct SharedText {
        const StringNode *node = nullptr;
        std::uint32_t length = 0;
        char bytes[52];
    };
    static constexpr std::size_t sharedSlots = 1024;

    void ensure(std::size_t bytes)
    {
        if (std::size_t(m_end - m_at) < bytes)
            grow(bytes);
    }

    void grow(std::size_t bytes)
    {
        const qsizetype used = m_out.isEmpty() ? 0 : m_at - m_out.data();
        const qsizetype capacity = std::max<qsizetype>({qsizetype(256), used * 2, used + qsizetype(bytes)});
        // A fresh buffer rather than a reallocation, so that large pages can be asked for before
        // any of it is touched: a large text otherwise pays a page fault for every four kilobytes.
        QByteArray larger(capacity, Qt::Uninitialized);
        adviseLargePages(larger.data(), capacity);
        if (used)
            std::memcpy(larger.data(), m_out.constData(), std::size_t(used));
        m_out.swap(larger);
        m_at = m_out.data() + used;
        m_end = m_out.data() + capacity;
    }

    static void adviseLargePages(char *data, qsizetype size)
    {
#if defined(MADV_HUGEPAGE)
        constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
        if (size < qsizetype(2 * hugePage))
            return;
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
        const std::uintptr_t last = (start + std::uintptr_t(size)) & ~(hugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
        Q_UNUSED(data);
        Q_UNUSED(size);
#endif
    }

    void put(const char *text, std::size_t length)
    {
        ensure(length);
        std::memcpy(m_at, text, length);
        m_at += length;
    }

    void putChar(char c)
    {
        ensure(1);
        *m_at++ = c;
    }

    void writeArray(const ArrayNode *node)
    {
        if (!node || node->count == 0) {
            put("[]", 2);
            return;
        }
        putChar('[');
        const Value *items = node->items();
        for (std::int64_t i = 0; i < node->count; ++i) {
            if (i)
                putChar(',');
            if (i + prefetchDistance < node->count)
                prefetch(items[i + prefetchDistance]);
            write(items[i]);
        }
        putChar(']');
    }

    // Records of a long list lie far apart in memory: an object some items ahead is asked for
    // early, so that its entries are at hand when its turn comes.
    static constexpr std::int64_t prefetchDistance = 2;

    static void prefetch(const Value &value)
    {
        if (!value.isObject())
            return;
        const ObjectNode *node = Reader::objectNode(value);
        if (!node)
            return;
#if defined(__GNUC__)
        // Without reading the node (that would wait for it): the lines the entries of a record
        // of some twenty keys take.
        const char *start = reinterpret_cast<const char *>(node);
        for (int line = 0; line < 10; ++line)
            __builtin_prefetch(start + 64 * line);
#endif
    }

    void writeObject(const ObjectNode *node)
    {
        if (!node || node->count == 0) {
            put("{}", 2);
            return;
        }
        putChar('{');
        const detail::ObjectEntry *entries = node->entries();
        for (std::int32_t i = 0; i < node->count; ++i) {
            if (i)
                putChar(',');
            writeString(entries[i].key);
            putChar(':');
            write(entries[i].value);
        }
        putChar('}');
    }

    void writeDouble(double number)
    {
        if (!std::isfinite(number))
            throw WriteError("JSON cannot hold a non-finite number");
        ensure(40);
        char *start = m_at;
        m_at = std::to_chars(m_at, m_end, number).ptr;
        // Shortest form of an integral double has no point ("7"); keep it a double on the wire.
        if (std::string_view(start, std::size_t(m_at - start)).find_first_of(".e") ==
            std::string_view::npos) {
            m_at[0] = '.';
            m_at[1] = '0';
            m_at += 2;
        }
    }

    void writeString(const StringNode *node)
    {
        // A text met before in this call is found by its address alone, without reading its node:
        // the texts many records share lie anywhere in a large tree, mostly out of the caches.
        SharedText *slot = nullptr;
        if (m_shared) {
            const auto address = reinterpret_cast<std::uintptr_t>(node);
            slot = &m_shared[((address >> 3) ^ (address >> 13)) & (sharedSlots - 1)];
            if (slot->node == node) {
                ensure(sizeof slot->bytes);
                std::memcpy(m_at, slot->bytes, sizeof slot->bytes);
                m_at += slot->length;
                return;
            }
        }
        const std::size_t n = std::size_t(node->length);
        // Room for the worst case (every unit escaped) and for a whole cached text; near the end
        // of the buffer, for what this text really needs.
        const std::size_t room = std::max<std::size_t>(n * 6 + 2, sizeof(SharedText::bytes));
        if (std::size_t(m_end - m_at) < room)
            ensure(std::max<std::size_t>(measureString(node), sizeof(SharedText::bytes)));
        if (!slot || node->ref.load(std::memory_order_relaxed) < 2) {
            m_at = encode(node, m_at);
            return;
        }
        char *start = m_at;
        m_at = encode(node, m_at);
        const std::size_t length = std::size_t(m_at - start);
        if (length <= sizeof slot->bytes) {
            slot->node = node;
            slot->length = std::uint32_t(length);
            std::memcpy(slot->bytes, start, length);
        }
    }

    // Writes the text with its quotes at `out`, which has room for it; returns the end.
    static char *encode(const StringNode *node, char *out)
    {
        const char16_t *s = node->data();
        const std::size_t n = std::size_t(node->length);
        *out++ = '"';
        std::size_t i = 0;
#if defined(__SSE2__)
        while (n - i >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            switch (classify(s + i)) {
            case Block::Ascii:
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
                out += 8;
                i += 8;
                break;
            case Block::TwoByte: {
                // The lead byte low in each 16-bit lane and the continuation byte high: their
                // order in memory.
                const __m128i lead = _mm_or_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0xC0));
                const __m128i continuation =
                    _mm_or_si128(_mm_and_si128(units, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                                 _mm_or_si128(lead, _mm_slli_epi16(continuation, 8)));
                out += 16;
                i += 8;
                break;
            }
            case Block::Mixed:
                // Letters and plain ASCII, nothing to escape (words with spaces between).
                for (const std::size_t end = i + 8; i < end; ++i) {
                    const char16_t c = s[i];
                    if (c < 0x80) {
                        *out++ = char(c);
                    } else {
                        out[0] = char(0xC0 | (c >> 6));
                        out[1] = char(0x80 | (c & 0x3F));
                        out += 2;
                    }
                }
                break;
            case Block::Other:
                i = encodeUnit(s, i, n, out);
                break;
            }
        }
        if (i < n && n >= 8 && classify(s + n - 8) == Block::Ascii) {
            // A plain ASCII tail: the last eight units once more, over those of them just written
            // (which, being plain ASCII too, took one byte each).
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + n - 8));
            out -= 8 - (n - i);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
            out += 8;
            i = n;
        }
#endif
        while (i < n)
            i = encodeUnit(s, i, n, out);
        *out++ = '"';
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
    char *m_at = nullptr;
    char *m_end = nullptr;
    std::unique_ptr<SharedText[]> m_shared;
};

} // namespace

QByteArray serialize(const Value &value)
{
    // Long arrays are sampled one item in 64; what the estimate misses costs one copy.
    const std::size_t estimate = measure(value, 64);
    Writer writer(estimate + estimate / 32);
    writer.write(value);
    return writer.take();
}

} // namespace json
