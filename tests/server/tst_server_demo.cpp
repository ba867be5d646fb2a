// The demo organisation: created once with the accounts printed at every start, data the client
// accepts, and a second --demo start that changes nothing.

#include "server_process.h"
#include "test_client.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

bool isDate(const json::Value &value)
{
    return value.isString() && QDateTime::fromString(value.toString(), Qt::ISODateWithMs).isValid();
}

bool isCount(const json::Value &value)
{
    return value.isInt() && value.toInt() >= 0;
}

bool isText(const json::Value &value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

// The order checks of the client, as its validating reader applies them, plus the keys it writes.
QString orderProblem(const json::Object &order)
{
    static const char16_t *const keys[] = {u"id",
                                           u"number",
                                           u"createdAt",
                                           u"updatedAt",
                                           u"status",
                                           u"deadlineAt",
                                           u"client",
                                           u"device",
                                           u"storageCapacity",
                                           u"serialNumber",
                                           u"malfunction",
                                           u"completeness",
                                           u"condition",
                                           u"notes",
                                           u"kind",
                                           u"agreedAmountKopecks",
                                           u"paidKopecks",
                                           u"manager",
                                           u"technician",
                                           u"source",
                                           u"location",
                                           u"deliveryRequired",
                                           u"items",
                                           u"attachments"};
    for (const char16_t *key : keys)
        if (!order.contains(key))
            return QString::fromUtf16(key) + u" is missing"_s;
    const json::Object client = order.get(u"client").toObject();
    if (!order.get(u"client").isObject() || !isText(client.get(u"name")) || !isText(client.get(u"phone")))
        return u"client"_s;
    if (!order.get(u"items").isArray() || !isCount(order.get(u"agreedAmountKopecks")) ||
        !isCount(order.get(u"paidKopecks")))
        return u"amounts or items"_s;
    double total = 0;
    for (const json::Value &item : order.get(u"items").toArray()) {
        const json::Object fields = item.toObject();
        if (!item.isObject() || !fields.get(u"quantity").isNumber() ||
            fields.get(u"quantity").toDouble() <= 0 || !isCount(fields.get(u"priceKopecks")))
            return u"item"_s;
        total += std::round(fields.get(u"quantity").toDouble() * double(fields.get(u"priceKopecks").toInt()));
    }
    if (!order.get(u"items").toArray().isEmpty() &&
        std::int64_t(total) != order.get(u"agreedAmountKopecks").toInt())
        return u"agreed amount differs from the items"_s;
    if (!isText(order.get(u"id")) || !order.get(u"number").isInt() || order.get(u"number").toInt() < 1 ||
        !isText(order.get(u"status")) || !isText(order.get(u"device")) || !isText(order.get(u"malfunction")))
        return u"required text or number"_s;
    if (!isDate(order.get(u"createdAt")) || !isDate(order.get(u"updatedAt")) ||
        !(order.get(u"deadlineAt").isNull() || isDate(order.get(u"deadlineAt"))))
        return u"dates"_s;
    for (const char16_t *key : {u"storageCapacity", u"serialNumber", u"manager", u"technician", u"location"})
        if (!order.get(key).isString())
            return QString::fromUtf16(key);
    return {};
}

QString printedPassword(const QString &output, const QString &email)
{
    const QRegularExpression line(QRegularExpression::escape(email) + u"\\s+пароль: (\\S+)"_s);
    return line.match(output).captured(1);
}

} // namespace

