#include "cashbox_dialog_state.h"

#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"
#include "payments_section.h"

std::optional<json::Object> CashboxDialogState::record(const QString &name, const QString &balance,
                                                       Instant now)
{
    if (!dialogFieldError(name, nameMinimumLength(), false).isEmpty())
        return std::nullopt;
    const std::optional<qint64> kopecks = dialogAmountKopecks(balance);
    if (!kopecks)
        return std::nullopt;
    return payments::cashboxRecord(name.trimmed(), *kopecks, now);
}

QVariant CashboxDialogState::result(const QString &name, const QString &balance)
{
    const std::optional<json::Object> cashbox = record(name, balance, currentInstant());
    return cashbox ? DialogHost::wrap(*cashbox) : QVariant();
}
