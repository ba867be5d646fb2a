// The public booking endpoint honours the booking settings saved with the workspace: booking
// switched off, an unknown or inactive service, and a time outside the working hours are refused
// with a clear message; the settings are read the way the app's dialog shows them.

#include "server_process.h"
#include "test_client.h"

#include <QDate>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// These texts are compared in full with the server's answers, so a change of wording there has to
// be repeated here.
const QString closedMessage = u"Онлайн-запись сейчас закрыта"_s;
const QString serviceMessage = u"Выбранная услуга недоступна для записи"_s;
const QString closedDayMessage = u"В этот день сервис не принимает записи"_s;
// The hours named here are the defaults of day(); changing those defaults means changing this
// text.
const QString hoursMessage = u"Выберите время в часы работы сервиса: с 10:00 до 19:00"_s;

// Tomorrow is the booked day in every case.
QDate bookedDate()
{
    // A day ahead, no booked time can have passed yet, and the date lies well inside the 30-day
    // horizon of settings().
    return QDate::currentDate().addDays(1);
}

int bookedWeekday()
{
    // Qt counts Monday as 1 up to Sunday as 7, while the settings count Sunday as 0: Wednesday
    // stays 3, Sunday becomes 7 % 7 = 0.
    return bookedDate().dayOfWeek() % 7;
}

// The weekday is a JSON value and not an int, so that a row can also store it as text.
json::Object day(const json::Value &weekday, bool enabled, const char *start = "10:00",
                 const char *end = "19:00")
{
    return json::Object{{u"weekday", weekday}, {u"enabled", enabled}, {u"start", start}, {u"end", end}};
}

// Open, one active 60-minute service "s1" and an inactive "s2"; the booked day works 10:00-19:00.
json::Object settings()
{
    // The rows build on this with inserted() and removed(), each changing only the field it is
    // about, so a refusal can be put down to that field.
    return json::Object{{u"enabled", true},
                        {u"title", u"Запись"},
                        {u"slotIntervalMinutes", 30},
                        {u"horizonDays", 30},
                        {u"services", json::Array{json::Object{{u"id", u"s1"},
                                                               {u"name", u"Диагностика"},
                                                               {u"durationMinutes", 60},
                                                               {u"priceKopecks", 0},
                                                               {u"active", true}},
                                                  json::Object{{u"id", u"s2"},
                                                               {u"name", u"Чистка"},
                                                               {u"durationMinutes", 60},
                                                               {u"priceKopecks", 0},
                                                               {u"active", false}}}},
                        {u"schedule", json::Array{day(bookedWeekday(), true)}}};
}

// The peak resident memory of a process, in MiB, from /proc.
double peakMemoryMiB(qint64 processId)
{
    QFile status(u"/proc/%1/status"_s.arg(processId));
    // -1 stands for an unreadable file or a missing line. The caller checks for a value above 0,
    // as -1 alone would pass its upper limit.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmHWM:   51200 kB", mid(6) drops the label, trimmed() the padding and first()
        // takes the number; 51200 / 1024 gives 50 MiB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// A workspace of `bytes` or a little more: orders as the app writes them, and open booking.
QByteArray bigSnapshot(int bytes)
{
    QByteArray snapshot = "{\"orders\":[";
    // The size is tested before each order, so the loop ends with the first order that reaches the
    // limit. It counts UTF-8 bytes, in which a Cyrillic letter takes two.
    for (int i = 0; snapshot.size() < bytes; ++i) {
        // The comma goes before every order but the first, since JSON allows none after the last.
        if (i > 0)
            snapshot += ',';
        snapshot += "{\"id\":\"order-" + QByteArray::number(i) + "\",\"number\":" + QByteArray::number(i) +
                    ",\"clientName\":\"Клиент " + QByteArray::number(i) +
                    "\",\"clientPhone\":\"+7 900 000-00-00\",\"device\":\"Samsung Galaxy A52\","
                    "\"malfunction\":\"Разбит экран, не включается\",\"status\":\"new\","
                    "\"agreedAmountKopecks\":850000,\"paidAmountKopecks\":0,"
                    "\"createdAt\":\"2026-01-01T00:00:00.000Z\"}";
    }
    // The settings come after all the orders, so the few fields the form needs lie behind
    // megabytes of other data.
    return snapshot + "],\"bookingSettings\":" + json::serialize(settings()) + "}";
}

} // namespace

