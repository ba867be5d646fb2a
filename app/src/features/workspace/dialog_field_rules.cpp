/*
 * Turns the text of a field into an error message or an amount of kopecks. Both amount checks go
 * through dialogAmountKopecks(), so they refuse the same texts.
 */
#include "dialog_field_rules.h"

#include "domain/money.h"

std::optional<qint64> dialogAmountKopecks(QStringView text)
{
    const std::optional<double> roubles = parseRoubles(text);
    if (!roubles || *roubles < 0)
        return std::nullopt;
    return roublesToKopecks(*roubles);
}

QString dialogFieldError(QStringView text, int minimumLength, bool validateAmount, bool emptyAmountAllowed)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() < minimumLength)
        return requiredFieldMessage;
    // An empty text gets this far only when minimumLength is 0; with emptyAmountAllowed it then
    // passes without being parsed.
    if (validateAmount && !(emptyAmountAllowed && trimmed.isEmpty()) && !dialogAmountKopecks(trimmed))
        return invalidAmountMessage;
    return {};
}

std::optional<qint64> moneyFieldKopecks(QStringView text)
{
    // The same number as any amount field: a value the record cannot hold is no value.
    return dialogAmountKopecks(text);
}

QString moneyFieldError(QStringView text)
{
    return moneyFieldKopecks(text) ? QString() : moneyFieldMessage;
}
