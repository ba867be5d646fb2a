/*
 * Tests that build an order record from entered values, compare it with the expected JSON and read
 * it back. One filled-in input is the common start: a test changes its own copy, passes it to
 * buildOrderRecord(), and checks the result directly or through Order::fromJson(). The last test
 * puts such a record into a generated workspace and rebuilds the workspace from the changed
 * snapshot, so the writing and reading sides are checked against each other.
 */
#include "domain/identifiers.h"
#include "domain/money.h"
#include "domain/order_record.h"
#include "domain/workspace.h"
#include "domain_test_helpers.h"
#include "record_keys.h"
#include "workspace_generator.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::keysOf;

namespace {

// This is 2025-03-05T10:15:00.123456Z in microseconds since the epoch. The last three digits are
// not zero, so a step that cut the time down to milliseconds would fail the createdAt check in
// recordReadsBack().
const Instant moment{std::chrono::microseconds(1741169700123456)};

// Several texts carry outer spaces or a line break that must not reach the record: " F2LXK0Q1 "
// reads back as "F2LXK0Q1". The status is not set here, and its default reads back as "new".
NewOrderRecord dialogInput()
{
    NewOrderRecord input;
    input.moment = moment;
    input.idSuffix = idStamp(moment);
    input.number = 13;
    input.clientName = u"  Иванов Пётр "_s;
    input.clientPhone = u" +7 900 000-00-00"_s;
    input.device = u"iPhone 16 Pro "_s;
    input.serialNumber = u" F2LXK0Q1 "_s;
    input.malfunction = u"Не заряжается\n"_s;
    // The text gives 150050 kopecks. If it failed to parse, the amount would be 0 and the dialog
    // row of recordReadsBack() would fail.
    input.agreedAmountKopecks = kopecksFromRoubles(u"1500,50").value_or(0);
    input.manager = u"Белова Марина"_s;
    input.location = u"Мастерская «Электрон»"_s;
    input.source = newOrderSource.toString();
    return input;
}

} // namespace

class TestOrderRecord : public QObject {
    Q_OBJECT

private slots:
    void newOrderRecordAsWritten()
    {
        const json::Object record = buildOrderRecord(dialogInput());
        // The whole text is compared, so key order and the way numbers and empty values are
        // written all count. Only white space around the file's text, such as a final line break,
        // is ignored.
        QCOMPARE(json::serialize(record), domaintest::readData(u"new_order_record.json"_s).trimmed());
        QCOMPARE(keysOf(record), (QStringList{"id",
                                              "number",
                                              "createdAt",
                                              "updatedAt",
                                              "status",
                                              "deadlineAt",
                                              "client",
                                              "device",
                                              "storageCapacity",
                                              "serialNumber",
                                              "malfunction",
                                              "completeness",
                                              "condition",
                                              "notes",
                                              "kind",
                                              "agreedAmountKopecks",
                                              "paidKopecks",
                                              "manager",
                                              "technician",
                                              "source",
                                              "location",
                                              "deliveryRequired",
                                              "items",
                                              "attachments"}));
        QCOMPARE(keysOf(record.get(u"client").toObject()), (QStringList{"id", "name", "phone", "email"}));
    }

    void importedRecord()
    {
        NewOrderRecord input = dialogInput();
        // With whole milliseconds the microsecond stamp in the ids ends in 000 and the timestamps
        // have three decimals. The 2 given to csvIdStamp() is the "-2" that closes both ids.
        input.moment = Instant(std::chrono::milliseconds(1741169700123));
        input.idSuffix = csvIdStamp(input.moment, 2);
        input.status = u"ready"_s;
        input.serialNumber.clear();
        input.agreedAmountKopecks = kopecksFromCsvRoubles(u"1 500,00").value_or(0);
        input.source = csvImportSource.toString();
        const json::Object record = buildOrderRecord(input);

        QCOMPARE(record.get(u"id").toString(), u"order-1741169700123000-2"_s);
        QCOMPARE(record.get(u"client").toObject().get(u"id").toString(), u"client-1741169700123000-2"_s);
        QCOMPARE(record.get(u"createdAt").toString(), u"2025-03-05T10:15:00.123Z"_s);
        QCOMPARE(record.get(u"updatedAt").toString(), u"2025-03-05T10:15:00.123Z"_s);
        QCOMPARE(record.get(u"status").toString(), u"ready"_s);
        QCOMPARE(record.get(u"serialNumber").toString(), u""_s);
        QCOMPARE(record.get(u"source").toString(), u"Импорт CSV"_s);
        // The amount has to be stored as an integer, so its type is checked apart from its value.
        QVERIFY(record.get(u"agreedAmountKopecks").isInt());
        QCOMPARE(record.get(u"agreedAmountKopecks").toInt(), std::int64_t(150000));
    }

