// One organisation's life against the real crm_server program: accounts, the workspace under
// optimistic versioning, the team rules, invitations, booking requests, isolation, sign-out.

#include "server_process.h"
#include "test_client.h"

#include <QDate>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

const QString password = QStringLiteral("correct horse 1");
const QString conflictMessage =
    QStringLiteral("Данные на сервере изменились, пока вы работали. Обновите данные и повторите изменения.");

json::Object bookingSettings(bool enabled)
{
    json::ArrayBuilder schedule;
    for (int weekday = 0; weekday <= 6; ++weekday)
        schedule.append(json::Object{
            {u"weekday", weekday}, {u"enabled", true}, {u"start", u"00:00"}, {u"end", u"23:59"}});
    return json::Object{{u"enabled", enabled},
                        {u"title", u"Запись"},
                        {u"slotIntervalMinutes", 30},
                        {u"horizonDays", 14},
                        {u"services", json::Array{json::Object{{u"id", u"service-1"},
                                                               {u"name", u"Диагностика"},
                                                               {u"durationMinutes", 30},
                                                               {u"priceKopecks", 0},
                                                               {u"active", true}},
                                                  json::Object{{u"id", u"service-2"},
                                                               {u"name", u"Чистка"},
                                                               {u"durationMinutes", 60},
                                                               {u"priceKopecks", 150000},
                                                               {u"active", false}}}},
                        {u"schedule", schedule.build()}};
}

json::Object order(int number)
{
    return json::Object{
        {u"id", QStringLiteral("order-%1").arg(number)},
        {u"number", number},
        {u"createdAt", u"2024-03-01T10:00:00.000Z"},
        {u"updatedAt", u"2024-03-01T10:00:00.000Z"},
        {u"status", u"new"},
        {u"deadlineAt", nullptr},
        {u"client",
         json::Object{{u"id", u"client-1"}, {u"name", u"Ольга"}, {u"phone", u"+7 900"}, {u"email", u""}}},
        {u"device", u"Телефон"},
        {u"malfunction", u"Не включается"},
        {u"items", json::Array()},
        {u"agreedAmountKopecks", 150000},
        {u"paidKopecks", 0}};
}

} // namespace

