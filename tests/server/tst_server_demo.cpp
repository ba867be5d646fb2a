// The demo organisation: created once with the accounts printed at every start, data the client
// accepts, and a second --demo start that changes nothing.

#include "api_call.h"
#include "domain/order_record.h"
#include "record_keys.h"
#include "server_process.h"
#include "test_client.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using testsupport::keysOf;
using testsupport::writtenOrderKeys;

namespace {

bool isDate(const json::Value &value)
{
    // The type is checked first, so a number or a missing field is no date, and neither is text
    // that does not parse.
    return value.isString() && parseIsoDateTime(value.toString()).has_value();
}

QString printedPassword(const QString &output, const QString &email)
{
    // Escaping keeps the dots of the address literal. The password is the run of non-blank
    // characters after the label, and the result is empty when the address was not printed.
    const QRegularExpression line(QRegularExpression::escape(email) + u"\\s+пароль: (\\S+)"_s);
    return line.match(output).captured(1);
}

} // namespace

// All tests use one server and run in the order they are declared. The restart comes last, since
// it replaces the process the others talk to.
class TestServerDemo : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    // The output of the first start, kept as a copy because a restart clears what the server
    // object has gathered. Every test takes its passwords from here.
    QString m_output;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({u"--demo"_s}), qPrintable(m_server.error()));
        // Read once, right after start() returns, so the accounts have to be printed by the time
        // the server reports that it listens.
        m_output = m_server.standardOutput();
    }

    void accountsArePrintedAndKeptPrivately()
    {
        const QString ownerPassword = printedPassword(m_output, u"demo@velmora.local"_s);
        // The length check also catches an account that was not printed, as the password is then
        // empty; the whole output is shown on failure.
        QVERIFY2(ownerPassword.size() >= 12, qPrintable(m_output));
        const QString path = m_server.dataDir() + u"/demo-accounts.txt"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(ownerPassword));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits: a regular file's 0100600 becomes 0600, readable and
        // writable by its owner alone. A mode of 0644 would fail.
        QCOMPARE(info.st_mode & 0777, 0600u);

        CrmApi technician(m_server.baseUrl());
        QVERIFY(run(technician.signIn(u"master@velmora.local"_s,
                                      printedPassword(m_output, u"master@velmora.local"_s)))
                    .ok());
        // The technician sees the workspace as read-only; the owner's sign-in in the next test
        // expects the opposite.
        QCOMPARE(run(technician.loadWorkspace()).value->readOnly(), true);
    }

    void workspaceIsValidForTheClient()
    {
        // The client's own reader validates every order on the way in.
        CrmApi api(m_server.baseUrl());
        QVERIFY(run(api.signIn(u"demo@velmora.local"_s, printedPassword(m_output, u"demo@velmora.local"_s)))
                    .ok());
        const auto loaded = run(api.loadWorkspace());
        QVERIFY2(loaded.ok(), qPrintable(loaded.describe()));
        const Workspace &workspace = *loaded.value;
        QCOMPARE(workspace.readOnly(), false);
        QCOMPARE(workspace.organizationName(), u"Сервис Velmora (демо)"_s);
        const json::Object snapshot = workspace.snapshot();

        QVERIFY(workspace.orders().size() >= 190 && workspace.orders().size() <= 210);
        const QStringList orderKeys = writtenOrderKeys();
        QSet<QString> statuses;
        QSet<qint64> numbers;
        QMap<qint64, qint64> paidByNumber;
        int overdue = 0;
        int withItems = 0;
        const Instant now = currentInstant();
        for (const Order &order : workspace.orders()) {
            // The whole lists are compared, so an order with a missing key fails just like one
            // with an extra key.
            QCOMPARE(keysOf(order.raw()), orderKeys);
            statuses.insert(order.status().toString());
            numbers.insert(order.number());
            // Keyed by order number, so a repeated number would overwrite an entry; the check on
            // the size of numbers below rules that out.
            paidByNumber[order.number()] = order.paidKopecks();
            const bool active = order.status() != u"completed" && order.status() != u"cancelled";
            // Finished and cancelled orders do not count as overdue however old their deadline,
            // and an order without a deadline is passed over.
            if (active && order.deadlineAt() && *order.deadlineAt() < now)
                ++overdue;
            withItems += order.raw().get(u"items").toArray().isEmpty() ? 0 : 1;
        }
        QSet<QString> allStatuses;
        for (QStringView code : orderStatusCodes)
            allStatuses.insert(code.toString());
        // Equal sets mean that every status code occurs in the data at least once and that no
        // order has a status outside the list.
        QCOMPARE(statuses, allStatuses);
        QCOMPARE(numbers.size(), workspace.orders().size());
        QVERIFY(overdue > 0);
        // The data must hold both kinds, orders with items and orders without.
        QVERIFY(withItems > 0 && withItems < workspace.orders().size());

        // Incoming payments add up to what each order shows as paid; cashboxes exist for each.
        QSet<QString> cashboxes;
        for (const json::Value &cashbox : snapshot.get(u"cashboxes").toArray())
            cashboxes.insert(cashbox.toObject().get(u"name").toString());
        QMap<qint64, qint64> income;
        for (const json::Value &value : snapshot.get(u"payments").toArray()) {
            const json::Object payment = value.toObject();
            QVERIFY(cashboxes.contains(payment.get(u"cashbox").toString()));
            QVERIFY(isDate(payment.get(u"occurredAt")));
            // Payments in other directions still need a known cashbox and a valid date, but they
            // do not count towards what an order shows as paid.
            if (payment.get(u"direction").toString() == u"income")
                income[payment.get(u"orderNumber").toInt()] += payment.get(u"amountKopecks").toInt();
        }
        // Without this, data with no payments and nothing paid would pass the comparison below, 0
        // against 0.
        QVERIFY(!income.isEmpty());
        // An order without payments yields 0 from value(), so it must show nothing paid. Two
        // incoming payments of 50000 and 30000 must meet a paid amount of 80000.
        for (auto it = paidByNumber.cbegin(); it != paidByNumber.cend(); ++it)
            QCOMPARE(income.value(it.key()), it.value());

        int reservedItems = 0;
        for (const json::Value &value : snapshot.get(u"catalog").toArray()) {
            const json::Object item = value.toObject();
            QVERIFY(item.get(u"reserved").toInt() >= 0);
            // Stock cannot be promised beyond what is there: 3 reserved of 5 passes, 6 of 5 fails.
            QVERIFY(item.get(u"reserved").toInt() <= item.get(u"quantity").toInt());
            reservedItems += item.get(u"reserved").toInt() > 0;
        }
        QVERIFY(reservedItems > 0);
        QVERIFY(!snapshot.get(u"stockMovements").toArray().isEmpty());
        const json::Object sheet = snapshot.get(u"spreadsheets")
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .get(u"sheets")
                                       .toArray()
                                       .at(0)
                                       .toObject();
        QVERIFY(sheet.get(u"cells").toObject().size() > 10);
        const json::Object booking = snapshot.get(u"bookingSettings").toObject();
        QCOMPARE(booking.get(u"enabled"), json::Value(true));
        QCOMPARE(booking.get(u"schedule").toArray().size(), 7);
        QVERIFY(booking.get(u"services").toArray().size() >= 3);

        const json::Object team = *run(api.loadTeam()).value;
        QSet<QString> roles;
        for (const json::Value &member : team.get(u"members").toArray())
            roles.insert(member.toObject().get(u"role").toString());
        // Three different roles among exactly three members means one member for each role.
        QCOMPARE(roles, (QSet<QString>{u"owner"_s, u"manager"_s, u"technician"_s}));
        QCOMPARE(team.get(u"members").toArray().size(), 3);
        QCOMPARE(team.get(u"branches").toArray().size(), 2);
        QCOMPARE(team.get(u"invitations").toArray().size(), 1);

        int unread = 0;
        int read = 0;
        const auto appointments = run(api.loadAppointments());
        QVERIFY(appointments.ok());
        // The conditional picks the counter itself, and the increment then applies to that one.
        for (const json::Object &request : *appointments.value)
            (request.get(u"isRead").toBool() ? read : unread) += 1;
        QVERIFY(unread > 0 && read > 0);
    }

    void secondDemoStartChangesNothing()
    {
        TestClient owner(m_server.port());
        QCOMPARE(
            owner.signIn(u"demo@velmora.local"_s, printedPassword(m_output, u"demo@velmora.local"_s)).status,
            200);
        // Whole bodies are kept as bytes, so even a new id, date or version after the restart
        // would show as a difference.
        const QByteArray workspace = owner.get(u"/api/v1/workspace"_s).body;
        const QByteArray team = owner.get(u"/api/team"_s).body;
        const QByteArray appointments = owner.get(u"/api/appointments"_s).body;
        // The first process has to be gone before the second opens the same data folder, which
        // outlives the restart because the server object owns it.
        m_server.stop();

        QVERIFY2(m_server.start({u"--demo"_s}), qPrintable(m_server.error()));
        // start() clears the gathered output, so this holds only what the second run printed: the
        // same passwords must be printed again, not new ones.
        const QString output = m_server.standardOutput();
        for (const QString &email :
             {u"demo@velmora.local"_s, u"manager@velmora.local"_s, u"master@velmora.local"_s})
            QCOMPARE(printedPassword(output, email), printedPassword(m_output, email));
        // The restarted server may listen on another port, so the old client cannot be reused.
        TestClient again(m_server.port());
        // The cookie from before the restart is used without a new sign-in, so the session has to
        // survive the restart too.
        again.cookie = owner.cookie;
        QCOMPARE(again.get(u"/api/v1/workspace"_s).body, workspace);
        QCOMPARE(again.get(u"/api/team"_s).body, team);
        QCOMPARE(again.get(u"/api/appointments"_s).body, appointments);
    }

    void cleanupTestCase() { m_server.stop(); }
};

QTEST_GUILESS_MAIN(TestServerDemo)
#include "tst_server_demo.moc"