    void recordReadsBack_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::newRow("new-order dialog") << false;
        QTest::newRow("CSV import") << true;
    }

    void recordReadsBack()
    {
        QFETCH(bool, imported);
        NewOrderRecord input = dialogInput();
        // The moment, number and texts stay as in the dialog. An empty serial number and a zero
        // amount are valid values and must read back unchanged.
        if (imported) {
            input.idSuffix = csvIdStamp(moment, 1);
            input.serialNumber.clear();
            input.agreedAmountKopecks = 0;
            input.source = csvImportSource.toString();
        }
        const Order order = Order::fromJson(buildOrderRecord(input));
        QCOMPARE(order.id().toString(), makeId(IdPrefix::order, input.idSuffix));
        QCOMPARE(order.number(), 13LL);
        QCOMPARE(order.status().toString(), u"new"_s);
        QCOMPARE(order.clientName().toString(), u"Иванов Пётр"_s);
        QCOMPARE(order.clientPhone().toString(), u"+7 900 000-00-00"_s);
        QCOMPARE(order.device().toString(), u"iPhone 16 Pro"_s);
        QCOMPARE(order.malfunction().toString(), u"Не заряжается"_s);
        QCOMPARE(order.serialNumber().toString(), imported ? u""_s : u"F2LXK0Q1"_s);
        QCOMPARE(microsecondsSinceEpoch(order.createdAt()), microsecondsSinceEpoch(moment));
        QVERIFY(!order.deadlineAt());
        QCOMPARE(order.agreedAmountKopecks(), imported ? 0LL : 150050LL);
        QCOMPARE(order.paidKopecks(), 0LL);
    }

    // What a save does: the new record goes in front of "orders" in a copy of the snapshot, and the
    // workspace is rebuilt from that copy.
    void savedSnapshotRebuilds()
    {
        testsupport::WorkspaceOptions options;
        options.orders = 50;
        const json::Object document = testsupport::generateWorkspaceDocument(options);
        const Workspace before = Workspace::fromJson(document);

        const json::Array orders = before.snapshot().get(u"orders").toArray();
        // inserted() returns a new object and leaves the old snapshot as it was, so the two
        // workspaces can be compared below.
        const json::Object copy =
            before.snapshot().inserted(u"orders", orders.prepended(buildOrderRecord(dialogInput())));
        const Workspace after = Workspace::fromJson(json::Object{
            {u"snapshot", copy}, {u"version", before.version() + 1}, {u"readOnly", before.readOnly()}});

        QCOMPARE(after.orders().size(), before.orders().size() + 1);
        QCOMPARE(after.orders().first().number(), 13LL);
        QCOMPARE(after.version(), before.version() + 1);
        QCOMPARE(keysOf(after.snapshot()), keysOf(before.snapshot()));
        QVERIFY(after.snapshot()
                    .get(u"catalog")
                    .toArray()
                    .isSharedWith(before.snapshot().get(u"catalog").toArray()));
        // The order that was first is now at index 1. It must still share its data with the old
        // record: a save does not copy the records it leaves alone.
        QVERIFY(
            after.snapshot().get(u"orders").toArray().at(1).toObject().isSharedWith(orders.at(0).toObject()));
    }
};

QTEST_GUILESS_MAIN(TestOrderRecord)
#include "tst_order_record.moc"
