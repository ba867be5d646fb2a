#include "booking_section.h"

#include "features/workspace/orders_page_state.h"

#include <array>
#include <utility>

namespace booking {

namespace {

struct StatusLabel {
    QStringView key;
    QStringView label;
};

constexpr std::array<StatusLabel, 4> statusLabels{{
    {u"new", u"Новая"},
    {u"confirmed", u"Подтверждена"},
    {u"completed", u"Завершена"},
    {u"cancelled", u"Отменена"},
}};

} // namespace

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
        return OrdersPageState::mapString(entry, key, fallback);
    };
    OverviewRow row;
    row.title = text(u"clientName", text(u"name", QStringLiteral("Онлайн-запись")));
    // A missing time leaves two blanks in a row, as the other clients of the workspace show it.
    row.subtitle = text(u"date", QStringLiteral("Дата не указана")) + u' ' + text(u"time", QString()) +
                   QStringLiteral(" · ") + text(u"serviceName", QStringLiteral("Онлайн-запись")) +
                   QStringLiteral(" · ") + appointmentStatusLabel(text(u"status", QStringLiteral("new")));
    row.icon = QStringLiteral("eventAvailable");
    row.onTap = std::move(onTap);
    return row;
}

SectionView bookingSection(const QList<json::Object> &appointments)
{
    SectionView view;
    view.icon = QStringLiteral("calendar");
    view.subtitle = QStringLiteral("Заявки клиентов на обслуживание");
    view.emptyText = QStringLiteral("Онлайн-записей пока нет");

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
    for (const json::Object &request : appointments)
        view.rows.append(appointmentRow(request, {}));

    view.actions = {{QStringLiteral("Настроить запись"), QStringLiteral("tune"), {}},
                    {QStringLiteral("Отметить прочитанными"), QStringLiteral("mailRead"), {}}};
    return view;
}

} // namespace booking
