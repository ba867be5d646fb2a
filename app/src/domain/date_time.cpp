#include "date_time.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using std::int64_t;

constexpr int64_t microsPerSecond = 1'000'000;
constexpr int64_t microsPerDay = 86'400 * microsPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm), exact for every
// year an Instant can hold.
constexpr int64_t daysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

constexpr CivilDate civilFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2000, 3, 1) == 11017);
static_assert(civilFromDays(11017).year == 2000 && civilFromDays(11017).month == 3);

constexpr int daysInMonth(int64_t year, int month)
{
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
        return 29;
    return lengths[month - 1];
}

// A cursor over UTF-16 text that reads fixed-width decimal fields.
class Cursor {
public:
    explicit Cursor(QStringView text)
        : m_at(text.utf16())
        , m_end(m_at + text.size())
    {}

    bool atEnd() const { return m_at == m_end; }
    char16_t peek() const { return m_at < m_end ? *m_at : u'\0'; }
    bool peekDigit() const { return m_at < m_end && isDigit(*m_at); }
    bool take(char16_t c)
    {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void skip() { ++m_at; }

    // Exactly `width` digits, or false.
    bool digits(int width, int &value)
    {
        if (m_end - m_at < width)
            return false;
        int result = 0;
        for (int i = 0; i < width; ++i) {
            if (!isDigit(m_at[i]))
                return false;
            result = result * 10 + (m_at[i] - u'0');
        }
        m_at += width;
        value = result;
        return true;
    }

    // One or more digits; the first six scaled to microseconds, the rest dropped.
    bool fraction(int &micros)
    {
        if (!peekDigit())
            return false;
        int result = 0;
        int count = 0;
        while (peekDigit()) {
            if (count < 6) {
                result = result * 10 + (*m_at - u'0');
                ++count;
            }
            ++m_at;
        }
        for (; count < 6; ++count)
            result *= 10;
        micros = result;
        return true;
    }

private:
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    const char16_t *m_at;
    const char16_t *m_end;
};

// The instant at which local clocks showed `naiveMicros` (the fields counted as if they were
// UTC). A local time skipped by a change of offset is read with the offset from before the
// change, so it lands after the gap, as clocks that were not moved would show it; of a local
// time that occurs twice, one occurrence is chosen.
int64_t localToUtc(int64_t naiveMicros)
{
    const int64_t naiveSeconds = naiveMicros / microsPerSecond - (naiveMicros % microsPerSecond < 0 ? 1 : 0);
    auto offsetAt = [](int64_t seconds) {
        return int64_t(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).offsetFromUtc());
    };
    const int64_t guess = offsetAt(naiveSeconds);
    int64_t offset = offsetAt(naiveSeconds - guess);
    if (offset != guess && offsetAt(naiveSeconds - offset) != offset)
        offset = offsetAt(naiveSeconds - std::max(guess, offset));
    return naiveMicros - offset * microsPerSecond;
}

// Fixed digit fields of a UTF-16 text, read without a branch per unit. A unit is a digit exactly
// when it is 0..9 above '0'; adding 6 maps the digits to 6..15, so an OR of them all stays below
// 16 only if every unit read was a digit.
struct DigitFields {
    const char16_t *s;
    unsigned over = 0;

    [[gnu::always_inline]] int digit(qsizetype at)
    {
        const unsigned value = unsigned(s[at]) - u'0';
        over |= value + 6;
        return int(value);
    }
    [[gnu::always_inline]] int two(qsizetype at) { return digit(at) * 10 + digit(at + 1); }
    bool allDigits() const { return over < 16; }
};

// The form the client and the server write ("2025-03-05T10:15:00.123Z", up to nine fraction
// digits), read without the general parser's branches: a workspace load reads three per order.
// Nothing when the text has another form or a field is out of range (the general parser then
// decides).
std::optional<Instant> parseCanonicalUtc(QStringView text)
{
    const qsizetype n = text.size();
    if (n < 20 || n == 21 || n > 30)
        return std::nullopt;
    const char16_t *s = text.utf16();
    if (s[4] != u'-' || s[7] != u'-' || s[10] != u'T' || s[13] != u':' || s[16] != u':' || s[n - 1] != u'Z')
        return std::nullopt;
    DigitFields in{s};
    const int year = in.two(0) * 100 + in.two(2);
    const int month = in.two(5);
    const int day = in.two(8);
    const int hour = in.two(11);
    const int minute = in.two(14);
    const int second = in.two(17);
    int micros = 0;
    if (n > 20) {
        if (s[19] != u'.')
            return std::nullopt;
        // The first six digits are microseconds; further ones are checked, then dropped.
        qsizetype at = 20;
        for (; at < std::min<qsizetype>(n - 1, 26); ++at)
            micros = micros * 10 + in.digit(at);
        for (qsizetype i = at; i < 26; ++i)
            micros *= 10;
        for (; at < n - 1; ++at)
            in.digit(at);
    }
    if (!in.allDigits() || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return Instant(std::chrono::microseconds(daysFromCivil(year, month, day) * microsPerDay +
                                             ((hour * 60 + minute) * 60 + second) * microsPerSecond +
                                             micros));
}

} // namespace

