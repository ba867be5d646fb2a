// What the server has acknowledged survives: a restart keeps everything, and a SIGKILL in the
// middle of a stream of saves loses no acknowledged version and leaves no half-written one.

#include "database.h"
#include "demo_data.h"
#include "server_process.h"
#include "test_client.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Two tests drive a real server process through HTTP clients and compare what it serves before and
// after it goes down. The first writes one of each kind of record, keeps the raw answers, stops
// the server in the ordinary way and expects the same bytes from the next start. The second
// streams saves from a thread, kills the process at a random moment and checks which save the
// restarted server holds. In both, the ServerProcess object outlives the restart, while clients
// are built anew from server.port() after each start.
const QString password = u"durable password"_s;

json::Object openBooking()
{
    json::ArrayBuilder schedule;
    // All seven weekdays are open from 00:00 to 23:59, so a booking at 10:00 is accepted whatever
    // day the test runs on.
    for (int weekday = 0; weekday <= 6; ++weekday)
        schedule.append(json::Object{
            {u"weekday", weekday}, {u"enabled", true}, {u"start", u"00:00"}, {u"end", u"23:59"}});
    return json::Object{{u"enabled", true},
                        {u"horizonDays", 30},
                        {u"services", json::Array{json::Object{{u"id", u"service-1"},
                                                               {u"name", u"Диагностика"},
                                                               {u"durationMinutes", 30},
                                                               {u"priceKopecks", 0},
                                                               {u"active", true}}}},
                        {u"schedule", schedule.build()}};
}

} // namespace

