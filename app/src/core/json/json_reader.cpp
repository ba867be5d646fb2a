// Strict reading in one pass straight into our shared nodes: a recursive descent builds each
// container once its end is seen, from stacks that are reused for the whole document, and checks
// the UTF-8 of each text as it decodes it. Besides the nodes themselves nothing
// grows with the input, so reading a large workspace costs about its parsed size in memory (a
// DOM parser's tape and indexes cost well over ten times the text).
//
// What is accepted is exactly what simdjson's DOM parser accepts, and numbers read the same:
// integers in the signed 64-bit range are integers, larger ones up to 2^64 - 1 become the nearest
// double, anything beyond is an error; numbers with a fraction or exponent are exact doubles,
// values too large for a double are errors and values too small read as zero.

#include "json.h"
#include "json_nodes.h"
#include "memory_hints.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace json {

using detail::Arena;
using detail::ArrayNode;
using detail::ObjectEntry;
using detail::ObjectNode;
using detail::StringNode;

namespace {

constexpr int maxDepth = 1024;
// Documents from this size on are read into chunks (see detail::Chunk); a build may lower it to
// exercise the chunks with small inputs.
#ifdef VELMORA_JSON_ARENA_THRESHOLD
constexpr qsizetype arenaThreshold = VELMORA_JSON_ARENA_THRESHOLD;
#else
constexpr qsizetype arenaThreshold = qsizetype(4) << 20;
#endif
constexpr std::uint64_t ones = 0x0101010101010101ull;
constexpr std::uint64_t highBits = 0x8080808080808080ull;

std::uint64_t load64(const unsigned char *at) noexcept
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// A byte of `word` that is '"', '\\' or below 0x20 sets its high bit in the result.
std::uint64_t specialBytes(std::uint64_t word) noexcept
{
    auto zeroByte = [](std::uint64_t v) {
        return (v - ones) & ~v & highBits;
    };
    const std::uint64_t quote = zeroByte(word ^ (ones * '"'));
    const std::uint64_t backslash = zeroByte(word ^ (ones * '\\'));
    const std::uint64_t control = (word - ones * 0x20) & ~word & highBits;
    return quote | backslash | control;
}

bool isContinuation(unsigned char c) noexcept
{
    return (c & 0xC0) == 0x80;
}

// Decodes UTF-8 and checks it on the way (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short); returns the number of UTF-16 units written, or -1 when
// the bytes are not valid UTF-8. Only the texts of strings can hold bytes above ASCII, and each
// distinct text is decoded once, so this is the whole check of the input.
qsizetype decodeUtf8(const unsigned char *s, const unsigned char *end, char16_t *out) noexcept
{
    char16_t *start = out;
    while (s < end) {
#if defined(__SSE2__)
        if (end - s >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            if (_mm_movemask_epi8(bytes) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
                out += 16;
                s += 16;
                continue;
            }
        }
#endif
        if (end - s >= 8) {
            const std::uint64_t word = load64(s);
            if ((word & highBits) == 0) {
                for (int i = 0; i < 8; ++i)
                    out[i] = s[i];
                out += 8;
                s += 8;
                continue;
            }
            // Four two-byte sequences in a row (a run of Cyrillic letters): each 16-bit lane holds
            // a lead byte C2..DF low and a continuation byte high.
            if ((word & 0xC0E0C0E0C0E0C0E0ull) == 0x80C080C080C080C0ull &&
                (((word & 0x001E001E001E001Eull) + 0x00FF00FF00FF00FFull) & 0x0100010001000100ull) ==
                    0x0100010001000100ull) {
                const std::uint64_t units =
                    ((word & 0x001F001F001F001Full) << 6) | ((word >> 8) & 0x003F003F003F003Full);
                std::memcpy(out, &units, sizeof units);
                out += 4;
                s += 8;
                continue;
            }
        }
        const unsigned char c = *s;
        if (c < 0x80) {
            *out++ = c;
            ++s;
        } else if (c < 0xE0) {
            if (c < 0xC2 || end - s < 2 || !isContinuation(s[1]))
                return -1;
            *out++ = char16_t(((c & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (c < 0xF0) {
            if (end - s < 3 || !isContinuation(s[1]) || !isContinuation(s[2]) || (c == 0xE0 && s[1] < 0xA0) ||
                (c == 0xED && s[1] > 0x9F))
                return -1;
            *out++ = char16_t(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        } else {
            if (c > 0xF4 || end - s < 4 || !isContinuation(s[1]) || !isContinuation(s[2]) ||
                !isContinuation(s[3]) || (c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F))
                return -1;
            const char32_t cp =
                ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            s += 4;
        }
    }
    return out - start;
}

// Null when the text is not valid UTF-8.
StringNode *makeString(const unsigned char *s, const unsigned char *end, Arena *arena)
{
    // UTF-16 never needs more units than UTF-8 has bytes; what a text needs less goes back.
    StringNode *node = StringNode::allocate(end - s, arena);
    const qsizetype length = decodeUtf8(s, end, node->data());
    if (length < 0) {
        StringNode::release(node);
        return nullptr;
    }
    node->length = std::int32_t(length);
    if (arena && length < end - s)
        arena->shrinkLast(node, StringNode::bytesFor(end - s), StringNode::bytesFor(length));
    return node;
}

// A quick hash of a byte string: one multiply per word, one mix at the end. Short tails are read
// with overlapping loads inside the string, never past it.
[[gnu::always_inline]] inline std::uint64_t hashBytes(const unsigned char *s, std::size_t n) noexcept
{
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (n + 1) * multiplier;
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8)
            h = (h ^ load64(s + i)) * multiplier;
        if (i < n)
            h = (h ^ load64(s + n - 8)) * multiplier;
    } else if (n >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, s, 4);
        std::memcpy(&high, s + n - 4, 4);
        h = (h ^ (std::uint64_t(high) << 32 | low)) * multiplier;
    } else if (n > 0) {
        h = (h ^ (std::uint64_t(s[0]) | std::uint64_t(s[n / 2]) << 8 | std::uint64_t(s[n - 1]) << 16)) *
            multiplier;
    }
    return h ^ (h >> 31);
}

// Whether two short byte strings of the same length are equal, without a library call. As in
// hashBytes, a tail is read with loads that overlap bytes already compared, never past the end.
[[gnu::always_inline]] inline bool sameBytes(const unsigned char *a, const unsigned char *b,
                                             std::size_t n) noexcept
{
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            if (load64(a + i) != load64(b + i))
                return false;
        }
        return i == n || load64(a + n - 8) == load64(b + n - 8);
    }
    if (n >= 4) {
        std::uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + n - 4, 4);
        std::memcpy(&b1, b + n - 4, 4);
        return a0 == b0 && a1 == b1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool sameText(const StringNode *a, const StringNode *b) noexcept
{
    return a == b || (a->length == b->length &&
                      std::memcmp(a->data(), b->data(), sizeof(char16_t) * std::size_t(a->length)) == 0);
}

// Keys and many values repeat across thousands of records ("agreedAmountKopecks", "new", the
// branch, the usual malfunctions): one node serves every occurrence. A direct-mapped table keeps
// the lookup to a hash and a compare; a collision only costs a fresh node. The table holds no
// references: every node it points to stays alive until the parse ends (in the result, on the
// parser's stacks, or among the values the parser has set aside), so a lookup costs no reference
// counting but the one of the value it returns. A slot points at the text's first occurrence in
// the input, which also stays until the parse ends.
class Interner {
public:
    static constexpr std::size_t maxLength = 96;

    // A small table stays in the nearest caches; keys and values get one each, so that the many
    // one-off values (identifiers, dates) do not push out the keys.
    explicit Interner(std::size_t slotCount)
        : m_slots(slotCount)
    {}

    // Null when the text is not valid UTF-8. `found` tells whether the text was in the table.
    StringNode *get(const unsigned char *s, std::size_t n, std::uint64_t hash, Arena *arena, bool &found)
    {
        Slot &slot = m_slots[hash & (m_slots.size() - 1)];
        found = slot.node && slot.hash == hash && slot.length == n && sameBytes(slot.text, s, n);
        if (found) {
            slot.node->retainUnshared();
            return slot.node;
        }
        StringNode *node = makeString(s, s + n, arena);
        if (!node)
            return nullptr;
        slot.hash = hash;
        slot.length = std::uint32_t(n);
        slot.node = node;
        slot.text = s;
        return node;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        StringNode *node = nullptr;
        const unsigned char *text = nullptr;
        std::uint32_t length = 0;
    };
    std::vector<Slot> m_slots;
};

// For the parser's stacks, which grow as long as the longest list of a document (100,000 orders):
// large buffers are asked for with large pages, sparing a page fault per four kilobytes.
template<typename T>
struct StackAllocator {
    using value_type = T;
    static constexpr std::size_t largeBytes = std::size_t(1) << 20;
    static constexpr std::size_t largeAlignment = std::size_t(2) << 20;

    StackAllocator() = default;
    template<typename U>
    StackAllocator(const StackAllocator<U> &) noexcept
    {}

    T *allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < largeBytes)
            return static_cast<T *>(::operator new(bytes));
        void *memory = ::operator new(bytes, std::align_val_t(largeAlignment));
        memory::adviseLargePages(memory, bytes);
        return static_cast<T *>(memory);
    }
    void deallocate(T *memory, std::size_t count) noexcept
    {
        if (count * sizeof(T) < largeBytes)
            ::operator delete(memory);
        else
            ::operator delete(memory, std::align_val_t(largeAlignment));
    }
    friend bool operator==(const StackAllocator &, const StackAllocator &) { return true; }
};

