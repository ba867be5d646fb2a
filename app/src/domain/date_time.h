#pragma once

// Instants of the workspace: read leniently from ISO 8601 text, written as UTC text.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// A moment in time with the microsecond precision of the texts the client writes.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// Reads a date alone ("2024-03-05", local midnight) or a date and a time separated by "T" or a
// space: hours and minutes, optional seconds and fraction (digits past microseconds are
// dropped), then an optional "Z" or numeric offset ("+03:00", "+0300", "+03"). Without a zone the
// text is local time. The basic forms without separators ("20240305T101500Z") are read too.
// Anything else, out-of-range fields and the empty text give nothing.
std::optional<Instant> parseIsoDateTime(QStringView text);

// The UTC form the client writes: "2024-03-05T10:15:00.123Z", with three more digits of
// microseconds only when these are not zero ("2024-03-05T10:15:00.123456Z").
QString formatIsoTimestamp(Instant moment);

// The current time, truncated to microseconds.
Instant currentInstant();

// Conversions for Qt's views; a QDateTime carries milliseconds, so finer parts are dropped.
QDateTime toDateTime(Instant moment);
Instant toInstant(const QDateTime &dateTime);

inline qint64 microsecondsSinceEpoch(Instant moment)
{
    return moment.time_since_epoch().count();
}
