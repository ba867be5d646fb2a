#include "orders_filter.h"

#include "memory_hints.h"
#include "orders_display.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orders {

namespace {

// The byte text's alphabet: ASCII as it is, а..я and ѐ..џ from 0x80, and one byte for every other
// character, which no query of the first two kinds holds.
constexpr char otherCharacter = char(0xFF);

constexpr char narrow(char16_t c)
{
    if (c < 0x80)
        return char(c);
    if (c >= 0x430 && c <= 0x45F)
        return char(0x80 + (c - 0x430));
    return otherCharacter;
}

// The byte of the lower case of each character below 0x460 that lower-cases to one character of
// the byte text's alphabet (English and Russian letters, digits, ASCII signs), and -1 for every
// other character, which only QString::toLower maps right (some to two characters).
struct LowerBytes {
    std::array<qint16, 0x460> of{};

    constexpr LowerBytes()
    {
        for (char16_t c = 0; c < of.size(); ++c) {
            char16_t lower = c;
            if (c >= u'A' && c <= u'Z')
                lower = char16_t(c + 0x20);
            else if (c >= 0x410 && c <= 0x42F) // А..Я
                lower = char16_t(c + 0x20);
            else if (c >= 0x400 && c <= 0x40F) // Ѐ..Џ, Ё among them
                lower = char16_t(c + 0x50);
            of[c] = (lower < 0x80 || lower >= 0x430) ? qint16(static_cast<unsigned char>(narrow(lower)))
                                                     : qint16(-1);
        }
    }
};
constexpr LowerBytes lowerBytes;

// Writes the lower case of `text` at `out` in the byte text's alphabet; false (with some bytes
// written) when a character needs QString::toLower.
bool writeLowerBytes(QStringView text, char *&out)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time while they are all ASCII or А..я, which most texts are made of:
    // the same bytes as the table gives, without a lookup each.
    const __m128i zero = _mm_setzero_si128();
    for (; size - i >= 8; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        // A saturating difference is zero exactly where the character is within a bound.
        const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(chunk, _mm_set1_epi16(0x7F)), zero);
        const __m128i fromCyrillicA = _mm_sub_epi16(chunk, _mm_set1_epi16(0x410));
        const __m128i cyrillic = _mm_cmpeq_epi16(_mm_subs_epu16(fromCyrillicA, _mm_set1_epi16(0x3F)), zero);
        if (_mm_movemask_epi8(_mm_or_si128(ascii, cyrillic)) != 0xFFFF)
            break;
        const __m128i upperLatin = _mm_and_si128(
            ascii, _mm_cmpeq_epi16(
                       _mm_subs_epu16(_mm_sub_epi16(chunk, _mm_set1_epi16('A')), _mm_set1_epi16(25)), zero));
        const __m128i upperCyrillic = _mm_and_si128(
            cyrillic, _mm_cmpeq_epi16(_mm_subs_epu16(fromCyrillicA, _mm_set1_epi16(0x1F)), zero));
        const __m128i lower = _mm_add_epi16(
            chunk, _mm_and_si128(_mm_or_si128(upperLatin, upperCyrillic), _mm_set1_epi16(0x20)));
        // а..я become 0x80..0x9F.
        const __m128i bytes = _mm_sub_epi16(lower, _mm_and_si128(cyrillic, _mm_set1_epi16(0x430 - 0x80)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(bytes, bytes));
        out += 8;
    }
#endif
    for (; i < size; ++i) {
        const char16_t code = units[i];
        if (code >= lowerBytes.of.size() || lowerBytes.of[code] < 0)
            return false;
        *out++ = char(lowerBytes.of[code]);
    }
    return true;
}

// Where `needle` (two bytes or more) first occurs in [from, end), or null. Sixteen places are
// tried at once for the needle's first and last byte, and only where both fit is the rest
// compared: text and query share few such pairs, so most of the text is passed over in blocks.
const char *findBytes(const char *from, const char *end, const QByteArray &needle)
{
    const qsizetype length = needle.size();
    const char *at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; end - at >= 16 + length - 1; at += 16) {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + length - 1));
        auto candidates = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(lasts, last))));
        while (candidates) {
            const int offset = std::countr_zero(candidates);
            if (std::memcmp(at + offset + 1, needle.constData() + 1, std::size_t(length - 2)) == 0)
                return at + offset;
            candidates &= candidates - 1;
        }
    }
#endif
    const char *found = std::search(at, end, needle.cbegin(), needle.cend());
    return found == end ? nullptr : found;
}

// Marks the texts that hold a match, given the matches in increasing order from `next(from)`,
// each a position or -1 when there are no more. One match is enough for a text, and a match that
// runs from one text into the next is a match of neither.
template<typename Next>
void markTexts(const QList<qsizetype> &ends, qsizetype querySize, Next next, std::vector<bool> &found)
{
    qsizetype text = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = next(from);
        if (at < 0)
            return;
        while (text < ends.size() && ends[text] <= at)
            ++text;
        if (text == ends.size())
            return;
        if (at + querySize <= ends[text]) {
            found[std::size_t(text)] = true;
            from = ends[text];
            ++text;
        } else {
            from = at + 1;
        }
    }
}

} // namespace

QString searchTextOf(const Order &order)
{
    QString text = QString::number(order.number());
    for (const QStringView part : {order.clientName(), order.clientPhone(), order.device(),
                                   order.serialNumber(), order.malfunction()}) {
        text += u' ';
        text += part;
    }
    return text;
}

