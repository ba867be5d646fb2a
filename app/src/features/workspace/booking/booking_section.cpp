/*
 * Builds the view of the online booking section from the raw JSON requests and holds the table of
 * appointment statuses. The view gets counters, one row per request and two actions, each wired to
 * callbacks supplied by the caller. The list helpers at the end return changed copies, which the
 * handlers put into the page after the server has accepted a call.
 */
#include "booking_section.h"

#include "domain/json_fields.h"

#include <array>
#include <utility>

namespace booking {

namespace {

struct StatusLabel {
    QStringView key;
    QStringView label;
};

// The order matters: the status dialog uses positions in this table as drop-down indexes.
constexpr std::array<StatusLabel, 4> statusLabels{{
    {u"new", u"Новая"},
    {u"confirmed", u"Подтверждена"},
    {u"completed", u"Завершена"},
    {u"cancelled", u"Отменена"},
}};

} // namespace

const QStringList &appointmentStatuses()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QStringList keys = [] {
        QStringList list;
        for (const StatusLabel &entry : statusLabels)
            list << entry.key.toString();
        return list;
    }();
    return keys;
}

// An unknown key comes back unchanged, so the row still shows something for it.
QString appointmentStatusLabel(QStringView status)
{
    for (const StatusLabel &entry : statusLabels) {
        if (entry.key == status)
            return entry.label.toString();
    }
    return status.toString();
}

OverviewRow appointmentRow(const json::Value &request, std::function<void()> onTap)
{
    const json::Object entry = request.toObject();
    const auto text = [&entry](QStringView key, const QString &fallback) {
        return fields::mapString(entry, key, fallback);
    };
    OverviewRow row;
    // The client name wins, then the plain name, then the generic title.
    row.title = text(u"clientName", text(u"name", QStringLiteral("Онлайн-запись")));
    // A missing time leaves two blanks in a row, as the other clients of the workspace show it.
    row.subtitle = text(u"date", QStringLiteral("Дата не указана")) + u' ' + text(u"time", QString()) +
                   QStringLiteral(" · ") + text(u"serviceName", QStringLiteral("Онлайн-запись")) +
                   QStringLiteral(" · ") + appointmentStatusLabel(text(u"status", QStringLiteral("new")));
    row.icon = QStringLiteral("eventAvailable");
    row.onTap = std::move(onTap);
    row.id = fields::recordId(request);
    return row;
}

SectionView bookingSection(const QList<json::Object> &appointments,
                           std::function<void(json::Object)> changeAppointment,
                           std::function<void()> editBookingSettings,
                           std::function<void()> markAppointmentsRead)
{
    SectionView view;
    view.icon = QStringLiteral("calendar");
    view.subtitle = QStringLiteral("Заявки клиентов на обслуживание");
    view.emptyText = QStringLiteral("Онлайн-записей пока нет");

    // Counts unread requests, whatever their status: a "confirmed" one still counts under "Новые"
    // while its flag is false.
    int unread = 0;
    for (const json::Object &request : appointments) {
        const json::Value &isRead = request.get(u"isRead");
        // Only an explicit false is new; a request without the flag is not.
        if (isRead.isBool() && !isRead.toBool())
            ++unread;
    }
    view.metrics = {{QStringLiteral("Всего записей"), QString::number(appointments.size())},
                    {QStringLiteral("Новые"), QString::number(unread)}};

    view.rows.reserve(appointments.size());
    for (const json::Object &request : appointments) {
        // Starts empty for each request, so a row that fails the check below cannot inherit the
        // previous row's callback. The lambda holds its own copies of the handler and the request,
        // because the row outlives this call.
        std::function<void()> onTap;
        // A request without a text id or status cannot be changed: its row offers no tap.
        if (changeAppointment && request.get(u"id").isString() && request.get(u"status").isString())
            onTap = [changeAppointment, request] {
                changeAppointment(request);
            };
        view.rows.append(appointmentRow(request, std::move(onTap)));
    }

    // Both actions are listed even when the list is empty, but marking as read then carries an
    // empty callback, as there is nothing to mark.
    view.actions = {
        {QStringLiteral("Настроить запись"), QStringLiteral("tune"), std::move(editBookingSettings)},
        {QStringLiteral("Отметить прочитанными"), QStringLiteral("mailRead"),
         appointments.isEmpty() ? std::function<void()>() : std::move(markAppointmentsRead)}};
    return view;
}

// Sets the flag on requests that lacked it too, so the unread counter drops to 0.
QList<json::Object> allRead(const QList<json::Object> &appointments)
{
    QList<json::Object> read;
    read.reserve(appointments.size());
    for (const json::Object &request : appointments)
        read.append(request.inserted(u"isRead", true));
    return read;
}

// Changing a status also marks the request as read. If no request has the id, the result equals
// the input; if several share it, all of them change.
QList<json::Object> withStatus(const QList<json::Object> &appointments, const QString &id,
                               const QString &status)
{
    QList<json::Object> changed;
    changed.reserve(appointments.size());
    for (const json::Object &request : appointments) {
        const json::Value &requestId = request.get(u"id");
        // The type check comes first, so a request whose id is missing or not text is copied as it
        // is.
        changed.append(requestId.isString() && requestId.toStringView() == id
                           ? request.inserted(u"status", status).inserted(u"isRead", true)
                           : request);
    }
    return changed;
}

} // namespace booking