using Bits = Reader::Bits;

// A member of the object being read. It owns its key and value until the node is built; if the
// parse fails first, the parser releases them.
struct PendingEntry {
    StringNode *key; // null once merged into an earlier entry with the same key
    Bits value;
    std::uint64_t hash;
    const unsigned char *keyText; // the key as written in the input, between its quotes
    std::uint32_t keyLength;
};

// A key expected at a place of an object: its node, its hash, and its text as written in the
// input. The same text between quotes is the same key, however it was escaped. The node stays
// alive until the parse ends (see Interner).
// How often the texts under one key were found in the interner. Texts that seldom repeat under
// their key (identifiers, moments, phone numbers) skip it, and the hash it needs; one in 32 still
// tries, so that a key whose texts start to repeat is interned again.
struct InternScore {
    static constexpr std::int32_t floor = -16;
    std::int32_t value = 0;

    bool worthTrying(std::uint32_t &tick) const noexcept { return value > floor || (++tick & 31) == 0; }
    void record(bool found) noexcept { value = found ? std::min(value + 4, 16) : std::max(value - 1, floor); }
};

struct PredictedKey {
    StringNode *node;
    std::uint64_t hash;
    const unsigned char *text;
    std::uint32_t length;
    InternScore values = {}; // of the texts under this key

