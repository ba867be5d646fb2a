/*
 * Builds a whole made-up repair shop as one JSON object, drawing its random values from a
 * generator seeded with the options. Orders come first: drafts fix moment and status, then a
 * writer turns each into a record and books its money and parts in a shared ledger. Expenses, cash
 * balances, catalogue and stock movements are derived from that ledger afterwards, so the
 * collections agree with one another and have to be built in that order. Amounts are in kopecks
 * and moments in microseconds since the epoch. Adding, dropping or moving a random draw changes
 * the values drawn after it.
 */
#include "sample_workspace.h"

#include "sample_moments.h"
#include "sample_random.h"
#include "sample_vocabulary.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sample {

namespace {

// The source written on orders that carry an import row; other orders draw theirs from sources().
constexpr QStringView csvImportSource = u"Импорт CSV";
// Payments name their cashbox by this text and cashboxes() lists it under the same text, so both
// must go on using one constant.
constexpr QStringView cashbox = u"Основная касса";
// Takes card and QR income and pays the rent, which goes by bank transfer.
constexpr QStringView cardCashbox = u"Безналичные";
// Shown in both the organization profile and the booking page, as is the phone number below, so
// the two cannot drift apart.
constexpr QStringView address = u"г. Москва, ул. Садовая, 12";
constexpr QStringView phoneNumber = u"+7 495 123-45-67";

// The text must end in a zero character, since no length is passed and the conversion reads up to
// it.
QString text(const char16_t *words)
{
    return QString::fromUtf16(words);
}

// A record with the moment it happened, for lists kept newest first.
struct Dated {
    // The sort key in microseconds. It has to be the moment written inside the record as well, or
    // the list would look out of order.
    Micros at;
    json::Object record;
};

// Sorts the caller's vector in place, so its order changes too. The sort is stable: records of the
// same moment stay in the order they were added.
json::Array newestFirst(std::vector<Dated> &records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Dated &a, const Dated &b) { return a.at > b.at; });
    json::ArrayBuilder list(qsizetype(records.size()));
    for (const Dated &record : records)
        list.append(record.record);
    return list.build();
}

// One part's stock, in units. The orders raise reserved and used; stock() then picks a quantity
// that fits them.
struct StockState {
    // Units on the shelf after the used ones have left, the reserved ones included. It stays 0
    // until stock() sets it.
    int quantity = 0;
    // Units held for orders that are priced but neither ready nor completed.
    int reserved = 0;
    // Units already fitted in ready or completed orders. They are no longer part of the quantity.
    int used = 0;
};

// What the orders leave behind for the other collections: the money taken and the parts used.
struct Ledger {
    // Gives the id stamps of orders, payments and stock movements alike, so a single instance has
    // to serve the whole run.
    Stamps stamps;
    // In the order of booking, first from orders and then from expenses; sorted by date when the
    // snapshot is put together.
    std::vector<Dated> payments;
    // Must grow by the amount of each cash income payment added above, because the balance is
    // computed from this sum and not from the list.
    qint64 cashIncome = 0;
    // The same for card and QR payments together.
    qint64 cardIncome = 0;
    // One entry per catalogue part, under the same index as in parts().
    std::vector<StockState> stock = std::vector<StockState>(parts().size());
};

// Email is empty for about three clients in four.
struct Client {
    QString name;
    QString phone;
    QString email;
};

// Some clients come back, so there are fewer clients than orders.
std::vector<Client> clients(Random &random, int orders)
{
    std::vector<Client> list;
    // Whole-number division: 10 orders give 7 clients, while 1 order gives 0 and is raised to 1,
    // because the writer needs somebody to pick.
    const int count = std::max(1, orders * 7 / 10);
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Decides the surname ending, the list of first names and the patronymic ending together,
        // so that the parts of a name agree.
        const bool female = random.chance(0.45);
        QString surname = text(random.pick(surnames()));
        if (female)
            surname += u'а';
        const QString name = text(female ? random.pick(femaleNames()) : random.pick(maleNames()));
        QString fullName;
        // Names come in two shapes, as people type them: first name and surname, or the full form
        // with surname first and patronymic last.
        if (random.chance(0.6)) {
            fullName = name + u' ' + surname;
        } else {
            const QString patronymic =
                text(random.pick(patronymicStems())) + QString::fromUtf16(female ? u"на" : u"ич");
            fullName = surname + u' ' + name + u' ' + patronymic;
        }
        // The two-digit groups are padded with zeros, so 7 becomes "07" and the number keeps its
        // length. The middle group starts at 100 and needs no padding.
        const QString phone = QStringLiteral("+7 9%1 %2-%3-%4")
                                  .arg(random.between(0, 99), 2, 10, QLatin1Char('0'))
                                  .arg(random.between(100, 999))
                                  .arg(random.between(0, 99), 2, 10, QLatin1Char('0'))
                                  .arg(random.between(0, 99), 2, 10, QLatin1Char('0'));
        // The position in the list goes into the address, so no two clients share one.
        const QString email =
            random.chance(0.25) ? QStringLiteral("client%1@example.ru").arg(i + 1) : QString();
        list.push_back({std::move(fullName), phone, email});
    }
    return list;
}

