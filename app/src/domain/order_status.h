#pragma once

// The order statuses the client knows: code, label, whether the order is still being worked on,
// whether it is finished with, and its badge colours. One table serves the dashboard, the order
// dialogs, the reports and the CSV exchange. A stored order may carry any other non-blank status.

#include <QRgb>
#include <QStringView>

#include <array>
#include <optional>

struct OrderStatus {
    QStringView code;
    QStringView label;
    // Counted as "active" on the dashboard and in the reports.
    bool active;
    // Ready, completed or cancelled: a passed deadline no longer makes it overdue.
    bool closed;
    QRgb lightBackground, lightText, darkBackground, darkText;
};

// In the order every drop-down and report offers them.
inline constexpr std::array<OrderStatus, 8> orderStatuses{{
    {u"new", u"Новый", true, false, 0xFEF3F2, 0xB42318, 0x3B2023, 0xFFA39C},
    {u"diagnostics", u"Диагностика", true, false, 0xFFF6ED, 0xC4320A, 0x3A261D, 0xFF9C66},
    {u"waiting_approval", u"На согласовании", true, false, 0xFFFAEB, 0xB54708, 0x3A301A, 0xFFC764},
    {u"waiting_parts", u"Ждём запчасть", true, false, 0xF4F3FF, 0x5925DC, 0x28233D, 0xBDB4FE},
    {u"in_progress", u"В работе", true, false, 0xEFF8FF, 0x175CD3, 0x172F40, 0x84CAFF},
    {u"ready", u"Готов", false, true, 0xECFDF3, 0x027A48, 0x16372A, 0x75E0A7},
    {u"completed", u"Исполнен", false, true, 0xF2F4F7, 0x344054, 0x2D2934, 0xC8C0CF},
    {u"cancelled", u"Отменён", false, true, 0xF2F4F7, 0x667085, 0x2D2934, 0xC8C0CF},
}};

// The codes alone, in the same order.
inline constexpr std::array<QStringView, 8> orderStatusCodes = [] {
    std::array<QStringView, 8> codes{};
    for (std::size_t i = 0; i < orderStatuses.size(); ++i)
        codes[i] = orderStatuses[i].code;
    return codes;
}();

// The entry of a known code; nothing for any other status.
const OrderStatus *findOrderStatus(QStringView code);
bool isOrderStatusCode(QStringView status);
