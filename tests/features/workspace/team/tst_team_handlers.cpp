// The team section's handlers against a loopback server that keeps a team like the real one, with
// dialogs answered through the real dialog host by the real dialog states: the exact request each
// change sends, the reload that follows, who may change a member's access, entries that cannot be
// edited, and refusals that leave the team as it was.

#include "core/api/crm_api.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/section_overview.h"
#include "features/workspace/team/team_dialogs.h"
#include "features/workspace/team/team_handlers.h"
#include "features/workspace/team/team_roles.h"
#include "features/workspace/team/team_section.h"
#include "team_fixture.h"
#include "workspace_fixture.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

json::Value parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

// The owner (the signed-in user), a manager, a member whose "id" is not usable, a branch whose id
// needs encoding, and one invitation.
const char *teamJson =
    R"({"organization":{"id":"org-1"},)"
    R"("members":[{"id":"m-owner","name":"Ольга","email":"olga@example.ru","phone":"+7 900","role":"owner","active":true},)"
    R"({"id":"m-2","name":"Игорь","email":"igor@example.ru","phone":null,"role":"manager","active":true,"extra":1},)"
    R"({"id":"","name":"Без id"}],)"
    R"("branches":[{"id":"b 1/x","name":"Центр","address":"ул. Ленина, 1","phone":"","workHours":"10–19"}],)"
    R"("invitations":[{"email":"old@example.ru","role":"cashier"}],)"
    R"("actor":{"memberId":"m-owner","role":"owner"}})";

QStringList rowLines(const SectionView &view)
{
    QStringList lines;
    for (const OverviewRow &row : view.rows)
        lines << row.title + u'|' + row.subtitle + (row.onTap ? QStringLiteral("|tap") : QString());
    return lines;
}

// How each dialog is answered: as a user filling the real dialog's state would.
struct Typed {
    QString email;
    int roleIndex = -1;
    QString name;
    QString address;
    QString phone;
    QString workHours;
    bool active = true;
    // Keep the dialog's own initial switch state instead of `active`.
    bool keepSwitch = false;
    QString currentPassword;
};

std::optional<json::Value> answer(DialogKind::Kind kind, const json::Object &inputs, const Typed &typed)
{
    QVariant result;
    if (kind == DialogKind::TeamInvite) {
        result = TeamInviteDialogState::result(typed.email, typed.roleIndex);
    } else if (kind == DialogKind::TeamMember) {
        TeamMemberDialogState state;
        state.setInputs(DialogHost::wrap(inputs));
        result = state.result(typed.name, typed.email, typed.phone, typed.roleIndex,
                              typed.keepSwitch ? state.active() : typed.active, typed.currentPassword);
    } else if (kind == DialogKind::Location) {
        LocationDialogState state;
        state.setInputs(DialogHost::wrap(inputs));
        result = state.result(typed.name, typed.address, typed.phone, typed.workHours,
                              typed.keepSwitch ? state.active() : typed.active);
    }
    return DialogHost::unwrap(result);
}

} // namespace

Q_DECLARE_METATYPE(Typed)

class TestTeamHandlers : public QObject, fixture::SectionUnderTest<TeamHandlers, fixture::TeamServer> {
    Q_OBJECT

    void start(const json::Object &team, bool readOnly = false)
    {
        server = std::make_unique<fixture::TeamServer>(team, readOnly);
        QVERIFY(open());
        QCOMPARE(page->team(), team);
    }

    void answerWith(const Typed &typed)
    {
        dialogs->onOpen = [typed](DialogKind::Kind kind, const json::Object &inputs) {
            return answer(kind, inputs, typed);
        };
    }

    json::Value member(int index) const { return page->team()[u"members"].toArray()[index]; }
    json::Value branch(int index) const { return page->team()[u"branches"].toArray()[index]; }
    QStringList notices() const { return page->notices()->history(); }
    SectionView section() const { return buildSection(*page, false, {}, team::sectionTitle).view; }