    // Whether the input at `at` (an opening quote) is this key.
    bool matches(const unsigned char *at, const unsigned char *end) const noexcept
    {
        return std::size_t(end - at) > std::size_t(length) + 1 && at[length + 1] == '"' &&
               sameBytes(at + 1, text, length);
    }
};
using KeyShape = std::vector<PredictedKey>;

class Parser {
public:
    explicit Parser(QByteArrayView input)
        : m_begin(reinterpret_cast<const unsigned char *>(input.data()))
        , m_at(m_begin)
        , m_end(m_begin + input.size())
    {
        // Small documents (most server answers) keep to single allocations: a chunk would mostly
        // stay empty.
        if (input.size() >= arenaThreshold) {
            m_ownArena.emplace();
            m_arena = &*m_ownArena;
        }
    }

    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    // What a failed parse left on the stacks is released here.
    ~Parser()
    {
        for (const PendingEntry &entry : m_entries) {
            StringNode::release(entry.key);
            Reader::adopt(entry.value);
        }
        for (const Bits &item : m_items)
            Reader::adopt(item);
    }

    Value document()
    {
        skipSpace();
        if (m_at == m_end)
            fail("no JSON value");
        Value result = Reader::adopt(value(0));
        skipSpace();
        if (m_at != m_end)
            fail("content after the value");
        return result;
    }

private:
    const char *input() const { return reinterpret_cast<const char *>(m_begin); }

    [[noreturn]] void fail(const char *what) const
    {
        throw ParseError(std::string("Invalid JSON: ") + what + " at byte " + std::to_string(m_at - m_begin));
    }

