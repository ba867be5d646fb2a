#pragma once

// The order record as the client writes it when it creates an order, from the new-order dialog
// or from an imported CSV row. Both go through buildOrderRecord, so the two stay alike.

#include "date_time.h"
#include "json.h"

#include <QString>

// The sources the client writes into "source".
inline constexpr QStringView newOrderSource = u"Прямой заказ";
inline constexpr QStringView csvImportSource = u"Импорт CSV";

struct NewOrderRecord {
    // The creation moment: written as "createdAt" and "updatedAt".
    Instant moment;
    // What follows "order-" and "client-": idStamp(moment), or csvIdStamp(moment, row) for an
    // imported row.
    QString idSuffix;
    qint64 number = 0;
    QString status = QStringLiteral("new");
    // Texts as entered; the record holds them trimmed.
    QString clientName;
    QString clientPhone;
    QString device;
    QString serialNumber;
    QString malfunction;
    qint64 agreedAmountKopecks = 0;
    // The signed-in user's display name and the workspace's organization name, written as they
    // are.
    QString manager;
    QString location;
    QString source;
};

// The 24 keys in their fixed order, with the client record's four keys under "client".
json::Object buildOrderRecord(const NewOrderRecord &input);
