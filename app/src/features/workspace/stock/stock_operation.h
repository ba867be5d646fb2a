#pragma once

// Stock movements: the five kinds, how each changes an item's on-hand and reserved quantities,
// and the journal record of a movement. Every rule here is a pure function of its arguments.

#include "domain/date_time.h"
#include "json.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace stock {

struct StockKind {
    QString code;
    QString label;
};

// Receipt, write-off, reserve, release of reserve and stock count, in the order of the dialog's
// drop-down.
const QList<StockKind> &stockKinds();

inline const QString receiptKind = QStringLiteral("receipt");
inline const QString writeoffKind = QStringLiteral("writeoff");
inline const QString reserveKind = QStringLiteral("reserve");
inline const QString releaseKind = QStringLiteral("release");
inline const QString inventoryKind = QStringLiteral("inventory");

inline const QString invalidMovementMessage = QStringLiteral("Недопустимое складское движение");
// A quantity past the 64-bit range would wrap around into a wrong stock figure.
inline const QString quantityTooLargeMessage =
    QStringLiteral("Слишком большое количество: движение не сохранено");

// A count of an item ("quantity", "reserved") as a whole number: an integer as it is, a double with
// its fraction dropped; an absent or null value reads as 0. Nothing for a value of another kind and
// for a double that is not finite or does not fit 64 bits: such an item is not moved.
std::optional<qint64> stockCount(const json::Value &value);

struct StockOperationResult {
    // The item with its new "quantity" and "reserved" (and "costKopecks" after a receipt with a
    // new cost); every other key kept, in its place.
    json::Object item;
    // The journal record of the movement.
    json::Object movement;
};

// Either a result or the notice of why the movement was refused.
struct StockOperationOutcome {
    std::optional<StockOperationResult> result;
    QString refusal;
};

// Applies `operation` ({"kind", "amount", "reason", "unitCostKopecks" only on a receipt with a
// new cost}) to `item`, made by `employee` at `occurredAt`; the movement's id is stamped with the
// same instant. Refused with "Недопустимое складское движение" when the result would break
// 0 ≤ reserved ≤ quantity or the item's counts cannot be read, and with quantityTooLargeMessage
// when a figure would not fit 64 bits.
StockOperationOutcome applyStockOperation(const QString &employee, const json::Object &item,
                                          Instant occurredAt, const json::Object &operation);

} // namespace stock