    void skipSpace()
    {
        // Most documents are written without spaces: anything above a space ends it at once.
        while (m_at < m_end && *m_at <= ' ' &&
               (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // Whether `c` comes next, after any white space (taken too when it does). Documents written
    // without spaces find it at once.
    bool next(unsigned char c)
    {
        if (m_at == m_end || *m_at != c) {
            skipSpace();
            if (m_at == m_end || *m_at != c)
                return false;
        }
        ++m_at;
        return true;
    }

    bool literal(const char *word, std::size_t length)
    {
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    // The value read, after any white space, owned by the caller. `score` is that of the texts
    // under the value's key, when the key was predicted.
    Bits value(int depth, InternScore *score = nullptr)
    {
        if (m_at == m_end)
            fail("a value is missing");
        switch (*m_at) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            skipSpace();
            return value(depth, score);
        case '{':
            return Reader::bits(object(depth + 1));
        case '[':
            return Reader::bits(array(depth + 1));
        case '"':
            return Reader::bits(string(m_values, nullptr, score));
        case 't':
            if (!literal("true", 4))
                fail("invalid literal");
            return Reader::take(Value(true));
        case 'f':
            if (!literal("false", 5))
                fail("invalid literal");
            return Reader::take(Value(false));
        case 'n':
            if (!literal("null", 4))
                fail("invalid literal");
            return {};
        default:
            if (*m_at == '-' || (*m_at >= '0' && *m_at <= '9'))
                return Reader::take(number());
            fail("unexpected character");
        }
    }

    // The first '"', '\\' or control byte from `at` on, or the end of the input.
    const unsigned char *nextSpecial(const unsigned char *at) const noexcept
    {
#if defined(__SSE2__)
        while (m_end - at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
            const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
            // Below 0x20 exactly where the unsigned minimum with 0x1F is the byte itself.
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
            const unsigned special =
                unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
            if (special)
                return at + std::countr_zero(special);
            at += 16;
        }
#endif
        while (m_end - at >= 8) {
            const std::uint64_t special = specialBytes(load64(at));
            if (special)
                return at + std::countr_zero(special) / 8;
            at += 8;
        }
        while (at < m_end && *at != '"' && *at != '\\' && *at >= 0x20)
            ++at;
        return at;
    }

    // A string just made, or the error of a text that is not UTF-8 (`start` is where it begins).
    StringNode *checked(StringNode *node, const unsigned char *start)
    {
        if (!node) {
            m_at = start;
            fail("the input is not valid UTF-8");
        }
        return node;
    }

    // At the opening quote; ends after the closing one. `hash` is the hash of the text as UTF-8,
    // the same however it was escaped. `score`, for a value under a predicted key, decides whether
    // the interner is tried.
    StringNode *string(Interner &interner, std::uint64_t *hash = nullptr, InternScore *score = nullptr)
    {
        const unsigned char *start = ++m_at;
        const unsigned char *at = nextSpecial(start);
        if (at == m_end) {
            m_at = at;
            fail("unterminated string");
        }
        if (*at == '\\')
            return escapedString(start, at, hash);
        if (*at < 0x20) {
            m_at = at;
            fail("control character in a string");
        }
        m_at = at + 1;
        const std::size_t length = std::size_t(at - start);
        if (length <= Interner::maxLength && (!score || score->worthTrying(m_internTick))) {
            const std::uint64_t textHash = hashBytes(start, length);
            if (hash)
                *hash = textHash;
            bool found = false;
            StringNode *node = checked(interner.get(start, length, textHash, m_arena, found), start);
            if (score)
                score->record(found);
            return node;
        }
        if (hash)
            *hash = hashBytes(start, length);
        return checked(makeString(start, at, m_arena), start);
    }

    // The slow path for strings with escapes: the text so far and the rest, unescaped into a
    // scratch buffer as UTF-8.
    StringNode *escapedString(const unsigned char *start, const unsigned char *at, std::uint64_t *hash)
    {
        m_scratch.assign(reinterpret_cast<const char *>(start), std::size_t(at - start));
        for (;;) {
            if (at == m_end) {
                m_at = at;
                fail("unterminated string");
            }
            const unsigned char c = *at;
            if (c == '"')
                break;
            if (c < 0x20) {
                m_at = at;
                fail("control character in a string");
            }
            if (c != '\\') {
                m_scratch.push_back(char(c));
                ++at;
                continue;
            }
            if (m_end - at < 2) {
                m_at = at;
                fail("unterminated string");
            }
            const unsigned char kind = at[1];
            at += 2;
            switch (kind) {
            case '"':
            case '\\':
            case '/':
                m_scratch.push_back(char(kind));
                break;
            case 'b':
                m_scratch.push_back('\b');
                break;
            case 'f':
                m_scratch.push_back('\f');
                break;
            case 'n':
                m_scratch.push_back('\n');
                break;
            case 'r':
                m_scratch.push_back('\r');
                break;
            case 't':
                m_scratch.push_back('\t');
                break;
            case 'u': {
                char32_t codePoint = hex4(at);
                at += 4;
                if (codePoint >= 0xD800 && codePoint < 0xDC00) {
                    // A high surrogate counts only with a low one escaped right after it.
                    if (m_end - at < 6 || at[0] != '\\' || at[1] != 'u') {
                        m_at = at;
                        fail("unpaired surrogate");
                    }
                    const char32_t low = hex4(at + 2);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        m_at = at;
                        fail("unpaired surrogate");
                    }
                    at += 6;
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                } else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
                    m_at = at;
                    fail("unpaired surrogate");
                }
                appendUtf8(codePoint);
                break;
            }
            default:
                m_at = at;
                fail("invalid escape");
            }
        }
        m_at = at + 1;
        const auto *text = reinterpret_cast<const unsigned char *>(m_scratch.data());
        if (hash)
            *hash = hashBytes(text, m_scratch.size());
        return checked(makeString(text, text + m_scratch.size(), m_arena), start);
    }

    char32_t hex4(const unsigned char *at)
    {
        if (m_end - at < 4) {
            m_at = at;
            fail("invalid escape");
        }
        char32_t result = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = at[i];
            char32_t digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else {
                m_at = at;
                fail("invalid escape");
            }
            result = result * 16 + digit;
        }
        return result;
    }

