/*
 * Tests of reading orders and workspaces from JSON: the values taken over, the messages for bad
 * input and their order, and the lifetime of shared data. Most rejection and value tests start
 * from a valid record or a small snapshot, patch it with JSON text, and run Order::fromJson() or
 * Workspace::fromJson() on the result. Error cases compare the text caught by formatErrorOf(),
 * which is empty when nothing fails. Later tests use generated workspaces to check sharing,
 * repeated saves, sorting and larger documents.
 */
#include "domain/workspace.h"
#include "domain_test_helpers.h"
#include "workspace_generator.h"

#include <QSet>
#include <QtTest>

#include <optional>
#include <set>

using namespace domaintest;
using namespace Qt::StringLiterals;

namespace {

// The marker with its JSON quotes, ready to be put into a patch as a value. A patch holding it
// stands for a missing key, which is a different case from a key set to null.
const QByteArray absentValue = QByteArray("\"") + absent + '"';

// One fault of a validation run: the key, the JSON text that breaks it, and the message it gives.
struct Fault {
    // Only a top-level key of the record or document. A fault deeper inside, such as a blank
    // client name, is given by replacing the whole value under that key.
    QString key;
    QByteArray broken;
    QString message;
};

// The value is pasted in as it is, so it must already be JSON: text needs its own quotes, as in
// "\"Смирнова\"". The key is not escaped either, which is enough for the plain names used here.
QByteArray patchOf(const QString &key, const QByteArray &value)
{
    return "{\"" + key.toUtf8() + "\":" + value + '}';
}

// Starts with every fault present at once and repairs them one at a time: each message must be
// the next one in `faults`, so any change to the order of the checks shows. A key may appear more
// than once, to break it in another way once the earlier fault is past.
template<typename Read>
void expectMessagesInOrder(const json::Object &valid, const std::vector<Fault> &faults, Read read)
{
    // The valid input stays untouched, because a repaired key gets its value back from there.
    json::Object current = valid;
    QSet<QString> broken;
    for (const Fault &fault : faults) {
        // Only the first fault of each key goes in at the start, since one key can hold one broken
        // value at a time. With "items" listed four times for an order, it begins as missing and
        // the other three wait their turn.
        if (!broken.contains(fault.key)) {
            current = patched(current, patchOf(fault.key, fault.broken));
            broken.insert(fault.key);
        }
    }
    for (std::size_t i = 0; i < faults.size(); ++i) {
        // A failed QCOMPARE returns from this function only, not from the test that called it.
        // Both callers have this call as their last statement, so nothing runs on after a failure.
        QCOMPARE(formatErrorOf([&] { read(current); }), faults[i].message);
        // The search starts after the current fault, so it cannot find itself. The cast makes the
        // offset signed, as iterator arithmetic expects.
        auto next = std::find_if(faults.begin() + qsizetype(i) + 1, faults.end(),
                                 [&](const Fault &later) { return later.key == faults[i].key; });
        // Three ways to go on: put in the next fault of the same key, restore the valid value, or
        // remove a key that the valid input never had. For "client", the text value is followed by
        // an object with a blank name, then one with a null phone, and only then by the valid
        // client.
        if (next != faults.end())
            current = patched(current, patchOf(next->key, next->broken));
        else if (const json::Value *value = valid.find(faults[i].key))
            current = current.inserted(faults[i].key, *value);
        else
            current = current.removed(faults[i].key);
    }
    // After the last repair the input must be accepted. Otherwise a fault missing from the list,
    // or one that was not fully undone, would go unnoticed.
    QCOMPARE(formatErrorOf([&] { read(current); }), QString());
}

// Version and readOnly are passed as JSON text, not as C++ values, so that a caller can also give
// forms such as 3.0 that an integer or bool parameter could not express.
json::Object document(const json::Object &snapshot, const QByteArray &version = "1",
                      const QByteArray &readOnly = "false")
{
    return patched(json::Object{{u"snapshot", snapshot}},
                   "{\"version\":" + version + ",\"readOnly\":" + readOnly + '}');
}

// The smallest snapshot that is accepted: "orders" is the one key it must have, and an empty list
// will do.
json::Object snapshotWith(const json::Array &orders)
{
    return json::Object{{u"orders", orders}};
}

} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

private:
    // Loaded once and used by all the tests, as Qt Test runs them on the same object. Tests work
    // on patched results and leave this record alone; changing it would make their outcome depend
    // on the order they run in.
    json::Object m_order = loadObject(QStringLiteral("order.json"));

