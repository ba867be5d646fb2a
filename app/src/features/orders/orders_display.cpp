/*
 * Turns order data into what the screens show: status labels and colours, money and date text, and
 * the active, paid and overdue tests that the order filter also uses. The functions hold no
 * changing state, so the caller passes in the current moment and the dark flag. Statuses are
 * matched as exact text; an unknown one still gets a label and colours.
 */
#include "orders_display.h"

#include <QLocale>

#include <algorithm>

namespace orders {

// Falls back to the code itself, so a status missing from the table shows as raw text rather than
// blank.
QString statusLabel(QStringView status)
{
    for (const StatusLabel &entry : statusLabels) {
        if (entry.code == status)
            return entry.label.toString();
    }
    return status.toString();
}

// "ready", "completed", "cancelled" and unknown codes all count as inactive.
bool isActiveStatus(QStringView status)
{
    return status == u"new" || status == u"diagnostics" || status == u"waiting_approval" ||
           status == u"waiting_parts" || status == u"in_progress";
}

bool isPaid(const Order &order)
{
    // Overpayment counts as paid, and so does an order with nothing agreed and nothing paid, since
    // 0 >= 0.
    return order.paidKopecks() >= order.agreedAmountKopecks();
}

QString two(qint64 number)
{
    return QString::number(number).rightJustified(2, u'0');
}

// Works in whole kopecks, with no floating point: 123456789 gives "1 234 567,89 ₽" and -50 gives
// "-0,50 ₽".
QString formatMoney(qint64 kopecks)
{
    const bool negative = kopecks < 0;
    // Negative amounts never reach the screens; they keep their sign in front of the roubles.
    const quint64 magnitude = negative ? quint64(0) - quint64(kopecks) : quint64(kopecks);
    const QString digits = QString::number(magnitude / 100);
    QString roubles;
    roubles.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: for seven digits,
        // before positions 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            roubles += u' ';
        roubles += digits[i];
    }
    if (negative)
        roubles.prepend(u'-');
    const quint64 cents = magnitude % 100;
    if (cents == 0)
        return roubles + QStringLiteral(" ₽");
    // Padding matters here: 5 kopecks must read ",05", not ",5".
    return roubles + u',' + two(qint64(cents)) + QStringLiteral(" ₽");
}

QString formatDate(Instant moment)
{
    // The day is taken after conversion to local time; near midnight the unconverted date could be
    // a neighbouring day.
    const QDate date = toDateTime(moment).toLocalTime().date();
    return two(date.day()) + u'.' + two(date.month()) + u'.' + QString::number(date.year());
}

QString fallback(QStringView text)
{
    // Only the blank test trims; text that passes keeps its outer spaces.
    return text.trimmed().isEmpty() ? QStringLiteral("Не указан") : text.toString();
}

bool isOverdue(const Order &order, Instant now)
{
    const std::optional<Instant> deadline = order.deadlineAt();
    // A deadline equal to now is not yet overdue, and an order without a deadline never is.
    if (!deadline || !(*deadline < now))
        return false;
    const QStringView status = order.status();
    return status != u"completed" && status != u"cancelled" && status != u"ready";
}

// Returns the background first and the text colour second.
std::pair<QColor, QColor> statusPalette(QStringView status, bool dark)
{
    struct Row {
        QStringView status;
        QRgb lightBackground, lightText, darkBackground, darkText;
    };
    static constexpr std::array<Row, 7> rows{{
        {u"new", 0xFEF3F2, 0xB42318, 0x3B2023, 0xFFA39C},
        {u"diagnostics", 0xFFF6ED, 0xC4320A, 0x3A261D, 0xFF9C66},
        {u"waiting_approval", 0xFFFAEB, 0xB54708, 0x3A301A, 0xFFC764},
        {u"waiting_parts", 0xF4F3FF, 0x5925DC, 0x28233D, 0xBDB4FE},
        {u"in_progress", 0xEFF8FF, 0x175CD3, 0x172F40, 0x84CAFF},
        {u"ready", 0xECFDF3, 0x027A48, 0x16372A, 0x75E0A7},
        {u"completed", 0xF2F4F7, 0x344054, 0x2D2934, 0xC8C0CF},
    }};
    // "cancelled" and every unknown status.
    Row chosen{u"cancelled", 0xF2F4F7, 0x667085, 0x2D2934, 0xC8C0CF};
    const auto found =
        std::find_if(rows.begin(), rows.end(), [status](const Row &row) { return row.status == status; });
    if (found != rows.end())
        chosen = *found;
    if (dark)
        return {QColor::fromRgb(chosen.darkBackground), QColor::fromRgb(chosen.darkText)};
    return {QColor::fromRgb(chosen.lightBackground), QColor::fromRgb(chosen.lightText)};
}

} // namespace orders

// Runs in the same table order as statusLabelList(), so one index fits both lists.
QStringList OrdersDisplay::statusCodes()
{
    QStringList codes;
    for (const auto &entry : orders::statusLabels)
        codes << entry.code.toString();
    return codes;
}

QStringList OrdersDisplay::statusLabelList()
{
    QStringList labels;
    for (const auto &entry : orders::statusLabels)
        labels << entry.label.toString();
    return labels;
}