    // Runs the handler named `call` on the first usable entry of the team.
    void run(const QString &call)
    {
        if (call == u"invite")
            QCoro::waitFor(handlers->inviteMember());
        else if (call == u"create")
            QCoro::waitFor(handlers->addLocation());
        else if (call == u"branch")
            QCoro::waitFor(handlers->editLocation(branch(0)));
        else if (call == u"owner")
            QCoro::waitFor(handlers->editTeamMember(member(0)));
        else if (call == u"member")
            QCoro::waitFor(handlers->editTeamMember(member(1)));
        else
            QFAIL("unknown call");
    }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    void roleLabels()
    {
        QCOMPARE(team::roleLabel(u"owner"), QStringLiteral("Владелец"));
        QCOMPARE(team::roleLabel(u"cashier"), QStringLiteral("Кассир"));
        QCOMPARE(team::roleLabel(u"custom"), QStringLiteral("custom"));
        QCOMPARE(team::offeredRoleLabels(),
                 (QStringList{QStringLiteral("Администратор"), QStringLiteral("Менеджер"),
                              QStringLiteral("Мастер"), QStringLiteral("Кассир")}));
        QCOMPARE(team::offeredRoleIndex(u"owner"), -1);
        QCOMPARE(team::offeredRoleKey(team::offeredRoleIndex(u"technician")), QStringLiteral("technician"));
        QCOMPARE(team::offeredRoleKey(4), QString());
        QCOMPARE(team::offeredRoleKey(-1), QString());
    }

    // The rows: a member that is not an object, and every invitation, have no tap; the actions and
    // the other rows run the handlers with their own entry.
    void rowsAndActionsRunTheHandlers()
    {
        const json::Object team =
            parsed(R"({"members":[{"id":"m1","name":"Анна","role":"cashier",)"
                   R"("active":"true"},7],"branches":[{"id":"b1"},"x"],)"
                   R"("invitations":[{"email":"a@b.ru","role":"owner"},{"role":"boss"}]})")
                .toObject();
        QList<json::Value> opened;
        int invites = 0;
        int creates = 0;
        const team::TeamActions actions{[&invites] { ++invites; }, [&creates] { ++creates; },
                                        [&opened](json::Value entry) { opened.append(entry); },
                                        [&opened](json::Value entry) {
                                            opened.append(entry);
                                        }};
        const SectionView view = team::teamSection(team, actions);
        QCOMPARE(rowLines(view), (QStringList{
                                     QStringLiteral("Анна|Email не указан · Кассир · отключён|tap"),
                                     QStringLiteral("Сотрудник|Email не указан · Менеджер · отключён"),
                                     QStringLiteral("Филиал|Адрес не указан|tap"),
                                     QStringLiteral("Филиал|Адрес не указан"),
                                     QStringLiteral("a@b.ru|Ожидает принятия · Владелец"),
                                     QStringLiteral("Приглашение|Ожидает принятия · boss"),
                                 }));
        view.rows[0].onTap();
        view.rows[2].onTap();
        QCOMPARE(opened, (QList<json::Value>{team[u"members"].toArray()[0], team[u"branches"].toArray()[0]}));
        view.actions[0].onPressed();
        view.actions[1].onPressed();
        QCOMPARE(invites, 1);
        QCOMPARE(creates, 1);
    }

    void canChangeAccess_data()
    {
        QTest::addColumn<QByteArray>("team");
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("expected");
        QTest::newRow("another member") << QByteArray(R"({"actor":{"memberId":"m1"}})")
                                        << QByteArray(R"({"id":"m2","role":"admin"})") << true;
        QTest::newRow("the owner") << QByteArray(R"({"actor":{"memberId":"m1"}})")
                                   << QByteArray(R"({"id":"m2","role":"owner"})") << false;
        QTest::newRow("the owner, spaced as the list reads it")
            << QByteArray(R"({"actor":{"memberId":"m1"}})") << QByteArray(R"({"id":"m2","role":" owner "})")
            << false;
        QTest::newRow("the user's own membership") << QByteArray(R"({"actor":{"memberId":"m2"}})")
                                                   << QByteArray(R"({"id":"m2","role":"manager"})") << false;
        QTest::newRow("no actor") << QByteArray(R"({})") << QByteArray(R"({"id":"m2","role":"manager"})")
                                  << true;
        QTest::newRow("an actor without memberId, a member without id")
            << QByteArray(R"({"actor":{}})") << QByteArray(R"({"role":"manager"})") << true;
    }
    void canChangeAccess()
    {
        QFETCH(QByteArray, team);
        QFETCH(QByteArray, member);
        QFETCH(bool, expected);
        QCOMPARE(team::canChangeAccess(json::parse(team).toObject(), json::parse(member).toObject()),
                 expected);
    }

