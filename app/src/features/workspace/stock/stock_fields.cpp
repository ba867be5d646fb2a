/*
 * Parses whole numbers from text and picks the message for an amount that an operation cannot
 * take. integerFieldError and validateAmount both read through parseWholeNumber, so they accept
 * the same spellings, and both return an empty string when the text is acceptable.
 */
#include "stock_fields.h"

#include "stock_operation.h"

namespace stock {

namespace {

// q − r in decimal, also for an item that breaks the invariant, where it may not fit 64 bits.
QString available(qint64 quantity, qint64 reserved)
{
    __int128 value = static_cast<__int128>(quantity) - reserved;
    const bool negative = value < 0;
    QString digits;
    do {
        const int digit = int(value % 10);
        // The remainder takes the sign of the dividend, so each digit is negated by itself: -12
        // yields -2, then -1, and prints "-12". The loop body runs at least once, so zero prints
        // "0".
        digits.prepend(QChar(u'0' + (negative ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    return negative ? QStringLiteral("-") + digits : digits;
}

} // namespace

std::optional<qint64> parseWholeNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    if (i == trimmed.size())
        return std::nullopt;
    // Past the sign only ASCII digits pass: "+7" gives 7, "1 000" gives nothing.
    for (qsizetype k = i; k < trimmed.size(); ++k) {
        if (trimmed[k] < u'0' || trimmed[k] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Fails for digits beyond 64 bits, such as 9223372036854775808.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString integerFieldError(QStringView text)
{
    const std::optional<qint64> value = parseWholeNumber(text);
    return value && *value >= 0 ? QString() : integerFieldMessage;
}

QString validateAmount(const QString &kind, qint64 quantity, qint64 reserved, QStringView text)
{
    const std::optional<qint64> amount = parseWholeNumber(text);
    if (!amount || *amount < 0)
        return QStringLiteral("Введите целое число от 0");
    const qint64 a = *amount;
    // Zero is a valid counted stock but not a valid amount to move.
    if (kind != inventoryKind && a == 0)
        return QStringLiteral("Количество должно быть больше нуля");
    // In 128 bits: an item that breaks the invariant must not wrap the figures shown.
    const __int128 free = static_cast<__int128>(quantity) - reserved;
    // With quantity 10 and reserved 4, 6 passes and 7 is refused.
    if (kind == writeoffKind && a > free)
        return QStringLiteral("Доступно для списания: ") + available(quantity, reserved);
    if (kind == reserveKind && a > free)
        return QStringLiteral("Доступно для резерва: ") + available(quantity, reserved);
    if (kind == releaseKind && a > reserved)
        return QStringLiteral("В резерве только ") + QString::number(reserved);
    // Here the amount is the new total, not a difference, so it is held against the reserve and
    // the old quantity.
    if (kind == inventoryKind && a < reserved)
        return QStringLiteral("Остаток не может быть меньше резерва: ") + QString::number(reserved);
    if (kind == inventoryKind && a == quantity)
        return QStringLiteral("Фактический остаток не изменился");
    return {};
}

} // namespace stock