// An order before its details: when it was taken, how far it got, and its row when it came in
// with a CSV import (0 when it did not).
struct Draft {
    Micros createdAt;
    // A view that owns nothing: it points at a literal or into the status table, which must
    // outlive the draft.
    QStringView status;
    int importRow = 0;
};

// Lays the weights end to end and finds where a roll lands. With weights 5, 3 and 2 a roll of 6
// passes the first, becomes 1, and falls within the second.
QStringView weightedStatus(Random &random, bool completedToo)
{
    // Leaves out the same status as the loop below. If the two differed, the roll could run past
    // the last share. The weights that remain must add up to more than 0.
    int sum = 0;
    for (const StatusShare &share : recentStatuses())
        sum += !completedToo && QStringView(share.code) == u"completed" ? 0 : share.weight;
    qint64 roll = random.between(0, sum - 1);
    for (const StatusShare &share : recentStatuses()) {
        if (!completedToo && QStringView(share.code) == u"completed")
            continue;
        if (roll < share.weight)
            return share.code;
        roll -= share.weight;
    }
    return u"completed";
}

// The last three weeks hold the work in progress; older orders are mostly finished.
QStringView statusForAge(Random &random, Micros age)
{
    // Nothing is completed in the first three days, except where drafts() assigns the status
    // itself.
    if (age < 3 * day)
        return weightedStatus(random, false);
    if (age < 21 * day)
        return weightedStatus(random, true);
    // One roll cut at two points: 85% completed, 10% cancelled, and 5% ready but never collected.
    const double roll = random.unit();
    return roll < 0.85 ? u"completed" : roll < 0.95 ? u"cancelled" : u"ready";
}

// Orders taken over a span that grows with their number (two years at most), in working hours,
// oldest first. The newest ones show every status once, so each status has orders at any size.
std::vector<Draft> drafts(Random &random, int count, Micros now)
{
    // Half a day per order, within 60 to 730 days: 100 orders spread over 60 days, 400 over 200,
    // and 2000 over 730.
    const Micros span = std::clamp<Micros>(count / 2, 60, 730) * day;
    std::vector<Draft> list;
    list.reserve(std::size_t(count));
    // From this position on, statuses come from the table in turn. With 10 statuses and 100 orders
    // it is 90. With 4 orders it is -6, so they take entries 6 to 9 and the index stays inside the
    // table.
    const int everyStatusFrom = count - int(recentStatuses().size());
    while (int(list.size()) < count) {
        // The next free position, not a loop counter, because an import batch fills several
        // positions in one pass.
        const int index = int(list.size());
        // Each position has its own slice of the span and a random point in it. With 100 orders
        // over 60 days, position 0 lands 59.4 to 60 days ago and position 99 within the last 0.6
        // days.
        Micros createdAt =
            now - Micros((double(count - 1 - index) + random.unit()) / double(count) * double(span));
        // Orders are taken in working hours, Moscow time (UTC+3).
        const int hourNow = hourOfDay(createdAt);
        // 7 to 16 UTC is 10:00 to 19:59 in Moscow. The shift keeps minutes and day: at hour 3 a
        // draw of 10 adds seven hours, at hour 22 a draw of 9 takes off thirteen.
        if (hourNow < 7 || hourNow > 16)
            createdAt += (random.between(7, 16) - hourNow) * hour;
        // The shift above can push a recent order into the future; such an order is put 10 to 60
        // minutes back from now, plus a fraction of a second.
        if (createdAt > now)
            createdAt = now - random.between(10, 60) * minute - random.between(0, second - 1);
        // The client writes milliseconds, and microseconds when there are any.
        if (random.chance(0.5))
            createdAt -= createdAt % 1000;

        // Now and then a batch of orders arrives by CSV import, all at one moment.
        const bool batch = index + 3 <= everyStatusFrom && random.chance(0.01);
        // A batch stops before the positions reserved for one order of each status. If those start
        // at 90, a batch begun at 85 has at most 5 rows. The check above leaves room for the
        // minimum of 3.
        const int rows = batch ? int(std::min<qint64>(random.between(3, 10), everyStatusFrom - index)) : 1;
        for (int row = 1; row <= rows; ++row) {
            // Not the same as index within a batch, where it moves on with each row.
            const int at = int(list.size());
            const QStringView status =
                at >= everyStatusFrom ? QStringView(recentStatuses()[std::size_t(at - everyStatusFrom)].code)
                                      : statusForAge(random, now - createdAt);
            list.push_back({createdAt, status, batch ? row : 0});
        }
    }
    // Moving orders into working hours can swap neighbours, so they are sorted again. Stability
    // matters: rows of a batch share one moment and must stay together in row order, because
    // orders() takes the stamp at row 1 and reuses it for the rest.
    std::stable_sort(list.begin(), list.end(),
                     [](const Draft &a, const Draft &b) { return a.createdAt < b.createdAt; });
    return list;
}

