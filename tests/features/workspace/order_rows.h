#pragma once

// Orders for the list model tests, each told apart by a short text.

#include "domain/order.h"
#include "domain/order_record.h"

#include <QList>
#include <QStringList>

#include <chrono>

// An order per "id:device" text; the device stands for any change of the record.
inline QList<Order> ordersOf(const QStringList &texts)
{
    QList<Order> orders;
    for (const QString &text : texts) {
        NewOrderRecord input;
        input.moment = Instant(std::chrono::seconds(1'700'000'000));
        input.idSuffix = text.section(u':', 0, 0);
        input.number = text.at(0).unicode();
        input.clientName = QStringLiteral("Анна");
        input.clientPhone = QStringLiteral("+79000000000");
        input.device = text.section(u':', 1, 1);
        input.malfunction = QStringLiteral("Экран");
        orders << Order::fromJson(buildOrderRecord(input));
    }
    return orders;
}
