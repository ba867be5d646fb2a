/*
 * Defines the two fields of a new cashbox and turns them into a record, checking both again before
 * it is built.
 */
#include "cashbox_dialog_state.h"

#include "features/workspace/dialog_field_rules.h"
#include "payments_section.h"

void CashboxDialogState::readInputs(const json::Object &)
{
    defineField(nameKey, QString(), requiredTextRule(2));
    defineField(balanceKey, initialBalance, amountRule());
}

std::optional<json::Object> CashboxDialogState::cashboxAt(Instant now) const
{
    const QString name = text(nameKey);
    // The 2 must match the rule given in readInputs, or a name the field accepts could yield no
    // answer.
    if (!dialogFieldError(name, 2, false).isEmpty())
        return std::nullopt;
    const std::optional<qint64> kopecks = dialogAmountKopecks(text(balanceKey));
    if (!kopecks)
        return std::nullopt;
    return payments::cashboxRecord(name.trimmed(), *kopecks, now);
}

std::optional<json::Value> CashboxDialogState::buildAnswer() const
{
    // The clock is read only here; cashboxAt takes the instant as an argument, so a given instant
    // can be passed in.
    const std::optional<json::Object> cashbox = cashboxAt(currentInstant());
    return cashbox ? std::optional<json::Value>(*cashbox) : std::nullopt;
}