// A ready order still counts as active, since the device has not been collected.
bool isActive(QStringView status)
{
    return status != u"completed" && status != u"cancelled";
}

QString serialNumber(Random &random)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    QString serial;
    serial.reserve(12);
    // The array also holds the closing zero, so its size is 35 for 34 characters, and the last
    // usable index is 33.
    for (int i = 0; i < 12; ++i)
        serial += QLatin1Char(alphabet[random.between(0, qint64(sizeof alphabet) - 2)]);
    return serial;
}

// The part from stock and the work, for orders priced past diagnostics; what was agreed.
json::Array items(Random &random, const Draft &draft, const Repair &repair, const QString &suffix,
                  StockState *stock, qint64 &agreed)
{
    const QStringView status = draft.status;
    // New orders and those in diagnostics have no price yet, and cancelled ones list no work.
    // These get an empty item list.
    const bool priced = status != u"new" && status != u"diagnostics" && status != u"cancelled";
    json::ArrayBuilder list;
    agreed = 0;
    // Where items are listed, their sum is exactly the agreed amount. The stock pointer is null
    // for labour-only repairs and is used only inside this branch, behind the check of partIndex.
    if (priced && repair.partIndex >= 0 && random.chance(0.7)) {
        const Part &part = parts()[std::size_t(repair.partIndex)];
        const qint64 partPrice = qint64(part.priceRoubles) * 100;
        list.append(json::Object{{u"id", QStringLiteral("item-%1-1").arg(suffix)},
                                 {u"name", text(part.name)},
                                 {u"quantity", 1},
                                 {u"priceKopecks", partPrice}});
        agreed += partPrice;
        // A ready or completed repair has the part fitted, so it has left the stock; at an earlier
        // stage it is just held.
        if (status == u"completed" || status == u"ready")
            stock->used += 1;
        else
            stock->reserved += 1;
        if (random.chance(0.3)) {
            // Hourly work, sometimes in halves of an hour.
            const double hours = random.chance(0.5) ? 1.5 : 2.0;
            list.append(json::Object{{u"id", QStringLiteral("item-%1-2").arg(suffix)},
                                     {u"name", u"Работа мастера, ч"},
                                     {u"quantity", hours},
                                     {u"priceKopecks", 120000}});
            // The quantity can be fractional, so the product is rounded back to whole kopecks: 1.5
            // hours make 180000, or 1800 roubles.
            agreed += std::llround(hours * 120000);
        } else {
            const qint64 labour = qint64(repair.labourRoubles) * 100;
            list.append(json::Object{{u"id", QStringLiteral("item-%1-2").arg(suffix)},
                                     {u"name", u"Замена и проверка"},
                                     {u"quantity", 1},
                                     {u"priceKopecks", labour}});
            agreed += labour;
        }
    } else if (priced) {
        // Priced without an item list: the agreed amount is a lump sum, with the part's price or a
        // flat 1500 roubles on top of labour.
        const int extra = repair.partIndex >= 0 ? parts()[std::size_t(repair.partIndex)].priceRoubles : 1500;
        // Drops to a whole hundred roubles, then converts to kopecks: 2450 + 1500 = 3950 becomes
        // 3900 roubles, stored as 390000.
        agreed = qint64(repair.labourRoubles + extra) / 100 * 100 * 100;
    } else if (status == u"diagnostics" && random.chance(0.5)) {
        agreed = 50000; // diagnostics fee agreed at intake
    }
    // A cancelled order either costs nothing or keeps a fee of 500 roubles. No payment is booked
    // for it, as takePayments() handles running and completed orders.
    if (status == u"cancelled")
        agreed = random.chance(0.5) ? 0 : 50000;
    return list.build();
}

// Turns drafts into order records, one call each. The amount agreed in items() feeds
// takePayments(), whose result becomes the paid sum, so record and ledger match. It keeps
// references to the generator, options and ledger, which must outlive it.
class OrderWriter {
public:
    OrderWriter(Random &random, const Options &options, Micros now, Ledger &ledger)
        : m_random(random)
        , m_options(options)
        , m_now(now)
        , m_ledger(ledger)
        , m_clients(clients(random, options.orders))
        , m_managers{options.staff.manager, options.staff.manager, options.staff.owner}
    {
        // The technician from the options comes first and is then picked from the same list as the
        // others.
        m_technicians.push_back(options.staff.technician);
        for (const char16_t *name : otherTechnicians())
            m_technicians.push_back(text(name));
    }

