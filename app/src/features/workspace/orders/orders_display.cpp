#include "orders_display.h"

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
    return order.paidKopecks() >= order.agreedAmountKopecks();
}

QString two(qint64 number)
{
    return QString::number(number).rightJustified(2, u'0');
}

QString formatMoney(qint64 kopecks)
{
    const bool negative = kopecks < 0;
    // Negative amounts never reach the screens; they keep their sign in front of the roubles.
    const quint64 magnitude = negative ? quint64(0) - quint64(kopecks) : quint64(kopecks);
    const QString digits = QString::number(magnitude / 100);
    QString roubles;
    roubles.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            roubles += u' ';
        roubles += digits[i];
    }
    if (negative)
        roubles.prepend(u'-');
    const quint64 cents = magnitude % 100;
    if (cents == 0)
        return roubles + QStringLiteral(" ₽");
    return roubles + u',' + two(qint64(cents)) + QStringLiteral(" ₽");
}

QString formatDate(Instant moment)
{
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
    return !(known && known->closed);
}

std::pair<QColor, QColor> statusPalette(QStringView status, bool dark)
{
    // "cancelled" stands for every unknown status.
    const OrderStatus *known = findOrderStatus(status);
    const OrderStatus &chosen = known ? *known : orderStatuses.back();
    if (dark)
        return {QColor::fromRgb(chosen.darkBackground), QColor::fromRgb(chosen.darkText)};
    return {QColor::fromRgb(chosen.lightBackground), QColor::fromRgb(chosen.lightText)};
}

} // namespace orders

QStringList OrdersDisplay::statusCodes()
{
    QStringList codes;
    for (const auto &entry : orderStatuses)
        codes << entry.code.toString();
    return codes;
}

QStringList OrdersDisplay::statusLabelList()
{
    QStringList labels;
    for (const auto &entry : orderStatuses)
        labels << entry.label.toString();
    return labels;
}
