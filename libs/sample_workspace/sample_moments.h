#pragma once

// Moments as microseconds since the epoch, UTC: plain arithmetic for a generator that makes
// hundreds of thousands of them.

#include <QString>

#include <unordered_set>

namespace sample {

using Micros = qint64;

inline constexpr Micros second = 1'000'000;
inline constexpr Micros minute = 60 * second;
inline constexpr Micros hour = 60 * minute;
inline constexpr Micros day = 24 * hour;

// "2025-03-01T09:00:00.123Z", with six digits of the second when there are microseconds, as the
// client writes its moments.
QString isoUtc(Micros moment);

int hourOfDay(Micros moment);
Micros startOfDay(Micros moment);
int monthOf(Micros moment); // 1 to 12

// Identifier suffixes are microsecond clock readings, as the client makes them; two records made
// in the same microsecond get neighbouring readings.
class Stamps {
public:
    QString take(Micros moment);

private:
    std::unordered_set<Micros> m_used;
};

} // namespace sample
