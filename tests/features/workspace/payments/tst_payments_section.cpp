// The section "Кассы и платежи" as built from a workspace, its rows, and the three-list edit of a
// payment on its own: the cases a dialog cannot produce, such as orders written by other clients.

#include "features/workspace/orders/orders_display.h"
#include "features/workspace/payments/payments_section.h"
#include "payment_fixtures.h"

#include <QtTest>

#include <limits>

namespace {

// Checks how stored payments become the section's rows, metrics and actions, and how adding one
// payment rewrites the cashboxes, payments and orders lists of a snapshot. Inputs are JSON texts
// turned into values by one small helper, so malformed entries can be fed straight to the payments
// functions. Table-driven slots cover the row fallbacks and the edit's accept or refuse cases; two
// plain slots check a whole section and the list of records an edit reports. No state is shared
// between the slots.
json::Value parsed(const QByteArray &text)
{
    return json::parse(text);
}

} // namespace

// Qt Test runs the private slots by itself and pairs a slot with its table by name, so paymentRow
// and paymentRow_data must be renamed together.
class TestPaymentsSection : public QObject {
    Q_OBJECT

private slots:
    // The title is the trimmed basis, the subtitle the amount; every fallback.
    void paymentRow_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        // The amounts below are wrapped in qint64() because Qt Test requires a cell's type to
        // match its column; a bare int literal would stop the run.
        QTest::addColumn<qint64>("kopecks"); // -1: "Сумма не указана"
        QTest::newRow("income") << QByteArray(R"({"basis":" Оплата заказа №3 ","amountKopecks":150050})")
                                << "Оплата заказа №3" << qint64(150050);
        QTest::newRow("an expense shows positive")
            << QByteArray(R"({"basis":"Закупка","amountKopecks":30000,"direction":"expense"})") << "Закупка"
            << qint64(30000);
        // Cut, not rounded: 100.9 gives 100, where rounding would give 101.
        QTest::newRow("fraction dropped")
            << QByteArray(R"({"basis":"Б","amountKopecks":100.9})") << "Б" << qint64(100);
        QTest::newRow("blank basis") << QByteArray(R"({"basis":"  ","amountKopecks":0})") << "Платёж"
                                     << qint64(0);
        QTest::newRow("basis not text")
            << QByteArray(R"({"basis":5,"amountKopecks":1})") << "Платёж" << qint64(1);
        QTest::newRow("no amount") << QByteArray(R"({"basis":"Без суммы"})") << "Без суммы" << qint64(-1);
        QTest::newRow("amount as text") << QByteArray(R"({"amountKopecks":"100"})") << "Платёж" << qint64(-1);
        // 1e300 is a valid JSON number but does not fit in qint64, so the row must fall back to
        // the text instead of showing a converted value.
        QTest::newRow("amount beyond 64 bits")
            << QByteArray(R"({"amountKopecks":1e300})") << "Платёж" << qint64(-1);
        QTest::newRow("not an object") << QByteArray("7") << "Платёж" << qint64(-1);
    }
    void paymentRow()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, title);
        QFETCH(qint64, kopecks);
        const OverviewRow row = payments::paymentRow(parsed(entry));
        QCOMPARE(row.title, title);
        // The expected subtitle comes from formatMoney itself, so this test fixes which amount is
        // shown and leaves the money format open.
        QCOMPARE(row.subtitle, kopecks < 0 ? QStringLiteral("Сумма не указана") : formatMoney(kopecks));
        QVERIFY(!row.onTap);
    }

    // "Платежей" counts every entry, objects or not; "Получено" is the orders' paid total, which
    // payments without an order or going out do not change. Rows are never tappable.
    void section()
    {
        // The orders have paid 70000 and 5050 kopecks. Neither payment object names an order, and
        // the middle entry is a bare string, which must still get a row.
        const json::Object snapshot =
            parsed("{\"orders\":[" + payments_fixture::orderJson(1, "2025-01-01T10:00:00Z", "Анна", 70000) +
                   "," + payments_fixture::orderJson(2, "2025-01-02T10:00:00Z", "Пётр", 5050) +
                   R"(],"payments":[{"basis":"Новый","amountKopecks":100,"direction":"expense"},"сломанный",)"
                   R"({"basis":"Старый","amountKopecks":999999}]})")
                .toObject();
        const Workspace workspace =
            Workspace::fromJson(json::Object{{u"snapshot", snapshot}, {u"version", 3}, {u"readOnly", false}});
        // The callbacks add different amounts so that the sum tells them apart: one of them wired
        // to both buttons would give 2 or 20 instead of 11.
        int pressed = 0;
        const SectionView view = payments::paymentsSection(
            workspace, [&pressed] { pressed += 1; }, [&pressed] { pressed += 10; });
        QCOMPARE(view.icon, QStringLiteral("paymentCard"));
        QCOMPARE(view.metrics.size(), 2);
        QCOMPARE(view.metrics[0], (OverviewMetric{QStringLiteral("Платежей"), QStringLiteral("3")}));
        // 70000 + 5050 = 75050; the 999999 and the expense of 100 leave it alone.
        QCOMPARE(view.metrics[1], (OverviewMetric{QStringLiteral("Получено"), formatMoney(75050)}));
        QStringList titles;
        for (const OverviewRow &row : view.rows) {
            titles << row.title;
            QVERIFY(!row.onTap);
        }
        // Rows keep the order of the payments list, and the bare string shows up under the
        // fallback title.
        QCOMPARE(titles, (QStringList{"Новый", "Платёж", "Старый"}));
        QCOMPARE(view.actions.size(), 2);
        QCOMPARE(view.actions[0].label, QStringLiteral("Новый платёж"));
        QCOMPARE(view.actions[0].icon, QStringLiteral("addCard"));
        QCOMPARE(view.actions[1].label, QStringLiteral("Добавить кассу"));
        QCOMPARE(view.actions[1].icon, QStringLiteral("wallet"));
        view.actions[0].onPressed();
        view.actions[1].onPressed();
        QCOMPARE(pressed, 11);
    }

    // Orders and cashboxes as other clients may write them. `expected` lists the snapshot sent,
    // with "[P]" standing for the list of the payment alone; empty: refused.
    void withPayment_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QByteArray>("payment");
        QTest::addColumn<QByteArray>("expected");
        // The starting balance of 100 plus the payment of 500 gives the 600 in paidBox.
        const QByteArray box = R"("cashboxes":[{"name":"К","balanceKopecks":100}])";
        const QByteArray paidBox = R"("cashboxes":[{"name":"К","balanceKopecks":600}])";
        // Left without its closing brace so that a row can add an orderNumber before closing the
        // object.
        const QByteArray income =
            R"({"amountKopecks":500,"direction":"income","cashbox":"К","occurredAt":"T")";
        // The unmatched number does not refuse the payment: the cashbox is still credited, the
        // order stays as it was, and a missing payments list is created.
        QTest::newRow("an order number no order has")
            << "{\"orders\":[{\"number\":1,\"paidKopecks\":0}]," + box + "}"
            << income + R"(,"orderNumber":9})"
            << "{\"orders\":[{\"number\":1,\"paidKopecks\":0}]," + paidBox + ",\"payments\":[P]}";
        // 3.0 equals 3 and matches, while 3.5 is not cut down to 3. The first order goes from 1 to
        // 501 and keeps its unknown member x; the second has no paidKopecks, counts as 0 and gets
        // 500. Both take updatedAt from the payment's occurredAt.
        QTest::newRow("every order of the number, a whole double included")
            << "{\"orders\":[{\"number\":3,\"paidKopecks\":1,\"updatedAt\":\"A\",\"x\":1},{\"number\":3.0},"
               "{\"number\":3.5,\"paidKopecks\":0}]," +
                   box + "}"
            << income + R"(,"orderNumber":3})"
            << "{\"orders\":[{\"number\":3,\"paidKopecks\":501,\"updatedAt\":\"T\",\"x\":1},"
               "{\"number\":3.0,\"paidKopecks\":500,\"updatedAt\":\"T\"},{\"number\":3.5,\"paidKopecks\":0}]"
               "," +
                   paidBox + ",\"payments\":[P]}";
        // 100.7 becomes 100 before the 500 is added, giving 600 and not 600.7. No orders list is
        // added to a snapshot that lacks one.
        QTest::newRow("a fractional balance drops its fraction")
            << QByteArray(R"({"cashboxes":[{"name":"К","balanceKopecks":100.7}]})") << income + "}"
            << QByteArray(R"({"cashboxes":[{"name":"К","balanceKopecks":600}],"payments":[P]})");
        QTest::newRow("a balance that is not a number counts as 0")
            << QByteArray(R"({"cashboxes":[{"name":"К","balanceKopecks":"100"}],"payments":[]})")
            << income + "}"
            << QByteArray(R"({"cashboxes":[{"name":"К","balanceKopecks":500}],"payments":[P]})");
        // Neither letter case nor a trailing space is forgiven. With no cashbox matched, the
        // payment is still recorded and both balances stay at 1.
        QTest::newRow("names match exactly")
            << QByteArray(
                   R"({"cashboxes":[{"name":"к","balanceKopecks":1},{"name":"К ","balanceKopecks":1}]})")
            << income + "}"
            << QByteArray(
                   R"({"cashboxes":[{"name":"к","balanceKopecks":1},{"name":"К ","balanceKopecks":1}],)"
                   R"("payments":[P]})");
        QTest::newRow("no amount") << "{" + box + "}" << QByteArray(R"({"direction":"income","cashbox":"К"})")
                                   << QByteArray();
        QTest::newRow("a negative amount")
            << "{" + box + "}" << QByteArray(R"({"amountKopecks":-1,"direction":"income","cashbox":"К"})")
            << QByteArray();
    }
    void withPayment()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QByteArray, payment);
        QFETCH(QByteArray, expected);
        const std::optional<json::Object> next =
            payments::withPayment(parsed(snapshot).toObject(), parsed(payment).toObject());
        // An empty expected text means that withPayment must return nothing.
        QCOMPARE(next.has_value(), !expected.isEmpty());
        // The payment's own text replaces [P], so it must be stored unchanged. Both sides go
        // through the same serializer, which keeps spacing in the literals from mattering.
        if (next)
            QCOMPARE(json::serialize(*next),
                     json::serialize(parsed(expected.replace("[P]", "[" + payment + "]"))));
    }

    // What a payment wrote, for the page to know its own saves: every changed record that can be
    // found again by a text id, as written; nothing of an entry without one.
    void writtenRecords()
    {
        // Order 3 and cashbox "К" each appear twice, once with an id and once without; order-4 and
        // c2 match nothing in the payment.
        const json::Object snapshot =
            parsed(R"({"orders":[{"id":"order-3","number":3,"paidKopecks":1},{"number":3},)"
                   R"({"id":"order-4","number":4}],"cashboxes":[{"id":"c1","name":"К"},{"name":"К"},)"
                   R"({"id":"c2","name":"Другая"}],"payments":[]})")
                .toObject();
        const json::Object payment =
            parsed(R"({"id":"payment-1","amountKopecks":500,"direction":"income","cashbox":"К",)"
                   R"("occurredAt":"T","orderNumber":3})")
                .toObject();
        QList<change::Written> written;
        const std::optional<json::Object> next = payments::withPayment(snapshot, payment, &written);
        QVERIFY(next);
        QStringList refs;
        for (const change::Written &record : std::as_const(written)) {
            refs << record.ref.key + u'/' + record.ref.id;
            // Each reported value must equal the record found under the same reference in the new
            // snapshot, not its state before the edit.
            QCOMPARE(change::findRecord(*next, record.ref), record.value);
        }
        // The sequence is checked too: cashboxes, then payments, then orders.
        QCOMPARE(refs, (QStringList{"cashboxes/c1", "payments/payment-1", "orders/order-3"}));

        // Refused: nothing is written.
        written.clear();
        // The largest qint64 cannot be added to the cashbox balance of 1, nor to the 1 already
        // paid on order-3, so the edit must be refused rather than overflow.
        const json::Object tooMuch = payment.inserted(u"amountKopecks", std::numeric_limits<qint64>::max());
        QVERIFY(!payments::withPayment(
            snapshot.inserted(u"cashboxes", parsed(R"([{"id":"c1","name":"К","balanceKopecks":1}])")),
            tooMuch, &written));
        // The list was cleared after the successful edit, so anything in it now would come from
        // the refused one.
        QVERIFY(written.isEmpty());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it for the
// test to link.
QTEST_MAIN(TestPaymentsSection)
#include "tst_payments_section.moc"
