/*
 * Works out a stock movement from its arguments alone. applyStockOperation reads the amount and
 * the item's two counts through stockCount, computes the new pair in 128 bits, and checks first
 * the stock invariant and then the 64-bit range. Only then are the figures narrowed and written to
 * a changed copy of the item, from which the journal record takes its cost. The caller gets both
 * objects together or a refusal text, so no half-made movement comes out.
 */
#include "stock_operation.h"

#include "domain/identifiers.h"

#include <cmath>
#include <limits>

namespace stock {

namespace {

using Wide = __int128;

constexpr Wide int64Max = std::numeric_limits<qint64>::max();
constexpr Wide int64Min = std::numeric_limits<qint64>::min();

bool fits(Wide value)
{
    return value >= int64Min && value <= int64Max;
}

// The deltas are the figures after minus those before: a write-off of 3 from 10 gives
// "quantityDelta" -3 and "quantityAfter" 7. The subtractions are done in 64 bits, so the caller
// must have checked that both differences fit.
json::Object movementRecord(const QString &employee, const json::Object &item, Instant occurredAt,
                            const QString &kind, qint64 q0, qint64 r0, qint64 q1, qint64 r1, qint64 unitCost,
                            const QString &reason)
{
    const json::Value *name = item.find(u"name");
    return json::Object{{u"id", makeId(IdPrefix::movement, idStamp(occurredAt))},
                        {u"itemId", item.get(u"id")},
                        {u"itemName", name ? *name : json::Value()},
                        {u"occurredAt", formatIsoTimestamp(occurredAt)},
                        {u"kind", kind},
                        {u"quantityDelta", q1 - q0},
                        {u"reservedDelta", r1 - r0},
                        {u"quantityAfter", q1},
                        {u"reservedAfter", r1},
                        {u"unitCostKopecks", unitCost},
                        {u"reason", reason},
                        {u"employee", employee}};
}

} // namespace

const QList<StockKind> &stockKinds()
{
    // The movement dialog stores the chosen kind as a position in this list, so reordering it also
    // changes which kind the dialog starts with.
    static const QList<StockKind> kinds{{receiptKind, QStringLiteral("Приход")},
                                        {writeoffKind, QStringLiteral("Списание")},
                                        {reserveKind, QStringLiteral("Резерв")},
                                        {releaseKind, QStringLiteral("Снять резерв")},
                                        {inventoryKind, QStringLiteral("Инвентаризация")}};
    return kinds;
}

std::optional<qint64> stockCount(const json::Value &value)
{
    if (value.isNull())
        return 0;
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    // Truncation goes towards zero: 2.9 becomes 2 and -2.9 becomes -2. The range is tested before
    // the cast, since casting a double that does not fit is undefined.
    const double truncated = std::trunc(value.toDouble());
    // -2^63 fits, 2^63 does not; both are exact doubles.
    if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(truncated);
}

StockOperationOutcome applyStockOperation(const QString &employee, const json::Object &item,
                                          Instant occurredAt, const json::Object &operation)
{
    const QString kind = operation.get(u"kind").toString();
    const std::optional<qint64> amount = stockCount(operation.get(u"amount"));
    const std::optional<qint64> q0 = stockCount(item.get(u"quantity"));
    const std::optional<qint64> r0 = stockCount(item.get(u"reserved"));
    if (!amount || !q0 || !r0)
        return {std::nullopt, invalidMovementMessage};

    // In 128 bits nothing wraps: a figure past 64 bits is seen as such and refused.
    Wide q1 = *q0;
    Wide r1 = *r0;
    if (kind == receiptKind)
        q1 = Wide(*q0) + *amount;
    else if (kind == writeoffKind)
        q1 = Wide(*q0) - *amount;
    else if (kind == reserveKind)
        r1 = Wide(*r0) + *amount;
    else if (kind == releaseKind)
        r1 = Wide(*r0) - *amount;
    else if (kind == inventoryKind)
        q1 = *amount;

    // With 10 on hand and 4 reserved, a write-off of 6 leaves 4 and passes, while one of 7 leaves
    // 3, less than the reserve, and is refused.
    if (q1 < 0 || r1 < 0 || r1 > q1)
        return {std::nullopt, invalidMovementMessage};
    // r1 needs no test of its own, as it lies between 0 and q1 by now. The differences do: from a
    // stored quantity of -1, a count of 2^63 - 1 fits but the change of 2^63 does not.
    if (!fits(q1) || !fits(q1 - *q0) || !fits(r1 - *r0))
        return {std::nullopt, quantityTooLargeMessage};

    json::Object updated = item.inserted(u"quantity", qint64(q1)).inserted(u"reserved", qint64(r1));
    const json::Value &newCost = operation.get(u"unitCostKopecks");
    if (kind == receiptKind && newCost.isNumber()) {
        const std::optional<qint64> cost = stockCount(newCost);
        if (!cost)
            return {std::nullopt, invalidMovementMessage};
        // Set before the cost is read back for the record, so a receipt with a new cost is
        // journalled at that cost and any other movement at the item's own.
        updated = updated.inserted(u"costKopecks", *cost);
    }
    // A cost that is missing or not a number is recorded as 0; the item keeps whatever it holds.
    const qint64 unitCost = stockCount(updated.get(u"costKopecks")).value_or(0);
    const json::Object movement = movementRecord(employee, item, occurredAt, kind, *q0, *r0, qint64(q1),
                                                 qint64(r1), unitCost, operation.get(u"reason").toString());
    return {StockOperationResult{updated, movement}, QString()};
}

} // namespace stock