    void appendUtf8(char32_t cp)
    {
        if (cp < 0x80) {
            m_scratch.push_back(char(cp));
        } else if (cp < 0x800) {
            m_scratch.push_back(char(0xC0 | (cp >> 6)));
            m_scratch.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            m_scratch.push_back(char(0xE0 | (cp >> 12)));
            m_scratch.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            m_scratch.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            m_scratch.push_back(char(0xF0 | (cp >> 18)));
            m_scratch.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            m_scratch.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            m_scratch.push_back(char(0x80 | (cp & 0x3F)));
        }
    }

    static bool isDigit(unsigned char c)
    {
        return c >= '0' && c <= '9';
    }

    Value number()
    {
        const unsigned char *start = m_at;
        const bool negative = *m_at == '-';
        if (negative)
            ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            fail("invalid number");
        std::uint64_t magnitude = 0;
        bool overflow = false;
        if (*m_at == '0') {
            ++m_at;
            if (m_at < m_end && isDigit(*m_at))
                fail("invalid number: leading zero");
        } else {
            // Nineteen digits always fit 64 bits; only the ones after them are checked.
            const unsigned char *safeEnd = m_at + std::min<std::ptrdiff_t>(m_end - m_at, 19);
            while (m_at < safeEnd && isDigit(*m_at)) {
                magnitude = magnitude * 10 + unsigned(*m_at - '0');
                ++m_at;
            }
            while (m_at < m_end && isDigit(*m_at)) {
                const unsigned digit = *m_at - '0';
                if (magnitude > (UINT64_MAX - digit) / 10)
                    overflow = true;
                else
                    magnitude = magnitude * 10 + digit;
                ++m_at;
            }
        }
        bool isDouble = false;
        const unsigned char *exponentAt = nullptr;
        if (m_at < m_end && *m_at == '.') {
            isDouble = true;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                fail("invalid number");
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            isDouble = true;
            exponentAt = m_at;
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                fail("invalid number");
            while (m_at < m_end && isDigit(*m_at))
                ++m_at;
        }
        if (!isDouble) {
            if (overflow)
                fail("number out of range");
            if (negative) {
                if (magnitude > std::uint64_t(INT64_MAX) + 1)
                    fail("number out of range");
                return Value(std::int64_t(0 - magnitude));
            }
            if (magnitude > std::uint64_t(INT64_MAX))
                return Value(double(magnitude)); // kept as the nearest double rather than wrapped
            return Value(std::int64_t(magnitude));
        }
        double result = 0;
        const auto parsed = std::from_chars(reinterpret_cast<const char *>(start),
                                            reinterpret_cast<const char *>(m_at), result);
        if (parsed.ec == std::errc::result_out_of_range) {
            if (tooLarge(start, exponentAt ? exponentAt : m_at, exponentAt))
                fail("number out of range");
            return Value(negative ? -0.0 : 0.0);
        }
        if (parsed.ec != std::errc() || parsed.ptr != reinterpret_cast<const char *>(m_at))
            fail("invalid number");
        return Value(result);
    }