    // Each change sends exactly its record, then loads the team again: the section shows what the
    // server holds now, and the notice says what was done.
    void changesSendTheirRecord_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<int>("dialogKind");
        QTest::addColumn<QByteArray>("inputs");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("shownRow");

        Typed invite;
        invite.email = QStringLiteral("  Kassa@Example.ru ");
        invite.roleIndex = 3;
        QTest::newRow("invite") << "invite" << invite << int(DialogKind::TeamInvite) << QByteArray("{}")
                                << QByteArray("POST /api/team/invitations")
                                << QByteArray(R"({"email":"Kassa@Example.ru","role":"cashier"})")
                                << QStringLiteral("Приглашение отправлено")
                                << QStringLiteral("Kassa@Example.ru|Ожидает принятия · Кассир");
        Typed inviteDefault;
        inviteDefault.email = QStringLiteral("new@example.ru");
        inviteDefault.roleIndex = TeamInviteDialogState::initialRoleIndex();
        QTest::newRow("invite with the first role offered")
            << "invite" << inviteDefault << int(DialogKind::TeamInvite) << QByteArray("{}")
            << QByteArray("POST /api/team/invitations")
            << QByteArray(R"({"email":"new@example.ru","role":"manager"})")
            << QStringLiteral("Приглашение отправлено")
            << QStringLiteral("new@example.ru|Ожидает принятия · Менеджер");

        Typed create;
        create.name = QStringLiteral("  Север ");
        create.address = QStringLiteral(" ул. Мира, 5 ");
        create.workHours = QStringLiteral(" 9–18 ");
        create.active = false;
        QTest::newRow("new branch")
            << "create" << create << int(DialogKind::Location) << QByteArray("{}")
            << QByteArray("POST /api/team/locations")
            << QByteArray(R"({"name":"Север","address":"ул. Мира, 5","phone":"","workHours":"9–18"})")
            << QStringLiteral("Филиал создан") << QStringLiteral("Север|ул. Мира, 5");

        Typed editBranch;
        editBranch.name = QStringLiteral("Центр-2 ");
        editBranch.address = QStringLiteral("ул. Ленина, 2");
        editBranch.phone = QStringLiteral(" +7 901 ");
        editBranch.workHours = QStringLiteral("10–19");
        editBranch.keepSwitch = true;
        QTest::newRow("branch edited, no active stored: saved active")
            << "branch" << editBranch << int(DialogKind::Location)
            << QByteArray(
                   R"({"branch":{"id":"b 1/x","name":"Центр","address":"ул. Ленина, 1","phone":"","workHours":"10–19"}})")
            << QByteArray("PATCH /api/team/locations/b%201%2Fx")
            << QByteArray(
                   R"({"name":"Центр-2","address":"ул. Ленина, 2","phone":"+7 901","workHours":"10–19","active":true})")
            << QStringLiteral("Филиал обновлён") << QStringLiteral("Центр-2|ул. Ленина, 2");
        Typed switchedOff = editBranch;
        switchedOff.keepSwitch = false;
        switchedOff.active = false;
        QTest::newRow("branch switched off")
            << "branch" << switchedOff << int(DialogKind::Location)
            << QByteArray(
                   R"({"branch":{"id":"b 1/x","name":"Центр","address":"ул. Ленина, 1","phone":"","workHours":"10–19"}})")
            << QByteArray("PATCH /api/team/locations/b%201%2Fx")
            << QByteArray(
                   R"({"name":"Центр-2","address":"ул. Ленина, 2","phone":"+7 901","workHours":"10–19","active":false})")
            << QStringLiteral("Филиал обновлён") << QStringLiteral("Центр-2|ул. Ленина, 2");