class TestServerDurability : public QObject {
    Q_OBJECT

private slots:
    void restartKeepsEverything()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"owner@example.ru"_s, u"Сервис"_s, password).status, 201);
        // The booking settings go into the same snapshot as the demo orders, since the visitor
        // below can book only once the saved workspace offers service-1.
        const json::Object snapshot = crmserver::demoSnapshot(50, QDateTime::currentDateTimeUtc(), 7)
                                          .inserted(u"bookingSettings", openBooking());
        // The second argument is the version the save builds on. Sign-up leaves the workspace at
        // 1, so this save makes it 2, the number checked at the end.
        QCOMPARE(owner.saveWorkspace(snapshot, 1).status, 200);
        QCOMPARE(owner
                     .send("POST", u"/api/team/invitations"_s,
                           json::Object{{u"email", u"new@example.ru"}, {u"role", u"cashier"}})
                     .status,
                 201);
        QCOMPARE(owner.send("POST", u"/api/team/locations"_s, json::Object{{u"name", u"Филиал"}}).status,
                 201);
        const QString organisation =
            owner.get(u"/api/team"_s).object().get(u"organization").toObject().get(u"id").toString();
        TestClient visitor(server.port());
        // Two days ahead lies within the 30-day horizon and clear of today's already past hours.
        QCOMPARE(visitor
                     .send("POST", u"/api/public/%1/appointments"_s.arg(organisation),
                           json::Object{{u"serviceId", u"service-1"},
                                        {u"date", QDate::currentDate().addDays(2).toString(Qt::ISODate)},
                                        {u"time", u"10:00"},
                                        {u"clientName", u"Клиент"},
                                        {u"clientPhone", u"+7 900"}})
                     .status,
                 201);

        // The link's token is read from the server's log now and followed only after the restart,
        // which shows that a pending invitation is kept as well.
        const QString invitation = invitationToken(server.log(), u"new@example.ru"_s);
        QVERIFY(!invitation.isEmpty());
        // The answers are kept as raw bytes and compared whole later, so they have to be taken
        // after the last write: the save, the invitation, the location and the visitor's booking.
        const QByteArray workspace = owner.get(u"/api/v1/workspace"_s).body;
        const QByteArray team = owner.get(u"/api/team"_s).body;
        const QByteArray appointments = owner.get(u"/api/appointments"_s).body;
        const QString formPath = u"/api/public/%1/booking"_s.arg(organisation);
        const Reply form = visitor.get(formPath);
        QCOMPARE(form.status, 200);
        // An orderly stop, unlike the kill in the next test. It also has to come before the
        // database file is opened directly below.
        server.stop();
        {
            // As a database written before the booking form had a record of its own: the server
            // makes the record again when it starts.
            crmserver::Database database(
                QDir(server.dataDir()).filePath(u"crm_server.sqlite"_s).toStdString());
            // One organisation has signed up here, which fits the expected 1. The block ends
            // before the next start, so this Database object is gone by the time the server opens
            // the file.
            QCOMPARE(database.connection()->execute("DELETE FROM booking_forms"), 1);
        }

        QVERIFY2(server.start(), qPrintable(server.error()));
        QCOMPARE(TestClient(server.port()).get(formPath).body, form.body);
        TestClient sameSession(server.port());
        // No sign-in happens on this client: the three answers below depend on the old cookie
        // alone.
        sameSession.cookie = owner.cookie; // sessions are kept too
        QCOMPARE(sameSession.get(u"/api/v1/workspace"_s).body, workspace);
        QCOMPARE(sameSession.get(u"/api/team"_s).body, team);
        QCOMPARE(sameSession.get(u"/api/appointments"_s).body, appointments);
        TestClient again(server.port());
        QCOMPARE(again.signIn(u"owner@example.ru"_s, password).status, 200);
        QCOMPARE(again.acceptInvitation(invitation, u"Кассир"_s, password).status, 200); // links too
        QCOMPARE(again.signIn(u"new@example.ru"_s, password).status, 200);
        // The client is now signed in as the invited cashier. Version 2 is the owner's saved
        // workspace; one fresh from sign-up would be at 1.
        QCOMPARE(again.get(u"/api/v1/workspace"_s).object().get(u"version"), json::Value(2));
        server.stop();
    }

    // Four rounds run against the same data directory. Each signs in, streams saves, kills the
    // server, joins the thread, restarts and compares, and the server restarted at the end of one
    // round serves the next.
    void killDuringSavesLosesNoAcknowledgedVersion()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        {
            TestClient owner(server.port());
            QCOMPARE(owner.signUp(u"owner@example.ru"_s, u"Сервис"_s, password).status, 201);
        }
        // A snapshot of a few hundred kilobytes, so a kill often lands inside a write.
        const json::Object base = crmserver::demoSnapshot(300, QDateTime::currentDateTimeUtc(), 11);

        for (int round = 0; round < 4; ++round) {
            TestClient writer(server.port());
            QCOMPARE(writer.signIn(u"owner@example.ru"_s, password).status, 200);
            // Starts from whatever the previous round left stored. Once the thread runs, only the
            // thread touches this variable, so it needs no lock.
            std::int64_t version = writer.get(u"/api/v1/workspace"_s).object().get(u"version").toInt();

            // Version 0 means that nothing has been acknowledged yet in this round; versions from
            // the server start at 1.
            struct Save {
                std::int64_t version = 0; // the version the server answered
                QString marker;
            };
            // Guards acknowledged and inFlight while the stream runs. After the join they are read
            // without it.
            std::mutex mutex;
            Save acknowledged;
            QString inFlight;
            std::atomic<bool> running = true;
            // The thread holds references to this round's locals and must be joined before they
            // go. A failed QVERIFY returns from the function, and destroying a std::thread that is
            // still joinable ends the whole program.
            std::thread stream([&] {
                for (int i = 0; running; ++i) {
                    const QString marker = u"round %1, save %2"_s.arg(round).arg(i);
                    {
                        std::lock_guard lock(mutex);
                        // Noted before the request goes out, so a save that was stored but never
                        // answered can still be recognised by its marker.
                        inFlight = marker;
                    }
                    // inserted() leaves base as it is, so successive snapshots differ only in the
                    // marker, which ties the stored content to one particular save.
                    const Reply reply = writer.send(
                        "PUT", u"/api/v1/workspace"_s,
                        json::Object{{u"snapshot", base.inserted(u"marker", marker)}, {u"version", version}});
                    if (reply.status != 200)
                        return; // the server is gone
                    std::lock_guard lock(mutex);
                    // The next save builds on the version just answered. Version and marker are
                    // recorded together under the lock, so the pair always belongs to one save.
                    version = reply.object().get(u"version").toInt();
                    acknowledged = {version, marker};
                }
            });
            // The kill comes at a random moment after the stream is under way. Nothing may
            // return early while the stream runs.
            const QDeadlineTimer deadline(120000);
            auto underWay = [&] {
                std::lock_guard lock(mutex);
                return acknowledged.version > 0;
            };
            // On expiry the loop just ends. The failure is reported after the join, where
            // returning is allowed.
            while (!underWay() && !deadline.hasExpired())
                QTest::qWait(20);
            QTest::qWait(QRandomGenerator::global()->bounded(800));
            // The kill comes before the flag is cleared. The other way round, the stream could
            // finish its last save and leave the server idle when the signal arrives.
            server.kill();
            running = false;
            stream.join();
            QVERIFY2(acknowledged.version > 0, "no save was acknowledged before the kill");

            QVERIFY2(server.start(), qPrintable(server.error()));
            TestClient reader(server.port());
            QCOMPARE(reader.signIn(u"owner@example.ru"_s, password).status, 200);
            const json::Object document = reader.get(u"/api/v1/workspace"_s).object();
            const std::int64_t stored = document.get(u"version").toInt();
            const QString marker = document.get(u"snapshot").toObject().get(u"marker").toString();
            // Either the last acknowledged save, or the one in flight when the kill came, whole.
            if (stored == acknowledged.version) {
                QCOMPARE(marker, acknowledged.marker);
            } else {
                // In the first round save 0 is answered with version 2 and save 5 with 7. If save
                // 6 is cut off by the kill, the server may hold 7 with the marker of save 5, or 8
                // with that of save 6, and nothing else.
                QCOMPARE(stored, acknowledged.version + 1);
                QCOMPARE(marker, inFlight);
            }
            // The marker is one small field; the full count of orders shows that the large rest of
            // the snapshot came back with it.
            QCOMPARE(document.get(u"snapshot").toObject().get(u"orders").toArray().size(), 300);
        }
        server.stop();
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerDurability)
#include "tst_server_durability.moc"