std::optional<Instant> parseIsoDateTime(QStringView text)
{
    if (const std::optional<Instant> moment = parseCanonicalUtc(text))
        return moment;
    Cursor in(text);
    int year = 0;
    int month = 0;
    int day = 0;
    if (!in.digits(4, year))
        return std::nullopt;
    const bool extendedDate = in.take(u'-');
    if (!in.digits(2, month) || (extendedDate && !in.take(u'-')) || !in.digits(2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    const int64_t days = daysFromCivil(year, month, day);

    if (in.atEnd())
        return Instant(std::chrono::microseconds(localToUtc(days * microsPerDay)));
    if (!in.take(u'T') && !in.take(u't') && !in.take(u' '))
        return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int micros = 0;
    if (!in.digits(2, hour))
        return std::nullopt;
    const bool extendedTime = in.take(u':');
    if (!in.digits(2, minute))
        return std::nullopt;
    const bool hasSeconds = extendedTime ? in.take(u':') : in.peekDigit();
    if (hasSeconds) {
        if (!in.digits(2, second))
            return std::nullopt;
        if ((in.take(u'.') || in.take(u',')) && !in.fraction(micros))
            return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const int64_t naive =
        days * microsPerDay + ((hour * 60 + minute) * 60 + second) * microsPerSecond + micros;

    const bool spaceBeforeZone = in.take(u' ');
    if (in.atEnd()) {
        if (spaceBeforeZone)
            return std::nullopt;
        return Instant(std::chrono::microseconds(localToUtc(naive)));
    }
    int64_t offsetMinutes = 0;
    if (in.take(u'Z') || in.take(u'z')) {
        offsetMinutes = 0;
    } else if (in.peek() == u'+' || in.peek() == u'-') {
        const int sign = in.peek() == u'-' ? -1 : 1;
        in.skip();
        int offsetHours = 0;
        int offsetRest = 0;
        if (!in.digits(2, offsetHours))
            return std::nullopt;
        if (in.take(u':')) {
            if (!in.digits(2, offsetRest))
                return std::nullopt;
        } else if (in.peekDigit() && !in.digits(2, offsetRest)) {
            return std::nullopt;
        }
        if (offsetHours > 23 || offsetRest > 59)
            return std::nullopt;
        offsetMinutes = sign * (offsetHours * 60 + offsetRest);
    } else {
        return std::nullopt;
    }
    if (!in.atEnd())
        return std::nullopt;
    return Instant(std::chrono::microseconds(naive - offsetMinutes * 60 * microsPerSecond));
}

QString formatIsoTimestamp(Instant moment)
{
    const int64_t micros = microsecondsSinceEpoch(moment);
    int64_t days = micros / microsPerDay;
    int64_t ofDay = micros % microsPerDay;
    if (ofDay < 0) {
        ofDay += microsPerDay;
        --days;
    }
    const CivilDate date = civilFromDays(days);

    char16_t buffer[40];
    char16_t *out = buffer;
    auto put = [&out](int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    if (date.year >= 0 && date.year <= 9999) {
        put(date.year, 4);
    } else {
        // Outside four digits: the expanded form with a sign and six digits.
        *out++ = date.year < 0 ? u'-' : u'+';
        put(date.year < 0 ? -date.year : date.year, 6);
    }
    *out++ = u'-';
    put(date.month, 2);
    *out++ = u'-';
    put(date.day, 2);
    *out++ = u'T';
    const int64_t seconds = ofDay / microsPerSecond;
    put(seconds / 3600, 2);
    *out++ = u':';
    put(seconds / 60 % 60, 2);
    *out++ = u':';
    put(seconds % 60, 2);
    *out++ = u'.';
    const int64_t fraction = ofDay % microsPerSecond;
    put(fraction / 1000, 3);
    if (fraction % 1000 != 0)
        put(fraction % 1000, 3);
    *out++ = u'Z';
    return QString(reinterpret_cast<const QChar *>(buffer), out - buffer);
}

Instant currentInstant()
{
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

QDateTime toDateTime(Instant moment)
{
    const int64_t micros = microsecondsSinceEpoch(moment);
    const int64_t millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
}

Instant toInstant(const QDateTime &dateTime)
{
    return Instant(std::chrono::milliseconds(dateTime.toMSecsSinceEpoch()));
}