    // The suffix goes into the ids of the order, its client and its items, so it must differ
    // between orders. The number is what payments refer to.
    json::Object write(const Draft &draft, int number, const QString &suffix)
    {
        Random &random = m_random;
        const QStringView status = draft.status;
        const bool active = isActive(status);
        // Drawn anew for each order, which is how some clients return and others never appear.
        const Client &client = m_clients[std::size_t(random.between(0, qint64(m_clients.size()) - 1))];
        const DeviceKind &kind = pickKind();
        const Repair &repair = random.pick(kind.repairs);
        // Null for labour-only repairs, which touch no stock.
        StockState *stock = repair.partIndex >= 0 ? &m_ledger.stock[std::size_t(repair.partIndex)] : nullptr;
        qint64 agreed = 0;
        const json::Array itemList = items(random, draft, repair, suffix, stock, agreed);

        // Active orders have a deadline, a fair share of them already passed.
        json::Value deadline;
        // Other orders, about 40% of the closed ones, write the default value. Midnight UTC plus
        // 13 hours is 16:00 in Moscow, so an order of 5 March with a draw of 4 is due on 9 March
        // at that time.
        if (active || random.chance(0.6)) {
            // 16:00 Moscow time
            const Micros due = startOfDay(draft.createdAt + random.between(1, 10) * day) + 13 * hour;
            deadline = isoUtc(due);
        }
        // From 5 minutes after intake up to 3 days for active orders, or 8 for closed ones. A
        // result in the future is replaced by a moment in the last ten minutes, though never
        // before intake.
        Micros updated = draft.createdAt + random.between(5, 60 * 24 * (active ? 3 : 8)) * minute;
        if (updated > m_now)
            updated = std::max(draft.createdAt, m_now - random.between(1, 600) * second);

        // Needs both values above: the agreed amount to split, and the update time, which dates
        // the final payment.
        const qint64 paid = takePayments(draft, status, agreed, updated, number, client);
        // Nobody has taken up a new order yet, so its technician is an empty string.
        const bool hasTechnician = status != u"new";

        json::ArrayBuilder attachments;
        if (random.chance(0.05))
            attachments.append(
                json::Object{{u"name", u"фото_до_ремонта.jpg"}, {u"size", random.between(20000, 4000000)}});

        json::ObjectBuilder record;
        record.insert(u"id", QStringLiteral("order-%1").arg(suffix))
            .insert(u"number", number)
            .insert(u"createdAt", isoUtc(draft.createdAt))
            .insert(u"updatedAt", isoUtc(updated))
            .insert(u"status", status);
        // With foreign traces on, about one order in twenty lacks this key altogether, which
        // differs from having it with the default value. The draw happens only when the option is
        // on, so switching it also changes the random values that follow.
        if (!m_options.foreignTraces || !random.chance(0.05))
            record.insert(u"deadlineAt", deadline);
        // The client id comes from the order, so a returning client has the same name and phone
        // but another id on each order. Without branches the organization's name stands as the
        // location.
        record
            .insert(u"client", json::Object{{u"id", QStringLiteral("client-%1").arg(suffix)},
                                            {u"name", client.name},
                                            {u"phone", client.phone},
                                            {u"email", client.email}})
            .insert(u"device", text(random.pick(kind.devices)))
            .insert(u"storageCapacity", random.chance(0.7) ? text(random.pick(kind.capacities)) : QString())
            .insert(u"serialNumber", random.chance(0.6) ? serialNumber(random) : QString())
            .insert(u"malfunction", text(repair.malfunction))
            .insert(u"completeness", text(random.pick(kind.completeness)))
            .insert(u"condition", text(random.pick(conditions())))
            .insert(u"notes", random.chance(0.3) ? text(random.pick(notes())) : QString())
            .insert(u"kind", random.chance(0.06) ? u"warranty" : u"paid")
            .insert(u"agreedAmountKopecks", agreed)
            .insert(u"paidKopecks", paid)
            .insert(u"manager", random.pick(m_managers))
            .insert(u"technician", hasTechnician ? random.pick(m_technicians) : QString())
            .insert(u"source",
                    draft.importRow > 0 ? csvImportSource.toString() : text(random.pick(sources())))
            .insert(u"location", m_options.staff.branches.isEmpty() ? m_options.organizationName
                                                                    : random.pick(m_options.staff.branches))
            .insert(u"deliveryRequired", random.chance(0.08))
            .insert(u"items", itemList)
            .insert(u"attachments", attachments.build());
        return record.build();
    }

private:
    // The same walk over weights as in weightedStatus(). Returns a reference into the table, not a
    // copy.
    const DeviceKind &pickKind()
    {
        int sum = 0;
        for (const DeviceKind &kind : deviceKinds())
            sum += kind.weight;
        qint64 roll = m_random.between(0, sum - 1);
        for (const DeviceKind &kind : deviceKinds()) {
            if (roll < kind.weight)
                return kind;
            roll -= kind.weight;
        }
        // Reached only by a roll beyond the weights; front() needs a table that is not empty.
        return deviceKinds().front();
    }

