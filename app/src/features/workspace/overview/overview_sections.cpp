/*
 * Builds the views of three sections as plain data computed afresh from the workspace passed in;
 * no state is kept between calls. Clients and reports each come from one pass over the orders,
 * while settings read the profile object of the snapshot. Each function fills the icon and
 * subtitle, then the metrics and rows, and only settings add an action, whose callback comes from
 * the caller.
 */
#include "overview_sections.h"

#include "domain/json_fields.h"
#include "domain/money.h"
#include "domain/order_status.h"
#include "domain/russian_plural.h"
#include "organization_profile.h"

#include <QSet>
#include <QtNumeric>

#include <limits>
#include <utility>

namespace overview {

SectionView clientsSection(const Workspace &workspace)
{
    SectionView view;
    view.icon = QStringLiteral("addressBook");
    view.subtitle = QStringLiteral("Клиенты, собранные из заказов");
    view.emptyText = QStringLiteral("Клиенты появятся после создания первого заказа");

    // Room for every order up front: a workspace may hold 100,000, and growing step by step
    // rehashes and copies over and over.
    QSet<QStringView> seen;
    seen.reserve(workspace.orders().size());
    view.rows.reserve(workspace.orders().size());
    for (const Order &order : workspace.orders()) {
        // An unchanged size after the insert means the phone was already there, which saves a
        // separate lookup. Phones A, B, A give sizes 1, 2, 2, so the third order adds no row.
        // Orders with an empty phone share one row in the same way. The set holds views, not
        // copies, so the phone texts must stay alive until the loop ends.
        const qsizetype before = seen.size();
        seen.insert(order.clientPhone());
        if (seen.size() == before)
            continue;
        view.rows.append(
            {order.clientName().toString(), order.clientPhone().toString(), QStringLiteral("person"), {}});
    }
    // Many orders of few clients: the rows shown do not keep the room of all the orders.
    if (view.rows.size() < view.rows.capacity() / 2)
        view.rows.squeeze();
    // The first figure counts distinct phones, the second all orders, so the second is never the
    // smaller.
    view.metrics = {{QStringLiteral("Клиентов"), QString::number(view.rows.size())},
                    {QStringLiteral("Заказов"), QString::number(workspace.orders().size())}};
    return view;
}

SectionView reportsSection(const Workspace &workspace)
{
    SectionView view;
    view.icon = QStringLiteral("barChart");
    view.subtitle = QStringLiteral("Текущие показатели сервиса");
    view.emptyText = QStringLiteral("Данных для отчёта пока нет");

    // Runs parallel to orderStatuses: counts[i] belongs to orderStatuses[i] in both loops below.
    // The braces matter, since without them the counters would start with indeterminate values.
    std::array<qsizetype, orderStatuses.size()> counts{};
    qsizetype active = 0;
    qint64 received = 0;
    for (const Order &order : workspace.orders()) {
        for (std::size_t i = 0; i < orderStatuses.size(); ++i) {
            if (orderStatuses[i].code == order.status()) {
                ++counts[i];
                // Adds the flag of the matched status as a number, so orders in a status that is
                // not active leave the figure as it was. The break then ends the search at the
                // first matching code.
                active += orderStatuses[i].active;
                break;
            }
        }
        // Paid amounts are never negative; a sum past the largest figure shows that figure
        // rather than wrapping to a negative one.
        if (qAddOverflow(received, order.paidKopecks(), &received))
            received = std::numeric_limits<qint64>::max();
    }
    // The received sum takes in each order whatever its status, since the addition stands outside
    // the status search.
    view.metrics = {{QStringLiteral("Все заказы"), QString::number(workspace.orders().size())},
                    {QStringLiteral("Активные"), QString::number(active)},
                    {QStringLiteral("Получено"), formatMoney(received)}};
    // Walks the table rather than the orders, so rows keep the table's order and a status without
    // orders still gets its row with a zero count.
    for (std::size_t i = 0; i < orderStatuses.size(); ++i) {
        view.rows.append({orderStatuses[i].label.toString(),
                          countedRu(counts[i], u"заказ", u"заказа", u"заказов"),
                          QStringLiteral("analytics"),
                          {}});
    }
    return view;
}

SectionView settingsSection(const Workspace &workspace, bool isDark, std::function<void()> editProfile)
{
    SectionView view;
    view.icon = QStringLiteral("gear");
    view.subtitle = QStringLiteral("Профиль организации");
    view.metrics = {{QStringLiteral("Версия данных"), QString::number(workspace.version())},
                    {QStringLiteral("Тема"), isDark ? QStringLiteral("Тёмная") : QStringLiteral("Светлая")}};

    const json::Object profile = organizationProfileOf(workspace.snapshot());
    // Reads texts with the same helper as the dialog, but the fallbacks differ: those below are
    // for display only, and none of them is written to the profile by this function.
    const auto text = [&profile](QStringView key, const QString &fallback) {
        return fields::mapString(profile, key, fallback);
    };
    // Each row joins two profile texts: the name with the tagline, then the phone with the
    // address. The working hours are not shown here.
    view.rows = {{text(u"name", workspace.organizationName()),
                  text(u"tagline", QStringLiteral("Название организации")),
                  QStringLiteral("storefront"),
                  {}},
                 {text(u"phone", QStringLiteral("Телефон не указан")),
                  text(u"address", QStringLiteral("Адрес не указан")),
                  QStringLiteral("locationPin"),
                  {}}};
    view.actions = {{QStringLiteral("Изменить реквизиты"), QStringLiteral("edit"), std::move(editProfile)}};
    return view;
}

} // namespace overview
