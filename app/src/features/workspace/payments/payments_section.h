#pragma once

// The section "Кассы и платежи": a cash book kept in the snapshot lists "cashboxes" and
// "payments", and the records this screen writes into them. Recording a payment is one edit of
// three lists at once: the payment goes first, the cashbox balance moves, and an income tied to
// an order raises that order's paid amount.

#include "domain/date_time.h"
#include "domain/workspace.h"
#include "features/workspace/section_view.h"
#include "features/workspace/workspace_change.h"
#include "json.h"

#include <QString>

#include <functional>
#include <optional>

namespace payments {

inline const QString sectionTitle = QStringLiteral("Кассы и платежи");
inline const QString paymentsKey = QStringLiteral("payments");
inline const QString cashboxesKey = QStringLiteral("cashboxes");
inline const QString ordersKey = QStringLiteral("orders");

inline const QString incomeDirection = QStringLiteral("income");
inline const QString expenseDirection = QStringLiteral("expense");

inline const QString noCashboxNotice = QStringLiteral("Сначала создайте кассу");
inline const QString cashboxCreatedNotice = QStringLiteral("Касса создана");
inline const QString paymentSavedNotice = QStringLiteral("Платёж сохранён и отражён в кассе");
// A balance or a paid amount that would leave 64 bits: stored, it would wrap round to a wrong
// figure (a negative paid amount makes the whole workspace unreadable).
inline const QString outOfRangeNotice =
    QStringLiteral("Платёж не сохранён: остаток кассы или оплата заказа выходит за допустимые пределы");

// The title is the entry's trimmed "basis" (else "Платёж"), the subtitle its "amountKopecks"
// as money (a fraction dropped; "Сумма не указана" when it is not a number). The direction is
// not shown. An entry that is not an object reads as an empty one. Never tappable.
OverviewRow paymentRow(const json::Value &entry);

// The metrics "Платежей" (every entry of "payments") and "Получено" (the orders' paid total),
// the actions "Новый платёж" and "Добавить кассу", and a row per payment in list order. Empty
// handlers leave their buttons disabled.
SectionView paymentsSection(const Workspace &workspace, std::function<void()> addPayment,
                            std::function<void()> addCashbox);

// The cashboxes a payment can go to, in list order: the entries that are objects with a "name"
// that is text with something in it. A payment refers to its cashbox by that name, so an entry
// without one could never be found again.
json::Array offeredCashboxes(const json::Object &snapshot);

// A whole number of kopecks as a record holds it: an integer as it is, any other number with its
// fraction dropped, anything that is not a number 0. Nothing for a number beyond 64 bits.
std::optional<qint64> storedKopecks(const json::Value *value);

// {"id": "cashbox-<stamp of now>", "name", "balanceKopecks"}.
json::Object cashboxRecord(const QString &name, qint64 balanceKopecks, Instant now);

// Whether the payments of `snapshot` hold one with the "id" of `payment` already.
bool holdsPayment(const json::Object &snapshot, const json::Object &payment);
// Whether a cashbox of `snapshot` has the name `payment` names.
bool holdsCashboxOf(const json::Object &snapshot, const json::Object &payment);

// `snapshot` with `payment` recorded: first in "payments"; every cashbox named as its "cashbox"
// gets "balanceKopecks" raised by an income and lowered by an expense (a missing balance counts
// as 0); on an income with "orderNumber", every order of that number gets "paidKopecks" raised
// and "updatedAt" set to the payment's "occurredAt". Changed records keep their keys in order;
// everything else goes back as it was. Nothing when a balance or a paid amount would leave the
// 64-bit range, or when the payment has no whole, non-negative "amountKopecks". `written`, when
// given, gets the records changed that carry a text "id": the payment, the cashboxes and the
// orders.
std::optional<json::Object> withPayment(const json::Object &snapshot, const json::Object &payment,
                                        QList<change::Written> *written = nullptr);

} // namespace payments
