/*
 * Converts microsecond counts to UTC dates, clock fields and text with integer arithmetic, and
 * hands out unique readings. The time of day is measured from startOfDay(), which rounds down
 * before 1970 too, so it does not turn negative.
 */
#include "sample_moments.h"

#include <chrono>

namespace sample {

namespace {

std::chrono::year_month_day dateOf(Micros moment)
{
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::microseconds>(std::chrono::microseconds(moment))));
}

} // namespace

QString isoUtc(Micros moment)
{
    const std::chrono::year_month_day date = dateOf(moment);
    const Micros ofDay = moment - startOfDay(moment);
    const Micros fraction = ofDay % second;
    char16_t buffer[32];
    char16_t *out = buffer;
    // Fills the field from its last digit back, padding with zeros: value 7 with width 2 and a
    // colon gives "07:".
    auto put = [&out](qint64 value, int width, char16_t after) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = char16_t(u'0' + value % 10);
        out += width;
        if (after)
            *out++ = after;
    };
    put(int(date.year()), 4, u'-');
    put(unsigned(date.month()), 2, u'-');
    put(unsigned(date.day()), 2, u'T');
    put(ofDay / hour, 2, u':');
    put(ofDay / minute % 60, 2, u':');
    put(ofDay / second % 60, 2, u'.');
    if (fraction % 1000 == 0)
        put(fraction / 1000, 3, u'Z');
    else
        put(fraction, 6, u'Z');
    return QString(reinterpret_cast<const QChar *>(buffer), out - buffer);
}

int hourOfDay(Micros moment)
{
    return int((moment - startOfDay(moment)) / hour);
}

Micros startOfDay(Micros moment)
{
    // The remainder takes the moment's sign: for -1 it is -1, corrected to day - 1, and the result
    // is -day.
    const Micros remainder = moment % day;
    return moment - (remainder < 0 ? remainder + day : remainder);
}

int monthOf(Micros moment)
{
    return int(unsigned(dateOf(moment).month()));
}

QString Stamps::take(Micros moment)
{
    Micros value = moment;
    // Moves on to the next free reading: taking 5 three times gives 5, 6 and 7.
    while (!m_used.insert(value).second)
        ++value;
    return QString::number(value);
}

} // namespace sample
