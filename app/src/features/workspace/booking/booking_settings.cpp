/*
 * Turns loosely typed stored booking values into ones the settings dialog can show, and checks the
 * texts typed into it. The readers share one path: storedNumber takes a finite double out of a
 * number or a text, then each reader truncates, clamps or rounds it and has its own substitute
 * when there is none. The checks answer with an empty string or the message to show. Nothing is
 * kept between calls but constant tables and patterns.
 */
#include "booking_settings.h"

#include "domain/money.h"
#include "features/workspace/dialog_field_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace booking {

namespace {

// The integer part of a stored number, held inside [low, high]; nothing without a number.
std::optional<int> integerWithin(const json::Value &value, int low, int high)
{
    const std::optional<double> number = storedNumber(value);
    if (!number)
        return std::nullopt;
    // Clamped while still a double, because converting one outside the range of int is undefined.
    // For a horizon, 1e12 becomes 180, and 0.9 truncates to 0 and then rises to 1.
    return int(std::clamp(std::trunc(*number), double(low), double(high)));
}

} // namespace

QString intervalLabel(int minutes)
{
    return QString::number(minutes) + QStringLiteral(" минут");
}

QString dayLabel(int weekday)
{
    static const std::array<QString, 7> labels{
        QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
        QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб")};
    return weekday >= 0 && weekday < 7 ? labels[std::size_t(weekday)] : QString();
}

std::optional<double> storedNumber(const json::Value &value)
{
    if (value.isNumber()) {
        const double number = value.toDouble();
        // NaN compares false with both bounds, so a clamp would not stop it on its way to an int
        // cast; it counts as no number instead.
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.isString())
        return parseRoubles(value.toStringView());
    return std::nullopt;
}

QString storedText(const json::Value &value)
{
    if (value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(json::serialize(value));
}

int intervalOf(const json::Value &value)
{
    // The limits only keep the subtractions below from overflowing: a value past either end is
    // nearest to 15 or 120 anyway.
    const std::optional<int> minutes = integerWithin(value, -1000000, 1000000);
    if (!minutes)
        return defaultInterval;
    int nearest = slotIntervals.front();
    for (const int choice : slotIntervals) {
        // The strict comparison keeps the earlier choice on a tie, which is the smaller one
        // because slotIntervals ascends: 45 is 15 away from both 30 and 60 and stays at 30.
        if (std::abs(choice - *minutes) < std::abs(nearest - *minutes))
            nearest = choice;
    }
    return nearest;
}

int horizonOf(const json::Value &value)
{
    // Only a value without a number takes the default: a stored 0 becomes 1, not 30.
    return integerWithin(value, minimumHorizon, maximumHorizon).value_or(defaultHorizon);
}

int durationOf(const json::Value &value)
{
    return integerWithin(value, minimumDuration, maximumDuration).value_or(defaultDuration);
}

qint64 priceOf(const json::Value &value)
{
    const std::optional<double> kopecks = storedNumber(value);
    if (!kopecks || *kopecks <= 0)
        return 0;
    // Beyond 2^53 a double has no kopecks to round; such a price is a fault of whoever stored it.
    constexpr double largest = 9007199254740992.0;
    return qint64(std::round(std::min(*kopecks, largest)));
}

int weekdayOf(const json::Value &value, qsizetype position)
{
    if (const std::optional<double> number = storedNumber(value)) {
        const double day = std::trunc(*number);
        // Tested after truncation, so 6.9 is day 6, while 7 falls through to the position: at
        // position 8 it gives 8 % 7 = 1.
        if (day >= 0 && day <= 6)
            return int(day);
    }
    return int(position % 7);
}

QString titleError(QStringView text)
{
    return text.trimmed().size() < titleMinimumLength ? requiredFieldMessage : QString();
}

std::optional<int> wholeNumber(QStringView text)
{
    // Nine digits at most keep the number below the int limit of 2147483647, so toInt cannot
    // overflow.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(u"[+-]?[0-9]{1,9}"));
    const QString trimmed = text.trimmed().toString();
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toInt();
}

QString horizonError(QStringView text)
{
    const std::optional<int> days = wholeNumber(text);
    return days && *days >= minimumHorizon && *days <= maximumHorizon ? QString() : horizonMessage;
}

QString serviceNameError(QStringView text)
{
    return text.trimmed().size() < 2 ? serviceNameMessage : QString();
}

QString durationError(QStringView text)
{
    const std::optional<int> minutes = wholeNumber(text);
    return minutes && *minutes >= minimumDuration && *minutes <= maximumDuration ? QString()
                                                                                 : durationMessage;
}

QString priceError(QStringView text)
{
    // Asks whether there is an amount, not how large it is, so a result of zero kopecks passes.
    return dialogAmountKopecks(text.trimmed()) ? QString() : priceMessage;
}

QString timeError(QStringView text)
{
    // Anchored as a whole: "$" alone would also accept a trailing line break.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(u"[0-9]{2}:[0-9]{2}"));
    return form.match(text).hasMatch() ? QString() : timeMessage;
}

QString newServiceId(qint64 microseconds, const QList<json::Object> &services)
{
    const auto taken = [&services](const QString &id) {
        return std::any_of(services.begin(), services.end(), [&id](const json::Object &service) {
            return service.get(u"id").toStringView() == id;
        });
    };
    QString id = QStringLiteral("service-") + QString::number(microseconds);
    // With "service-100" and "service-101" taken, 100 ends as "service-102".
    while (taken(id))
        id = QStringLiteral("service-") + QString::number(++microseconds);
    return id;
}

json::Object newService(const QString &id)
{
    return json::Object{{u"id", id},
                        {u"name", newServiceName},
                        {u"durationMinutes", defaultDuration},
                        {u"priceKopecks", 0},
                        {u"active", true}};
}

} // namespace booking