        Typed editMember;
        editMember.name = QStringLiteral(" Игорь Петров ");
        editMember.email = QStringLiteral("igor@example.ru");
        editMember.phone = QStringLiteral(" +7 902 ");
        editMember.roleIndex = 2;
        editMember.active = false;
        QTest::newRow("a manager: role and access too")
            << "member" << editMember << int(DialogKind::TeamMember)
            << QByteArray(R"({"member":{"id":"m-2","name":"Игорь","email":"igor@example.ru","phone":null,)"
                          R"("role":"manager","active":true,"extra":1},"canChangeAccess":true,"self":false})")
            << QByteArray("PATCH /api/team/members/m-2")
            << QByteArray(
                   R"({"name":"Игорь Петров","email":"igor@example.ru","phone":"+7 902","role":"technician","active":false})")
            << QStringLiteral("Сотрудник обновлён")
            << QStringLiteral("Игорь Петров|igor@example.ru · Мастер · отключён");

        const QByteArray ownerInputs =
            R"({"member":{"id":"m-owner","name":"Ольга","email":"olga@example.ru","phone":"+7 900",)"
            R"("role":"owner","active":true},"canChangeAccess":false,"self":true})";
        Typed editOwner;
        editOwner.name = QStringLiteral("Ольга Н.");
        editOwner.email = QStringLiteral("olga@example.ru");
        editOwner.phone = QStringLiteral("+7 900");
        editOwner.roleIndex = 0;
        editOwner.active = false;
        QTest::newRow("the owner, who is also the user: contacts only")
            << "owner" << editOwner << int(DialogKind::TeamMember) << ownerInputs
            << QByteArray("PATCH /api/team/members/m-owner")
            << QByteArray(R"({"name":"Ольга Н.","email":"olga@example.ru","phone":"+7 900"})")
            << QStringLiteral("Сотрудник обновлён")
            << QStringLiteral("Ольга Н.|olga@example.ru · Владелец · активен");
        // A password typed while the address was new is not sent once the address is back.
        editOwner.currentPassword = QStringLiteral(" correct horse 1");
        QTest::newRow("the user's own address set back: no password sent")
            << "owner" << editOwner << int(DialogKind::TeamMember) << ownerInputs
            << QByteArray("PATCH /api/team/members/m-owner")
            << QByteArray(R"({"name":"Ольга Н.","email":"olga@example.ru","phone":"+7 900"})")
            << QStringLiteral("Сотрудник обновлён")
            << QStringLiteral("Ольга Н.|olga@example.ru · Владелец · активен");
        Typed ownEmail = editOwner;
        ownEmail.email = QStringLiteral(" Olga.N@example.ru ");
        QTest::newRow("the user's own new sign-in e-mail: with the password, as typed")
            << "owner" << ownEmail << int(DialogKind::TeamMember) << ownerInputs
            << QByteArray("PATCH /api/team/members/m-owner")
            << QByteArray(
                   R"({"name":"Ольга Н.","email":"Olga.N@example.ru","phone":"+7 900","currentPassword":" correct horse 1"})")
            << QStringLiteral("Сотрудник обновлён")
            << QStringLiteral("Ольга Н.|Olga.N@example.ru · Владелец · активен");
    }
    void changesSendTheirRecord()
    {
        QFETCH(QString, call);
        QFETCH(Typed, typed);
        QFETCH(int, dialogKind);
        QFETCH(QByteArray, inputs);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        QFETCH(QString, shownRow);
        start(parsed(teamJson).toObject());
        answerWith(typed);
        run(call);

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(int(dialogs->opened[0].kind), dialogKind);
        QCOMPARE(json::serialize(dialogs->opened[0].inputs), inputs);
        const QList<fixture::TeamServer::Call> calls = server->calls();
        // The load of the page, the change, the reload.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[1].method + ' ' + calls[1].target, request);
        QCOMPARE(calls[1].body, body);
        QCOMPARE(calls[2].method + ' ' + calls[2].target, QByteArray("GET /api/team"));
        QCOMPARE(page->team(), server->team());
        QCOMPARE(notices(), QStringList{notice});
        QVERIFY2(rowLines(section()).contains(shownRow), qPrintable(rowLines(section()).join(u'\n')));
    }

    // A member whose role the dialog does not offer keeps it when no other is chosen.
    void memberDialogKeepsAnUnofferedRole()
    {
        start(parsed(R"({"members":[{"id":"m1","name":"Ян","email":"jan@x.ru","role":"auditor"}]})")
                  .toObject());
        Typed typed;
        typed.name = QStringLiteral("Ян");
        typed.email = QStringLiteral("jan@x.ru");
        typed.keepSwitch = true;
        answerWith(typed);
        QCoro::waitFor(handlers->editTeamMember(member(0)));
        QCOMPARE(server->changes().size(), 1);
        QCOMPARE(
            server->changes()[0].body,
            QByteArray(R"({"name":"Ян","email":"jan@x.ru","phone":"","role":"auditor","active":false})"));
    }

    // Whatever a view hands back, the owner's and the user's own access is not sent.
    void accessNeverSentWhenItMayNotChange()
    {
        start(parsed(teamJson).toObject());
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) -> std::optional<json::Value> {
            return parsed(
                R"({"name":"Ольга","email":"olga@example.ru","phone":"","role":"admin","active":false})");
        };
        QCoro::waitFor(handlers->editTeamMember(member(0)));
        QCOMPARE(server->changes().size(), 1);
        QCOMPARE(server->changes()[0].body,
                 QByteArray(R"({"name":"Ольга","email":"olga@example.ru","phone":""})"));
    }

    // An entry without a usable "id" opens nothing and sends nothing.
    void entryWithoutIdDoesNothing_data()
    {
        QTest::addColumn<bool>("isMember");
        QTest::addColumn<QByteArray>("entry");
        for (const bool isMember : {true, false}) {
            const QByteArray kind = isMember ? "member " : "branch ";
            QTest::newRow(kind + "without id") << isMember << QByteArray(R"({"name":"Нет id"})");
            QTest::newRow(kind + "with an empty id") << isMember << QByteArray(R"({"id":"","name":"Пусто"})");
            QTest::newRow(kind + "with a number id") << isMember << QByteArray(R"({"id":5})");
            QTest::newRow(kind + "with a null id") << isMember << QByteArray(R"({"id":null})");
            QTest::newRow(kind + "that is not an object") << isMember << QByteArray(R"("m-2")");
        }
    }
    void entryWithoutIdDoesNothing()
    {
        QFETCH(bool, isMember);
        QFETCH(QByteArray, entry);
        start(parsed(teamJson).toObject());
        const json::Value value = json::parse(entry);
        if (isMember)
            QCoro::waitFor(handlers->editTeamMember(value));
        else
            QCoro::waitFor(handlers->editLocation(value));
        QVERIFY(dialogs->opened.isEmpty());
        QCOMPARE(server->calls().size(), 1);
        QVERIFY(notices().isEmpty());
    }

    // Dismissed dialogs and a read-only workspace change nothing and say nothing.
    void nothingHappens_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("readOnly");
        for (const char *call : {"invite", "create", "branch", "member"}) {
            QTest::newRow((QByteArray(call) + " dismissed").constData())
                << QString::fromLatin1(call) << false;
            QTest::newRow((QByteArray(call) + " read-only").constData()) << QString::fromLatin1(call) << true;
        }
    }
    void nothingHappens()
    {
        QFETCH(QString, call);
        QFETCH(bool, readOnly);
        start(parsed(teamJson).toObject(), readOnly);
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        run(call);
        QCOMPARE(dialogs->opened.size(), readOnly ? 0 : 1);
        QCOMPARE(server->calls().size(), 1);
        QVERIFY(notices().isEmpty());
    }

    // A refused change or reload shows its message (or the call's own fallback) and keeps the
    // team the page had; a network failure says so too.
    void refusalsKeepTheTeam_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("changed");

        const QByteArray forbidden = R"({"message":"Это могут делать только владелец и администратор"})";
        QTest::newRow("invite refused")
            << "invite" << QByteArray("POST") << QByteArray("/api/team/invitations") << 403 << forbidden
            << QStringLiteral("Это могут делать только владелец и администратор") << 0;
        QTest::newRow("invite refused without a message")
            << "invite" << QByteArray("POST") << QByteArray("/api/team/invitations") << 500
            << QByteArray("{}") << QStringLiteral("Не удалось отправить приглашение") << 0;
        QTest::newRow("new branch refused")
            << "create" << QByteArray("POST") << QByteArray("/api/team/locations") << 400
            << QByteArray("not json") << QStringLiteral("Не удалось создать филиал") << 0;
        QTest::newRow("branch refused")
            << "branch" << QByteArray("PATCH") << QByteArray("/api/team/locations/b%201%2Fx") << 404
            << QByteArray(R"({"message":"Филиал не найден"})") << QStringLiteral("Филиал не найден") << 0;
        QTest::newRow("member refused without a message")
            << "member" << QByteArray("PATCH") << QByteArray("/api/team/members/m-2") << 409 << QByteArray("")
            << QStringLiteral("Не удалось обновить сотрудника") << 0;
        // The change went through; the list is still the old one, and the notice is the reload's.
        QTest::newRow("reload refused after an invitation")
            << "invite" << QByteArray("GET") << QByteArray("/api/team") << 503
            << QByteArray(R"({"message":"Сервер перегружен"})") << QStringLiteral("Сервер перегружен") << 1;
        QTest::newRow("reload refused without a message")
            << "member" << QByteArray("GET") << QByteArray("/api/team") << 502 << QByteArray("{}")
            << QStringLiteral("Не удалось загрузить команду") << 1;
    }
    void refusalsKeepTheTeam()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        QFETCH(int, changed);
        const json::Object before = parsed(teamJson).toObject();
        start(before);
        Typed typed;
        typed.email = QStringLiteral("new@example.ru");
        typed.roleIndex = 0;
        typed.name = QStringLiteral("Новое имя");
        answerWith(typed);
        server->refuse(method, path, loopback::Response::json(status, body));
        run(call);

        QCOMPARE(server->changes().size(), 1);
        QCOMPARE(page->team(), before);
        QCOMPARE(notices(), QStringList{notice});
        QCOMPARE(server->team() != before, bool(changed));
    }

    void networkFailureIsShown()
    {
        const json::Object before = parsed(teamJson).toObject();
        start(before);
        Typed typed;
        typed.email = QStringLiteral("new@example.ru");
        typed.roleIndex = 1;
        answerWith(typed);
        loopback::Response dropped;
        dropped.dropConnection = true;
        server->refuse("POST", "/api/team/invitations", dropped);
        QCoro::waitFor(handlers->inviteMember());
        QCOMPARE(page->team(), before);
        QCOMPARE(notices().size(), 1);
        QVERIFY(!notices()[0].isEmpty());
    }

    // The page goes away while the dialog is open: nothing is sent.
    void pageGoneWhileTheDialogIsOpen()
    {
        start(parsed(teamJson).toObject());
        auto task = handlers->inviteMember();
        QCOMPARE(dialogs->opened.size(), 1);
        page.reset();
        Typed typed;
        typed.email = QStringLiteral("a@b.ru");
        typed.roleIndex = 1;
        dialogs->answer(answer(DialogKind::TeamInvite, {}, typed));
        QCoro::waitFor(std::move(task));
        QCOMPARE(server->calls().size(), 1);
    }

    // A change waits for no snapshot save, and none waits for it.
    void notHeldBackBySaving()
    {
        start(parsed(teamJson).toObject());
        Typed typed;
        typed.name = QStringLiteral("Юг");
        answerWith(typed);
        auto save =
            page->saveSnapshot(*page->workspace(), page->workspace()->snapshot(), QStringLiteral("ok"));
        QVERIFY(page->saving());
        QCoro::waitFor(handlers->addLocation());
        QCOMPARE(server->changes().size(), 1);
        QCoro::waitFor(std::move(save));
    }

    // Through the state the view binds to: a tapped member row opens the member dialog with that
    // member, and the list follows the reloaded team row by row.
    void sectionStateOpensTheDialogs()
    {
        start(parsed(teamJson).toObject());
        page->setSection(team::sectionTitle);
        SectionOverviewState state;
        QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.setTeamHandlers(handlers.get());
        state.setPage(page.get());
        QCOMPARE(state.rows()->rowCount(), 5);
        QVERIFY(state.rows()->data(state.rows()->index(1), OverviewRowsModel::TappableRole).toBool());
        QVERIFY(!state.rows()->data(state.rows()->index(4), OverviewRowsModel::TappableRole).toBool());
        QVERIFY(state.actions()->data(state.actions()->index(0), OverviewActionsModel::EnabledRole).toBool());
        // Rows 0 to 3 open editors; the invitation does not.
        QCOMPARE(state.nextTappableRow(3, 1), -1);

        Typed typed;
        typed.name = QStringLiteral("Игорь");
        typed.email = QStringLiteral("igor@example.ru");
        typed.roleIndex = 0;
        typed.keepSwitch = true;
        answerWith(typed);
        state.activateRow(1);
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("Сотрудник обновлён")});
        QCOMPARE(dialogs->opened[0].inputs[u"member"], parsed(teamJson).toObject()[u"members"].toArray()[1]);
        QCOMPARE(state.rows()->data(state.rows()->index(1), OverviewRowsModel::SubtitleRole).toString(),
                 QStringLiteral("igor@example.ru · Администратор · активен"));

        state.triggerAction(1);
        QTRY_COMPARE(dialogs->opened.size(), 2);
        QCOMPARE(dialogs->opened[1].kind, DialogKind::Location);
    }

    // The member dialog starts from the text form of each value, the role the list shows, and the
    // switch on only for an exact true.
    void memberDialogStart_data()
    {
        QTest::addColumn<QByteArray>("inputs");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("roleIndex");
        QTest::addColumn<QString>("roleText");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("canChangeAccess");
        QTest::newRow("plain")
            << QByteArray(
                   R"({"member":{"name":"Анна","email":"a@x.ru","phone":"+7","role":"cashier","active":true},"canChangeAccess":true})")
            << QStringList{"Анна", "a@x.ru", "+7"} << 3 << "Кассир" << true << true;
        QTest::newRow("absent, null and numbers")
            << QByteArray(
                   R"({"member":{"name":null,"phone":79001234567,"active":"true"},"canChangeAccess":false})")
            << QStringList{"", "", "79001234567"} << 1 << "Менеджер" << false << false;
        QTest::newRow("texts kept as stored, the owner")
            << QByteArray(R"({"member":{"name":" Ольга ","email":"o@x.ru","role":"owner","active":1}})")
            << QStringList{" Ольга ", "o@x.ru", ""} << -1 << "Владелец" << false << false;
        QTest::newRow("a role outside the table")
            << QByteArray(R"({"member":{"role":"auditor"},"canChangeAccess":true})")
            << QStringList{"", "", ""} << -1 << "auditor" << false << true;
        QTest::newRow("no inputs") << QByteArray("null") << QStringList{"", "", ""} << 1 << "Менеджер"
                                   << false << false;
    }
    void memberDialogStart()
    {
        QFETCH(QByteArray, inputs);
        QFETCH(QStringList, texts);
        QFETCH(int, roleIndex);
        QFETCH(QString, roleText);
        QFETCH(bool, active);
        QFETCH(bool, canChangeAccess);
        TeamMemberDialogState state;
        state.setInputs(DialogHost::wrap(json::parse(inputs)));
        QCOMPARE((QStringList{state.name(), state.email(), state.phone()}), texts);
        QCOMPARE(state.roleIndex(), roleIndex);
        QCOMPARE(state.roleText(), roleText);
        QCOMPARE(state.active(), active);
        QCOMPARE(state.canChangeAccess(), canChangeAccess);
        QCOMPARE(TeamMemberDialogState::accessText(true), QStringLiteral("Активен"));
        QCOMPARE(TeamMemberDialogState::accessText(false), QStringLiteral("Отключён"));
    }

    void locationDialogStart_data()
    {
        QTest::addColumn<QByteArray>("inputs");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("active");
        QTest::newRow("new") << QByteArray("{}") << false
                             << QStringList{"", "", "", "", "Новый филиал", "Создать филиал"} << true;
        QTest::newRow("no active stored")
            << QByteArray(
                   R"({"branch":{"id":"b","name":"Центр","address":null,"phone":"1","workHours":"9–18"}})")
            << true << QStringList{"Центр", "", "1", "9–18", "Филиал", "Сохранить филиал"} << true;
        QTest::newRow("inactive") << QByteArray(R"({"branch":{"active":false}})") << true
                                  << QStringList{"", "", "", "", "Филиал", "Сохранить филиал"} << false;
        QTest::newRow("active as text is not false")
            << QByteArray(R"({"branch":{"active":"false"}})") << true
            << QStringList{"", "", "", "", "Филиал", "Сохранить филиал"} << true;
    }
    void locationDialogStart()
    {
        QFETCH(QByteArray, inputs);
        QFETCH(bool, editing);
        QFETCH(QStringList, texts);
        QFETCH(bool, active);
        LocationDialogState state;
        state.setInputs(DialogHost::wrap(json::parse(inputs)));
        QCOMPARE(state.editing(), editing);
        QCOMPARE((QStringList{state.name(), state.address(), state.phone(), state.workHours(), state.title(),
                              state.confirmText()}),
                 texts);
        QCOMPARE(state.active(), active);
    }

    // Only users moving their own sign-in address are asked for their password; case and outer
    // spaces do not make another address.
    void memberDialogAsksForThePassword_data()
    {
        QTest::addColumn<bool>("self");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own, unchanged") << true << "olga@example.ru"
                                        << "" << false << true;
        QTest::newRow("own, other letters and spaces") << true << " OLGA@example.ru "
                                                       << "" << false << true;
        QTest::newRow("own, new, no password") << true << "olga.n@example.ru"
                                               << "" << true << false;
        QTest::newRow("own, new, with the password") << true << "olga.n@example.ru"
                                                     << "x" << true << true;
        QTest::newRow("someone else's") << false << "olga.n@example.ru"
                                        << "" << false << true;
    }
    void memberDialogAsksForThePassword()
    {
        QFETCH(bool, self);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, asked);
        QFETCH(bool, accepted);
        TeamMemberDialogState state;
        const json::Object member = json::parse(R"({"name":"Ольга","email":"olga@example.ru"})").toObject();
        state.setInputs(DialogHost::wrap(team::memberDialogInputs(member, false, self)));
        QCOMPARE(state.self(), self);
        QCOMPARE(state.needsCurrentPassword(email), asked);
        QCOMPARE(state.currentPasswordError(email, password),
                 asked && password.isEmpty() ? QStringLiteral("Введите текущий пароль") : QString());
        const QVariant result = state.result(QStringLiteral("Ольга"), email, QString(), -1, true, password);
        QCOMPARE(result.isValid(), accepted);
        if (accepted)
            QCOMPARE(DialogHost::unwrap(result)->toObject().contains(u"currentPassword"), asked);
    }

    // The rules that keep a dialog open: the "@" of an e-mail, two characters of a name.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good") << "a@b"
                              << "Ян" << true;
        QTest::newRow("no @") << "anna.example.ru"
                              << "Анна" << false;
        QTest::newRow("blank e-mail") << "   "
                                      << "Анна" << false;
        QTest::newRow("one letter in spaces") << "a@b.ru"
                                              << "  Я  " << false;
    }
    void fieldRules()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(team::emailError(email).isEmpty(), email.contains(u'@'));
        if (!email.contains(u'@'))
            QCOMPARE(team::emailError(email), QStringLiteral("Укажите корректный email"));
        TeamMemberDialogState member;
        member.setInputs(DialogHost::wrap(json::parse(R"({"member":{}})")));
        QCOMPARE(member.result(name, email, QString(), 0, true).isValid(), accepted);
        LocationDialogState location;
        QCOMPARE(location.result(name, QString(), QString(), QString(), true).isValid(),
                 name.trimmed().size() >= 2);
        QCOMPARE(TeamInviteDialogState::result(email, 1).isValid(), email.contains(u'@'));
        QVERIFY(!TeamInviteDialogState::result(QStringLiteral("a@b"), -1).isValid());
    }
};

QTEST_MAIN(TestTeamHandlers)
#include "tst_team_handlers.moc"
