// The sample workspace the demo server and the tests share: every order is one the client
// accepts, and the collections agree with the orders as a real cash book and stock would.

#include "domain/order_record.h"
#include "domain/order_status.h"
#include "domain/workspace.h"
#include "record_keys.h"
#include "sample_workspace.h"

#include <QMap>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::keysOf;
using testsupport::writtenOrderKeys;

namespace {

// Counts any status outside these three as running, so a newly added code would too. Both the
// overdue count and the stock expected to be held depend on this.
bool isRunning(QStringView status)
{
    return status != u"completed" && status != u"ready" && status != u"cancelled";
}

} // namespace

// One data-driven test. The loop over the orders gathers ids, paid sums and held parts, and the
// later sections compare the payments, cashboxes and catalog with those tallies, so that loop has
// to come first.
class TestSampleWorkspace : public QObject {
    Q_OBJECT

private slots:
    void consistent_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<bool>("foreignTraces");
        // The sizes match thresholds in the test body: 8 orders turn on the check for every
        // status, 200 the one for overdue orders, 4000 those for imports and missing deadlines.
        QTest::newRow("empty") << 0 << quint64(1) << false;
        QTest::newRow("one") << 1 << quint64(2) << true;
        QTest::newRow("every status once") << 8 << quint64(3) << false;
        QTest::newRow("the demo's size") << 200 << quint64(20240611) << false;
        QTest::newRow("with other writers' traces") << 4000 << quint64(4) << true;
    }

    void consistent()
    {
        QFETCH(int, orders);
        QFETCH(quint64, seed);
        QFETCH(bool, foreignTraces);
        sample::Options options;
        options.orders = orders;
        options.seed = seed;
        options.foreignTraces = foreignTraces;
        const json::Object snapshot = sample::generateSnapshot(options);
        // Comparing serialized bytes catches output that varies between two calls with the same
        // options.
        QCOMPARE(json::serialize(sample::generateSnapshot(options)), json::serialize(snapshot));

        // The client's reader validates every order on the way in.
        const Workspace workspace =
            Workspace::fromJson(json::Object{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", false}});
        QCOMPARE(workspace.orders().size(), orders);
        QCOMPARE(workspace.organizationName(), options.organizationName);
        QCOMPARE(snapshot.contains(u"warrantyTemplates"), foreignTraces);

        QStringList keys = writtenOrderKeys();
        // The lookahead rejects only the exact key "deadlineAt"; the other keys stay in their
        // order.
        const QStringList keysWithoutDeadline =
            QStringList(keys).filter(QRegularExpression(u"^(?!deadlineAt$)"_s));
        const Instant now = *parseIsoDateTime(options.now.toString(Qt::ISODateWithMs));
        QSet<QString> statuses;
        QSet<QString> ids;
        QMap<qint64, qint64> paidByNumber;
        QMap<QString, int> partsHeld; // by name, for running orders
        int withoutDeadline = 0;
        int overdue = 0;
        int imported = 0;
        std::optional<Instant> previous;
        for (const Order &order : workspace.orders()) {
            const QStringList orderKeys = keysOf(order.raw());
            // The deadline is the one key an order may lack. Any other missing, extra or reordered
            // key fails the comparison below.
            if (orderKeys == keysWithoutDeadline)
                ++withoutDeadline;
            else
                QCOMPARE(orderKeys, keys);
            QVERIFY2(!previous || order.createdAt() <= *previous, "orders are kept newest first");
            previous = order.createdAt();
            const std::optional<Instant> updatedAt =
                parseIsoDateTime(order.raw().get(u"updatedAt").toString());
            QVERIFY(order.createdAt() <= now && updatedAt && *updatedAt >= order.createdAt() &&
                    *updatedAt <= now);
            statuses.insert(order.status().toString());
            QVERIFY(!ids.contains(order.id().toString()));
            ids.insert(order.id().toString());
            // A repeated order number would overwrite its entry and leave the map smaller than the
            // number of orders, which the size check after the loop notices.
            paidByNumber[order.number()] = order.paidKopecks();
            if (isRunning(order.status()) && order.deadlineAt() && *order.deadlineAt() < now)
                ++overdue;
            if (order.raw().get(u"source").toString() == u"Импорт CSV") {
                ++imported;
                // The part after the second dash must be a whole number from 1 up: "a-b-3" gives
                // 3, while "a-b" gives an empty part, read as 0, and fails.
                QVERIFY2(order.id().toString().contains(u'-', Qt::CaseSensitive) &&
                             order.id().toString().section(u'-', 2).toInt() >= 1,
                         qPrintable(order.id().toString()));
            }
            for (const json::Value &item : order.raw().get(u"items").toArray()) {
                const json::Object part = item.toObject();
                // Counts one unit for each item whose id ends in "-1", without reading a quantity;
                // an id ending in "-11" does not match.
                if (isRunning(order.status()) && part.get(u"id").toString().endsWith(u"-1"))
                    partsHeld[part.get(u"name").toString()] += 1;
            }
        }
        // Together these three checks prove the numbers run from 1 without gaps: 200 distinct keys
        // between 1 and 200 must be all of them. An empty map has no first or last key, hence the
        // 0.
        QCOMPARE(paidByNumber.size(), orders);
        QCOMPARE(paidByNumber.isEmpty() ? 0 : paidByNumber.firstKey(), orders > 0 ? 1 : 0);
        QCOMPARE(paidByNumber.isEmpty() ? 0 : paidByNumber.lastKey(), qint64(orders));
        if (orders >= 8)
            QCOMPARE(statuses.size(), orderStatusCodes.size());
        if (orders >= 200)
            QVERIFY(overdue > 0);
        if (!foreignTraces)
            QCOMPARE(withoutDeadline, 0);
        if (orders >= 4000) {
            QVERIFY(imported >= 3);
            QVERIFY(withoutDeadline > 0);
        }

        // The payments of each order add up to what it shows as paid; the card cashbox holds
        // exactly what went through it.
        QMap<qint64, qint64> income;
        qint64 cardNet = 0;
        for (const json::Value &value : snapshot.get(u"payments").toArray()) {
            const json::Object payment = value.toObject();
            // Payment ids go into the same set as order ids, so they may repeat neither an order's
            // id nor an earlier payment's.
            QVERIFY(!ids.contains(payment.get(u"id").toString()));
            ids.insert(payment.get(u"id").toString());
            const qint64 amount = payment.get(u"amountKopecks").toInt();
            const bool in = payment.get(u"direction").toString() == u"income";
            // Only income counts towards an order, while the card total is net. A card income of
            // 500 and a card payment out of 200 leave the order at 500 and cardNet at 300.
            if (in)
                income[payment.get(u"orderNumber").toInt()] += amount;
            if (payment.get(u"cashbox").toString() == u"Безналичные")
                cardNet += in ? amount : -amount;
        }
        // An order without income reads as 0 here, so it must also show nothing paid.
        for (auto it = paidByNumber.cbegin(); it != paidByNumber.cend(); ++it)
            QCOMPARE(income.value(it.key()), it.value());
        const json::Array cashboxes = snapshot.get(u"cashboxes").toArray();
        // The card cashbox is looked up by position, so its name is checked before its balance.
        QCOMPARE(cashboxes.at(1).toObject().get(u"name").toString(), u"Безналичные"_s);
        QCOMPARE(cashboxes.at(1).toObject().get(u"balanceKopecks").toInt(), cardNet);

        // Stock: what is held is what the running orders took, and the newest movement of each
        // item shows where it stands.
        QMap<QString, json::Object> newestMovement;
        for (const json::Value &value : snapshot.get(u"stockMovements").toArray()) {
            const json::Object movement = value.toObject();
            // Keeps the first movement seen for each item, which is the newest only if the list
            // runs newest first.
            if (!newestMovement.contains(movement.get(u"itemId").toString()))
                newestMovement.insert(movement.get(u"itemId").toString(), movement);
        }
        for (const json::Value &value : snapshot.get(u"catalog").toArray()) {
            const json::Object item = value.toObject();
            const qint64 reserved = item.get(u"reserved").toInt();
            // Orders and catalog are matched by item name. A name no running order holds gives 0,
            // so that item must have nothing reserved.
            QCOMPARE(reserved, qint64(partsHeld.value(item.get(u"name").toString())));
            QVERIFY(reserved <= item.get(u"quantity").toInt());
            const json::Object movement = newestMovement.value(item.get(u"id").toString());
            QCOMPARE(movement.get(u"quantityAfter"), item.get(u"quantity"));
            QCOMPARE(movement.get(u"reservedAfter"), item.get(u"reserved"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSampleWorkspace)
#include "tst_sample_workspace.moc"
