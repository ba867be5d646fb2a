/*
 * Turns order values into the texts, flags and colours that views show, keeping no state of its
 * own. Status questions go through findOrderStatus, and a code it does not find still gets an
 * answer: its own text as label, and not active.
 */
#include "orders_display.h"

#include "ui/crm_theme.h"

#include <QLocale>

namespace orders {

QString statusLabel(QStringView status)
{
    const OrderStatus *known = findOrderStatus(status);
    return known ? known->label.toString() : status.toString();
}

bool isActiveStatus(QStringView status)
{
    const OrderStatus *known = findOrderStatus(status);
    return known && known->active;
}

bool isPaid(const Order &order)
{
    // A zero total with nothing paid counts as paid, since 0 >= 0.
    return order.paidKopecks() >= order.agreedAmountKopecks();
}

QString two(qint64 number)
{
    return QString::number(number).rightJustified(2, u'0');
}

QString formatDate(Instant moment)
{
    // Converted before the date is taken: near midnight the local day can differ from the UTC one.
    const QDate date = toDateTime(moment).toLocalTime().date();
    return two(date.day()) + u'.' + two(date.month()) + u'.' + QString::number(date.year());
}

QString fallback(QStringView text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Не указан") : text.toString();
}

bool isOverdue(const Order &order, Instant now)
{
    const std::optional<Instant> deadline = order.deadlineAt();
    if (!deadline || !(*deadline < now))
        return false;
    const OrderStatus *known = findOrderStatus(order.status());
    // An unknown status counts as open, so such an order can still be overdue.
    return !(known && known->closed);
}

std::pair<QColor, QColor> statusPalette(QStringView status, bool dark)
{
    return CrmTheme::statusColors(status, dark ? 1.0 : 0.0);
}

} // namespace orders

QStringList OrdersDisplay::statusCodes()
{
    QStringList codes;
    for (const auto &entry : orderStatuses)
        codes << entry.code.toString();
    return codes;
}

// Walks the same table as statusCodes, so equal indexes in both lists mean one status.
QStringList OrdersDisplay::statusLabelList()
{
    QStringList labels;
    for (const auto &entry : orderStatuses)
        labels << entry.label.toString();
    return labels;
}