class TestServerDemo : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    QString m_output;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({u"--demo"_s}), qPrintable(m_server.error()));
        m_output = m_server.standardOutput();
    }

    void accountsArePrintedAndKeptPrivately()
    {
        const QString ownerPassword = printedPassword(m_output, u"demo@velmora.local"_s);
        QVERIFY2(ownerPassword.size() >= 12, qPrintable(m_output));
        const QString path = m_server.dataDir() + u"/demo-accounts.txt"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(ownerPassword));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        TestClient technician(m_server.port());
        QCOMPARE(
            technician.signIn(u"master@velmora.local"_s, printedPassword(m_output, u"master@velmora.local"_s))
                .status,
            200);
        QCOMPARE(technician.get(u"/api/v1/workspace"_s).object().get(u"readOnly"), json::Value(true));
    }

    void workspaceIsValidForTheClient()
    {
        TestClient owner(m_server.port());
        QCOMPARE(
            owner.signIn(u"demo@velmora.local"_s, printedPassword(m_output, u"demo@velmora.local"_s)).status,
            200);
        const json::Object document = owner.get(u"/api/v1/workspace"_s).object();
        QCOMPARE(document.get(u"readOnly"), json::Value(false));
        const json::Object snapshot = document.get(u"snapshot").toObject();
        QCOMPARE(snapshot.get(u"organizationProfile").toObject().get(u"name").toString(),
                 u"Сервис Velmora (демо)"_s);

        const json::Array orders = snapshot.get(u"orders").toArray();
        QVERIFY(orders.size() >= 190 && orders.size() <= 210);
        QSet<QString> statuses;
        QSet<std::int64_t> numbers;
        QMap<std::int64_t, std::int64_t> paidByNumber;
        int overdue = 0;
        int withItems = 0;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const json::Value &value : orders) {
            const json::Object order = value.toObject();
            const QString problem = orderProblem(order);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(problem + u" in "_s + QString::fromUtf8(json::serialize(order))));
            const QString status = order.get(u"status").toString();
            statuses.insert(status);
            numbers.insert(order.get(u"number").toInt());
            paidByNumber[order.get(u"number").toInt()] = order.get(u"paidKopecks").toInt();
            const bool active = status != u"completed" && status != u"cancelled";
            if (active && !order.get(u"deadlineAt").isNull() &&
                QDateTime::fromString(order.get(u"deadlineAt").toString(), Qt::ISODateWithMs) < now)
                ++overdue;
            withItems += order.get(u"items").toArray().isEmpty() ? 0 : 1;
        }
        QCOMPARE(statuses,
                 (QSet<QString>{u"new"_s, u"diagnostics"_s, u"waiting_approval"_s, u"waiting_parts"_s,
                                u"in_progress"_s, u"ready"_s, u"completed"_s, u"cancelled"_s}));
        QCOMPARE(numbers.size(), orders.size());
        QVERIFY(overdue > 0);
        QVERIFY(withItems > 0 && withItems < orders.size());

        // Incoming payments add up to what each order shows as paid; cashboxes exist for each.
        QSet<QString> cashboxes;
        for (const json::Value &cashbox : snapshot.get(u"cashboxes").toArray())
            cashboxes.insert(cashbox.toObject().get(u"name").toString());
        QMap<std::int64_t, std::int64_t> income;
        for (const json::Value &value : snapshot.get(u"payments").toArray()) {
            const json::Object payment = value.toObject();
            QVERIFY(cashboxes.contains(payment.get(u"cashbox").toString()));
            QVERIFY(isDate(payment.get(u"occurredAt")));
            if (payment.get(u"direction").toString() == u"income")
                income[payment.get(u"orderNumber").toInt()] += payment.get(u"amountKopecks").toInt();
        }
        QVERIFY(!income.isEmpty());
        for (auto it = paidByNumber.cbegin(); it != paidByNumber.cend(); ++it)
            QCOMPARE(income.value(it.key()), it.value());

        int reservedItems = 0;
        for (const json::Value &value : snapshot.get(u"catalog").toArray()) {
            const json::Object item = value.toObject();
            QVERIFY(item.get(u"reserved").toInt() >= 0);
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

        const json::Object team = owner.get(u"/api/team"_s).object();
        QSet<QString> roles;
        for (const json::Value &member : team.get(u"members").toArray())
            roles.insert(member.toObject().get(u"role").toString());
        QCOMPARE(roles, (QSet<QString>{u"owner"_s, u"manager"_s, u"technician"_s}));
        QCOMPARE(team.get(u"members").toArray().size(), 3);
        QCOMPARE(team.get(u"branches").toArray().size(), 2);
        QCOMPARE(team.get(u"invitations").toArray().size(), 1);

        int unread = 0;
        int read = 0;
        for (const json::Value &value :
             owner.get(u"/api/appointments"_s).object().get(u"appointments").toArray())
            (value.toObject().get(u"isRead").toBool() ? read : unread) += 1;
        QVERIFY(unread > 0 && read > 0);
    }

    void secondDemoStartChangesNothing()
    {
        TestClient owner(m_server.port());
        QCOMPARE(
            owner.signIn(u"demo@velmora.local"_s, printedPassword(m_output, u"demo@velmora.local"_s)).status,
            200);
        const QByteArray workspace = owner.get(u"/api/v1/workspace"_s).body;
        const QByteArray team = owner.get(u"/api/team"_s).body;
        const QByteArray appointments = owner.get(u"/api/appointments"_s).body;
        m_server.stop();

        QVERIFY2(m_server.start({u"--demo"_s}), qPrintable(m_server.error()));
        const QString output = m_server.standardOutput();
        for (const QString &email :
             {u"demo@velmora.local"_s, u"manager@velmora.local"_s, u"master@velmora.local"_s})
            QCOMPARE(printedPassword(output, email), printedPassword(m_output, email));
        TestClient again(m_server.port());
        again.cookie = owner.cookie;
        QCOMPARE(again.get(u"/api/v1/workspace"_s).body, workspace);
        QCOMPARE(again.get(u"/api/team"_s).body, team);
        QCOMPARE(again.get(u"/api/appointments"_s).body, appointments);
    }

    void cleanupTestCase() { m_server.stop(); }
};

QTEST_GUILESS_MAIN(TestServerDemo)
#include "tst_server_demo.moc"
