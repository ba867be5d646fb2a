// The public booking endpoint honours the booking settings saved with the workspace: booking
// switched off, an unknown or inactive service, and a time outside the working hours are refused
// with a clear message; the settings are read the way the app's dialog shows them.

#include "server_process.h"
#include "test_client.h"

#include <QDate>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString closedMessage = u"Онлайн-запись сейчас закрыта"_s;
const QString serviceMessage = u"Выбранная услуга недоступна для записи"_s;
const QString closedDayMessage = u"В этот день сервис не принимает записи"_s;
const QString hoursMessage = u"Выберите время в часы работы сервиса: с 10:00 до 19:00"_s;

// Tomorrow is the booked day in every case.
QDate bookedDate()
{
    return QDate::currentDate().addDays(1);
}

int bookedWeekday()
{
    return bookedDate().dayOfWeek() % 7;
}

json::Object day(const json::Value &weekday, bool enabled, const char *start = "10:00",
                 const char *end = "19:00")
{
    return json::Object{{u"weekday", weekday}, {u"enabled", enabled}, {u"start", start}, {u"end", end}};
}

// Open, one active 60-minute service "s1" and an inactive "s2"; the booked day works 10:00-19:00.
json::Object settings()
{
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

} // namespace

class TestServerBooking : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    std::unique_ptr<TestClient> m_owner;
    QString m_organisation;

    void saveSettings(const json::Value &bookingSettings)
    {
        const json::Object current = m_owner->get(u"/api/v1/workspace"_s).object();
        json::Object snapshot = current.get(u"snapshot").toObject();
        snapshot = bookingSettings.isNull() ? snapshot.removed(u"bookingSettings")
                                            : snapshot.inserted(u"bookingSettings", bookingSettings);
        const Reply saved =
            m_owner->send("PUT", u"/api/v1/workspace"_s,
                          json::Object{{u"snapshot", snapshot}, {u"version", current.get(u"version")}});
        QCOMPARE(saved.status, 200);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_owner = std::make_unique<TestClient>(m_server.port());
        QCOMPARE(m_owner->signUp(u"owner@example.ru"_s, u"Сервис"_s, u"correct horse 1"_s).status, 201);
        m_organisation =
            m_owner->get(u"/api/team"_s).object().get(u"organization").toObject().get(u"id").toString();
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
        QTest::addColumn<QByteArray>("bookingSettings");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const json::Object open = settings();
        QTest::newRow("open") << json::serialize(open) << u"s1"_s << u"10:00"_s << 201 << QString();
        QTest::newRow("switched off") << json::serialize(open.inserted(u"enabled", false)) << u"s1"_s
                                      << u"10:00"_s << 403 << closedMessage;
        QTest::newRow("no switch stored counts as on")
            << json::serialize(open.removed(u"enabled")) << u"s1"_s << u"10:30"_s << 201 << QString();
        QTest::newRow("no settings at all")
            << QByteArray("null") << u"s1"_s << u"10:00"_s << 403 << closedMessage;
        QTest::newRow("unknown service")
            << json::serialize(open) << u"s9"_s << u"10:00"_s << 400 << serviceMessage;
        QTest::newRow("inactive service")
            << json::serialize(open) << u"s2"_s << u"10:00"_s << 400 << serviceMessage;
        QTest::newRow("day not in the schedule")
            << json::serialize(open.inserted(u"schedule", json::Array{day((bookedWeekday() + 1) % 7, true)}))
            << u"s1"_s << u"12:00"_s << 400 << closedDayMessage;
        QTest::newRow("day switched off")
            << json::serialize(open.inserted(u"schedule", json::Array{day(bookedWeekday(), false)}))
            << u"s1"_s << u"12:00"_s << 400 << closedDayMessage;
        QTest::newRow("before opening")
            << json::serialize(open) << u"s1"_s << u"09:30"_s << 400 << hoursMessage;
        QTest::newRow("ends after closing")
            << json::serialize(open) << u"s1"_s << u"18:30"_s << 400 << hoursMessage;
        QTest::newRow("last visit that fits")
            << json::serialize(open) << u"s1"_s << u"18:00"_s << 201 << QString();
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
        TestClient visitor(m_server.port());
        const Reply reply = visitor.send("POST", u"/api/public/%1/appointments"_s.arg(m_organisation),
                                         json::Object{{u"serviceId", service},
                                                      {u"date", bookedDate().toString(Qt::ISODate)},
                                                      {u"time", time},
                                                      {u"clientName", u"Клиент"},
                                                      {u"clientPhone", u"+7 900 000-00-00"}});
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.message(), message);
        if (status == 201) {
            // It arrives as a new, unread request.
            const json::Array list =
                m_owner->get(u"/api/appointments"_s).object().get(u"appointments").toArray();
            QVERIFY(!list.isEmpty());
            const json::Object newest = list[0].toObject();
            QCOMPARE(newest.get(u"time").toString(), time);
            QCOMPARE(newest.get(u"status"), json::Value(u"new"));
            QCOMPARE(newest.get(u"isRead"), json::Value(false));
        }
    }

    // The public form shows the settings as the dialog does: the interval moved to the nearest
    // offered one, the horizon held in range, the weekday read from text.
    void publicFormReadsLikeTheDialog()
    {
        saveSettings(settings()
                         .inserted(u"slotIntervalMinutes", u"50")
                         .inserted(u"horizonDays", 400.5)
                         .inserted(u"schedule", json::Array{day(u"2", true), 7}));
        TestClient visitor(m_server.port());
        const json::Object form = visitor.get(u"/api/public/%1/booking"_s.arg(m_organisation)).object();
        QCOMPARE(form.get(u"slotIntervalMinutes"), json::Value(60));
        QCOMPARE(form.get(u"horizonDays"), json::Value(180));
        QCOMPARE(json::serialize(form.get(u"schedule")),
                 QByteArray(R"([{"weekday":2,"enabled":true,"start":"10:00","end":"19:00"}])"));
        QCOMPARE(form.get(u"services").toArray().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerBooking)
#include "tst_server_booking.moc"