    // For a number out of the range of doubles: whether it is too large rather than too small,
    // from the place of its first significant digit and its exponent.
    bool tooLarge(const unsigned char *start, const unsigned char *mantissaEnd,
                  const unsigned char *exponentAt) const
    {
        std::int64_t place = 0;
        bool seenPoint = false;
        bool significant = false;
        for (const unsigned char *at = start; at < mantissaEnd; ++at) {
            if (*at == '.') {
                seenPoint = true;
            } else if (isDigit(*at)) {
                if (*at != '0' && !significant)
                    significant = true;
                if (significant && !seenPoint)
                    ++place;
                else if (!significant && seenPoint)
                    --place;
            }
        }
        std::int64_t exponent = 0;
        bool negativeExponent = false;
        if (exponentAt) {
            for (const unsigned char *at = exponentAt + 1; at < m_at; ++at) {
                if (*at == '-')
                    negativeExponent = true;
                else if (isDigit(*at))
                    exponent = std::min<std::int64_t>(exponent * 10 + (*at - '0'), std::int64_t(1) << 40);
            }
        }
        return place + (negativeExponent ? -exponent : exponent) > 0;
    }

    // Null for the empty array.
    ArrayNode *array(int depth)
    {
        if (depth > maxDepth)
            fail("nesting too deep");
        ++m_at;
        skipSpace();
        if (m_at < m_end && *m_at == ']') {
            ++m_at;
            return nullptr;
        }
        const std::size_t start = m_items.size();
        for (;;) {
            m_items.push_back(value(depth));
            if (next(','))
                continue;
            if (m_at == m_end)
                fail("unterminated array");
            if (*m_at != ']')
                fail("expected ',' or ']'");
            ++m_at;
            break;
        }
        const std::size_t count = m_items.size() - start;
        ArrayNode *node = ArrayNode::allocate(qsizetype(count), m_arena);
        const Bits *items = m_items.data() + start;
        for (std::size_t i = 0; i < count; ++i)
            Reader::emplace(&node->items()[i], items[i]);
        m_items.resize(start);
        return node;
    }

    // Null for the empty object.
    ObjectNode *object(int depth)
    {
        if (depth > maxDepth)
            fail("nesting too deep");
        ++m_at;
        skipSpace();
        if (m_at < m_end && *m_at == '}') {
            ++m_at;
            return nullptr;
        }
        const std::size_t start = m_entries.size();
        // The keys of the last object read at this depth: records of a list mostly repeat them in
        // the same order, some leaving out a key that others have.
        KeyShape *shape = depth < int(m_shapes.size()) ? &m_shapes[std::size_t(depth)] : nullptr;
        bool allPredicted = shape != nullptr;
        std::size_t expected = 0; // the place in the shape of the next key
        for (;;) {
            if (m_at == m_end || *m_at != '"') {
                skipSpace();
                if (m_at == m_end || *m_at != '"')
                    fail("expected a key");
            }
            std::uint64_t hash = 0;
            const unsigned char *keyText = m_at + 1;
            StringNode *keyNode;
            PredictedKey *predicted = nullptr;
            if (allPredicted && expected < shape->size()) {
                if ((*shape)[expected].matches(m_at, m_end)) {
                    predicted = &(*shape)[expected++];
                } else if (expected + 1 < shape->size() && (*shape)[expected + 1].matches(m_at, m_end)) {
                    predicted = &(*shape)[expected + 1]; // the record leaves one key out
                    expected += 2;
                }
            }
            if (predicted) {
                keyNode = predicted->node;
                keyNode->retainUnshared();
                hash = predicted->hash;
                m_at += predicted->length + 2;
            } else {
                allPredicted = false;
                keyNode = string(m_keys, &hash);
            }
            // On the stack before anything else can fail, so that the parser owns the key.
            // Built in place: a temporary entry copied in is read back before its parts have left
            // the store buffer, which stalls every member.
            PendingEntry &pending = m_entries.emplace_back();
            pending.key = keyNode;
            pending.hash = hash;
            pending.keyText = keyText;
            pending.keyLength = std::uint32_t(m_at - 1 - keyText);
            const std::size_t index = m_entries.size() - 1;
            if (!next(':'))
                fail("expected ':'");
            // Read before it is stored: reading may grow the stack.
            const Bits member = value(depth, predicted ? &predicted->values : nullptr);
            m_entries[index].value = member;
            if (next(','))
                continue;
            if (m_at == m_end)
                fail("unterminated object");
            if (*m_at != '}')
                fail("expected ',' or '}'");
            ++m_at;
            break;
        }
        // Keys that all came as predicted are distinct: they are taken in order from a list of
        // distinct keys. Such an object also leaves the shape as it was, so that the records after
        // it find the keys it left out.
        std::size_t live = m_entries.size() - start;
        if (!allPredicted) {
            live = mergeDuplicates(start);
            if (shape && live == m_entries.size() - start) {
                shape->clear();
                for (std::size_t i = start; i < m_entries.size(); ++i) {
                    const PendingEntry &entry = m_entries[i];
                    shape->push_back({entry.key, entry.hash, entry.keyText, entry.keyLength});
                }
            }
        }
        ObjectNode *node = ObjectNode::allocate(qsizetype(live), m_arena);
        ObjectEntry *out = node->entries();
        const PendingEntry *entries = m_entries.data();
        std::int32_t count = 0;
        for (std::size_t i = start, end = m_entries.size(); i < end; ++i) {
            if (!entries[i].key)
                continue;
            new (&out[count]) ObjectEntry{entries[i].key, Reader::adopt(entries[i].value)};
            ++count;
        }
        node->count = count;
        m_entries.resize(start);
        node->finish();
        return node;
    }