// One server and one signed-in owner serve these tests, apart from the big workspace test, which
// starts its own. The tests that share them save the settings they need before using the form, so
// they do not rely on settings left by an earlier row.
class TestServerBooking : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    // Created in initTestCase(), because the port is known only once the server listens.
    std::unique_ptr<TestClient> m_owner;
    QString m_organisation;

    void saveSettings(const json::Value &bookingSettings)
    {
        // Reads the stored workspace first, so that the save carries the rest of the snapshot
        // along and the version it was read with. A null argument removes the settings key
        // altogether, which is different from storing empty settings.
        const json::Object current = m_owner->get(u"/api/v1/workspace"_s).object();
        json::Object snapshot = current.get(u"snapshot").toObject();
        snapshot = bookingSettings.isNull() ? snapshot.removed(u"bookingSettings")
                                            : snapshot.inserted(u"bookingSettings", bookingSettings);
        const Reply saved = m_owner->saveWorkspace(snapshot, current.get(u"version").toInt());
        QCOMPARE(saved.status, 200);
    }

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the test functions, so they may take a listening
        // server for granted.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_owner = std::make_unique<TestClient>(m_server.port());
        // Signing up also leaves the session cookie in m_owner, which the team request below and
        // every later save depend on.
        QCOMPARE(m_owner->signUp(u"owner@example.ru"_s, u"Сервис"_s, u"correct horse 1"_s).status, 201);
        m_organisation =
            m_owner->get(u"/api/team"_s).object().get(u"organization").toObject().get(u"id").toString();
        // An empty id would only show up later, as puzzling answers from paths like
        // "/api/public//booking".
        QVERIFY(!m_organisation.isEmpty());
    }

    void cleanupTestCase()
    {
        m_owner.reset();
        m_server.stop();
    }

    // One request from the public form against the settings of each row (at most 20 rows: the
    // server takes 20 public requests an hour from one address).
    void publicRequest_data()
    {
        // Settings travel through the table as JSON text, which publicRequest() parses again
        // before saving.
        QTest::addColumn<QByteArray>("bookingSettings");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const json::Object open = settings();
        QTest::newRow("open") << json::serialize(open) << u"s1"_s << u"10:00"_s << 201 << QString();
        QTest::newRow("switched off") << json::serialize(open.inserted(u"enabled", false)) << u"s1"_s
                                      << u"10:00"_s << 403 << closedMessage;
        // A missing switch and missing settings differ: without the switch booking is open, while
        // the next row, without any settings, finds it closed.
        QTest::newRow("no switch stored counts as on")
            << json::serialize(open.removed(u"enabled")) << u"s1"_s << u"10:30"_s << 201 << QString();
        // The text "null" parses to a null value, on which saveSettings() removes the key.
        QTest::newRow("no settings at all")
            << QByteArray("null") << u"s1"_s << u"10:00"_s << 403 << closedMessage;
        QTest::newRow("unknown service")
            << json::serialize(open) << u"s9"_s << u"10:00"_s << 400 << serviceMessage;
        QTest::newRow("inactive service")
            << json::serialize(open) << u"s2"_s << u"10:00"_s << 400 << serviceMessage;
        // The only open day is the one after the booked day, with % 7 wrapping Saturday's 6 + 1 to
        // Sunday's 0. Noon lies within the hours, so only the weekday can cause the refusal.
        QTest::newRow("day not in the schedule")
            << json::serialize(open.inserted(u"schedule", json::Array{day((bookedWeekday() + 1) % 7, true)}))
            << u"s1"_s << u"12:00"_s << 400 << closedDayMessage;
        QTest::newRow("day switched off")
            << json::serialize(open.inserted(u"schedule", json::Array{day(bookedWeekday(), false)}))
            << u"s1"_s << u"12:00"_s << 400 << closedDayMessage;
        // The visit would end at 10:30, within the hours, so it is the start at 09:30 that must be
        // refused.
        QTest::newRow("before opening")
            << json::serialize(open) << u"s1"_s << u"09:30"_s << 400 << hoursMessage;
        // The start is within the hours, but 18:30 plus 60 minutes is 19:30, after closing at
        // 19:00. The length of the service has to be counted in.
        QTest::newRow("ends after closing")
            << json::serialize(open) << u"s1"_s << u"18:30"_s << 400 << hoursMessage;
        // 18:00 plus 60 minutes is exactly 19:00: a visit may end at the closing time itself.
        QTest::newRow("last visit that fits")
            << json::serialize(open) << u"s1"_s << u"18:00"_s << 201 << QString();
        // "25:99" is no time of day. The day then counts as closed, so the expected message is the
        // one for the day and not the one for the hours.
        QTest::newRow("hours that cannot be read")
            << json::serialize(
                   open.inserted(u"schedule", json::Array{day(bookedWeekday(), true, "25:99", "19:00")}))
            << u"s1"_s << u"12:00"_s << 400 << closedDayMessage;
        // Stored as the dialog shows them: a weekday as text, and a missing one as the entry's
        // place in the list.
        QTest::newRow("weekday stored as text")
            << json::serialize(
                   open.inserted(u"schedule", json::Array{day(QString::number(bookedWeekday()), true)}))
            << u"s1"_s << u"12:30"_s << 201 << QString();
        // Seven entries without a weekday, of which only the one at the booked weekday's index is
        // enabled. Index 0 has to be read as Sunday; a reading shifted by one would find a closed
        // day and refuse the visit.
        json::ArrayBuilder byPosition;
        for (int i = 0; i < 7; ++i)
            byPosition.append(
                json::Object{{u"enabled", i == bookedWeekday()}, {u"start", u"10:00"}, {u"end", u"19:00"}});
        QTest::newRow("weekday missing") << json::serialize(open.inserted(u"schedule", byPosition.build()))
                                         << u"s1"_s << u"13:00"_s << 201 << QString();
    }
    void publicRequest()
    {
        QFETCH(QByteArray, bookingSettings);
        QFETCH(QString, service);
        QFETCH(QString, time);
        QFETCH(int, status);
        QFETCH(QString, message);
        saveSettings(json::parse(bookingSettings));
        // A fresh client has no cookie, so the request arrives as from a visitor without an
        // account.
        TestClient visitor(m_server.port());
        const Reply reply = visitor.send("POST", u"/api/public/%1/appointments"_s.arg(m_organisation),
                                         json::Object{{u"serviceId", service},
                                                      {u"date", bookedDate().toString(Qt::ISODate)},
                                                      {u"time", time},
                                                      {u"clientName", u"Клиент"},
                                                      {u"clientPhone", u"+7 900 000-00-00"}});
        QCOMPARE(reply.status, status);
        // Rows that expect 201 give an empty text here, so a successful answer must carry no
        // message.
        QCOMPARE(reply.message(), message);
        if (status == 201) {
            // It arrives as a new, unread request.
            const json::Array list =
                m_owner->get(u"/api/appointments"_s).object().get(u"appointments").toArray();
            QVERIFY(!list.isEmpty());
            const json::Object newest = list[0].toObject();
            // Each row that succeeds books a time no other row books successfully (10:00, 10:30,
            // 18:00, 12:30, 13:00), so an older request at the head of the list would fail here.
            QCOMPARE(newest.get(u"time").toString(), time);
            QCOMPARE(newest.get(u"status"), json::Value(u"new"));
            QCOMPARE(newest.get(u"isRead"), json::Value(false));
        }
    }

    // The public form shows the settings as the dialog does: the interval moved to the nearest
    // offered one, the horizon held in range, the weekday read from text.
    void publicFormReadsLikeTheDialog()
    {
        // The interval 50 is stored as text and comes back as the number 60; the horizon 400.5 is
        // cut to 180. In the schedule the weekday "2" becomes a number, and the bare 7, which is
        // not an object, is dropped.
        saveSettings(settings()
                         .inserted(u"slotIntervalMinutes", u"50")
                         .inserted(u"horizonDays", 400.5)
                         .inserted(u"schedule", json::Array{day(u"2", true), 7}));
        TestClient visitor(m_server.port());
        const json::Object form = visitor.get(u"/api/public/%1/booking"_s.arg(m_organisation)).object();
        QCOMPARE(form.get(u"slotIntervalMinutes"), json::Value(60));
        QCOMPARE(form.get(u"horizonDays"), json::Value(180));
        // Comparing the serialized text also fixes the order of the fields and rules out extra
        // ones.
        QCOMPARE(json::serialize(form.get(u"schedule")),
                 QByteArray(R"([{"weekday":2,"enabled":true,"start":"10:00","end":"19:00"}])"));
        // settings() holds two services; the inactive "s2" must not reach the public form.
        QCOMPARE(form.get(u"services").toArray().size(), 1);
    }

    // Anonymous reads of the form of a big workspace cost what the form costs, not the workspace,
    // and one address gets only so many of them.
    void formReadsOfABigWorkspaceStayCheapAndLimited()
    {
        // A server of its own, because the reads below use up the allowance of the address the
        // other tests share, and because the peak memory should be that of this load alone.
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"big@example.ru"_s, u"Большой сервис"_s, u"correct horse 1"_s).status, 201);
        const QByteArray snapshot = bigSnapshot(6 * 1024 * 1024);
        // The snapshot already is text, so it goes out raw. Version 1 is sent without reading the
        // workspace first, as nothing has been saved in this account yet.
        QCOMPARE(owner.sendRaw("PUT", u"/api/v1/workspace"_s, "{\"snapshot\":" + snapshot + ",\"version\":1}")
                     .status,
                 200);
        const QString path = u"/api/public/%1/booking"_s.arg(
            owner.get(u"/api/team"_s).object().get(u"organization").toObject().get(u"id").toString());

        // The form is the settings saved with the workspace.
        const json::Object form = owner.get(path).object();
        QCOMPARE(form.get(u"title").toString(), u"Запись"_s);
        QCOMPARE(form.get(u"services").toArray().size(), 1);

        constexpr int readers = 16;
        constexpr int readsEach = 32;
        // Sized before any thread starts, and each thread appends only to its own inner vector, so
        // no lock is needed.
        std::vector<std::vector<int>> statuses(readers);
        std::vector<std::thread> threads;
        // The index is captured by value, since the loop goes on changing it while the threads
        // run. The threads only record statuses; the checks wait until all have been joined.
        for (int reader = 0; reader < readers; ++reader)
            threads.emplace_back([&, reader] {
                TestClient visitor(server.port());
                for (int i = 0; i < readsEach; ++i)
                    statuses[std::size_t(reader)].push_back(visitor.get(path).status);
            });
        for (std::thread &thread : threads)
            thread.join();
        int served = 0;
        int limited = 0;
        for (const std::vector<int> &own : statuses) {
            served += int(std::count(own.begin(), own.end(), 200));
            limited += int(std::count(own.begin(), own.end(), 429));
        }
        // All 16 * 32 = 512 reads must end in 200 or 429. A lost connection, recorded as 0, or a
        // server error would leave the sum short.
        QCOMPARE(served + limited, readers * readsEach);
        // The owner's read of the form above came from the same address, which makes 60 served in
        // total; the other 512 - 59 = 453 reads are turned away.
        QCOMPARE(served, 59);
        // The figure is a high-water mark, so reading it after the load still shows the highest
        // point, the save of the big workspace included.
        const double peak = peakMemoryMiB(server.pid());
        qInfo("peak resident memory: %.1f MiB", peak);
        QVERIFY(peak > 0);
        QVERIFY2(peak < 200, qPrintable(u"%1 MiB"_s.arg(peak)));

        // The limit is the address's, not the connection's.
        TestClient elsewhere(server.port());
        // A new client opens a new connection, yet it must find the allowance already spent.
        const Reply limitedReply = elsewhere.get(path);
        QCOMPARE(limitedReply.status, 429);
        QVERIFY(!limitedReply.message().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerBooking)
#include "tst_server_booking.moc"