    // Paid in full when collected, a prepayment on some running repairs; the sum is what the
    // order shows as paid.
    qint64 takePayments(const Draft &draft, QStringView status, qint64 agreed, Micros updated, int number,
                        const Client &client)
    {
        // Grows with each payment booked and never passes the agreed amount.
        qint64 paid = 0;
        // Books one payment in three places: the income sum for the balance, the payment list, and
        // the order's paid sum. They must change together, or the cashbox would disagree with the
        // payments.
        auto pay = [&](qint64 amount, Micros at, const QString &basis) {
            // The second draw is made only when the first fails, which gives 50% cash, 40% card
            // and 10% QR.
            const QString method = m_random.chance(0.5)   ? QStringLiteral("cash")
                                   : m_random.chance(0.8) ? QStringLiteral("card")
                                                          : QStringLiteral("qr");
            const bool cash = method == u"cash";
            (cash ? m_ledger.cashIncome : m_ledger.cardIncome) += amount;
            m_ledger.payments.push_back(
                {at, json::Object{{u"id", QStringLiteral("payment-%1").arg(m_ledger.stamps.take(at))},
                                  {u"occurredAt", isoUtc(at)},
                                  {u"amountKopecks", amount},
                                  {u"direction", u"income"},
                                  {u"method", method},
                                  {u"cashbox", cash ? cashbox : cardCashbox},
                                  {u"basis", basis},
                                  {u"counterparty", client.name},
                                  {u"orderNumber", number},
                                  {u"employee", m_random.pick(m_managers)},
                                  {u"comment", u""}}});
            paid += amount;
        };
        // Half the agreed amount, down to a whole hundred roubles: 390000 gives 195000 and then
        // 190000. Below 20000 kopecks it comes to 0 and no prepayment is made.
        const qint64 prepayment = agreed / 2 / 10000 * 10000;
        const bool running = status == u"in_progress" || status == u"waiting_parts" || status == u"ready";
        if (prepayment > 0 &&
            ((running && m_random.chance(0.4)) || (status == u"completed" && m_random.chance(0.3))))
            pay(prepayment, draft.createdAt + 2 * minute,
                QStringLiteral("Предоплата по заказу №%1").arg(number));
        // Pays what a prepayment left open, for example 390000 - 190000 = 200000, so a completed
        // order is always paid in full. With nothing agreed there is no payment, not one of zero.
        if (status == u"completed" && agreed - paid > 0)
            pay(agreed - paid, updated, QStringLiteral("Оплата заказа №%1").arg(number));
        return paid;
    }

    Random &m_random;
    const Options &m_options;
    Micros m_now;
    Ledger &m_ledger;
    std::vector<Client> m_clients;
    // The manager is listed twice, so a pick gives the manager two times in three and the owner
    // once.
    std::vector<QString> m_managers;
    std::vector<QString> m_technicians;
};

// Newest first, as the client keeps them.
json::Array orders(Random &random, const Options &options, Micros now, Ledger &ledger)
{
    const std::vector<Draft> list = drafts(random, options.orders, now);
    OrderWriter writer(random, options, now, ledger);
    std::vector<json::Object> written;
    written.reserve(list.size());
    // Kept outside the loop so that later rows of an import can reuse the stamp taken at its first
    // row.
    QString batchStamp;
    for (std::size_t index = 0; index < list.size(); ++index) {
        const Draft &draft = list[index];
        // Imported orders share the import moment and add their row.
        if (draft.importRow <= 1)
            batchStamp = ledger.stamps.take(draft.createdAt);
        // Rows of one import differ by their row number, as in "<stamp>-1" and "<stamp>-2"; an
        // ordinary order uses its stamp alone.
        const QString suffix =
            draft.importRow > 0 ? batchStamp + u'-' + QString::number(draft.importRow) : batchStamp;
        // Numbers follow age: the oldest order is 1. They are given in this order and the list is
        // reversed below, so the newest order has the highest number and comes first.
        written.push_back(writer.write(draft, int(index) + 1, suffix));
    }
    json::ArrayBuilder result(qsizetype(written.size()));
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        result.append(*it);
    return result.build();
}