OrderSearchIndex::OrderSearchIndex(const QList<Order> &orders)
{
    // Measured first, so that the text is allocated once: growing it step by step would copy it
    // over and over and touch twice the memory.
    constexpr qsizetype numberRoom = 20;
    qsizetype room = 0;
    for (const Order &order : orders) {
        room += numberRoom + 5;
        for (const QStringView part : {order.clientName(), order.clientPhone(), order.device(),
                                       order.serialNumber(), order.malfunction()})
            room += part.size();
    }
    m_bytes = QByteArray(room, Qt::Uninitialized);
    memory::adviseLargePages(m_bytes.data(), std::size_t(room));
    m_ends.reserve(orders.size());
    qsizetype at = 0;
    // The texts of an order lie anywhere in the workspace's memory, and reading them cold was most
    // of the time here: they are asked for two orders ahead.
    constexpr qsizetype prefetchDistance = 2;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (i + prefetchDistance < orders.size()) {
            const Order &ahead = orders[i + prefetchDistance];
            for (const QStringView part : {ahead.clientName(), ahead.clientPhone(), ahead.device(),
                                           ahead.serialNumber(), ahead.malfunction()})
                memory::prefetch(part.utf16());
        }
        const Order &order = orders[i];
        const qsizetype begin = at;
        char *out = std::to_chars(m_bytes.data() + at, m_bytes.data() + at + numberRoom, order.number()).ptr;
        bool common = true;
        for (const QStringView part : {order.clientName(), order.clientPhone(), order.device(),
                                       order.serialNumber(), order.malfunction()}) {
            *out++ = ' ';
            if (!writeLowerBytes(part, out)) {
                common = false;
                break;
            }
        }
        at = out - m_bytes.data();
        if (!common) {
            // The long way, and the text kept as it is for queries with such characters.
            const QString lowered = searchTextOf(order).toLower();
            m_others.append(i);
            m_otherText += lowered;
            m_otherEnds.append(m_otherText.size());
            // A few characters lower-case to two: the bytes make room when they must.
            const qsizetype needed = begin + lowered.size() + (orders.size() - i - 1) * (numberRoom + 5);
            if (needed > m_bytes.size())
                m_bytes.resize(needed + room / 16);
            at = std::transform(lowered.cbegin(), lowered.cend(), m_bytes.data() + begin,
                                [](QChar c) { return narrow(c.unicode()); }) -
                 m_bytes.data();
        }
        m_ends.append(at);
    }
    m_bytes.truncate(at);
}

std::vector<bool> OrderSearchIndex::matching(const QString &query) const
{
    std::vector<bool> found(std::size_t(m_ends.size()), false);
    if (query.isEmpty() || m_ends.isEmpty())
        return found;
    QByteArray narrowed(query.size(), Qt::Uninitialized);
    std::transform(query.cbegin(), query.cend(), narrowed.begin(),
                   [](QChar c) { return narrow(c.unicode()); });
    if (narrowed.contains(otherCharacter)) {
        // Only a text with such a character can hold the query: the few kept as they are.
        std::vector<bool> others(std::size_t(m_others.size()), false);
        const QStringMatcher matcher(query);
        markTexts(
            m_otherEnds, query.size(), [&](qsizetype from) { return matcher.indexIn(m_otherText, from); },
            others);
        for (qsizetype i = 0; i < m_others.size(); ++i)
            found[std::size_t(m_others[i])] = others[std::size_t(i)];
        return found;
    }
    const char *const text = m_bytes.constData();
    const char *const end = text + m_bytes.size();
    markTexts(
        m_ends, narrowed.size(),
        [&](qsizetype from) -> qsizetype {
            // One character is found quickest by memchr, a longer query by passing over blocks.
            const char *at = narrowed.size() == 1
                                 ? static_cast<const char *>(
                                       std::memchr(text + from, narrowed[0], std::size_t(end - text - from)))
                                 : findBytes(text + from, end, narrowed);
            return at ? at - text : -1;
        },
        found);
    return found;
}

QList<qsizetype> filteredOrderPositions(const QList<Order> &orders, const OrderSearchIndex &index,
                                        const OrderFilter &filter, Instant now)
{
    const QString query = filter.searchText.trimmed().toLower();
    const std::vector<bool> matches = index.matching(query);
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const Order &order = orders[i];
        if (filter.status && order.status() != *filter.status)
            continue;
        switch (filter.quick) {
        case QuickFilter::All:
            break;
        case QuickFilter::Overdue:
            if (!isOverdue(order, now))
                continue;
            break;
        case QuickFilter::Active:
            if (!isActiveStatus(order.status()))
                continue;
            break;
        case QuickFilter::Unpaid:
            if (isPaid(order))
                continue;
            break;
        }
        if (!query.isEmpty() && (std::size_t(i) >= matches.size() || !matches[std::size_t(i)]))
            continue;
        kept.append(i);
    }
    return kept;
}

QList<Order> filteredOrders(const QList<Order> &orders, const OrderFilter &filter, Instant now)
{
    const OrderSearchIndex index =
        filter.searchText.trimmed().isEmpty() ? OrderSearchIndex() : OrderSearchIndex(orders);
    QList<Order> kept;
    for (const qsizetype position : filteredOrderPositions(orders, index, filter, now))
        kept.append(orders[position]);
    return kept;
}

} // namespace orders
