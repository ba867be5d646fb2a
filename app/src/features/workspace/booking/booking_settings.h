#pragma once

// The booking settings under the snapshot key "bookingSettings": how the dialog reads them, the
// checks of its fields, and the entries it writes back.
//
// Stored values the dialog cannot offer (an interval other than 15, 30, 60 or 120, a weekday
// outside 0-6, numbers stored as text or with a fraction, a duration or horizon out of range)
// are shown as the nearest value the dialog can write, or the default when nothing can be read,
// and reach the snapshot only when the user saves.

#include "json.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace booking {

inline const QString bookingSettingsKey = QStringLiteral("bookingSettings");

inline const QString horizonMessage = QStringLiteral("От 1 до 180 дней");
inline const QString serviceNameMessage = QStringLiteral("Укажите название");
inline const QString durationMessage = QStringLiteral("От 15 до 480 минут");
inline const QString priceMessage = QStringLiteral("Сумма от 0");
inline const QString timeMessage = QStringLiteral("ЧЧ:ММ");
inline const QString noServicesText = QStringLiteral("Добавьте хотя бы одну услугу");
inline const QString newServiceName = QStringLiteral("Новая услуга");

inline constexpr std::array<int, 4> slotIntervals{15, 30, 60, 120};
inline constexpr int defaultInterval = 30;
inline constexpr int defaultHorizon = 30;
inline constexpr int minimumHorizon = 1;
inline constexpr int maximumHorizon = 180;
inline constexpr int defaultDuration = 60;
inline constexpr int minimumDuration = 15;
inline constexpr int maximumDuration = 480;
inline constexpr int titleMinimumLength = 2;

// "15 минут".
QString intervalLabel(int minutes);
// "Вс", "Пн", … "Сб" for 0 to 6.
QString dayLabel(int weekday);

// The number a stored value stands for: a number as it is, a text that reads as a decimal
// number ("," or "."); nothing for anything else or a value that is not finite.
std::optional<double> storedNumber(const json::Value &value);
// A text value as the dialog shows it: null or absent as "", a text as it is, anything else in
// its JSON form.
QString storedText(const json::Value &value);

// The interval shown for a stored value: its integer part moved to the nearest of 15, 30, 60 and
// 120 (the smaller on a tie); 30 when it has no number.
int intervalOf(const json::Value &value);
// The horizon's integer part within 1 to 180; 30 when it has no number.
int horizonOf(const json::Value &value);
// A service's duration within 15 to 480; 60 when it has no number.
int durationOf(const json::Value &value);
// A service's price in whole kopecks, rounded, not below 0; 0 when it has no number.
qint64 priceOf(const json::Value &value);
// A schedule entry's day: its stored weekday when that reads as 0 to 6, else the entry's position
// (wrapped into the week).
int weekdayOf(const json::Value &value, qsizetype position);

// The checks, "" when the text passes.
QString titleError(QStringView text);
// The trimmed text a whole number from 1 to 180.
QString horizonError(QStringView text);
QString serviceNameError(QStringView text);
// The trimmed text a whole number from 15 to 480.
QString durationError(QStringView text);
// The trimmed text, "," read as ".", a decimal number of 0 or more whose kopecks fit.
QString priceError(QStringView text);
// Two digits, a colon, two digits, exactly as typed (no range check, no blanks).
QString timeError(QStringView text);

// The trimmed text as a whole number (optional sign, digits); nothing for any other text.
std::optional<int> wholeNumber(QStringView text);

// "service-" and the microseconds, moved on by one until no id of `services` has it, so two
// services added within one tick of the clock still differ.
QString newServiceId(qint64 microseconds, const QList<json::Object> &services);
// id, name "Новая услуга", durationMinutes 60, priceKopecks 0, active true, in this order.
json::Object newService(const QString &id);

} // namespace booking