// Rent and supplies of the last four months.
void expenses(Random &random, const Options &options, Micros now, Ledger &ledger, qint64 &cashExpense,
              qint64 &cardExpense)
{
    // Steps of 30 days back from now, not calendar months. The caller's two sums are added to, not
    // reset, so they must start at zero.
    for (int month = 0; month < 4; ++month) {
        // 1 to 5 days ago in the first step, 31 to 35 in the second. The month name follows from
        // this date, and 1 is taken off because the list of names starts at index 0.
        const Micros rentAt = now - (30 * month + random.between(1, 5)) * day;
        // 45 000 roubles.
        const qint64 rent = 4500000;
        // Added next to the payment record, because cashboxes() subtracts this sum and does not
        // read the list.
        cardExpense += rent;
        ledger.payments.push_back(
            {rentAt, json::Object{{u"id", QStringLiteral("payment-%1").arg(ledger.stamps.take(rentAt))},
                                  {u"occurredAt", isoUtc(rentAt)},
                                  {u"amountKopecks", rent},
                                  {u"direction", u"expense"},
                                  {u"method", u"bank_transfer"},
                                  {u"cashbox", cardCashbox},
                                  {u"basis", QStringLiteral("Аренда помещения за %1")
                                                 .arg(text(monthNames()[std::size_t(monthOf(rentAt) - 1)]))},
                                  {u"counterparty", u"ООО «Садовая недвижимость»"},
                                  {u"employee", options.staff.owner},
                                  {u"comment", u""}}});
        const Micros suppliesAt = now - (30 * month + random.between(6, 20)) * day;
        // 15 000 to 60 000 roubles in steps of a hundred, paid in cash.
        const qint64 supplies = random.between(150, 600) * 10000;
        cashExpense += supplies;
        ledger.payments.push_back(
            {suppliesAt,
             json::Object{{u"id", QStringLiteral("payment-%1").arg(ledger.stamps.take(suppliesAt))},
                          {u"occurredAt", isoUtc(suppliesAt)},
                          {u"amountKopecks", supplies},
                          {u"direction", u"expense"},
                          {u"method", u"cash"},
                          {u"cashbox", cashbox},
                          {u"basis", u"Закупка запчастей"},
                          {u"counterparty", text(random.pick(suppliers()))},
                          {u"employee", options.staff.manager},
                          {u"comment", u""}}});
    }
}

// The balances follow from an opening amount and every payment.
json::Array cashboxes(Micros now, const Ledger &ledger, qint64 cashExpense, qint64 cardExpense)
{
    // 10 000 roubles in the cash drawer; the card account opens at zero. Call this after orders
    // and expenses are booked, or the balances would miss payments.
    const qint64 openingCash = 1000000;
    // Cut to a whole millisecond. The second cashbox takes the next one, so that the ids differ.
    const Micros opened = (now - 200 * day) / 1000 * 1000;
    return json::Array{json::Object{{u"id", QStringLiteral("cashbox-%1").arg(opened)},
                                    {u"name", cashbox},
                                    {u"balanceKopecks", openingCash + ledger.cashIncome - cashExpense}},
                       json::Object{{u"id", QStringLiteral("cashbox-%1").arg(opened + 1000)},
                                    {u"name", cardCashbox},
                                    {u"balanceKopecks", ledger.cardIncome - cardExpense}}};
}

