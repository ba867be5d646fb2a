/*
 * Serves online booking from two sides: staff list appointments, mark them read and change their
 * status, while clients fetch a public form and send a request. The staff methods take an Actor
 * and work within its organisation. publicForm() and createPublic() first count the client
 * address, then load the settings through openSettings(), which refuses when booking is closed.
 * Both read those settings through the same helpers, so the durations and days a client is shown
 * are the ones a request is checked against; change such a rule in the helper, not in one caller.
 */
#include "booking.h"

#include "api_error.h"
#include "clock.h"
#include "secrets.h"
#include "validation.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace crmserver {

namespace {

const QString readOnlyRefusal = QStringLiteral("Ваша роль позволяет только просматривать данные");

// appointmentObject() reads these columns by index, so the two must change together. The trailing
// space lets callers append WHERE directly.
const char *const appointmentColumns = "SELECT id, status, is_read, date, time, service_id, service_name, "
                                       "client_name, client_phone, comment, created_at FROM appointments ";

json::Object appointmentObject(const Statement &row)
{
    return json::Object{
        {u"id", row.text(0)},          {u"status", row.text(1)},     {u"isRead", row.integer(2) != 0},
        {u"date", row.text(3)},        {u"time", row.text(4)},       {u"serviceId", row.text(5)},
        {u"serviceName", row.text(6)}, {u"clientName", row.text(7)}, {u"clientPhone", row.text(8)},
        {u"comment", row.text(9)},     {u"createdAt", row.text(10)}};
}

// The same four values are spelled out in update()'s refusal text, so a new status has to be added
// in both places.
bool isRequestStatus(const QString &status)
{
    return status == u"new" || status == u"confirmed" || status == u"completed" || status == u"cancelled";
}

// "HH:MM" with hours 00-23 and minutes 00-59; minutes since midnight, or -1.
int minutesOf(const QString &text)
{
    // The hour needs two digits: "09:30" gives 9 * 60 + 30 = 570, while "9:30" and "24:00" give
    // -1.
    static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

// The settings are read the way the app's settings dialog shows them, so that the form behaves
// as the staff see it: a number may be stored as text or with a fraction (its integer part
// counts), and values out of range count as the nearest one the dialog can write.
std::optional<double> storedNumber(const json::Value &value)
{
    double number = 0;
    if (value.isNumber()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Text such as "inf" or "nan" parses successfully but has no integer value, so it counts as no
    // number.
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

int integerWithin(const json::Value &value, int low, int high, int fallback)
{
    const std::optional<double> number = storedNumber(value);
    // Clamped as a double, before the cast, because a stored 1e300 does not fit an int. The
    // fallback is for values that are no number at all; an out-of-range one gets the nearest
    // bound.
    return number ? int(std::clamp(std::trunc(*number), double(low), double(high))) : fallback;
}

int horizonOf(const json::Object &settings)
{
    // 0 becomes 1 and 400 becomes 180; a missing value means 30 days.
    return integerWithin(settings.get(u"horizonDays"), 1, 180, 30);
}

int intervalOf(const json::Object &settings)
{
    // The wide bounds only keep the subtractions below from overflowing; the choice is made in the
    // loop.
    const int minutes = integerWithin(settings.get(u"slotIntervalMinutes"), -1000000, 1000000, 30);
    int nearest = 15;
    for (const int choice : {15, 30, 60, 120}) {
        // Strictly less, so a tie keeps the shorter interval: 45 is 15 away from both 30 and 60
        // and yields 30. Values above 120 end at 120, zero and negatives at 15.
        if (std::abs(choice - minutes) < std::abs(nearest - minutes))
            nearest = choice;
    }
    return nearest;
}

int durationOf(const json::Object &service)
{
    // A stored "90" gives 90, 5 gives 15, and a missing duration gives 60.
    return integerWithin(service.get(u"durationMinutes"), 15, 480, 60);
}

// The working days: the entries that are objects, each with its weekday (the stored one when it
// reads as 0-6, else the entry's place among them), whether it is on (only an exact true), and its
// hours as stored.
struct ScheduleDay {
    int weekday;
    bool enabled;
    // Kept raw: publicForm() passes the hours on untouched, and createPublic() parses them with
    // minutesOf().
    json::Value start;
    json::Value end;
};

QList<ScheduleDay> scheduleOf(const json::Object &settings)
{
    QList<ScheduleDay> days;
    for (const json::Value &entry : settings.get(u"schedule").toArray()) {
        if (!entry.isObject())
            continue;
        const json::Object day = entry.toObject();
        // Counts only the objects accepted so far, so a skipped entry does not shift the place:
        // after a leading null, the first object still gets 0.
        int weekday = int(days.size() % 7);
        // A stored 6.9 truncates to 6 and is used; 7 or -1 is out of range and leaves the place in
        // effect.
        if (const std::optional<double> stored = storedNumber(day.get(u"weekday"));
            stored && std::trunc(*stored) >= 0 && std::trunc(*stored) <= 6)
            weekday = int(std::trunc(*stored));
        days.append({weekday, day.get(u"enabled") == json::Value(true), day.get(u"start"), day.get(u"end")});
    }
    return days;
}

} // namespace

json::Object Booking::list(const Actor &actor)
{
    auto connection = m_database.connection();
    // The id settles the order of appointments created at the same moment, so repeated calls list
    // them alike.
    auto row = connection->query(std::string(appointmentColumns) +
                                     "WHERE organization_id = ? ORDER BY created_at DESC, id",
                                 actor.organizationId);
    json::ArrayBuilder appointments;
    while (row.next())
        appointments.append(appointmentObject(row));
    return json::Object{{u"appointments", appointments.build()}};
}

void Booking::markAllRead(const Actor &actor, const json::Object &body)
{
    if (actor.readOnly())
        throw ApiError(403, readOnlyRefusal);
    // Must be asked for explicitly, since one call marks every appointment of the organisation,
    // not a selection.
    if (!body.get(u"markAllRead").toBool())
        throw ApiError(400, QStringLiteral("Некорректный запрос: ожидается \"markAllRead\": true"));
    auto connection = m_database.connection();
    connection->execute("UPDATE appointments SET is_read = 1 WHERE organization_id = ?",
                        actor.organizationId);
}

json::Object Booking::update(const Actor &actor, const QString &appointmentId, const json::Object &body)
{
    if (actor.readOnly())
        throw ApiError(403, readOnlyRefusal);
    const QString badStatus =
        QStringLiteral("Статус должен быть одним из: new, confirmed, completed, cancelled");
    // Both fields are optional and are validated before the transaction opens. A body with neither
    // returns the appointment unchanged.
    const bool hasStatus = body.contains(u"status");
    const QString status = hasStatus ? requiredText(body, u"status", 40, badStatus) : QString();
    if (hasStatus && !isRequestStatus(status))
        throw ApiError(400, badStatus);
    const auto isRead = optionalBool(body, u"isRead", QStringLiteral("Некорректное значение \"isRead\""));

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    {
        // Ties the appointment to the actor's organisation. The statements after it go by id
        // alone, so this check must stay ahead of them; an id from another organisation gets the
        // same 404 as an unknown one.
        auto exists = connection->query("SELECT 1 FROM appointments WHERE organization_id = ? AND id = ?",
                                        actor.organizationId, appointmentId);
        if (!exists.next())
            throw ApiError(404, QStringLiteral("Онлайн-запись не найдена"));
    }
    if (hasStatus)
        connection->execute("UPDATE appointments SET status = ? WHERE id = ?", status, appointmentId);
    // Tests whether the field was sent, not its value, so an explicit false marks the appointment
    // unread again.
    if (isRead)
        connection->execute("UPDATE appointments SET is_read = ? WHERE id = ?", *isRead, appointmentId);
    // Read back before commit(), so the reply shows the values this transaction wrote.
    auto row = connection->query(std::string(appointmentColumns) + "WHERE id = ?", appointmentId);
    row.next();
    json::Object appointment = appointmentObject(row);
    transaction.commit();
    return json::Object{{u"appointment", appointment}};
}

json::Object Booking::openSettings(Connection &connection, const QString &organizationId)
{
    {
        auto exists = connection.query("SELECT 1 FROM organizations WHERE id = ?", organizationId);
        if (!exists.next())
            throw ApiError(404, QStringLiteral("Организация не найдена"));
    }
    const json::Value settings = m_workspaces.bookingSettings(connection, organizationId);
    // Open unless switched off, as the settings dialog shows a missing switch; no settings at all
    // is closed.
    if (!settings.isObject() || settings.toObject().get(u"enabled") == json::Value(false))
        throw ApiError(403, QStringLiteral("Онлайн-запись сейчас закрыта"));
    return settings.toObject();
}

json::Object Booking::publicForm(const QString &organizationId, const QString &clientAddress)
{
    // Form reads have a limiter of their own, so loading the form uses up none of the requests
    // createPublic() counts.
    if (!m_formReadsByAddress.tryAcquire(clientAddress))
        throw ApiError(429, QStringLiteral("Слишком много запросов. Попробуйте позже"));
    auto connection = m_database.connection();
    const json::Object settings = openSettings(*connection, organizationId);
    json::ArrayBuilder services;
    for (const json::Value &entry : settings.get(u"services").toArray()) {
        const json::Object service = entry.toObject();
        // createPublic() looks a service up by its text id and an exact true for active, so other
        // entries are not offered here.
        if (service.get(u"active") != json::Value(true) || !service.get(u"id").isString())
            continue;
        services.append(json::Object{{u"id", service.get(u"id")},
                                     {u"name", service.get(u"name")},
                                     {u"durationMinutes", durationOf(service)},
                                     {u"priceKopecks", service.get(u"priceKopecks")}});
    }
    json::ArrayBuilder schedule;
    for (const ScheduleDay &day : scheduleOf(settings))
        schedule.append(json::Object{
            {u"weekday", day.weekday}, {u"enabled", day.enabled}, {u"start", day.start}, {u"end", day.end}});
    // Only the fields named here reach the client; a new setting stays out of the form until it is
    // added.
    return json::Object{{u"title", settings.get(u"title")},
                        {u"description", settings.get(u"description")},
                        {u"address", settings.get(u"address")},
                        {u"phone", settings.get(u"phone")},
                        {u"slotIntervalMinutes", intervalOf(settings)},
                        {u"horizonDays", horizonOf(settings)},
                        {u"services", services.build()},
                        {u"schedule", schedule.build()}};
}

json::Object Booking::createPublic(const QString &organizationId, const json::Object &body,
                                   const QString &clientAddress)
{
    // Counted before the body is looked at, so refused requests use up the limit as well.
    if (!m_publicByAddress.tryAcquire(clientAddress))
        throw ApiError(429, QStringLiteral("Слишком много заявок с вашего адреса. Попробуйте позже"));
    auto connection = m_database.connection();
    const json::Object settings = openSettings(*connection, organizationId);
    const QString serviceId = requiredText(body, u"serviceId", 200, QStringLiteral("Выберите услугу"));
    const QString clientName = requiredText(body, u"clientName", 200, QStringLiteral("Укажите ваше имя"));
    const QString clientPhone = requiredText(body, u"clientPhone", 60, QStringLiteral("Укажите телефон"));
    const QString comment =
        optionalText(body, u"comment", 1000, QStringLiteral("Комментарий слишком длинный"));
    const QString dateText = requiredText(body, u"date", 10, QStringLiteral("Выберите дату"));
    const QString timeText = requiredText(body, u"time", 5, QStringLiteral("Укажите время в формате ЧЧ:ММ"));

    json::Object service;
    for (const json::Value &entry : settings.get(u"services").toArray()) {
        const json::Object candidate = entry.toObject();
        // The loop runs to the end, so if two active services share an id, the later one is used.
        if (candidate.get(u"id").toStringView() == serviceId && candidate.get(u"active") == json::Value(true))
            service = candidate;
    }
    if (service.isEmpty())
        throw ApiError(400, QStringLiteral("Выбранная услуга недоступна для записи"));

    const QDate date = QDate::fromString(dateText, Qt::ISODate);
    const int start = minutesOf(timeText);
    if (!date.isValid() || dateText.size() != 10)
        throw ApiError(400, QStringLiteral("Выберите дату"));
    if (start < 0)
        throw ApiError(400, QStringLiteral("Укажите время в формате ЧЧ:ММ"));
    // Server local time, read once, so the date and the minute compared below belong to the same
    // moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const int horizon = horizonOf(settings);
    // Both ends are allowed: with a horizon of 30 on 1 March, the last bookable day is 31 March.
    if (date < now.date() || date > now.date().addDays(horizon))
        throw ApiError(
            400, QStringLiteral("Выберите дату не позже чем через %1 дн. от сегодняшнего дня").arg(horizon));
    // The current minute counts as past: at 14:20, a request for 14:20 is refused and one for
    // 14:21 passes this check.
    if (date == now.date() && start <= now.time().hour() * 60 + now.time().minute())
        throw ApiError(400, QStringLiteral("Это время уже прошло"));

    // A day the schedule does not list, lists as off, or gives hours that cannot be read takes no
    // bookings; on a working day the visit must fit within its hours.
    const QString closedDay = QStringLiteral("В этот день сервис не принимает записи");
    // Qt numbers Monday 1 to Sunday 7, so the remainder changes only Sunday, from 7 to 0.
    const int weekday = date.dayOfWeek() % 7; // Sunday is 0 in the schedule
    const int duration = durationOf(service);
    bool listed = false;
    // A match does not end the loop: if a weekday is listed more than once, the visit must satisfy
    // each of its entries.
    for (const ScheduleDay &day : scheduleOf(settings)) {
        if (day.weekday != weekday)
            continue;
        listed = true;
        const int opens = minutesOf(day.start.toString());
        const int closes = minutesOf(day.end.toString());
        if (!day.enabled || opens < 0 || closes < 0)
            throw ApiError(400, closedDay);
        // A visit may end exactly at closing: with 60 minutes and closing at 18:00, a start at
        // 17:00 gives 1020 + 60 = 1080 and passes, 17:01 does not.
        if (start < opens || start + duration > closes)
            throw ApiError(400, QStringLiteral("Выберите время в часы работы сервиса: с %1 до %2")
                                    .arg(day.start.toString(), day.end.toString()));
    }
    if (!listed)
        throw ApiError(400, closedDay);

    const QString id = newId(QStringLiteral("appointment"));
    // The name is copied into the appointment, so it does not depend on the service staying in the
    // settings under that name.
    const QString serviceName = service.get(u"name").toString();
    connection->execute(
        "INSERT INTO appointments (id, organization_id, status, is_read, date, time, service_id, "
        "service_name, client_name, client_phone, comment, created_at) "
        "VALUES (?, ?, 'new', 0, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, organizationId, dateText, timeText, serviceId, serviceName, clientName, clientPhone, comment,
        nowIso());
    return json::Object{{u"appointment", json::Object{{u"id", id},
                                                      {u"status", u"new"},
                                                      {u"date", dateText},
                                                      {u"time", timeText},
                                                      {u"serviceName", serviceName}}}};
}

} // namespace crmserver
