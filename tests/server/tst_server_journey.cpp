// One organisation's life against the real crm_server program, driven by the client's own
// CrmApi: accounts, the workspace under optimistic versioning, the team rules, invitations
// (accepted through their link), booking requests, isolation from another organisation, and
// sign-out.

#include "api_call.h"
#include "domain/identifiers.h"
#include "domain/order_record.h"
#include "server_process.h"
#include "test_client.h"

#include <QDate>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Every account in this suite signs up with this password. The teamRules rows also spell it out
// inside their JSON as currentPassword, so a change here must be made there too, and the wrong
// guess "correct horse 2" must stay different from it.
const QString password = u"correct horse 1"_s;
// Compared with the 409 answer as a whole string, so a change of one character in the server's
// wording fails conflictingSaveIsRefused.
const QString conflictMessage =
    u"Данные на сервере изменились, пока вы работали. Обновите данные и повторите изменения."_s;

// Settings that open booking with one active and one inactive service. bookingRequests leans on
// the numbers: a horizon of 14 days makes day 15 too late, and service-2 must be refused because
// its active flag is false.
json::Object bookingSettings()
{
    json::ArrayBuilder schedule;
    // All seven weekdays are open for the whole day, so the "tomorrow" that bookingRequests asks
    // for is bookable whatever day the suite runs. With a start of 00:00 and steps of 30 minutes,
    // 12:00 falls exactly on a slot, the 24th step after midnight.
    for (int weekday = 0; weekday <= 6; ++weekday)
        schedule.append(json::Object{
            {u"weekday", weekday}, {u"enabled", true}, {u"start", u"00:00"}, {u"end", u"23:59"}});
    return json::Object{{u"enabled", true},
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

// Builds the order through buildOrderRecord rather than as handwritten JSON, so the stored
// snapshot holds a record of the shape that function gives. The caller picks the number; the rest
// is fixed apart from the time.
json::Object newOrder(qint64 number)
{
    NewOrderRecord input;
    input.moment = currentInstant();
    // The suffix comes from the instant stored just above, not from a second reading of the clock,
    // so the id and the order's time cannot disagree.
    input.idSuffix = idStamp(input.moment);
    input.number = number;
    input.clientName = u"Ольга Сорокина"_s;
    input.clientPhone = u"+7 926 410-22-19"_s;
    input.device = u"Samsung Galaxy A52"_s;
    input.malfunction = u"Разбит экран"_s;
    // The amount is in kopecks: 850000 stands for 8500 roubles.
    input.agreedAmountKopecks = 850000;
    input.manager = u"Ольга"_s;
    input.location = u"Мастерская Ольги"_s;
    input.source = newOrderSource.toString();
    return buildOrderRecord(input);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these slots depend on it:
// each leaves accounts, ids and a workspace version on the one server for the next. A slot run by
// itself, or moved, would miss the state it expects.
class TestServerJourney : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    std::map<QString, std::unique_ptr<CrmApi>> m_apis; // by role in the first organisation
    std::map<QString, QString> m_ids;                  // member and branch ids by placeholder
    // What the first organisation's workspace should hold after the last accepted save. Change it
    // together with a save, since organisationsAreIsolated compares it in full with what the
    // server returns.
    json::Object m_snapshot;
    // Version of m_snapshot on the server. Each accepted save must copy the returned number here,
    // or the next save in the suite would be refused as a conflict.
    qint64 m_version = 0;

    // Gives the client for one account, made on first use and kept to the end, so a session opened
    // in one slot still serves the later ones. The returned reference stays valid when other
    // clients are added, because the map owns them through pointers.
    CrmApi &as(const QString &who)
    {
        auto &api = m_apis[who];
        // The index operator has just inserted an empty pointer for a new name. The address gets a
        // trailing slash here, while the clients made directly in the slots go without one, so
        // both forms are exercised.
        if (!api)
            api = std::make_unique<CrmApi>(m_server.baseUrl() + u'/');
        return *api;
    }
    // A failed request turns into an empty object. Callers then read empty strings and arrays, and
    // the failure shows up in their own comparisons.
    json::Object team(const QString &who) { return run(as(who).loadTeam()).value.value_or(json::Object()); }
    QString organisationOf(const QString &who)
    {
        return team(who).get(u"organization").toObject().get(u"id").toString();
    }
    // Looks the member up through the owner's session, which must therefore be open. Only the
    // stored address is lowered, so the argument has to be in lower case already; an unknown
    // address gives an empty object.
    json::Object memberByEmail(const QString &email)
    {
        for (const json::Value &member : team(u"owner"_s).get(u"members").toArray())
            if (member.toObject().get(u"email").toString().toLower() == email)
                return member.toObject();
        return {};
    }
    std::optional<Workspace> load(const QString &who)
    {
        const auto loaded = run(as(who).loadWorkspace());
        // The returned optional carries no reason for a failure, so the reason is printed here
        // before it is lost. Callers must check the result before using it.
        if (!loaded.ok())
            qWarning() << "loadWorkspace" << loaded.describe();
        return loaded.value;
    }

    // The invited person makes the account through the link of the invitation and then signs in
    // with the app.
    bool joinThroughLink(const QString &who, const QString &email)
    {
        // The server writes the invitation link to its log, and the token is taken from there. The
        // invitation must have been sent before this call.
        const QString token = invitationToken(m_server.log(), email);
        // The acceptance goes through a separate client, so whatever session the page may open
        // stays out of the app's client. The sign-in at the end is what gives as(who) its cookie.
        TestClient browser(m_server.port());
        const Reply accepted = browser.acceptInvitation(token, u"Сотрудник "_s + who, password);
        if (accepted.status != 200) {
            qWarning() << "accepting the invitation of" << email << accepted.status;
            return false;
        }
        return run(as(who).signIn(email, password)).ok();
    }

private slots:
    // If the server does not start, Qt Test skips the test slots, so they need no check of their
    // own that it is running.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.error())); }

    void signUpCreatesAnOrganisationAndSignInOpensASession()
    {
        // The organisation name is sent with spaces around it, and loadAndSave later expects it
        // without them.
        const auto signedUp =
            run(as(u"owner"_s).signUp(u"owner@example.ru"_s, u"  Мастерская Ольги "_s, password));
        QVERIFY2(signedUp.ok(), qPrintable(signedUp.describe()));
        QVERIFY(as(u"owner"_s).cookie().value_or(QString()).startsWith(u"crm_session="_s));

        // E-mails are compared without case; the password is exact, spaces included.
        CrmApi other(m_server.baseUrl());
        // The e-mail is written the same way in this call and in the successful one below, so the
        // trailing space in the password is the sole cause of the 401.
        const auto wrong = run(other.signIn(u"  OWNER@Example.ru "_s, password + u' '));
        QCOMPARE(wrong.status(), 401);
        QCOMPARE(wrong.message(), u"Неверный email или пароль"_s);
        QVERIFY(!other.cookie());
        const auto signedIn = run(other.signIn(u"  OWNER@Example.ru "_s, password));
        QVERIFY2(signedIn.ok(), qPrintable(signedIn.describe()));
        // A second sign-in opens a session of its own instead of handing out the first one's
        // cookie. Both sessions must still see the same organisation.
        QVERIFY(other.cookie() != as(u"owner"_s).cookie());
        QCOMPARE(run(other.loadTeam()).value->get(u"organization"), team(u"owner"_s).get(u"organization"));
    }

    void loadAndSave()
    {
        const auto workspace = load(u"owner"_s);
        QVERIFY(workspace);
        // A new workspace starts at version 1, and the versions expected in the following slots
        // are counted from here.
        QCOMPARE(workspace->version(), 1);
        QCOMPARE(workspace->readOnly(), false);
        QVERIFY(workspace->orders().isEmpty());
        QCOMPARE(workspace->organizationName(), u"Мастерская Ольги"_s);
        // Booking is off until someone turns it on, which is why the first public request in
        // bookingRequests is expected to get 403.
        QCOMPARE(workspace->snapshot().get(u"bookingSettings").toObject().get(u"enabled"),
                 json::Value(false));

        // inserted returns a new object and leaves the loaded snapshot as it was. The made-up
        // customKey mixes an integer, a fraction and Cyrillic text, to show that the server hands
        // back data it has no use for unchanged.
        m_snapshot = workspace->snapshot()
                         .inserted(u"orders", json::Array{newOrder(1)})
                         .inserted(u"customKey", json::Array{1, 2.5, u"три"});
        // The save names the version it was based on, 1, and the server answers with the next one,
        // 2.
        const auto saved = run(as(u"owner"_s).saveWorkspace(m_snapshot, workspace->version()));
        QVERIFY2(saved.ok(), qPrintable(saved.describe()));
        QCOMPARE(*saved.value, 2);
        m_version = 2;

        const auto reloaded = load(u"owner"_s);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->version(), 2);
        QCOMPARE(reloaded->orders().size(), 1);
        // The documents are compared as serialised text, so a dropped key or an altered number
        // fails the test even where no other check reads that field.
        QCOMPARE(json::serialize(reloaded->snapshot()), json::serialize(m_snapshot));
    }

    void conflictingSaveIsRefused()
    {
        // This copy has no orders. Had either save below gone through, the order stored by
        // loadAndSave would be gone and the final check would notice.
        const json::Object stale = m_snapshot.inserted(u"orders", json::Array());
        // The server holds version 2, so 1 is behind it and 3 is ahead of it. Refusing both shows
        // that the versions must be equal and that a larger number does not win.
        for (qint64 version : {1, 3}) {
            const auto refused = run(as(u"owner"_s).saveWorkspace(stale, version));
            QCOMPARE(refused.status(), 409);
            QCOMPARE(refused.message(), conflictMessage);
        }
        const auto current = load(u"owner"_s);
        QCOMPARE(current->version(), 2);
        QCOMPARE(current->orders().size(), 1);
    }

    void invitedAccountsJoinTheInvitingOrganisation_data()
    {
        // The who column serves as the key in m_apis and m_ids and as the first part of the
        // e-mail, so the names used here are the ones the later slots must use.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("admin") << u"admin"_s << u"admin"_s << false;
        QTest::newRow("manager") << u"manager"_s << u"manager"_s << false;
        QTest::newRow("technician") << u"technician"_s << u"technician"_s << true;
    }
    void invitedAccountsJoinTheInvitingOrganisation()
    {
        QFETCH(QString, who);
        QFETCH(QString, role);
        QFETCH(bool, readOnly);
        const QString email = who + u"@example.ru"_s;
        const auto invited = run(as(u"owner"_s).inviteTeamMember(email.toUpper(), role));
        QVERIFY2(invited.ok(), qPrintable(invited.describe()));

        QVERIFY(joinThroughLink(who, email));
        QCOMPARE(organisationOf(who), organisationOf(u"owner"_s));
        const auto workspace = load(who);
        QVERIFY(workspace);
        QCOMPARE(workspace->readOnly(), readOnly);
        // Inviting and joining must not touch the workspace version. For the manager's row this is
        // the version that the admin's save left behind.
        QCOMPARE(workspace->version(), m_version);

        const json::Object ownTeam = team(who);
        const json::Object member = memberByEmail(email);
        QCOMPARE(member.get(u"role").toString(), role);
        // The new member's own session and the owner's list must name the same member id, so actor
        // really is the account that asked.
        QCOMPARE(ownTeam.get(u"actor").toObject().get(u"memberId"), member.get(u"id"));
        // An accepted invitation has to leave the pending list; otherwise it would be shown beside
        // the member it created.
        for (const json::Value &invitation : ownTeam.get(u"invitations").toArray())
            QVERIFY(invitation.toObject().get(u"email").toString().toLower() != email);
        // Kept under the role name, so that a teamRules row can say "manager" as its target
        // without knowing the id the server gave.
        m_ids[who] = member.get(u"id").toString();

        // The same document is saved again merely to test the right to write. Starting from
        // version 2, the admin's row brings it to 3 and the manager's to 4; the technician's save
        // gets 403, so m_version stays at 4.
        const auto saved = run(as(who).saveWorkspace(m_snapshot, m_version));
        if (readOnly) {
            QCOMPARE(saved.status(), 403);
            QVERIFY(!saved.message().isEmpty());
        } else {
            QVERIFY2(saved.ok(), qPrintable(saved.describe()));
            m_version = *saved.value;
        }
    }

    void teamRules_data()
    {
        // Qt Test calls this function once, before the first row, when the accounts already exist.
        // That is why it can ask the server for ids and create a branch here.
        m_ids[u"owner"_s] = memberByEmail(u"owner@example.ru"_s).get(u"id").toString();
        QVERIFY(run(as(u"owner"_s)
                        .createLocation(u"Филиал на Ленина"_s, u"ул. Ленина, 1"_s, QString(), u"10–19"_s))
                    .ok());
        // The branch just created is the organisation's first, so it is found at index 0. The
        // later checks that a branch was edited and switched off look at the same position.
        m_ids[u"branch"_s] =
            team(u"owner"_s).get(u"branches").toArray().at(0).toObject().get(u"id").toString();

        // call: invite {"email","role"}, create {"name"}, branch or member with the changes sent
        // as they are to the id named by target.
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Rows run in the order they are added, on one server, and the later ones rely on what the
        // earlier ones changed. A status of 0 stands for success, since that is what an Outcome
        // reports when there was no error.
        auto row = [](const char *name, const char *actor, const char *call, const char *target,
                      const char *body, int status) {
            QTest::newRow(name) << QString::fromUtf8(actor) << QString::fromUtf8(call)
                                << QString::fromUtf8(target) << QByteArray(body) << status;
        };
        // This invitation stays pending on purpose: teamShowsTheResultOfTheRules counts it, and
        // deactivatedMemberIsLockedOut accepts it.
        row("admin invites", "admin", "invite", "", R"({"email":"kassa@example.ru","role":"cashier"})", 0);
        row("manager may not invite", "manager", "invite", "", R"({"email":"x@example.ru","role":"cashier"})",
            403);
        row("technician may not invite", "technician", "invite", "",
            R"({"email":"x@example.ru","role":"manager"})", 403);
        row("owner is never offered", "owner", "invite", "", R"({"email":"x@example.ru","role":"owner"})",
            400);
        row("invitation needs an e-mail", "owner", "invite", "", R"({"email":"без собаки","role":"manager"})",
            400);
        // The admin registered in lower case, so the capital letter here checks that a taken
        // address is recognised without regard to case.
        row("registered e-mail", "owner", "invite", "", R"({"email":"Admin@example.ru","role":"manager"})",
            409);
        row("admin creates a branch", "admin", "create", "", R"({"name":"Второй"})", 0);
        row("manager may not create a branch", "manager", "create", "", R"({"name":"Третий"})", 403);
        row("branch needs a name", "owner", "create", "", R"({"name":"  "})", 400);
        // Besides the new address this switches the branch off, which teamShowsTheResultOfTheRules
        // checks afterwards.
        row("admin edits a branch", "admin", "branch", "branch",
            R"({"name":"Филиал на Ленина","address":"ул. Ленина, 2","phone":"","workHours":"","active":false})",
            0);
        row("manager may not edit a branch", "manager", "branch", "branch", R"({"name":"Мой"})", 403);
        row("unknown branch", "owner", "branch", "branch-none", R"({"name":"Нет"})", 404);
        // The body repeats the manager's current e-mail. That counts as no change, so the admin is
        // not stopped by the rule that guards sign-in addresses.
        row("admin changes a role", "admin", "member", "manager",
            R"({"name":"Сотрудник manager","email":"manager@example.ru","phone":"","role":"cashier","active":true})",
            0);
        // The role has to be restored: the rows below expect a manager's refusals, and
        // bookingRequests needs this account to be able to save.
        row("admin changes it back", "admin", "member", "manager", R"({"role":"manager","active":true})", 0);
        row("manager may not change a role", "manager", "member", "technician",
            R"({"role":"admin","active":true})", 403);
        row("manager may not edit others", "manager", "member", "technician", R"({"name":"Другое имя"})",
            403);
        row("owner's role is untouchable", "admin", "member", "owner", R"({"role":"admin","active":true})",
            403);
        row("owner's access is untouchable", "admin", "member", "owner", R"({"active":false})", 403);
        row("owner's own role", "owner", "member", "owner", R"({"role":"admin"})", 403);
        // The role sent is the one the admin already has, so the refusal is for switching off
        // one's own access.
        row("own access", "admin", "member", "admin",
            R"({"name":"Сотрудник admin","email":"admin@example.ru","phone":"","role":"admin","active":false})",
            403);
        // Role and access of the owner are closed to an admin, but name and phone are not. The
        // e-mail is sent unchanged, which keeps this row clear of the sign-in rule tested next.
        row("admin renames the owner", "admin", "member", "owner",
            R"({"name":"Ольга Петрова","email":"owner@example.ru","phone":"+7 900 000-00-00"})", 0);
        row("nobody else changes a sign-in e-mail", "admin", "member", "manager",
            R"({"name":"Сотрудник manager","email":"mine@example.ru","phone":""})", 403);
        // The address differs from the stored one in letter case alone, so it does not count as a
        // new sign-in e-mail and no password is asked for.
        row("members edit their own contacts", "manager", "member", "manager",
            R"({"name":"Игорь","email":"MANAGER@example.ru","phone":"+7 901"})", 0);
        // The sign-in e-mail moves only with the member's own password: a session cookie alone is
        // not enough.
        row("own sign-in e-mail without the password", "manager", "member", "manager",
            R"({"name":"Игорь","email":"igor@example.ru","phone":""})", 400);
        // A wrong password is a refusal, 403, whereas leaving it out, as in the row above, is an
        // incomplete request, 400.
        row("own sign-in e-mail with a wrong password", "manager", "member", "manager",
            R"({"name":"Игорь","email":"igor@example.ru","phone":"","currentPassword":"correct horse 2"})",
            403);
        row("own sign-in e-mail with the password", "manager", "member", "manager",
            R"({"name":"Игорь","email":"igor@example.ru","phone":"+7 901","currentPassword":"correct horse 1"})",
            0);
        row("offered roles only", "owner", "member", "manager", R"({"role":"owner","active":true})", 400);
        row("active must be a boolean", "owner", "member", "manager", R"({"role":"manager","active":"true"})",
            400);
        row("unknown member", "owner", "member", "member-none", R"({"name":"Нет"})", 404);
    }
    void teamRules()
    {
        QFETCH(QString, actor);
        QFETCH(QString, call);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const json::Object fields = json::parse(body).toObject();
        // A placeholder such as "branch" becomes the real id. A word that is not in the map, such
        // as "branch-none", is sent as it stands, which is how the 404 rows name something that
        // does not exist.
        const QString id = m_ids.count(target) ? m_ids[target] : target;
        CrmApi &api = as(actor);
        // One outcome receives the result of whichever call the row names. A call word other than
        // invite, create or branch ends up in updateTeamMember, so a misspelt row would test the
        // wrong thing.
        Outcome<void> outcome;
        if (call == u"invite")
            outcome =
                run(api.inviteTeamMember(fields.get(u"email").toString(), fields.get(u"role").toString()));
        else if (call == u"create")
            outcome =
                run(api.createLocation(fields.get(u"name").toString(), QString(), QString(), QString()));
        else if (call == u"branch")
            outcome = run(api.updateLocation(fields, id));
        else
            outcome = run(api.updateTeamMember(fields, id));
        QCOMPARE(outcome.status(), status);
        if (status != 0)
            QVERIFY(!outcome.message().isEmpty());
    }

    void teamShowsTheResultOfTheRules()
    {
        const json::Object result = team(u"manager"_s);
        const json::Array members = result.get(u"members").toArray();
        // Owner, admin, manager and technician. The cashier is still an invitation and does not
        // count as a member yet.
        QCOMPARE(members.size(), 4);
        const json::Object owner = members.at(0).toObject();
        QCOMPARE(owner.get(u"role").toString(), u"owner"_s);
        QCOMPARE(owner.get(u"active"), json::Value(true));
        QCOMPARE(owner.get(u"name").toString(), u"Ольга Петрова"_s);
        const json::Object manager = memberByEmail(u"igor@example.ru"_s);
        QCOMPARE(manager.get(u"name").toString(), u"Игорь"_s);
        QCOMPARE(manager.get(u"role").toString(), u"manager"_s);
        // The branch made in teamRules_data and the admin's "Второй"; the refused creations must
        // have left nothing behind.
        QCOMPARE(result.get(u"branches").toArray().size(), 2);
        QCOMPARE(result.get(u"branches").toArray().at(0).toObject().get(u"active"), json::Value(false));
        const json::Array invitations = result.get(u"invitations").toArray();
        // The three accepted invitations are gone and the refused ones were not stored, so the
        // cashier's is the one left.
        QCOMPARE(invitations.size(), 1);
        QCOMPARE(invitations.at(0).toObject().get(u"role").toString(), u"cashier"_s);
        // Nobody else could change the manager's sign-in e-mail; the manager did, with the password.
        CrmApi again(m_server.baseUrl());
        QVERIFY(run(again.signIn(u"igor@example.ru"_s, password)).ok());
        QCOMPARE(run(again.signIn(u"manager@example.ru"_s, password)).status(), 401);
    }

    void bookingRequests()
    {
        const QString publicPath = u"/api/public/%1/appointments"_s.arg(organisationOf(u"owner"_s));
        // Tomorrow is used because noon today may already have passed when the suite runs.
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        TestClient visitor(m_server.port()); // the public form needs no session and no app
        // Just the service, date and time vary, so a different status can be traced to one of
        // those three. The lambda returns the bare HTTP status.
        auto request = [&](const char *service, const QString &date, const char *time) {
            return visitor
                .send("POST", publicPath,
                      json::Object{{u"serviceId", service},
                                   {u"date", date},
                                   {u"time", time},
                                   {u"clientName", u"Пётр Соколов"},
                                   {u"clientPhone", u"+7 916 123-45-67"},
                                   {u"comment", u"Не заряжается"}})
                .status;
        };
        QCOMPARE(request("service-1", tomorrow, "12:00"), 403); // new organisations start closed

        // The settings are added to m_snapshot itself and not to a copy, so the full comparison in
        // organisationsAreIsolated still holds after this save.
        m_snapshot = m_snapshot.inserted(u"bookingSettings", bookingSettings());
        const auto saved = run(as(u"manager"_s).saveWorkspace(m_snapshot, m_version));
        QVERIFY2(saved.ok(), qPrintable(saved.describe()));
        m_version = *saved.value;

        QCOMPARE(request("service-1", tomorrow, "12:00"), 201);
        QCOMPARE(request("service-2", tomorrow, "12:00"), 400); // inactive service
        QCOMPARE(request("service-9", tomorrow, "12:00"), 400);
        QCOMPARE(request("service-1", tomorrow, "25:00"), 400);
        QCOMPARE(request("service-1", QDate::currentDate().addDays(15).toString(Qt::ISODate), "12:00"), 400);
        // The body is empty too, yet the answer is 404 and not 400: an unknown organisation is
        // reported before the fields are.
        QCOMPARE(visitor.send("POST", u"/api/public/org-none/appointments"_s, json::Object{}).status, 404);

        auto list = run(as(u"manager"_s).loadAppointments());
        QVERIFY2(list.ok(), qPrintable(list.describe()));
        // One of the requests above was accepted, so a longer list would mean that a refused one
        // had been stored.
        QCOMPARE(list.value->size(), 1);
        const json::Object booked = list.value->at(0);
        QCOMPARE(booked.get(u"status").toString(), u"new"_s);
        QCOMPARE(booked.get(u"isRead"), json::Value(false));
        QCOMPARE(booked.get(u"clientName").toString(), u"Пётр Соколов"_s);
        // The visitor sent just the id service-1; the server looked the name up in the booking
        // settings.
        QCOMPARE(booked.get(u"serviceName").toString(), u"Диагностика"_s);
        QCOMPARE(booked.get(u"date").toString(), tomorrow);
        QCOMPARE(booked.get(u"time").toString(), u"12:00"_s);
        const QString id = booked.get(u"id").toString();
        m_ids[u"appointment"_s] = id;

        // The technician is tried first, while the request is still unread, and the manager's call
        // then has to make the change.
        QCOMPARE(run(as(u"technician"_s).markAppointmentsRead()).status(), 403);
        QVERIFY(run(as(u"manager"_s).markAppointmentsRead()).ok());
        QCOMPARE(run(as(u"manager"_s).loadAppointments()).value->at(0).get(u"isRead"), json::Value(true));
        // The three refusals differ in cause: a status word that is not accepted gives 400, a
        // valid status for an unknown id 404, and a valid change by a technician 403.
        QCOMPARE(run(as(u"manager"_s).updateAppointment(id, u"done"_s)).status(), 400);
        QCOMPARE(run(as(u"manager"_s).updateAppointment(u"appointment-none"_s, u"confirmed"_s)).status(),
                 404);
        QCOMPARE(run(as(u"technician"_s).updateAppointment(id, u"cancelled"_s)).status(), 403);
        QVERIFY(run(as(u"manager"_s).updateAppointment(id, u"confirmed"_s)).ok());
        QCOMPARE(run(as(u"owner"_s).loadAppointments()).value->at(0).get(u"status").toString(),
                 u"confirmed"_s);
    }

    void deactivatedMemberIsLockedOut()
    {
        QVERIFY(joinThroughLink(u"cashier"_s, u"kassa@example.ru"_s));
        CrmApi &cashier = as(u"cashier"_s);
        // Shows that the session worked before the change; without this, the 401 below could have
        // had another cause.
        QVERIFY(run(cashier.loadWorkspace()).ok());
        const QString id = memberByEmail(u"kassa@example.ru"_s).get(u"id").toString();
        QVERIFY(
            run(as(u"admin"_s).updateTeamMember(json::Object{{u"role", u"cashier"}, {u"active", false}}, id))
                .ok());
        // Switching a member off ends the session already open, so the old cookie gets 401. A new
        // sign-in with the right password gets 403 instead, which tells a closed account from a
        // wrong password.
        QCOMPARE(run(cashier.loadWorkspace()).status(), 401);
        CrmApi again(m_server.baseUrl());
        const auto refused = run(again.signIn(u"kassa@example.ru"_s, password));
        QCOMPARE(refused.status(), 403);
        QVERIFY(!again.cookie());
    }

    void organisationsAreIsolated()
    {
        // This client lives in the same map as the others but belongs to a second organisation, of
        // which it is the owner. Its refusals below therefore cannot come from a lack of rights.
        CrmApi &stranger = as(u"stranger"_s);
        QVERIFY(run(stranger.signUp(u"stranger@example.ru"_s, u"Другой сервис"_s, password)).ok());
        QVERIFY(organisationOf(u"stranger"_s) != organisationOf(u"owner"_s));

        const auto own = load(u"stranger"_s);
        QCOMPARE(own->version(), 1);
        QVERIFY(own->orders().isEmpty());
        QCOMPARE(own->organizationName(), u"Другой сервис"_s);
        const json::Object strangerTeam = team(u"stranger"_s);
        QCOMPARE(strangerTeam.get(u"members").toArray().size(), 1);
        QCOMPARE(strangerTeam.get(u"branches").toArray().size(), 0);
        QCOMPARE(strangerTeam.get(u"invitations").toArray().size(), 0);
        QVERIFY(run(stranger.loadAppointments()).value->isEmpty());

        // The first organisation's records are invisible, not merely forbidden.
        QCOMPARE(run(stranger.updateAppointment(m_ids[u"appointment"_s], u"cancelled"_s)).status(), 404);
        // The ids are real ones from the first organisation, yet the answer is the same 404 that
        // an invented id gets.
        QCOMPARE(
            run(stranger.updateTeamMember(json::Object{{u"name", u"Чужой"}}, m_ids[u"manager"_s])).status(),
            404);
        QCOMPARE(run(stranger.updateLocation(json::Object{{u"name", u"Чужой"}}, m_ids[u"branch"_s])).status(),
                 404);
        // Version 1 is right here although the first organisation is further on, since each
        // workspace counts for itself. A failed save would give 0 and be reported as a mismatch
        // with 2.
        QCOMPARE(run(stranger.saveWorkspace(own->snapshot().inserted(u"orders", json::Array{newOrder(1)}), 1))
                     .value.value_or(0),
                 qint64(2));

        // Neither the stranger's save nor the refused calls may have left a trace here, so the
        // version, the whole document and the booking status are compared again.
        const auto mine = load(u"owner"_s);
        QCOMPARE(mine->version(), m_version);
        QCOMPARE(json::serialize(mine->snapshot()), json::serialize(m_snapshot));
        QCOMPARE(run(as(u"owner"_s).loadAppointments()).value->at(0).get(u"status").toString(),
                 u"confirmed"_s);
    }

    void signOutEndsTheSession()
    {
        CrmApi &owner = as(u"owner"_s);
        // The copy has to be taken before signing out, because the client drops its cookie then.
        const QString oldCookie = owner.cookie().value_or(QString());
        QVERIFY(!oldCookie.isEmpty());
        QVERIFY(run(owner.signOut()).ok());
        QVERIFY(!owner.cookie());

        // The app forgets the cookie; the server must refuse it too, should anyone replay it.
        TestClient replay(m_server.port());
        // TestClient lets the cookie be set by hand, so the ended session can be sent again as if
        // the app had kept it.
        replay.cookie = oldCookie.toLatin1();
        const Reply refused = replay.get(u"/api/v1/workspace"_s);
        QCOMPARE(refused.status, 401);
        QVERIFY(!refused.message().isEmpty());
        QCOMPARE(replay.get(u"/api/team"_s).status, 401);
        // Other sessions of the same account live on.
        QVERIFY(run(as(u"admin"_s).loadWorkspace()).ok());
        QVERIFY(run(owner.signIn(u"owner@example.ru"_s, password)).ok());
        QVERIFY(run(owner.loadWorkspace()).ok());
    }

    void cleanupTestCase() { m_server.stop(); }
};

// Runs the slots without a graphical application. The generated moc file has to be included after
// it, because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerJourney)
#include "tst_server_journey.moc"
