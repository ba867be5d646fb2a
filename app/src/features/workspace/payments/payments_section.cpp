/*
 * Builds the payments screen from the snapshot's JSON lists and works out the snapshot that
 * recording a payment leads to. Snapshots are never changed in place: each edit returns a new one,
 * or nothing when a figure would not fit. A save must ask holdsPayment and holdsCashboxOf about
 * the current snapshot before withPayment, which itself looks neither for a repeated payment nor
 * for a missing cashbox. Cashboxes are matched by name, orders by number, and money is counted in
 * whole kopecks.
 */
#include "payments_section.h"

#include "domain/identifiers.h"
#include "domain/json_fields.h"
#include "domain/money.h"

#include <QtNumeric>

#include <cmath>
#include <limits>
#include <utility>

namespace payments {

namespace {

const QString paymentIcon = QStringLiteral("banknotes");

// 2^63: every double below it in magnitude converts to 64 bits.
constexpr double int64Bound = 9223372036854775808.0;

// The "number" of an order entry when it is a whole number.
std::optional<qint64> orderNumberOf(const json::Value &value)
{
    // Integers are taken directly, since a double cannot hold every whole number above 2^53.
    if (value.isInt())
        return value.toInt();
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Written as a negated range so that NaN, which fails every comparison, is rejected before the
    // cast. 12.0 gives 12; 12.5 gives nothing.
    if (!(number >= -int64Bound && number < int64Bound) || std::trunc(number) != number)
        return std::nullopt;
    return qint64(number);
}

// Notes a changed record of the list under `key` that can be found again by its id.
void noteWritten(QList<change::Written> *written, const QString &key, const json::Object &record)
{
    const json::Value &id = record.get(u"id");
    if (written && id.isString())
        written->append({change::RecordRef{key, id.toString()}, record});
}

// The paid total of the orders. Each paid amount fits 64 bits, their sum may not: it stops at the
// largest figure instead of wrapping round to a negative one.
qint64 receivedTotal(const Workspace &workspace)
{
    // This adds up what the orders hold as paid, not the payments list, so an expense or an income
    // without an order does not alter "Получено".
    qint64 total = 0;
    for (const Order &order : workspace.orders()) {
        if (qAddOverflow(total, order.paidKopecks(), &total))
            return std::numeric_limits<qint64>::max();
    }
    return total;
}

} // namespace

OverviewRow paymentRow(const json::Value &entry)
{
    const json::Object object = entry.toObject();
    const QString title = fields::mapString(object, u"basis", QStringLiteral("Платёж"));
    // Stays for a missing amount as well. The isNumber() check has to come before storedKopecks,
    // which reads a missing value as 0 and would show it as a real sum.
    QString subtitle = QStringLiteral("Сумма не указана");
    if (const json::Value *amount = object.find(u"amountKopecks"); amount && amount->isNumber()) {
        // A number beyond 64 bits is not an amount this screen can show either.
        if (const std::optional<qint64> kopecks = storedKopecks(amount))
            subtitle = formatMoney(*kopecks);
    }
    // The id may be empty or repeated here; Section::build replaces it in that case.
    return {title, subtitle, paymentIcon, {}, fields::recordId(entry)};
}

SectionView paymentsSection(const Workspace &workspace, std::function<void()> addPayment,
                            std::function<void()> addCashbox)
{
    SectionView view;
    view.icon = QStringLiteral("paymentCard");
    view.subtitle = QStringLiteral("Платежи и движение денег");
    view.emptyText = QStringLiteral("Платежей пока нет");
    const json::Array entries = fields::snapshotList(workspace.snapshot(), paymentsKey);
    view.metrics = {{QStringLiteral("Платежей"), QString::number(entries.size())},
                    {QStringLiteral("Получено"), formatMoney(receivedTotal(workspace))}};
    view.actions = {{QStringLiteral("Новый платёж"), QStringLiteral("addCard"), std::move(addPayment)},
                    {QStringLiteral("Добавить кассу"), QStringLiteral("wallet"), std::move(addCashbox)}};
    view.rows.reserve(entries.size());
    for (const json::Value &entry : entries)
        view.rows.append(paymentRow(entry));
    return view;
}

json::Array offeredCashboxes(const json::Object &snapshot)
{
    json::ArrayBuilder offered;
    for (const json::Value &entry : fields::snapshotList(snapshot, cashboxesKey)) {
        if (!entry.isObject())
            continue;
        const json::Value &name = entry.toObject().get(u"name");
        // Trimming serves the test alone: the entry is offered with its name untouched, because
        // later lookups compare names exactly. A name of spaces only is left out.
        if (name.isString() && !name.toStringView().trimmed().isEmpty())
            offered.append(entry);
    }
    return offered.build();
}

std::optional<qint64> storedKopecks(const json::Value *value)
{
    // A null pointer is what a lookup of an absent key passes in, so a record without the field
    // starts from 0.
    if (!value || !value->isNumber())
        return 0;
    if (value->isInt())
        return value->toInt();
    // Truncation goes towards zero: 199.9 becomes 199 and -199.9 becomes -199.
    const double number = std::trunc(value->toDouble());
    // NaN fails this test too. Casting a double outside the range to qint64 would be undefined
    // behaviour.
    if (!(number > -int64Bound && number < int64Bound))
        return std::nullopt;
    return qint64(number);
}

json::Object cashboxRecord(const QString &name, qint64 balanceKopecks, Instant now)
{
    return json::Object{{u"id", makeId(IdPrefix::cashbox, idStamp(now))},
                        {u"name", name},
                        {u"balanceKopecks", balanceKopecks}};
}

bool holdsPayment(const json::Object &snapshot, const json::Object &payment)
{
    const json::Value &id = payment.get(u"id");
    // Records are looked up by a text id, so a payment without one counts as not held.
    if (!id.isString())
        return false;
    return change::findRecord(snapshot, change::RecordRef{paymentsKey, id.toString()}).isObject();
}

bool holdsCashboxOf(const json::Object &snapshot, const json::Object &payment)
{
    const json::Value &cashbox = payment.get(u"cashbox");
    for (const json::Value &entry : fields::snapshotList(snapshot, cashboxesKey)) {
        // The name must be text before it is compared; otherwise a nameless entry could match a
        // payment that names no cashbox.
        if (entry.isObject() && entry.toObject().get(u"name").isString() &&
            entry.toObject().get(u"name") == cashbox)
            return true;
    }
    return false;
}

std::optional<json::Object> withPayment(const json::Object &snapshot, const json::Object &payment,
                                        QList<change::Written> *written)
{
    // Collected apart from `written`, which is extended only on success, so a refused payment
    // leaves the caller's list as it was.
    QList<change::Written> changed;
    const json::Value &amountValue = payment.get(u"amountKopecks");
    // Zero passes. A negative amount would turn an income into a withdrawal, and the direction
    // alone decides the sign.
    if (!amountValue.isInt() || amountValue.toInt() < 0)
        return std::nullopt;
    const qint64 amount = amountValue.toInt();
    // Any direction other than "income" is treated as an expense from here on.
    const bool income = payment.get(u"direction").toStringView() == incomeDirection;
    const json::Value &cashbox = payment.get(u"cashbox");

    // Cashboxes are found by name, and every one of that name moves.
    const json::Array cashboxes = fields::snapshotList(snapshot, cashboxesKey);
    json::ArrayBuilder movedCashboxes(cashboxes.size());
    for (const json::Value &entry : cashboxes) {
        if (!entry.isObject() || !entry.toObject().get(u"name").isString() ||
            entry.toObject().get(u"name") != cashbox) {
            movedCashboxes.append(entry);
            continue;
        }
        const json::Object box = entry.toObject();
        const std::optional<qint64> old = storedKopecks(box.find(u"balanceKopecks"));
        qint64 balance = 0;
        // From 1000, an amount of 300 gives 1300 for an income and 700 for an expense. A balance
        // may go below zero: 100 less 300 is -200. Only leaving 64 bits refuses the payment, and
        // then the whole edit is dropped, including cashboxes already moved.
        if (!old || (income ? qAddOverflow(*old, amount, &balance) : qSubOverflow(*old, amount, &balance)))
            return std::nullopt;
        const json::Object moved = box.inserted(u"balanceKopecks", balance);
        movedCashboxes.append(moved);
        noteWritten(&changed, cashboxesKey, moved);
    }

    json::Object next =
        snapshot.inserted(paymentsKey, fields::snapshotList(snapshot, paymentsKey).prepended(payment));
    // Both lists go into the same new snapshot, so the payment and the balance it moved are saved
    // together.
    next = next.inserted(cashboxesKey, movedCashboxes.build());

    noteWritten(&changed, paymentsKey, payment);

    const json::Value *orderNumber = payment.find(u"orderNumber");
    // An expense tied to an order moves only the cashbox; the order's paid amount stays.
    if (!income || !orderNumber) {
        if (written)
            *written += changed;
        return next;
    }
    const std::optional<qint64> number = orderNumberOf(*orderNumber);
    const json::Array orders = fields::snapshotList(snapshot, ordersKey);
    json::ArrayBuilder paidOrders(orders.size());
    for (const json::Value &entry : orders) {
        // The `!number` test is needed because two empty optionals compare equal: without it, a
        // payment with an unreadable number would raise every order whose own number is
        // unreadable.
        if (!number || !entry.isObject() || orderNumberOf(entry.toObject().get(u"number")) != number) {
            paidOrders.append(entry);
            continue;
        }
        const json::Object order = entry.toObject();
        const std::optional<qint64> old = storedKopecks(order.find(u"paidKopecks"));
        qint64 paid = 0;
        // With 500 paid, an amount of 300 gives 800. An overflow here also discards the cashbox
        // moves held in `next`.
        if (!old || qAddOverflow(*old, amount, &paid))
            return std::nullopt;
        // updatedAt takes the payment's own moment rather than the clock, so repeating the call
        // with the same input gives the same record.
        const json::Object raised =
            order.inserted(u"paidKopecks", paid).inserted(u"updatedAt", payment.get(u"occurredAt"));
        paidOrders.append(raised);
        noteWritten(&changed, ordersKey, raised);
    }
    if (written)
        *written += changed;
    return next.inserted(ordersKey, paidOrders.build());
}

} // namespace payments