// Each part was received; some went into orders, some is held for the running ones.
void stock(Random &random, const Options &options, Micros now, Ledger &ledger, json::Array &catalog,
           json::Array &movementList)
{
    json::ArrayBuilder items;
    std::vector<Dated> movements;
    for (std::size_t i = 0; i < parts().size(); ++i) {
        const Part &part = parts()[i];
        StockState &state = ledger.stock[i];
        // Never below the reserved count, so what is free to sell cannot go negative. With 5
        // reserved, a draw of 3 and an extra 2, the quantity is 5 + 2 = 7.
        state.quantity = int(std::max<qint64>(state.reserved, random.between(0, 8)) +
                             (random.chance(0.2) ? 0 : random.between(0, 3)));
        // One millisecond per part keeps the ids apart. Movements refer to the part by this same
        // id.
        const QString itemId = QStringLiteral("catalog-%1").arg(now - 190 * day + Micros(i) * 1000);
        const QString name = text(part.name);
        const qint64 cost = qint64(part.costRoubles) * 100;
        items.append(json::Object{{u"id", itemId},
                                  {u"sku", text(part.sku)},
                                  {u"barcode", u""},
                                  {u"name", name},
                                  {u"kind", text(part.kind)},
                                  {u"category", text(part.category)},
                                  {u"unit", u"шт."},
                                  {u"location", u"Основной склад"},
                                  {u"supplier", text(random.pick(suppliers()))},
                                  {u"quantity", state.quantity},
                                  {u"reserved", state.reserved},
                                  {u"reorderPoint", QStringView(part.kind) == u"consumable" ? 2 : 1},
                                  {u"costKopecks", cost},
                                  {u"priceKopecks", qint64(part.priceRoubles) * 100},
                                  {u"active", true}});
        // Running totals for this part. They start at zero and, after the last movement, equal the
        // quantity and reserve in the catalogue.
        qint64 quantity = 0;
        qint64 reserved = 0;
        // Writes the totals as they stand after the change, so a part's movements have to be made
        // from oldest to newest.
        auto move = [&](Micros at, QStringView kind, qint64 quantityDelta, qint64 reservedDelta,
                        const QString &reason, const QString &employee) {
            quantity += quantityDelta;
            reserved += reservedDelta;
            movements.push_back(
                {at, json::Object{{u"id", QStringLiteral("movement-%1").arg(ledger.stamps.take(at))},
                                  {u"itemId", itemId},
                                  {u"itemName", name},
                                  {u"occurredAt", isoUtc(at)},
                                  {u"kind", kind},
                                  {u"quantityDelta", quantityDelta},
                                  {u"reservedDelta", reservedDelta},
                                  {u"quantityAfter", quantity},
                                  {u"reservedAfter", reserved},
                                  {u"unitCostKopecks", cost},
                                  {u"reason", reason},
                                  {u"employee", employee}}});
        };
        // 40 to 90 days ago. The write-off follows 5 to 30 days later, so at least 10 days ago,
        // and the reserve is dated within the last 4 days. This keeps the three in order.
        const Micros received = now - random.between(40, 90) * day + Micros(i) * 1000;
        // Receives what is there now plus what was used. With 7 on the shelf and 2 used, 9 come in
        // and the write-off brings the total back to 7.
        move(received, u"receipt", state.quantity + state.used, 0,
             QStringLiteral("Поставка от %1").arg(text(random.pick(suppliers()))), options.staff.manager);
        if (state.used > 0)
            move(received + random.between(5, 30) * day, u"writeoff", -state.used, 0,
                 QStringLiteral("Установлено в заказы"), options.staff.technician);
        if (state.reserved > 0)
            move(now - random.between(1, 4) * day + Micros(i) * 1000, u"reserve", 0, state.reserved,
                 QStringLiteral("Резерв под текущие ремонты"), options.staff.manager);
    }
    catalog = items.build();
    // Merges the movements of all parts by date, while the catalogue stays in the order of
    // parts().
    movementList = newestFirst(movements);
}

// A purchase plan with formulas, as a manager would keep it.
json::Array spreadsheets(Random &random, Micros now)
{
    // Twelve days ago, cut to a whole millisecond; used both in the ids and as the creation time.
    const Micros made = now - 12 * day - (now - 12 * day) % 1000;
    json::ObjectBuilder cells;
    const char16_t *const header[] = {u"Позиция", u"Кол-во", u"Цена, ₽", u"Сумма, ₽",
                                      u"Поставщик"};
    // Cells are keyed "row:column", both from 0, and row 0 is the header.
    for (int column = 0; column < int(std::size(header)); ++column)
        cells.insert(QStringLiteral("0:%1").arg(column), text(header[column]));
    const int rows = 6;
    for (int row = 1; row <= rows; ++row) {
        // Takes every third part and wraps round at the end of the catalogue: with 10 parts, row 4
        // gives 12 % 10 = 2. The catalogue must not be empty.
        const Part &part = parts()[std::size_t(row * 3) % parts().size()];
        cells.insert(QStringLiteral("%1:0").arg(row), text(part.name));
        // Numbers are stored as text, like the formulas, so all cell values are strings.
        cells.insert(QStringLiteral("%1:1").arg(row), QString::number(random.between(2, 10)));
        cells.insert(QStringLiteral("%1:2").arg(row), QString::number(part.costRoubles));
        // Formulas count rows from 1 while keys count from 0, so the row keyed 1 reads "=B2*C2".
        cells.insert(QStringLiteral("%1:3").arg(row), QStringLiteral("=B%1*C%1").arg(row + 1));
        cells.insert(QStringLiteral("%1:4").arg(row), text(random.pick(suppliers())));
    }
    cells.insert(QStringLiteral("%1:0").arg(rows + 1), QStringLiteral("Итого"));
    // The total sits in the row keyed 7 and sums D2 to D7, which are the six part rows; the header
    // in D1 is left out.
    cells.insert(QStringLiteral("%1:3").arg(rows + 1), QStringLiteral("=SUM(D2:D%1)").arg(rows + 1));
    const json::Object sheet{{u"id", QStringLiteral("sheet-%1").arg(made)},
                             {u"name", u"Лист 1"},
                             {u"rowCount", 30},
                             {u"columnCount", 12},
                             {u"cells", cells.build()},
                             {u"styles", json::Object()},
                             {u"merges", json::Array()}};
    return json::Array{json::Object{{u"id", QStringLiteral("spreadsheet-%1").arg(made)},
                                    {u"title", u"План закупок"},
                                    {u"createdAt", isoUtc(made)},
                                    {u"updatedAt", isoUtc(now - 2 * day)},
                                    {u"sheets", json::Array{sheet}}}};
}

