#pragma once

// The checks of the dialog fields, run by the dialog states when a dialog is confirmed.

#include <QString>
#include <QStringView>

#include <optional>

inline const QString requiredFieldMessage = QStringLiteral("Обязательное поле");
inline const QString invalidAmountMessage = QStringLiteral("Укажите корректную сумму");

// "" when the field is valid. The text is trimmed; shorter than minimumLength gives
// "Обязательное поле". An amount field then needs a decimal number ("," read as ".") that is not
// below 0; texts for infinity or not-a-number, and amounts whose kopecks do not fit 64 bits, are
// refused too: a record can only hold whole kopecks. With emptyAmountAllowed an empty amount
// passes (it counts as 0), as in the new-order dialog.
QString dialogFieldError(QStringView text, int minimumLength, bool validateAmount,
                         bool emptyAmountAllowed = false);

// The kopecks of an amount that passes the amount check; nothing for any other text.
std::optional<qint64> dialogAmountKopecks(QStringView text);

// The money fields of the stock dialogs (a cost, a price): a decimal number of roubles ("," read
// as ".") not below 0, whose kopecks fit 64 bits; texts for infinity or not-a-number are refused.
inline const QString moneyFieldMessage = QStringLiteral("Укажите сумму от 0");
// The kopecks of the field's text, rounded half away from zero; nothing for any text the field
// refuses.
std::optional<qint64> moneyFieldKopecks(QStringView text);
// "" when the text is a valid amount, else "Укажите сумму от 0".
QString moneyFieldError(QStringView text);