private slots:
    void orderFields()
    {
        const Order order = Order::fromJson(m_order);
        QCOMPARE(order.id().toString(), u"order-1741169700123456"_s);
        QCOMPARE(order.number(), 12LL);
        QCOMPARE(order.status().toString(), u"waiting_parts"_s);
        // Texts are kept exactly as stored, spaces included.
        QCOMPARE(order.clientName().toString(), u" Смирнова Ольга Сергеевна "_s);
        QCOMPARE(order.clientPhone().toString(), u"+7 912 345-67-89"_s);
        QCOMPARE(order.device().toString(), u"iPhone 13"_s);
        QCOMPARE(order.malfunction().toString(), u"Разбит экран"_s);
        QCOMPARE(formatIsoTimestamp(order.createdAt()), u"2025-03-05T10:15:00.123456Z"_s);
        QVERIFY(order.deadlineAt());
        QCOMPARE(formatIsoTimestamp(*order.deadlineAt()), u"2025-03-10T15:00:00.000Z"_s);
        QCOMPARE(order.serialNumber().toString(), u""_s);
        QCOMPARE(order.technician().toString(), u"Гусев Антон"_s);
        QCOMPARE(order.agreedAmountKopecks(), 650000LL);
        QCOMPARE(order.paidKopecks(), 100000LL);
        // The record itself, unknown keys included, shared rather than copied.
        QVERIFY(order.raw().isSharedWith(m_order));
        // The reader has no accessor for this key in the checks above, yet it must stay reachable
        // through raw(), so that saving a record does not lose data.
        QCOMPARE(order.raw().get(u"warrantyDays").toInt(), std::int64_t(90));
    }

    void orderTextsOutliveTheRecord()
    {
        Order order;
        {
            // Writing the record out and parsing it again gives it storage of its own. With
            // m_order itself, the texts would stay alive through the member and the test would
            // prove nothing.
            const json::Object record = json::parse(json::serialize(m_order)).toObject();
            order = Order::fromJson(record);
        }
        const Order copy = order;
        // Overwriting the first order leaves the copy as the only holder of the data, the parsed
        // record being gone since the end of the block. The texts must still be readable through
        // it.
        order = Order();
        QCOMPARE(copy.clientName().toString(), u" Смирнова Ольга Сергеевна "_s);
        QCOMPARE(copy.malfunction().toString(), u"Разбит экран"_s);
    }

    void orderMessagesInOrder()
    {
        // The list fixes the order of the checks. While the amount is reported, "items" already
        // holds [5], so the amount is checked before the items are looked into. In the same way
        // the blank client name waits from the start of the amount check's repair of "client"
        // until id, number and status have passed.
        expectMessagesInOrder(
            m_order,
            {
                {"client", "\"Смирнова\"", "client must be an object"},
                {"items", absentValue, "items must be a list"},
                {"agreedAmountKopecks", "-1", "agreedAmountKopecks must be a non-negative integer"},
                {"items", "[5]", "item must be an object"},
                {"items", "[{\"quantity\":1,\"priceKopecks\":1},{\"quantity\":0,\"priceKopecks\":1}]",
                 "item quantity must be positive"},
                {"items", "[{\"quantity\":1,\"priceKopecks\":-1}]",
                 "priceKopecks must be a non-negative integer"},
                {"id", "\"   \"", "id must be a non-empty string"},
                {"number", "0", "number must be a positive integer"},
                {"status", "\"\"", "status must be a non-empty string"},
                {"client", "{\"name\":\" \",\"phone\":\"+7\"}", "name must be a non-empty string"},
                {"client", "{\"name\":\"Анна\",\"phone\":null}", "phone must be a non-empty string"},
                {"device", "\"\"", "device must be a non-empty string"},
                {"malfunction", absentValue, "malfunction must be a non-empty string"},
                {"createdAt", "\"завтра\"", "createdAt must be an ISO date"},
                {"updatedAt", "\" \"", "updatedAt must be a non-empty string"},
                {"deadlineAt", "\"\"", "deadlineAt must be an ISO date or null"},
                {"storageCapacity", "null", "storageCapacity must be a string"},
                {"serialNumber", "1", "serialNumber must be a string"},
                {"manager", absentValue, "manager must be a string"},
                {"technician", "null", "technician must be a string"},
                {"location", "false", "location must be a string"},
                {"paidKopecks", "0.5", "paidKopecks must be a non-negative integer"},
            },
            [](const json::Object &record) { Order::fromJson(record); });
    }

    void orderRejects_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("message");
        auto row = [](const char *name, const QByteArray &patch, const char *message) {
            QTest::newRow(name) << patch << QString::fromUtf8(message);
        };
        // In these rows "<absent>" is written out inside the patch and has the same effect as
        // absentValue.
        row("items missing, all else valid", R"({"items":"<absent>"})", "items must be a list");
        row("items an object", R"({"items":{}})", "items must be a list");
        // Both values are wrong, and only the message of the earlier check may come out.
        row("bad client and bad id", R"({"client":null,"id":""})", "client must be an object");
        row("amount checked though items replace it",
            R"({"agreedAmountKopecks":"<absent>","items":[{"quantity":1,"priceKopecks":100}]})",
            "agreedAmountKopecks must be a non-negative integer");
        row("amount fractional", R"({"agreedAmountKopecks":10.5})",
            "agreedAmountKopecks must be a non-negative integer");
        row("amount as text", R"({"agreedAmountKopecks":"100"})",
            "agreedAmountKopecks must be a non-negative integer");
        // 1e19 is a whole number but above 9223372036854775807, the largest signed 64-bit value.
        // It has to be refused, not wrapped or cut down to fit.
        row("amount beyond 64 bits", R"({"agreedAmountKopecks":1e19})",
            "agreedAmountKopecks must be a non-negative integer");
        row("item quantity 0", R"({"items":[{"quantity":0,"priceKopecks":100}]})",
            "item quantity must be positive");
        row("item quantity negative", R"({"items":[{"quantity":-1.5,"priceKopecks":100}]})",
            "item quantity must be positive");
        row("item quantity as text", R"({"items":[{"quantity":"1","priceKopecks":100}]})",
            "item quantity must be positive");
        row("item without quantity", R"({"items":[{"priceKopecks":100}]})", "item quantity must be positive");
        row("item price fractional", R"({"items":[{"quantity":1,"priceKopecks":0.5}]})",
            "priceKopecks must be a non-negative integer");
        // The quantity and the price are each acceptable; only their product, 1e302, does not fit.
        // This gives a message about the total and not about the quantity.
        row("item total beyond 64 bits", R"({"items":[{"quantity":1e300,"priceKopecks":100}]})",
            "items total is out of range");
        // The first line is exactly the largest 64-bit value and fits by itself. Adding 1 kopeck
        // from the second line passes the limit, so the running sum needs its own check besides
        // the one for each line.
        row("items sum beyond 64 bits",
            R"({"items":[{"quantity":1,"priceKopecks":9223372036854775807},{"quantity":1,"priceKopecks":1}]})",
            "items total is out of range");
        row("id blank", R"({"id":"   "})", "id must be a non-empty string");
        row("id a number", R"({"id":7})", "id must be a non-empty string");
        row("number 1.5", R"({"number":1.5})", "number must be a positive integer");
        row("number negative", R"({"number":-3})", "number must be a positive integer");
        row("number as text", R"({"number":"12"})", "number must be a positive integer");
        // One more than the largest signed 64-bit value, which orderAccepts() takes as valid.
        row("number beyond 64 bits", R"({"number":9223372036854775808})",
            "number must be a positive integer");
        row("client name missing", R"({"client":{"phone":"+7 900"}})", "name must be a non-empty string");
        row("createdAt missing", R"({"createdAt":"<absent>"})", "createdAt must be a non-empty string");
        // The form is right but 2025 is not a leap year, so the day does not exist. The calendar
        // has to be checked too, not just the pattern.
        row("createdAt out of range", R"({"createdAt":"2025-02-29T10:00:00Z"})",
            "createdAt must be an ISO date");
        // A value that is not text fails before any date is parsed, hence the message about a
        // string and not about an ISO date. "deadlineAt" has one message for all its faults.
        row("createdAt a number", R"({"createdAt":1741169700})", "createdAt must be a non-empty string");
        row("updatedAt garbage", R"({"updatedAt":"2025-03-05T10:15:00Zulu"})",
            "updatedAt must be an ISO date");
        row("deadlineAt empty", R"({"deadlineAt":""})", "deadlineAt must be an ISO date or null");
        row("deadlineAt blank", R"({"deadlineAt":" "})", "deadlineAt must be an ISO date or null");
        row("deadlineAt a number", R"({"deadlineAt":0})", "deadlineAt must be an ISO date or null");
        row("technician missing", R"({"technician":"<absent>"})", "technician must be a string");
        row("technician null", R"({"technician":null})", "technician must be a string");
        row("paidKopecks negative", R"({"paidKopecks":-5})", "paidKopecks must be a non-negative integer");
    }

    void orderRejects()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, message);
        // The patch is applied outside the reader to a fresh result for each row, so one row's
        // fault cannot carry over to the next.
        QCOMPARE(formatErrorOf([&] { Order::fromJson(patched(m_order, patch)); }), message);
    }

    void orderAccepts_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Blank ids are refused, but spaces around a real id are part of it and stay. Checking for
        // emptiness must not change the stored text.
        QTest::newRow("id with spaces kept") << QByteArray(R"({"id":" a "})") << "id"
                                             << " a ";
        QTest::newRow("technician empty") << QByteArray(R"({"technician":""})") << "technician"
                                          << "";
        // Whether a number is an integer depends on its value, not on how it is written: 3.0
        // passes here, while 1.5 is refused in orderRejects().
        QTest::newRow("number 3.0 is 3") << QByteArray(R"({"number":3.0})") << "number"
                                         << "3";
        QTest::newRow("largest number") << QByteArray(R"({"number":9223372036854775807})") << "number"
                                        << "9223372036854775807";
        QTest::newRow("amount 2.0 is 2")
            << QByteArray(R"({"agreedAmountKopecks":2.0})") << "agreedAmountKopecks"
            << "2";
        // Negative zero equals zero, so it passes the non-negative check and has to come out as a
        // plain 0.
        QTest::newRow("paid -0.0 is 0") << QByteArray(R"({"paidKopecks":-0.0})") << "paidKopecks"
                                        << "0";
        // Null and a missing key both mean no deadline. An empty string does not: orderRejects()
        // expects an error for it.
        QTest::newRow("deadlineAt null") << QByteArray(R"({"deadlineAt":null})") << "deadlineAt"
                                         << "none";
        QTest::newRow("deadlineAt missing") << QByteArray(R"({"deadlineAt":"<absent>"})") << "deadlineAt"
                                            << "none";
        QTest::newRow("deadlineAt a date") << QByteArray(R"({"deadlineAt":"2025-03-10"})") << "deadlineAt"
                                           << "given";
        QTest::newRow("client not trimmed")
            << QByteArray(R"({"client":{"name":"  Ян ","phone":" 123456 "}})") << "clientPhone"
            << " 123456 ";
        // The status is only required to be non-blank text. A value outside the known codes is
        // kept as it is, so an order with a status new to this program can still be read.
        QTest::newRow("unknown status") << QByteArray(R"({"status":"Готов"})") << "status"
                                        << "Готов";
    }

    void orderAccepts()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Order order = Order::fromJson(patched(m_order, patch));
        // All fields are turned into text so that one table can check values of different types. A
        // name not found here gives an empty string, so a row for another field needs an entry in
        // this table as well.
        const QHash<QString, QString> fields{
            {"id", order.id().toString()},
            {"technician", order.technician().toString()},
            {"number", QString::number(order.number())},
            {"agreedAmountKopecks", QString::number(order.agreedAmountKopecks())},
            {"paidKopecks", QString::number(order.paidKopecks())},
            {"deadlineAt", order.deadlineAt() ? "given" : "none"},
            {"clientPhone", order.clientPhone().toString()},
            {"status", order.status().toString()},
        };
        QCOMPARE(fields.value(field), expected);
    }

    void itemsTotal_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("expected");
        // The stored amount counts only when the list is empty. Any item at all, even a free one,
        // makes the total come from the items.
        QTest::newRow("no items: stored amount") << QByteArray("[]") << qint64(777) << qint64(777);
        // The first line is 2 x 1500 = 3000 and the second 0.5 x 101 = 50.5, rounded to 51, which
        // makes 3051.
        QTest::newRow("whole and half quantities")
            << QByteArray(R"([{"quantity":2,"priceKopecks":1500},{"quantity":0.5,"priceKopecks":101}])")
            << qint64(0) << qint64(3051);
        QTest::newRow("replaces any stored amount")
            << QByteArray(R"([{"quantity":1,"priceKopecks":250}])") << qint64(999999) << qint64(250);
        QTest::newRow("1.5 x 101 = 151.5 rounds up")
            << QByteArray(R"([{"quantity":1.5,"priceKopecks":101}])") << qint64(0) << qint64(152);
        // Each half kopeck becomes 1 before adding, giving 2. Adding first and rounding afterwards
        // would give 1, so the two steps cannot be swapped.
        QTest::newRow("each line rounds on its own")
            << QByteArray(R"([{"quantity":0.5,"priceKopecks":1},{"quantity":0.5,"priceKopecks":1}])")
            << qint64(0) << qint64(2);
        QTest::newRow("below a half rounds down")
            << QByteArray(R"([{"quantity":0.3,"priceKopecks":1}])") << qint64(0) << qint64(0);
        QTest::newRow("quantity 2.0")
            << QByteArray(R"([{"quantity":2.0,"priceKopecks":333}])") << qint64(0) << qint64(666);
        // The items come to 0 and this replaces the stored 10. A zero total must not be taken as a
        // sign that there are no items.
        QTest::newRow("free item") << QByteArray(R"([{"quantity":3,"priceKopecks":0}])") << qint64(10)
                                   << qint64(0);
    }

    void itemsTotal()
    {
        QFETCH(QByteArray, items);
        QFETCH(qint64, stored);
        QFETCH(qint64, expected);
        const json::Object record = patched(
            m_order, "{\"items\":" + items + ",\"agreedAmountKopecks\":" + QByteArray::number(stored) + '}');
        QCOMPARE(Order::fromJson(record).agreedAmountKopecks(), expected);
    }

    void workspaceMessagesInOrder()
    {
        const json::Object valid = document(snapshotWith(json::Array{m_order}));
        // The snapshot already carries the bad profile name when the readOnly message is expected,
        // and version is broken from the start. So the order is: the orders, readOnly, the profile
        // name, and version last.
        expectMessagesInOrder(
            valid,
            {
                {"snapshot", absentValue, "snapshot must be an object"},
                {"snapshot", R"({"orders":{}})", "snapshot.orders must be a list"},
                {"snapshot", R"({"orders":[1]})", "order must be an object"},
                {"snapshot", R"({"orders":[{"client":{}}]})", "items must be a list"},
                {"readOnly", "\"false\"", "readOnly must be a boolean"},
                {"snapshot", R"({"orders":[],"organizationProfile":{"name":5}})", "name must be a string"},
                {"version", "0", "version must be a positive integer"},
            },
            [](const json::Object &document) { Workspace::fromJson(document); });
    }

    void workspaceRejects_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("readOnly");
        QTest::addColumn<QString>("message");
        // Snapshot, version and readOnly are JSON text. A value that is to be a string needs inner
        // quotes, which is how "\"3\"" differs from 3.
        auto row = [](const char *name, const char *snapshot, const char *version, const char *readOnly,
                      const char *message) {
            QTest::newRow(name) << QByteArray(snapshot) << QByteArray(version) << QByteArray(readOnly)
                                << QString::fromUtf8(message);
        };
        row("snapshot a list", "[]", "1", "false", "snapshot must be an object");
        row("orders missing", "{}", "1", "false", "snapshot.orders must be a list");
        row("orders null", R"({"orders":null})", "1", "false", "snapshot.orders must be a list");
        row("order null", R"({"orders":[null]})", "1", "false", "order must be an object");
        row("version 0", R"({"orders":[]})", "0", "false", "version must be a positive integer");
        row("version 3.5", R"({"orders":[]})", "3.5", "false", "version must be a positive integer");
        row("version as text", R"({"orders":[]})", "\"3\"", "false", "version must be a positive integer");
        row("version missing", R"({"orders":[]})", "\"<absent>\"", "false",
            "version must be a positive integer");
        row("readOnly as text", R"({"orders":[]})", "1", "\"false\"", "readOnly must be a boolean");
        row("readOnly as 0", R"({"orders":[]})", "1", "0", "readOnly must be a boolean");
        row("readOnly missing", R"({"orders":[]})", "1", "\"<absent>\"", "readOnly must be a boolean");
        // A profile that is an object must have a name that is a string. This is stricter than for
        // a profile of another type, which workspaceValues() expects to be ignored.
        row("profile without name", R"({"orders":[],"organizationProfile":{}})", "1", "false",
            "name must be a string");
        row("profile name null", R"({"orders":[],"organizationProfile":{"name":null}})", "1", "false",
            "name must be a string");
    }

    void workspaceRejects()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, readOnly);
        QFETCH(QString, message);
        // Starting from an empty object lets any of the three keys be left out with the marker,
        // "snapshot" included only if its column holds it.
        const json::Object input =
            patched(json::Object(), "{\"snapshot\":" + snapshot + ",\"version\":" + version +
                                        ",\"readOnly\":" + readOnly + '}');
        QCOMPARE(formatErrorOf([&] { Workspace::fromJson(input); }), message);
    }

    void workspaceValues_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("readOnly");
        QTest::addColumn<QString>("organizationName");
        QTest::addColumn<qint64>("expectedVersion");
        QTest::addColumn<bool>("expectedReadOnly");
        // The organization's name is trimmed, unlike the texts of an order, which keep their
        // spaces.
        QTest::newRow("name trimmed") << QByteArray(R"({"name":" Мастер "})") << QByteArray("1")
                                      << QByteArray("false") << "Мастер" << qint64(1) << false;
        // A name of spaces only is empty after trimming and gives way to the default name. It is
        // not an error, unlike a name that is missing or null.
        QTest::newRow("blank name") << QByteArray(R"({"name":"  "})") << QByteArray("2") << QByteArray("true")
                                    << "Сервис Velmora" << qint64(2) << true;
        QTest::newRow("no profile") << QByteArray("\"<absent>\"") << QByteArray("3.0") << QByteArray("false")
                                    << "Сервис Velmora" << qint64(3) << false;
        // A list, null or a missing profile counts as no profile: the default name is used and the
        // workspace still loads.
        QTest::newRow("profile not an object")
            << QByteArray(R"(["Мастер"])") << QByteArray("1") << QByteArray("false") << "Сервис Velmora"
            << qint64(1) << false;
        QTest::newRow("profile null") << QByteArray("null") << QByteArray("7") << QByteArray("false")
                                      << "Сервис Velmora" << qint64(7) << false;
    }

    void workspaceValues()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, readOnly);
        QFETCH(QString, organizationName);
        QFETCH(qint64, expectedVersion);
        QFETCH(bool, expectedReadOnly);
        const json::Object snapshot = patched(snapshotWith({}), "{\"organizationProfile\":" + profile + '}');
        const Workspace workspace = Workspace::fromJson(document(snapshot, version, readOnly));
        QCOMPARE(workspace.organizationName(), organizationName);
        QCOMPARE(workspace.version(), expectedVersion);
        QCOMPARE(workspace.readOnly(), expectedReadOnly);
        QVERIFY(workspace.orders().isEmpty());
    }

    void snapshotIsAShallowCopy()
    {
        const json::Object input = loadObject(QStringLiteral("workspace.json"));
        const json::Object snapshot = input.get(u"snapshot").toObject();
        const Workspace workspace = Workspace::fromJson(input);

        QVERIFY(workspace.snapshot() == snapshot);
        // Equal but not shared: the workspace has an outer object of its own, while the values in
        // it, such as the list of orders below, are still shared with the input.
        QVERIFY(!workspace.snapshot().isSharedWith(snapshot));
        // Keys are compared position by position, so the copy has to keep their order as well as
        // their values.
        for (qsizetype i = 0; i < snapshot.size(); ++i)
            QCOMPARE(workspace.snapshot().keyAt(i), snapshot.keyAt(i));
        QVERIFY(
            workspace.snapshot().get(u"orders").toArray().isSharedWith(snapshot.get(u"orders").toArray()));
        // Keys the client does not know travel with the snapshot.
        QCOMPARE(workspace.snapshot().get(u"loyaltyProgram").toObject().get(u"percent").toInt(),
                 std::int64_t(5));

        QCOMPARE(workspace.orders().size(), qsizetype(3));
        QCOMPARE(workspace.orders().at(0).number(), 1LL);
        QCOMPARE(workspace.orders().at(2).number(), 3LL);
        QCOMPARE(workspace.organizationName(), u"Мастерская «Электрон»"_s);
        QCOMPARE(workspace.version(), 41LL);
        QVERIFY(workspace.readOnly());
    }

    // Every save builds the next snapshot from the last one; each copy must stay whole after the
    // workspaces it came from are gone.
    void snapshotCopiesOutliveTheirSources()
    {
        testsupport::WorkspaceOptions options;
        // Large enough for the reader to put the document into chunks.
        options.orders = 4500;
        std::optional<Workspace> current =
            Workspace::fromJson(json::parse(testsupport::generateWorkspaceBytes(options)).toObject());
        // The orders are kept as bytes, which hold no reference to the parsed document. The
        // comparison at the end therefore does not keep alive the storage whose release is being
        // tested.
        const QByteArray original = json::serialize(current->snapshot().get(u"orders"));
        QList<qint64> expected;
        for (const Order &order : current->orders())
            expected << order.number();

        for (int save = 1; save <= 5; ++save) {
            // The list comes from the snapshot of the previous round, so changes pile up: after
            // five rounds there are five new records in front and five at the end.
            const json::Array orders = current->snapshot().get(u"orders").toArray();
            json::Array changed =
                orders.prepended(patched(m_order, "{\"number\":" + QByteArray::number(100 + save) + '}'));
            // An edit replaces a record whole; a later save appends one at the end.
            changed = changed.replaced(3, changed.at(3).toObject().inserted(u"status", u"ready"));
            changed =
                changed.appended(patched(m_order, "{\"number\":" + QByteArray::number(200 + save) + '}'));
            const json::Object snapshot = current->snapshot().inserted(u"orders", changed);
            const json::Object document{
                {u"snapshot", snapshot}, {u"version", save + 1}, {u"readOnly", false}};
            // The mix of old and new parts has to survive being written and parsed, and this is
            // checked while the previous workspace still exists.
            QVERIFY(json::parse(json::serialize(document)) == json::Value(document));
            // The old workspace goes before the new one is built. From here on the document alone
            // has to hold whatever it took from it.
            current.reset();
            current = Workspace::fromJson(document);
            // The expected numbers get the same two additions as the list: round 5 ends with 105,
            // 104, 103, 102, 101 in front and 201 to 205 at the back.
            expected.prepend(100 + save);
            expected.append(200 + save);
        }
        QList<qint64> numbers;
        for (const Order &order : current->orders())
            numbers << order.number();
        QCOMPARE(numbers, expected);
        // Index 3 now holds number 102, the record edited in the last round.
        QCOMPARE(current->orders().at(3).status().toString(), u"ready"_s);
        // Records never edited are still the ones first read (the edits hit the first three
        // and two of the new ones).
        const json::Array first = json::parse(original).toArray();
        const json::Array last = current->snapshot().get(u"orders").toArray();
        // Five records were put in front, so original i is now at i + 5. The first three were
        // edited and are skipped; the records added at the end do not shift anything.
        for (qsizetype i = 3; i < first.size(); ++i)
            QVERIFY(last.at(i + 5) == first.at(i));
    }

    // The orders of a workspace share one block of storage: any of them, or a list of them, stays
    // whole after the workspace, its document and the other orders are gone.
    void ordersOutliveTheirWorkspace()
    {
        testsupport::WorkspaceOptions options;
        options.orders = 300;
        QList<Order> kept;
        Order last;
        QStringList expected;
        {
            const Workspace workspace =
                Workspace::fromJson(json::parse(testsupport::generateWorkspaceBytes(options)).toObject());
            // The expected texts are joined into new strings, so they do not depend on the storage
            // that is about to go away.
            for (const Order &order : workspace.orders())
                expected << order.id().toString() + u'|' + order.clientName().toString();
            // Fifty orders from the middle of the sorted list. Both the workspace and its sorted
            // version are gone after this block, which leaves this list and the single order as
            // holders.
            kept = workspace.sortedNewestFirst().orders().mid(100, 50);
            last = workspace.orders().last();
        }
        // Loading another workspace now makes it likely that freed memory is written over, so that
        // a text still pointing into it would show up as a wrong value.
        const Workspace other = Workspace::fromJson(
            json::parse(testsupport::generateWorkspaceBytes({.orders = 40, .seed = 9})).toObject());
        QCOMPARE(other.orders().size(), 40);
        for (const Order &order : kept)
            QVERIFY(expected.contains(order.id().toString() + u'|' + order.clientName().toString()));
        // With the list emptied, one order is left to keep its own texts and its raw record whole.
        kept.clear();
        QCOMPARE(last.id().toString() + u'|' + last.clientName().toString(), expected.last());
        QCOMPARE(last.raw().get(u"id").toString(), last.id().toString());
    }

    void sortedNewestFirst()
    {
        auto record = [&](int number, const char *createdAt) {
            return patched(m_order, "{\"number\":" + QByteArray::number(number) + ",\"createdAt\":\"" +
                                        createdAt + "\"}");
        };
        // Order 3 has the latest clock time as text but is 10:00:00Z once its offset is applied.
        // Sorting by the text would put it first, so the instants have to be compared.
        const json::Array orders{
            record(1, "2025-01-01T10:00:00Z"),        record(2, "2025-03-01T10:00:00.000001Z"),
            record(3, "2025-03-01T12:00:00+02:00"),   record(4, "2024-12-31T23:59:59.999999Z"),
            record(5, "2025-03-01T10:00:00.000001Z"),
        };
        const Workspace loaded = Workspace::fromJson(document(snapshotWith(orders)));
        const Workspace sorted = loaded.sortedNewestFirst();
        QList<qint64> numbers;
        for (const Order &order : sorted.orders())
            numbers << order.number();
        // 3 is 10:00:00Z, a microsecond before 2 and 5, which keep their document order.
        QCOMPARE(numbers, (QList<qint64>{2, 5, 3, 1, 4}));
        // Sorted once more (already newest first, with a tie), nothing moves.
        QList<qint64> again;
        for (const Order &order : sorted.sortedNewestFirst().orders())
            again << order.number();
        QCOMPARE(again, numbers);
        // Sorting returns another workspace and leaves the loaded one in document order.
        QCOMPARE(loaded.orders().at(0).number(), 1LL);
        QCOMPARE(sorted.version(), loaded.version());
        // Only the list of orders is rearranged. The snapshot is shared and so keeps the
        // document's order, which means that an index in orders() of a sorted workspace is not an
        // index in its snapshot.
        QVERIFY(sorted.snapshot().isSharedWith(loaded.snapshot()));
    }

    void generatedWorkspaces_data()
    {
        QTest::addColumn<qsizetype>("orders");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("empty") << qsizetype(0) << quint64(1);
        QTest::newRow("one") << qsizetype(1) << quint64(2);
        QTest::newRow("eight") << qsizetype(8) << quint64(3);
        QTest::newRow("two thousand") << qsizetype(2000) << quint64(4);
        // Above 4 MB, read into chunks.
        QTest::newRow("five thousand") << qsizetype(5000) << quint64(5);
    }

    void generatedWorkspaces()
    {
        QFETCH(qsizetype, orders);
        QFETCH(quint64, seed);
        testsupport::WorkspaceOptions options;
        options.orders = orders;
        options.seed = seed;
        const QByteArray bytes = testsupport::generateWorkspaceBytes(options);
        // The same options must give the same bytes, so that a failure for a given seed can be
        // repeated.
        QCOMPARE(testsupport::generateWorkspaceBytes(options), bytes);

        const Workspace workspace = Workspace::fromJson(json::parse(bytes).toObject());
        QCOMPARE(workspace.orders().size(), orders);
        QCOMPARE(workspace.organizationName(), options.organizationName);
        for (const char16_t *key :
             {u"payments", u"cashboxes", u"catalog", u"stockMovements", u"spreadsheets"})
            QVERIFY(workspace.snapshot().get(key).isArray());
        QVERIFY(workspace.snapshot().get(u"bookingSettings").isObject());

        // Sets drop duplicates, so their sizes tell how many different statuses and ids occur.
        std::set<QString> statuses;
        std::set<QString> ids;
        qsizetype withItems = 0;
        qsizetype overdue = 0;
        for (const Order &order : workspace.orders()) {
            statuses.insert(order.status().toString());
            ids.insert(order.id().toString());
            withItems += order.raw().get(u"items").toArray().isEmpty() ? 0 : 1;
            // The deadline is optional and has to be tested before it is read. It is compared with
            // the time in the options, not with the clock, so the count is the same on every run.
            overdue += order.deadlineAt() && *order.deadlineAt() < options.now ? 1 : 0;
        }
        QCOMPARE(qsizetype(ids.size()), orders);
        // A workspace of eight orders must already show as many different statuses as there are
        // codes; smaller ones cannot be held to that.
        if (orders >= 8)
            QCOMPARE(statuses.size(), orderStatusCodes.size());
        // Shares are checked only for large workspaces, where a few orders do not sway them. With
        // 2000 orders, more than 200 must have items.
        if (orders >= 1000) {
            QVERIFY(withItems > orders / 10);
            QVERIFY(overdue > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