json::Object bookingSettings(const Options &options, Micros now)
{
    // Prices are in whole roubles here and become kopecks when written; 0 means free.
    struct Service {
        const char16_t *name;
        int minutes;
        int roubles;
        bool active;
    };
    // The last service is switched off, so the list holds an inactive one as well.
    const Service offered[] = {{u"Диагностика", 30, 0, true},
                               {u"Замена экрана смартфона", 90, 3500, true},
                               {u"Замена аккумулятора", 60, 1500, true},
                               {u"Чистка ноутбука от пыли", 90, 2500, true},
                               {u"Ремонт игровой приставки", 120, 3000, false}};
    // A whole millisecond again; each service adds its index in milliseconds to get an id of its
    // own.
    const Micros listed = now - 150 * day - (now - 150 * day) % 1000;
    json::ArrayBuilder services;
    for (std::size_t i = 0; i < std::size(offered); ++i) {
        services.append(json::Object{{u"id", QStringLiteral("service-%1").arg(listed + Micros(i) * 1000)},
                                     {u"name", text(offered[i].name)},
                                     {u"durationMinutes", offered[i].minutes},
                                     {u"priceKopecks", qint64(offered[i].roubles) * 100},
                                     {u"active", offered[i].active}});
    }
    json::ArrayBuilder schedule;
    // Day 0 is Sunday: it is listed with hours but disabled, so the schedule has an entry for all
    // seven days.
    for (int weekday = 0; weekday <= 6; ++weekday) {
        const bool saturday = weekday == 6;
        schedule.append(json::Object{{u"weekday", weekday},
                                     {u"enabled", weekday != 0},
                                     {u"start", saturday ? u"11:00" : u"10:00"},
                                     {u"end", saturday ? u"18:00" : u"20:00"}});
    }
    return json::Object{
        {u"enabled", true},
        {u"title", QStringLiteral("Запись в %1").arg(options.organizationName)},
        {u"description",
         u"Ремонт смартфонов, ноутбуков, планшетов и игровых приставок. Диагностика бесплатно."},
        {u"address", address},
        {u"phone", phoneNumber},
        {u"slotIntervalMinutes", 30},
        {u"horizonDays", 30},
        {u"services", services.build()},
        {u"schedule", schedule.build()}};
}

// The working hours are written out as text and repeat the schedule in bookingSettings(), so a
// change to one needs the other.
json::Object organizationProfile(const Options &options)
{
    return json::Object{{u"name", options.organizationName},
                        {u"tagline", u"Ремонт цифровой техники"},
                        {u"address", address},
                        {u"phone", phoneNumber},
                        {u"workHours", u"Пн–Пт 10:00–20:00, Сб 11:00–18:00"}};
}

} // namespace

// The same options should be passed to repeat a snapshot: the current time is taken from them and
// not from the clock.
json::Object generateSnapshot(const Options &options)
{
    Random random(options.seed);
    // Milliseconds to microseconds, the unit of all moments here.
    const Micros now = options.now.toMSecsSinceEpoch() * 1000;
    Ledger ledger;
    // Must run first: it fills the ledger with the income and with the used and reserved parts
    // that the steps below read.
    const json::Array orderList = orders(random, options, now, ledger);
    qint64 cashExpense = 0;
    qint64 cardExpense = 0;
    expenses(random, options, now, ledger, cashExpense, cardExpense);
    json::Array catalog;
    json::Array movements;
    // Comes after the orders, because quantities and movements are worked out from the parts they
    // took.
    stock(random, options, now, ledger, catalog, movements);

    json::ObjectBuilder snapshot;
    // The payments are sorted here, once orders and expenses have added theirs. The balances use
    // the separate sums, so the sorting does not affect them.
    snapshot.insert(u"orders", orderList)
        .insert(u"organizationProfile", organizationProfile(options))
        .insert(u"payments", newestFirst(ledger.payments))
        .insert(u"cashboxes", cashboxes(now, ledger, cashExpense, cardExpense))
        .insert(u"catalog", catalog)
        .insert(u"stockMovements", movements)
        .insert(u"spreadsheets", spreadsheets(random, now))
        .insert(u"bookingSettings", bookingSettings(options, now));
    if (options.foreignTraces) {
        // A collection this client does not know: it must survive every save untouched.
        snapshot.insert(u"warrantyTemplates",
                        json::Array{json::Object{{u"days", 90}, {u"text", u"Гарантия на работы 90 дней"}}});
    }
    return snapshot.build();
}

} // namespace sample
