#pragma once

// The rules of the stock dialogs' number fields: whole numbers for counts, the movement amount
// checked against the item's stock.

#include <QString>
#include <QStringView>

#include <optional>

namespace stock {

inline const QString integerFieldMessage = QStringLiteral("Целое число от 0");

// The trimmed text as a whole number with an optional sign, ASCII digits only. Nothing for any
// other text, and for digits beyond the 64-bit range: a count that cannot be stored is not one.
std::optional<qint64> parseWholeNumber(QStringView text);

// A count field ("Остаток *", "Минимум *"): "" for a whole number ≥ 0, else "Целое число от 0".
QString integerFieldError(QStringView text);

// The movement amount of `kind` on an item holding `quantity` with `reserved` of it reserved;
// the first rule that applies gives the message, "" when the amount is valid:
// not a whole number ≥ 0; zero for any kind but a stock count; a write-off or reserve beyond what
// is available; a release beyond the reserve; a stock count below the reserve or unchanged.
QString validateAmount(const QString &kind, qint64 quantity, qint64 reserved, QStringView text);

} // namespace stock
