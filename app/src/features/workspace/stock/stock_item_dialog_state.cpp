/*
 * Holds the form for a new catalog item and turns its texts into a JSON object. readInputs gives
 * each field its start value and, where there is one, its rule; the view then edits the texts.
 * buildAnswer passes the current time to itemAt, which parses the fields again and returns either
 * a complete item or nothing. The type is kept as an index into one fixed table, which supplies
 * both the labels shown and the code saved.
 */
#include "stock_item_dialog_state.h"

#include "domain/identifiers.h"
#include "features/workspace/dialog_field_rules.h"
#include "stock_fields.h"

#include <array>

namespace {

struct ItemType {
    const char16_t *code;
    const char16_t *label;
};

// The position here is the number stored under typeKey, so the labels, the chosen index and the
// saved code all depend on this order. Index 0 shows "Запчасть" and is saved as "part".
constexpr std::array<ItemType, 3> itemTypes{
    {{u"part", u"Запчасть"}, {u"product", u"Товар"}, {u"consumable", u"Расходник"}}};

QString countRule(const QVariant &value)
{
    return stock::integerFieldError(value.toString());
}

QString moneyRule(const QVariant &value)
{
    return moneyFieldError(value.toString());
}

} // namespace

void StockItemDialogState::readInputs(const json::Object &)
{
    const QString zero = QStringLiteral("0");
    defineField(nameKey, QString(), requiredTextRule(2));
    defineField(categoryKey, QStringLiteral("Запчасти"), requiredTextRule(1));
    defineField(typeKey, 0);
    defineField(skuKey, QString());
    defineField(quantityKey, zero, countRule);
    defineField(reorderPointKey, zero, countRule);
    defineField(costKey, zero, moneyRule);
    defineField(priceKey, zero, moneyRule);
    // The index was set by defineField and not by chooseType, so the signal has to be sent here
    // for views bound to typeIndex.
    emit typeChanged();
}

QStringList StockItemDialogState::typeLabels()
{
    QStringList labels;
    for (const ItemType &type : itemTypes)
        labels << QString::fromUtf16(type.label);
    return labels;
}

void StockItemDialogState::chooseType(int index)
{
    // Valid indexes are 0 to 2. Choosing the current type again also ends here, so typeChanged is
    // sent only for a real change.
    if (index < 0 || index >= int(itemTypes.size()) || index == typeIndex())
        return;
    resetValue(typeKey, index);
    emit typeChanged();
}

std::optional<json::Object> StockItemDialogState::itemAt(Instant now) const
{
    const QString name = text(nameKey);
    const QString category = text(categoryKey);
    const std::optional<qint64> quantity = stock::parseWholeNumber(text(quantityKey));
    const std::optional<qint64> reorderPoint = stock::parseWholeNumber(text(reorderPointKey));
    const std::optional<qint64> cost = moneyFieldKopecks(text(costKey));
    const std::optional<qint64> price = moneyFieldKopecks(text(priceKey));
    const int type = typeIndex();
    // parseWholeNumber accepts a sign, so "-5" parses and must be turned away here. Past this test
    // each optional holds a value and `type` is a valid position in the table, which the code
    // below relies on.
    if (!dialogFieldError(name, 2, false).isEmpty() || !dialogFieldError(category, 1, false).isEmpty() ||
        !quantity || *quantity < 0 || !reorderPoint || *reorderPoint < 0 || !cost || !price || type < 0 ||
        type >= int(itemTypes.size()))
        return std::nullopt;
    // A new item starts with nothing reserved, so with a quantity of at least 0 it already meets 0
    // ≤ reserved ≤ quantity, which later movements must keep.
    return json::Object{{u"id", makeId(IdPrefix::catalog, idStamp(now))},
                        {u"sku", text(skuKey).trimmed()},
                        {u"barcode", u""},
                        {u"name", name.trimmed()},
                        {u"kind", QStringView(itemTypes[std::size_t(type)].code)},
                        {u"category", category.trimmed()},
                        {u"unit", u"шт."},
                        {u"location", u"Основной склад"},
                        {u"supplier", u""},
                        {u"quantity", *quantity},
                        {u"reserved", 0},
                        {u"reorderPoint", *reorderPoint},
                        {u"costKopecks", *cost},
                        {u"priceKopecks", *price},
                        {u"active", true}};
}

std::optional<json::Value> StockItemDialogState::buildAnswer() const
{
    const std::optional<json::Object> item = itemAt(currentInstant());
    return item ? std::optional<json::Value>(*item) : std::nullopt;
}
