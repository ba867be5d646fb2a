/*
 * Runs the form for one stock movement. readInputs takes the item's name and its two counts, and
 * the amount rule compares the typed text with those counts under the chosen kind. The amount
 * rule, the cost rule, the amount label and the visibility of the cost all depend on that kind, so
 * choosing one checks the whole form again. buildAnswer only describes the operation; the new
 * stock figures are worked out elsewhere, by applyStockOperation.
 */
#include "stock_movement_dialog_state.h"

#include "domain/json_fields.h"
#include "features/workspace/dialog_field_rules.h"
#include "stock_fields.h"
#include "stock_operation.h"

// The key "item" must match the one readInputs looks up.
json::Object StockMovementDialogState::makeInputs(const json::Object &item)
{
    return json::Object{{u"item", item}};
}

void StockMovementDialogState::readInputs(const json::Object &inputs)
{
    const json::Object item = inputs.get(u"item").toObject();
    m_title = fields::mapString(item, u"name", QStringLiteral("Складское движение"));
    // The handler refuses items whose counts cannot be read; missing ones are 0.
    m_quantity = stock::stockCount(item.get(u"quantity")).value_or(0);
    m_reserved = stock::stockCount(item.get(u"reserved")).value_or(0);
    // The kind is defined before the amount and the cost because their rules read it through
    // kind(), and the counts above are set first for the same reason. Index 0 is a receipt.
    defineField(kindKey, 0);
    defineField(amountKey, QStringLiteral("1"),
                [this](const QVariant &value) { return amountError(value.toString()); });
    defineField(costKey, QString(), [this](const QVariant &value) { return costError(value.toString()); });
    defineField(reasonKey, QString(), requiredTextRule(2));
    emit kindChanged();
}

QString StockMovementDialogState::amountError(const QString &text) const
{
    return stock::validateAmount(kind(), m_quantity, m_reserved, text);
}

QString StockMovementDialogState::costError(const QString &text) const
{
    // Only a shown cost counts; an empty one keeps the item's cost.
    return costShown() && !text.trimmed().isEmpty() ? moneyFieldError(text) : QString();
}

QString StockMovementDialogState::balance() const
{
    return QStringLiteral("Остаток: ") + QString::number(m_quantity) + QStringLiteral(" · резерв: ") +
           QString::number(m_reserved);
}

QStringList StockMovementDialogState::kindLabels()
{
    QStringList labels;
    for (const stock::StockKind &kind : stock::stockKinds())
        labels << kind.label;
    return labels;
}

// An index outside the list gives an empty code, which equals none of the kinds, so the cost field
// stays hidden and the amount has its general label.
QString StockMovementDialogState::kind() const
{
    const int index = kindIndex();
    return index >= 0 && index < stock::stockKinds().size() ? stock::stockKinds()[index].code : QString();
}

QString StockMovementDialogState::amountLabel() const
{
    return kind() == stock::inventoryKind ? QStringLiteral("Фактический остаток *")
                                          : QStringLiteral("Количество *");
}

bool StockMovementDialogState::costShown() const
{
    return kind() == stock::receiptKind;
}

void StockMovementDialogState::chooseKind(int index)
{
    if (index < 0 || index >= stock::stockKinds().size())
        return;
    // Picking the current kind again sends no signal, but the fields are still checked below.
    if (index != kindIndex()) {
        resetValue(kindKey, index);
        emit kindChanged();
    }
    validate();
}

std::optional<json::Object> StockMovementDialogState::operation() const
{
    const QString amountText = text(amountKey);
    const QString costText = text(costKey);
    const QString reason = text(reasonKey);
    // A cost typed for a receipt and left behind does not block another kind: costError passes it
    // while the field is hidden, and the test further down leaves it out of the operation.
    if (!amountError(amountText).isEmpty() || !costError(costText).isEmpty() ||
        !dialogFieldError(reason, 2, false).isEmpty())
        return std::nullopt;
    // The amount can be dereferenced because validateAmount has already turned away text that is
    // not a whole number.
    json::Object operation{
        {u"kind", kind()}, {u"amount", *stock::parseWholeNumber(amountText)}, {u"reason", reason.trimmed()}};
    if (costShown() && !costText.trimmed().isEmpty())
        operation = operation.inserted(u"unitCostKopecks", *moneyFieldKopecks(costText));
    return operation;
}

std::optional<json::Value> StockMovementDialogState::buildAnswer() const
{
    const std::optional<json::Object> built = operation();
    return built ? std::optional<json::Value>(*built) : std::nullopt;
}
