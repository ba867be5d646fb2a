/*
 * Turns the snapshot's catalog into the section's view and holds the rules for writing a movement
 * back. stockSection goes through the catalog twice, first to count the items running low, then to
 * build a row for each entry with a tap callback where one applies. For a movement,
 * movementRefusal has to pass first; withStockMovement then puts the changed item and its journal
 * record into one new snapshot.
 */
#include "stock_section.h"

#include "domain/json_fields.h"
#include "stock_operation.h"

#include <utility>

namespace stock {

namespace {

const QString boxIcon = QStringLiteral("storageBox");

// A count as it is stored: 7 reads "7", 2.5 reads "2.5".
QString storedNumber(const json::Value &value)
{
    return QString::fromUtf8(json::serialize(value));
}

// a ≤ b for two JSON numbers; long double holds every 64-bit integer exactly.
bool notAbove(const json::Value &a, const json::Value &b)
{
    // Two integers are compared directly; a pair with a fraction in it, such as 2 and 2.5, takes
    // the wider path.
    if (a.isInt() && b.isInt())
        return a.toInt() <= b.toInt();
    const auto wide = [](const json::Value &v) {
        return v.isInt() ? static_cast<long double>(v.toInt()) : static_cast<long double>(v.toDouble());
    };
    return wide(a) <= wide(b);
}

} // namespace

// An item exactly at its reorder point is already low: 5 on hand with a point of 5 counts, 6 does
// not. An entry where either figure is missing or not a number is not counted.
bool stockIsLow(const json::Value &entry)
{
    if (!entry.isObject())
        return false;
    const json::Object object = entry.toObject();
    const json::Value &quantity = object.get(u"quantity");
    const json::Value &reorderPoint = object.get(u"reorderPoint");
    return quantity.isNumber() && reorderPoint.isNumber() && notAbove(quantity, reorderPoint);
}

OverviewRow stockRow(const json::Value &entry, std::function<void()> onTap)
{
    const json::Object object = entry.toObject();
    const QString title = fields::mapString(object, u"name", QStringLiteral("Складская позиция"));
    const json::Value &quantity = object.get(u"quantity");
    const json::Value &reserved = object.get(u"reserved");
    // Without a numeric quantity the reserve is not shown either; with one, a missing reserve
    // reads "0".
    const QString subtitle = quantity.isNumber()
                                 ? QStringLiteral("Остаток: ") + storedNumber(quantity) +
                                       QStringLiteral(" · резерв: ") +
                                       (reserved.isNumber() ? storedNumber(reserved) : QStringLiteral("0"))
                                 : QStringLiteral("Остаток не указан");
    return {title, subtitle, boxIcon, std::move(onTap), fields::recordId(entry)};
}

SectionView stockSection(const Workspace &workspace, std::function<void()> add,
                         std::function<void(json::Value)> change)
{
    SectionView view;
    view.icon = boxIcon;
    view.subtitle = QStringLiteral("Каталог запчастей и материалов");
    view.emptyText = QStringLiteral("Складской каталог пуст");
    const json::Array entries = fields::snapshotList(workspace.snapshot(), catalogKey);
    qsizetype low = 0;
    for (const json::Value &entry : entries) {
        if (stockIsLow(entry))
            ++low;
    }
    // The first figure counts every catalog entry, including those that are not objects and cannot
    // be tapped.
    view.metrics = {{QStringLiteral("Позиций"), QString::number(entries.size())},
                    {QStringLiteral("Заканчиваются"), QString::number(low)}};
    view.actions = {{QStringLiteral("Добавить позицию"), QStringLiteral("addBox"), std::move(add)}};
    view.rows.reserve(entries.size());
    for (const json::Value &entry : entries) {
        std::function<void()> onTap;
        // Otherwise onTap stays empty. The lambda holds its own copies of `change` and `entry`,
        // because the row is tapped long after this function has returned.
        if (change && entry.isObject())
            onTap = [change, entry] {
                change(entry);
            };
        view.rows.append(stockRow(entry, std::move(onTap)));
    }
    return view;
}

std::optional<QString> movementRefusal(const json::Value &entry)
{
    if (!entry.isObject())
        return QStringLiteral("Позицию нельзя изменить: неизвестный формат");
    const json::Object object = entry.toObject();
    // Without an "id" the changed item could not find its place, or would take another's.
    const json::Value *id = object.find(u"id");
    if (!id || id->isNull())
        return QStringLiteral("Позицию нельзя изменить: у неё нет идентификатора");
    // movementApplied dereferences both counts once this function has let an item through, so both
    // must stay covered here. An absent count reads as 0 and passes.
    if (!stockCount(object.get(u"quantity")) || !stockCount(object.get(u"reserved")))
        return QStringLiteral("Позицию нельзя изменить: остаток записан в неизвестном формате");
    return std::nullopt;
}

// Builds a new snapshot and leaves the given one as it is. The catalog keeps its order, with the
// changed item in the place of the old one.
json::Object withStockMovement(const json::Object &snapshot, const json::Value &id, const json::Object &item,
                               const json::Object &movement)
{
    const json::Array entries = fields::snapshotList(snapshot, catalogKey);
    json::ArrayBuilder catalog(entries.size());
    for (const json::Value &entry : entries) {
        // contains() comes first so that an entry without an "id" is never taken for a match.
        const bool moved =
            entry.isObject() && entry.toObject().contains(u"id") && entry.toObject().get(u"id") == id;
        catalog.append(moved ? json::Value(item) : entry);
    }
    const json::Array journal = fields::snapshotList(snapshot, movementsKey);
    // The catalog and the journal change in the same result, so the stock figures and the record
    // explaining them cannot be saved apart.
    return snapshot.inserted(catalogKey, catalog.build()).inserted(movementsKey, journal.prepended(movement));
}

} // namespace stock
