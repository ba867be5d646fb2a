#include "stock_movement_dialog_state.h"

#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders_page_state.h"
#include "stock_fields.h"
#include "stock_operation.h"

json::Object StockMovementDialogState::makeInputs(const json::Object &item)
{
    return json::Object{{u"item", item}};
}

void StockMovementDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    open(DialogHost::unwrap(inputs).value_or(json::Value()).toObject().get(u"item").toObject());
    emit inputsChanged();
}

void StockMovementDialogState::open(const json::Object &item)
{
    m_title = OrdersPageState::mapString(item, u"name", QStringLiteral("Складское движение"));
    // The handler refuses items whose counts cannot be read; missing ones are 0.
    m_quantity = stock::stockCount(item.get(u"quantity")).value_or(0);
    m_reserved = stock::stockCount(item.get(u"reserved")).value_or(0);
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

QString StockMovementDialogState::kind() const
{
    return stock::stockKinds()[m_kindIndex].code;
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

void StockMovementDialogState::setText(QString &field, const QString &text)
{
    if (field == text)
        return;
    field = text;
    emit textsChanged();
}

void StockMovementDialogState::chooseKind(int index)
{
    if (index < 0 || index >= stock::stockKinds().size())
        return;
    if (index != m_kindIndex) {
        m_kindIndex = index;
        emit kindChanged();
    }
    validate();
}

bool StockMovementDialogState::validate()
{
    m_amountError = stock::validateAmount(kind(), m_quantity, m_reserved, m_amount);
    // Only a shown cost counts; an empty one keeps the item's cost.
    m_costError = costShown() && !m_cost.trimmed().isEmpty() ? moneyFieldError(m_cost) : QString();
    m_reasonError = dialogFieldError(m_reason, 2, false);
    emit errorsChanged();
    return m_amountError.isEmpty() && m_costError.isEmpty() && m_reasonError.isEmpty();
}

std::optional<json::Object> StockMovementDialogState::buildOperation()
{
    if (!validate())
        return std::nullopt;
    json::Object operation{
        {u"kind", kind()}, {u"amount", *stock::parseWholeNumber(m_amount)}, {u"reason", m_reason.trimmed()}};
    if (costShown() && !m_cost.trimmed().isEmpty())
        operation = operation.inserted(u"unitCostKopecks", *moneyFieldKopecks(m_cost));
    return operation;
}

QVariant StockMovementDialogState::operation()
{
    const std::optional<json::Object> built = buildOperation();
    return built ? DialogHost::wrap(*built) : QVariant();
}