class TestServerJourney : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    std::map<QString, std::unique_ptr<TestClient>> m_clients; // by role in the first organisation
    std::map<QString, QString> m_ids;                         // member and branch ids by placeholder
    json::Object m_snapshot;
    std::int64_t m_version = 0;

    TestClient &as(const QString &who)
    {
        auto &client = m_clients[who];
        if (!client)
            client = std::make_unique<TestClient>(m_server.port());
        return *client;
    }
    QString organisationOf(const QString &who)
    {
        return as(who)
            .get(QStringLiteral("/api/team"))
            .object()
            .get(u"organization")
            .toObject()
            .get(u"id")
            .toString();
    }
    json::Object memberByEmail(const QString &email)
    {
        for (const json::Value &member :
             as(u"owner"_s).get(QStringLiteral("/api/team")).object().get(u"members").toArray())
            if (member.toObject().get(u"email").toString().toLower() == email)
                return member.toObject();
        return {};
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

    void signUpCreatesAnOrganisationAndSignInOpensASession()
    {
        const Reply signedUp =
            as(u"owner"_s)
                .signUp(QStringLiteral("owner@example.ru"), QStringLiteral("  Мастерская Ольги "), password);
        QCOMPARE(signedUp.status, 201);
        QVERIFY(signedUp.setCookie.startsWith("crm_session="));
        QVERIFY(signedUp.setCookie.contains("; HttpOnly; SameSite=Lax; Path=/"));
        QVERIFY2(!signedUp.setCookie.contains("Max-Age"), "sign-up asks for no remembered session");
        QCOMPARE(signedUp.contentType, QByteArray("application/json"));

        // E-mails are compared without case and surrounding spaces; the password is exact.
        TestClient other(m_server.port());
        QCOMPARE(other.signIn(QStringLiteral(" OWNER@Example.ru "), password + u' ').status, 401);
        const Reply signedIn = other.signIn(QStringLiteral(" OWNER@Example.ru "), password);
        QCOMPARE(signedIn.status, 200);
        QVERIFY(signedIn.setCookie.contains("; Max-Age=2592000"));
        QVERIFY(other.cookie != as(u"owner"_s).cookie);
        QCOMPARE(organisationOf(u"owner"_s), other.get(QStringLiteral("/api/team"))
                                                 .object()
                                                 .get(u"organization")
                                                 .toObject()
                                                 .get(u"id")
                                                 .toString());
    }

    void loadAndSave()
    {
        const Reply loaded = as(u"owner"_s).get(QStringLiteral("/api/v1/workspace"));
        QCOMPARE(loaded.status, 200);
        const json::Object document = loaded.object();
        QCOMPARE(document.get(u"version"), json::Value(1));
        QCOMPARE(document.get(u"readOnly"), json::Value(false));
        const json::Object snapshot = document.get(u"snapshot").toObject();
        QVERIFY(snapshot.get(u"orders").isArray());
        QCOMPARE(snapshot.get(u"orders").toArray().size(), 0);
        QCOMPARE(snapshot.get(u"organizationProfile").toObject().get(u"name").toString(),
                 QStringLiteral("Мастерская Ольги"));
        QCOMPARE(snapshot.get(u"bookingSettings").toObject().get(u"enabled"), json::Value(false));

        m_snapshot = snapshot.inserted(u"orders", json::Array{order(1)})
                         .inserted(u"customKey", json::Array{1, 2.5, u"три"});
        const Reply saved = as(u"owner"_s)
                                .send("PUT", QStringLiteral("/api/v1/workspace"),
                                      json::Object{{u"snapshot", m_snapshot}, {u"version", 1}});
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.object().get(u"version"), json::Value(2));
        m_version = 2;

        const json::Object reloaded = as(u"owner"_s).get(QStringLiteral("/api/v1/workspace")).object();
        QCOMPARE(reloaded.get(u"version"), json::Value(2));
        QCOMPARE(json::serialize(reloaded.get(u"snapshot")), json::serialize(m_snapshot));
    }

    void conflictingSaveIsRefused()
    {
        const json::Object stale = m_snapshot.inserted(u"orders", json::Array());
        for (int version : {1, 3}) {
            const Reply refused = as(u"owner"_s)
                                      .send("PUT", QStringLiteral("/api/v1/workspace"),
                                            json::Object{{u"snapshot", stale}, {u"version", version}});
            QCOMPARE(refused.status, 409);
            QCOMPARE(refused.message(), conflictMessage);
        }
        const json::Object current = as(u"owner"_s).get(QStringLiteral("/api/v1/workspace")).object();
        QCOMPARE(current.get(u"version"), json::Value(2));
        QCOMPARE(current.get(u"snapshot").toObject().get(u"orders").toArray().size(), 1);
    }

    void invitedAccountsJoinTheInvitingOrganisation_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("admin") << "admin"
                               << "admin" << false;
        QTest::newRow("manager") << "manager"
                                 << "manager" << false;
        QTest::newRow("technician") << "technician"
                                    << "technician" << true;
    }
    void invitedAccountsJoinTheInvitingOrganisation()
    {
        QFETCH(QString, who);
        QFETCH(QString, role);
        QFETCH(bool, readOnly);
        const QString email = who + QStringLiteral("@example.ru");
        const Reply invited = as(u"owner"_s)
                                  .send("POST", QStringLiteral("/api/team/invitations"),
                                        json::Object{{u"email", email.toUpper()}, {u"role", role}});
        QCOMPARE(invited.status, 201);

        QCOMPARE(as(who).signUp(email, QStringLiteral("Сотрудник ") + who, password).status, 201);
        QCOMPARE(organisationOf(who), organisationOf(u"owner"_s));
        const json::Object document = as(who).get(QStringLiteral("/api/v1/workspace")).object();
        QCOMPARE(document.get(u"readOnly"), json::Value(readOnly));
        QCOMPARE(document.get(u"version"), json::Value(m_version));

        const json::Object team = as(who).get(QStringLiteral("/api/team")).object();
        const json::Object member = memberByEmail(email);
        QCOMPARE(member.get(u"role").toString(), role);
        QCOMPARE(team.get(u"actor").toObject().get(u"memberId"), member.get(u"id"));
        for (const json::Value &invitation : team.get(u"invitations").toArray())
            QVERIFY(invitation.toObject().get(u"email").toString().toLower() != email);
        m_ids[who] = member.get(u"id").toString();

        const Reply save = as(who).send("PUT", QStringLiteral("/api/v1/workspace"),
                                        json::Object{{u"snapshot", m_snapshot}, {u"version", m_version}});
        if (readOnly) {
            QCOMPARE(save.status, 403);
            QVERIFY(!save.message().isEmpty());
        } else {
            QCOMPARE(save.status, 200);
            m_version = save.object().get(u"version").toInt();
        }
    }

    void teamRules_data()
    {
        m_ids[u"owner"_s] = memberByEmail(QStringLiteral("owner@example.ru")).get(u"id").toString();
        const Reply branch = as(u"owner"_s)
                                 .send("POST", QStringLiteral("/api/team/locations"),
                                       json::Object{{u"name", u"Филиал на Ленина"},
                                                    {u"address", u"ул. Ленина, 1"},
                                                    {u"phone", u""},
                                                    {u"workHours", u"10–19"}});
        m_ids[u"branch"_s] = branch.object().get(u"branch").toObject().get(u"id").toString();

        QTest::addColumn<QString>("actor");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        auto row = [](const char *name, const char *actor, const char *method, const char *path,
                      const char *body, int status) {
            QTest::newRow(name) << QString::fromUtf8(actor) << QByteArray(method) << QString::fromUtf8(path)
                                << QByteArray(body) << status;
        };
        const char *invite = "/api/team/invitations";
        row("admin invites", "admin", "POST", invite, R"({"email":"kassa@example.ru","role":"cashier"})",
            201);
        row("manager may not invite", "manager", "POST", invite,
            R"({"email":"x@example.ru","role":"cashier"})", 403);
        row("technician may not invite", "technician", "POST", invite,
            R"({"email":"x@example.ru","role":"manager"})", 403);
        row("owner is never offered", "owner", "POST", invite, R"({"email":"x@example.ru","role":"owner"})",
            400);
        row("invitation needs an e-mail", "owner", "POST", invite,
            R"({"email":"без собаки","role":"manager"})", 400);
        row("registered e-mail", "owner", "POST", invite, R"({"email":"Admin@example.ru","role":"manager"})",
            409);
        row("admin creates a branch", "admin", "POST", "/api/team/locations",
            R"({"name":"Второй","address":"","phone":"","workHours":""})", 201);
        row("manager may not create a branch", "manager", "POST", "/api/team/locations",
            R"({"name":"Третий"})", 403);
        row("branch needs a name", "owner", "POST", "/api/team/locations", R"({"name":"  "})", 400);
        row("admin edits a branch", "admin", "PATCH", "/api/team/locations/{branch}",
            R"({"name":"Филиал на Ленина","address":"ул. Ленина, 2","phone":"","workHours":"","active":false})",
            200);
        row("manager may not edit a branch", "manager", "PATCH", "/api/team/locations/{branch}",
            R"({"name":"Мой"})", 403);
        row("unknown branch", "owner", "PATCH", "/api/team/locations/branch-none", R"({"name":"Нет"})", 404);
        row("admin changes a role", "admin", "PATCH", "/api/team/members/{manager}",
            R"({"name":"Сотрудник manager","email":"manager@example.ru","phone":"","role":"cashier","active":true})",
            200);
        row("admin changes it back", "admin", "PATCH", "/api/team/members/{manager}",
            R"({"role":"manager","active":true})", 200);
        row("manager may not change a role", "manager", "PATCH", "/api/team/members/{technician}",
            R"({"role":"admin","active":true})", 403);
        row("manager may not edit others", "manager", "PATCH", "/api/team/members/{technician}",
            R"({"name":"Другое имя"})", 403);
        row("owner's role is untouchable", "admin", "PATCH", "/api/team/members/{owner}",
            R"({"role":"admin","active":true})", 403);
        row("owner's access is untouchable", "admin", "PATCH", "/api/team/members/{owner}",
            R"({"active":false})", 403);
        row("owner's own role", "owner", "PATCH", "/api/team/members/{owner}", R"({"role":"admin"})", 403);
        row("own access", "admin", "PATCH", "/api/team/members/{admin}",
            R"({"name":"Сотрудник admin","email":"admin@example.ru","phone":"","role":"admin","active":false})",
            403);
        row("admin renames the owner", "admin", "PATCH", "/api/team/members/{owner}",
            R"({"name":"Ольга Петрова","email":"owner@example.ru","phone":"+7 900 000-00-00"})", 200);
        row("nobody else changes a sign-in e-mail", "admin", "PATCH", "/api/team/members/{manager}",
            R"({"name":"Сотрудник manager","email":"mine@example.ru","phone":""})", 403);
        row("members edit their own contacts", "manager", "PATCH", "/api/team/members/{manager}",
            R"({"name":"Игорь","email":"MANAGER@example.ru","phone":"+7 901"})", 200);
        row("offered roles only", "owner", "PATCH", "/api/team/members/{manager}",
            R"({"role":"owner","active":true})", 400);
        row("active must be a boolean", "owner", "PATCH", "/api/team/members/{manager}",
            R"({"role":"manager","active":"true"})", 400);
        row("unknown member", "owner", "PATCH", "/api/team/members/member-none", R"({"name":"Нет"})", 404);
    }
    void teamRules()
    {
        QFETCH(QString, actor);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        for (const auto &[placeholder, id] : m_ids)
            path.replace(u'{' + placeholder + u'}', id);
        const Reply reply = as(actor).sendRaw(method.constData(), path, body);
        QCOMPARE(reply.status, status);
        if (status >= 400)
            QVERIFY2(!reply.message().isEmpty(), reply.body.constData());
    }

    void teamShowsTheResultOfTheRules()
    {
        const json::Object team = as(u"manager"_s).get(QStringLiteral("/api/team")).object();
        const json::Array members = team.get(u"members").toArray();
        QCOMPARE(members.size(), 4);
        const json::Object owner = members.at(0).toObject();
        QCOMPARE(owner.get(u"role").toString(), QStringLiteral("owner"));
        QCOMPARE(owner.get(u"active"), json::Value(true));
        QCOMPARE(owner.get(u"name").toString(), QStringLiteral("Ольга Петрова"));
        const json::Object manager = memberByEmail(QStringLiteral("manager@example.ru"));
        QCOMPARE(manager.get(u"name").toString(), QStringLiteral("Игорь"));
        QCOMPARE(manager.get(u"role").toString(), QStringLiteral("manager"));
        QCOMPARE(team.get(u"branches").toArray().size(), 2);
        QCOMPARE(team.get(u"branches").toArray().at(0).toObject().get(u"active"), json::Value(false));
        const json::Array invitations = team.get(u"invitations").toArray();
        QCOMPARE(invitations.size(), 1);
        QCOMPARE(invitations.at(0).toObject().get(u"role").toString(), QStringLiteral("cashier"));
        // The manager still signs in with the e-mail nobody else could change.
        TestClient again(m_server.port());
        QCOMPARE(again.signIn(QStringLiteral("manager@example.ru"), password).status, 200);
    }

    void bookingRequests()
    {
        const QString organisation = organisationOf(u"owner"_s);
        const QString publicPath = QStringLiteral("/api/public/%1/appointments").arg(organisation);
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        TestClient visitor(m_server.port());
        auto request = [&](const char *service, const QString &date, const char *time) {
            return visitor.send("POST", publicPath,
                                json::Object{{u"serviceId", service},
                                             {u"date", date},
                                             {u"time", time},
                                             {u"clientName", u"Пётр Соколов"},
                                             {u"clientPhone", u"+7 916 123-45-67"},
                                             {u"comment", u"Не заряжается"}});
        };
        QCOMPARE(request("service-1", tomorrow, "12:00").status, 403); // new organisations start closed

        m_snapshot = m_snapshot.inserted(u"bookingSettings", bookingSettings(true));
        const Reply saved = as(u"manager"_s)
                                .send("PUT", QStringLiteral("/api/v1/workspace"),
                                      json::Object{{u"snapshot", m_snapshot}, {u"version", m_version}});
        QCOMPARE(saved.status, 200);
        m_version = saved.object().get(u"version").toInt();

        QCOMPARE(request("service-1", tomorrow, "12:00").status, 201);
        QCOMPARE(request("service-2", tomorrow, "12:00").status, 400); // inactive service
        QCOMPARE(request("service-9", tomorrow, "12:00").status, 400);
        QCOMPARE(request("service-1", tomorrow, "25:00").status, 400);
        QCOMPARE(request("service-1", QDate::currentDate().addDays(15).toString(Qt::ISODate), "12:00").status,
                 400);
        QCOMPARE(
            visitor.send("POST", QStringLiteral("/api/public/org-none/appointments"), json::Object{}).status,
            404);
        QCOMPARE(visitor.get(QStringLiteral("/api/appointments")).status, 401);

        json::Array list =
            as(u"manager"_s).get(QStringLiteral("/api/appointments")).object().get(u"appointments").toArray();
        QCOMPARE(list.size(), 1);
        const json::Object booked = list.at(0).toObject();
        QCOMPARE(booked.get(u"status").toString(), QStringLiteral("new"));
        QCOMPARE(booked.get(u"isRead"), json::Value(false));
        QCOMPARE(booked.get(u"clientName").toString(), QStringLiteral("Пётр Соколов"));
        QCOMPARE(booked.get(u"serviceName").toString(), QStringLiteral("Диагностика"));
        QCOMPARE(booked.get(u"date").toString(), tomorrow);
        QCOMPARE(booked.get(u"time").toString(), QStringLiteral("12:00"));
        m_ids[u"appointment"_s] = booked.get(u"id").toString();

        const QString one = QStringLiteral("/api/appointments/") + booked.get(u"id").toString();
        QCOMPARE(as(u"technician"_s)
                     .send("PATCH", QStringLiteral("/api/appointments"), json::Object{{u"markAllRead", true}})
                     .status,
                 403);
        QCOMPARE(as(u"manager"_s)
                     .send("PATCH", QStringLiteral("/api/appointments"), json::Object{{u"markAllRead", true}})
                     .status,
                 200);
        QCOMPARE(
            as(u"manager"_s).send("PATCH", one, json::Object{{u"status", u"done"}, {u"isRead", true}}).status,
            400);
        QCOMPARE(as(u"manager"_s)
                     .send("PATCH", QStringLiteral("/api/appointments/appointment-none"),
                           json::Object{{u"status", u"confirmed"}, {u"isRead", true}})
                     .status,
                 404);
        const Reply changed =
            as(u"manager"_s).send("PATCH", one, json::Object{{u"status", u"confirmed"}, {u"isRead", true}});
        QCOMPARE(changed.status, 200);

        list =
            as(u"owner"_s).get(QStringLiteral("/api/appointments")).object().get(u"appointments").toArray();
        QCOMPARE(list.at(0).toObject().get(u"status").toString(), QStringLiteral("confirmed"));
        QCOMPARE(list.at(0).toObject().get(u"isRead"), json::Value(true));
    }

    void deactivatedMemberIsLockedOut()
    {
        TestClient cashier(m_server.port());
        QCOMPARE(
            cashier.signUp(QStringLiteral("kassa@example.ru"), QStringLiteral("Кассир"), password).status,
            201);
        const QString id = memberByEmail(QStringLiteral("kassa@example.ru")).get(u"id").toString();
        QCOMPARE(as(u"admin"_s)
                     .send("PATCH", QStringLiteral("/api/team/members/") + id,
                           json::Object{{u"role", u"cashier"}, {u"active", false}})
                     .status,
                 200);
        QCOMPARE(cashier.get(QStringLiteral("/api/v1/workspace")).status, 401);
        const Reply again = cashier.signIn(QStringLiteral("kassa@example.ru"), password);
        QCOMPARE(again.status, 403);
        QVERIFY(again.setCookie.isEmpty());
    }

    void organisationsAreIsolated()
    {
        TestClient &stranger = as(u"stranger"_s);
        QCOMPARE(
            stranger.signUp(QStringLiteral("stranger@example.ru"), QStringLiteral("Другой сервис"), password)
                .status,
            201);
        QVERIFY(organisationOf(u"stranger"_s) != organisationOf(u"owner"_s));

        const json::Object document = stranger.get(QStringLiteral("/api/v1/workspace")).object();
        QCOMPARE(document.get(u"version"), json::Value(1));
        QCOMPARE(document.get(u"snapshot").toObject().get(u"orders").toArray().size(), 0);
        const json::Object team = stranger.get(QStringLiteral("/api/team")).object();
        QCOMPARE(team.get(u"members").toArray().size(), 1);
        QCOMPARE(team.get(u"branches").toArray().size(), 0);
        QCOMPARE(
            stranger.get(QStringLiteral("/api/appointments")).object().get(u"appointments").toArray().size(),
            0);

        // The first organisation's records are invisible, not merely forbidden.
        QCOMPARE(stranger
                     .send("PATCH", QStringLiteral("/api/appointments/") + m_ids[u"appointment"_s],
                           json::Object{{u"status", u"cancelled"}, {u"isRead", true}})
                     .status,
                 404);
        QCOMPARE(stranger
                     .send("PATCH", QStringLiteral("/api/team/members/") + m_ids[u"manager"_s],
                           json::Object{{u"name", u"Чужой"}})
                     .status,
                 404);
        QCOMPARE(stranger
                     .send("PATCH", QStringLiteral("/api/team/locations/") + m_ids[u"branch"_s],
                           json::Object{{u"name", u"Чужой"}})
                     .status,
                 404);
        const Reply saved = stranger.send(
            "PUT", QStringLiteral("/api/v1/workspace"),
            json::Object{{u"snapshot", json::Object{{u"orders", json::Array()}}}, {u"version", 1}});
        QCOMPARE(saved.object().get(u"version"), json::Value(2));
        const json::Object mine = as(u"owner"_s).get(QStringLiteral("/api/v1/workspace")).object();
        QCOMPARE(mine.get(u"version"), json::Value(m_version));
        QCOMPARE(mine.get(u"snapshot").toObject().get(u"orders").toArray().size(), 1);
        QCOMPARE(as(u"owner"_s)
                     .get(QStringLiteral("/api/appointments"))
                     .object()
                     .get(u"appointments")
                     .toArray()
                     .at(0)
                     .toObject()
                     .get(u"status")
                     .toString(),
                 QStringLiteral("confirmed"));
    }

    void signOutEndsTheSession()
    {
        TestClient &owner = as(u"owner"_s);
        const QByteArray oldCookie = owner.cookie;
        const Reply signedOut = owner.send("POST", QStringLiteral("/api/v1/auth/sign-out"), json::Object{});
        QCOMPARE(signedOut.status, 200);
        QVERIFY(signedOut.setCookie.contains("Max-Age=0"));
        const Reply refused = owner.get(QStringLiteral("/api/v1/workspace"));
        QCOMPARE(refused.status, 401);
        QVERIFY(!refused.message().isEmpty());
        QCOMPARE(owner.cookie, oldCookie);
        // Other sessions of the same account live on.
        QCOMPARE(as(u"admin"_s).get(QStringLiteral("/api/v1/workspace")).status, 200);
        QCOMPARE(owner.signIn(QStringLiteral("owner@example.ru"), password).status, 200);
        QCOMPARE(owner.get(QStringLiteral("/api/v1/workspace")).status, 200);
    }

    void cleanupTestCase() { m_server.stop(); }
};

QTEST_GUILESS_MAIN(TestServerJourney)
#include "tst_server_journey.moc"