    // A repeated key keeps its first place and takes the last value; the later entries are
    // dropped (their key becomes null). Returns how many entries remain.
    std::size_t mergeDuplicates(std::size_t start)
    {
        const std::size_t count = m_entries.size() - start;
        PendingEntry *entries = m_entries.data() + start;
        std::size_t live = count;
        auto merge = [&](std::size_t first, std::size_t later) {
            // The value and key that drop out may hold interned strings: keep them for now.
            Value value =
                Reader::adopt(std::exchange(entries[first].value, std::exchange(entries[later].value, {})));
            Value key = Reader::adoptString(std::exchange(entries[later].key, nullptr));
            m_dropped.push_back(std::move(value));
            m_dropped.push_back(std::move(key));
            --live;
        };
        auto same = [&](std::size_t a, std::size_t b) {
            return entries[a].hash == entries[b].hash && sameText(entries[a].key, entries[b].key);
        };
        if (count <= 16) {
            for (std::size_t i = 1; i < count; ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (entries[j].key && same(j, i)) {
                        merge(j, i);
                        break;
                    }
                }
            }
            return live;
        }
        std::size_t size = 32;
        while (size < count * 2)
            size *= 2;
        m_table.assign(size, -1);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t slot = entries[i].hash & (size - 1);
            for (;;) {
                const std::int32_t first = m_table[slot];
                if (first < 0) {
                    m_table[slot] = std::int32_t(i);
                    break;
                }
                if (same(std::size_t(first), i)) {
                    merge(std::size_t(first), i);
                    break;
                }
                slot = (slot + 1) & (size - 1);
            }
        }
        return live;
    }

    const unsigned char *m_begin;
    const unsigned char *m_at;
    const unsigned char *m_end;
    std::vector<Bits, StackAllocator<Bits>> m_items;                   // elements of the arrays being read
    std::vector<PendingEntry, StackAllocator<PendingEntry>> m_entries; // members of the objects being read
    std::vector<std::int32_t> m_table;                                 // finds repeated keys in large objects
    std::string m_scratch;                                             // a string with escapes, unescaped
    std::vector<Value> m_dropped; // values of repeated keys, kept until the parse ends
    Interner m_keys{256};
    // The keys of the last object without repeated keys read at each of the shallower depths.
    std::vector<KeyShape> m_shapes = std::vector<KeyShape>(8);
    Interner m_values{512};
    std::uint32_t m_internTick = 0; // counts the texts that skipped the interner
    // Each chunk counts the nodes in it, so the arena may go before the nodes it handed out.
    std::optional<Arena> m_ownArena;
    Arena *m_arena = nullptr;
};

} // namespace

Value parse(QByteArrayView utf8)
{
    return Parser(utf8).document();
}

} // namespace json
