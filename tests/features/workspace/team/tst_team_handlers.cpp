// The team section's handlers against a loopback server that keeps a team like the real one, with
// dialogs answered through the real dialog host by the real dialog states: the exact request each
// change sends, the reload that follows, who may change a member's access, entries that cannot be
// edited, failures that keep the dialog open for another try and leave the team as it was, and the
// dialog states' values, rules and changes.

#include "core/api/crm_api.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/section_overview.h"
#include "features/workspace/team/team_dialogs.h"
#include "features/workspace/team/team_handlers.h"
#include "features/workspace/team/team_roles.h"
#include "features/workspace/team/team_section.h"
#include "features/workspace/workspace_sections.h"
#include "team_fixture.h"
#include "workspace_fixture.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Turns a raw string literal into a json value. Callers that need an object add toObject()
// themselves.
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

// Flattens each row to "title|subtitle", with "|tap" at the end when the row has a handler. One
// comparison of strings then covers the texts, the order of the rows and which of them can be
// tapped.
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
    // The entry chosen in the role's drop-down; -1 leaves the choice as the dialog opened.
    int roleIndex = -1;
    QString name;
    QString address;
    QString phone;
    QString workHours;
    bool active = true;
    // Keep the dialog's own initial switch state instead of `active`.
    bool keepSwitch = false;
    // Typed into every member dialog, also where no password is asked for, so that the tests can
    // show when it is left out of the request.
    QString currentPassword;
};

// The state of the dialog of `kind`, as its view creates it.
std::unique_ptr<FormState> makeState(DialogKind::Kind kind)
{
    // Other kinds give null, which filledState() passes on and answer() turns into "no answer",
    // the same as a dismissed dialog.
    switch (kind) {
    case DialogKind::TeamInvite:
        return std::make_unique<TeamInviteDialogState>();
    case DialogKind::TeamMember:
        return std::make_unique<TeamMemberDialogState>();
    case DialogKind::Location:
        return std::make_unique<LocationDialogState>();
    default:
        return nullptr;
    }
}

// The dialog's state for `inputs`, filled in as the view would from `typed`: every text, the role
// choice and the switch through the state's own setters.
std::unique_ptr<FormState> filledState(DialogKind::Kind kind, const json::Object &inputs, const Typed &typed)
{
    std::unique_ptr<FormState> state = makeState(kind);
    if (!state)
        return state;
    // The inputs go in before anything is typed: they set the values the dialog starts from, and
    // the typed ones then replace them. In the other order the inputs would overwrite the user's
    // text.
    state->setInputs(DialogHost::wrap(inputs));
    // Goes through setValue() with the field's key, so the key here must be the one the dialog
    // state uses for that field.
    const auto type = [&state](const char *key, const QString &text) {
        state->setValue(QString::fromLatin1(key), text);
    };
    if (auto *invite = qobject_cast<TeamInviteDialogState *>(state.get())) {
        type("email", typed.email);
        invite->chooseRole(typed.roleIndex);
    } else if (auto *member = qobject_cast<TeamMemberDialogState *>(state.get())) {
        type("name", typed.name);
        type("email", typed.email);
        // Given to the state whether or not it asks for a password. Dropping an unneeded one is
        // the job of the code under test.
        type("currentPassword", typed.currentPassword);
        type("phone", typed.phone);
        member->chooseRole(typed.roleIndex);
        if (!typed.keepSwitch)
            member->setActive(typed.active);
    } else if (auto *location = qobject_cast<LocationDialogState *>(state.get())) {
        type("name", typed.name);
        type("address", typed.address);
        type("phone", typed.phone);
        type("workHours", typed.workHours);
        if (!typed.keepSwitch)
            location->setActive(typed.active);
    }
    return state;
}

// The answer the dialog gives on confirm; nothing when a field fails, as the dialog then stays
// with its messages and the user gives up.
std::optional<json::Value> answer(DialogKind::Kind kind, const json::Object &inputs, const Typed &typed)
{
    const std::unique_ptr<FormState> state = filledState(kind, inputs, typed);
    // validate() returns the key of the first field that fails and an empty string when all pass,
    // so a non-empty result means the dialog would not close.
    if (!state || !state->validate().isEmpty())
        return std::nullopt;
    // This can still be empty after a passed validation: an invitation with a role that is not
    // offered gives no answer.
    return state->answerValue();
}

// The base URL of a server that is down: nothing listens there any more.
QString downServerUrl()
{
    // The URL is copied out before the local server is destroyed on return. The caller gets an
    // address that was in use a moment ago and now refuses connections.
    loopback::Server gone;
    return gone.baseUrl();
}

} // namespace

// Lets Typed travel through QVariant, which addColumn() and QFETCH need. The macro has to stand
// outside every namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Typed)

class TestTeamHandlers : public QObject, fixture::SectionUnderTest<TeamHandlers, fixture::TeamServer> {
    Q_OBJECT

    void start(const json::Object &team, bool readOnly = false)
    {
        // Brings up a fresh server and a page loaded from it. That load leaves exactly one GET
        // /api/team in the log, which is why later checks count from one call and not from zero.
        server = std::make_unique<fixture::TeamServer>(team, readOnly);
        QVERIFY(open());
        // The page must hold the team exactly as given, unusable entries included, since later
        // checks compare whole teams.
        QCOMPARE(page->team(), team);
    }

    void answerWith(const Typed &typed)
    {
        // `typed` is captured by value because the callback runs after this method has returned.
        // The kind and the inputs are those the handler passes when it opens the dialog, so the
        // answer is built from what a real dialog would receive.
        dialogs->onOpen = [typed](DialogKind::Kind kind, const json::Object &inputs) {
            return answer(kind, inputs, typed);
        };
    }

    // Reads the page's team at the time of the call, so after a reload it gives the reloaded
    // entry. In teamJson index 0 is the owner, 1 the manager and 2 the member with an empty id.
    json::Value member(int index) const { return page->team()[u"members"].toArray()[index]; }
    json::Value branch(int index) const { return page->team()[u"branches"].toArray()[index]; }
    QStringList notices() const { return page->notices()->history(); }
    // Builds the section from the page as it is now, so the rows reflect the latest load.
    SectionView section() const { return buildSection(*page, team::sectionTitle).view; }

    // Runs the handler named `call` on the first usable entry of the team.
    void run(const QString &call)
    {
        // waitFor() runs the event loop until the handler's coroutine ends. The checks after run()
        // therefore see the final state, with the reload already done.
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
        // Qt Test calls this after every test function and every data row, so no team, refusal or
        // log carries over. Objects go before the ones they work with: the handlers before the
        // page, the page before the API client, the client before the server. A test that has
        // already reset the page is fine, as resetting an empty pointer does nothing.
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
        // A key without a label of its own is shown as it is, so a role the client does not know
        // stays readable in the list.
        QCOMPARE(team::roleLabel(u"custom"), QStringLiteral("custom"));
        QCOMPARE(team::offeredRoleLabels(),
                 (QStringList{QStringLiteral("Администратор"), QStringLiteral("Менеджер"),
                              QStringLiteral("Мастер"), QStringLiteral("Кассир")}));
        // The owner has a label but is not among the offered roles, so the drop-down has no entry
        // for it and the index is -1.
        QCOMPARE(team::offeredRoleIndex(u"owner"), -1);
        // Index and key must be inverse for an offered role: "technician" gives index 2, and index
        // 2 gives "technician" again.
        QCOMPARE(team::offeredRoleKey(team::offeredRoleIndex(u"technician")), QStringLiteral("technician"));
        // Four roles are offered, with indexes 0 to 3, so 4 is the first one past the end. Like -1
        // it gives an empty key and must not read outside the table.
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
        // Both entry callbacks append to this list, so it shows which entries were handed over and
        // in what order.
        QList<json::Value> opened;
        int invites = 0;
        int creates = 0;
        // The callbacks are given by position: invite, create a branch, edit a member, edit a
        // branch.
        const team::TeamActions actions{[&invites] { ++invites; }, [&creates] { ++creates; },
                                        [&opened](json::Value entry) { opened.append(entry); },
                                        [&opened](json::Value entry) {
                                            opened.append(entry);
                                        }};
        const SectionView view = team::teamSection(team, actions);
        // The texts for missing data show here. The number 7 becomes a member row made of defaults
        // and "active":"true" counts as switched off because it is text. A missing role reads as
        // "Менеджер", while the unknown role "boss" is shown unchanged.
        QCOMPARE(rowLines(view), (QStringList{
                                     QStringLiteral("Анна|Email не указан · Кассир · отключён|tap"),
                                     QStringLiteral("Сотрудник|Email не указан · Менеджер · отключён"),
                                     QStringLiteral("Филиал|Адрес не указан|tap"),
                                     QStringLiteral("Филиал|Адрес не указан"),
                                     QStringLiteral("a@b.ru|Ожидает принятия · Владелец"),
                                     QStringLiteral("Приглашение|Ожидает принятия · boss"),
                                 }));
        // Rows 0 and 2 are the two marked "|tap" above.
        view.rows[0].onTap();
        view.rows[2].onTap();
        // The handlers must receive the stored entry itself, unchanged, because they take the id
        // and the dialog's start values from it.
        QCOMPARE(opened, (QList<json::Value>{team[u"members"].toArray()[0], team[u"branches"].toArray()[0]}));
        // The invitation comes first and the new branch second. sectionStateOpensTheDialogs relies
        // on the same order when it triggers action 1.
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
        // The plain case: neither the owner nor the user, so role and access may change.
        QTest::newRow("another member") << QByteArray(R"({"actor":{"memberId":"m1"}})")
                                        << QByteArray(R"({"id":"m2","role":"admin"})") << true;
        QTest::newRow("the owner") << QByteArray(R"({"actor":{"memberId":"m1"}})")
                                   << QByteArray(R"({"id":"m2","role":"owner"})") << false;
        // The role is compared after its outer spaces are cut. Without that, " owner " would be
        // shown as the owner in the list and still be open to a change of role.
        QTest::newRow("the owner, spaced as the list reads it")
            << QByteArray(R"({"actor":{"memberId":"m1"}})") << QByteArray(R"({"id":"m2","role":" owner "})")
            << false;
        QTest::newRow("the user's own membership") << QByteArray(R"({"actor":{"memberId":"m2"}})")
                                                   << QByteArray(R"({"id":"m2","role":"manager"})") << false;
        // Without an actor no member can be recognised as the user, so only the owner rule is
        // left.
        QTest::newRow("no actor") << QByteArray(R"({})") << QByteArray(R"({"id":"m2","role":"manager"})")
                                  << true;
        // Two missing ids must not count as a match. Compared as empty strings they would be
        // equal, and the member would wrongly be taken for the user.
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
        // Inputs and bodies are compared as serialized text, so an extra key, a different order of
        // keys or a number in place of a string fails the row.
        QTest::addColumn<QByteArray>("inputs");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // One line in the form that rowLines() gives, expected in the section after the reload.
        QTest::addColumn<QString>("shownRow");

        Typed invite;
        invite.email = QStringLiteral("  Kassa@Example.ru ");
        invite.roleIndex = 3;
        QTest::newRow("invite") << "invite" << invite << int(DialogKind::TeamInvite) << QByteArray("{}")
                                << QByteArray("POST /api/team/invitations")
                                << QByteArray(R"({"email":"Kassa@Example.ru","role":"cashier"})")
                                << QStringLiteral("Приглашение отправлено")
                                << QStringLiteral("Kassa@Example.ru|Ожидает принятия · Кассир");
        // roleIndex stays at -1, so the role sent is the one the dialog opens with, the manager.
        Typed inviteDefault;
        inviteDefault.email = QStringLiteral("new@example.ru");
        QTest::newRow("invite with the role the dialog starts with")
            << "invite" << inviteDefault << int(DialogKind::TeamInvite) << QByteArray("{}")
            << QByteArray("POST /api/team/invitations")
            << QByteArray(R"({"email":"new@example.ru","role":"manager"})")
            << QStringLiteral("Приглашение отправлено")
            << QStringLiteral("new@example.ru|Ожидает принятия · Менеджер");

        Typed create;
        create.name = QStringLiteral("  Север ");
        create.address = QStringLiteral(" ул. Мира, 5 ");
        create.workHours = QStringLiteral(" 9–18 ");
        // Switched off on purpose: the request for a new branch has no "active" at all, whatever
        // the switch says. The phone was left blank and is sent as an empty string, not left out.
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
        // The stored branch has no "active". The dialog then starts switched on, and the request
        // says true outright.
        editBranch.keepSwitch = true;
        QTest::newRow("branch edited, no active stored: saved active")
            << "branch" << editBranch << int(DialogKind::Location)
            << QByteArray(
                   R"({"branch":{"id":"b 1/x","name":"Центр","address":"ул. Ленина, 1","phone":"","workHours":"10–19"}})")
            << QByteArray("PATCH /api/team/locations/b%201%2Fx")
            << QByteArray(
                   R"({"name":"Центр-2","address":"ул. Ленина, 2","phone":"+7 901","workHours":"10–19","active":true})")
            << QStringLiteral("Филиал обновлён") << QStringLiteral("Центр-2|ул. Ленина, 2");
        // Differs from the row before only in the switch, so the two bodies differ only in
        // "active". The shown row is the same, because a branch's line does not tell whether it is
        // active.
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

        // The inputs carry the whole stored member, with its null phone and the unknown "extra",
        // while the request holds only the fields the dialog edits. Index 2 is the technician,
        // shown as "Мастер".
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

        // This member is both the owner and the signed-in user, so access may not change, and
        // "self" is what makes a new e-mail need the password.
        const QByteArray ownerInputs =
            R"({"member":{"id":"m-owner","name":"Ольга","email":"olga@example.ru","phone":"+7 900",)"
            R"("role":"owner","active":true},"canChangeAccess":false,"self":true})";
        Typed editOwner;
        editOwner.name = QStringLiteral("Ольга Н.");
        editOwner.email = QStringLiteral("olga@example.ru");
        editOwner.phone = QStringLiteral("+7 900");
        // A role and a switch position are chosen although neither may change here. The expected
        // body has no "role" and no "active", and the shown row stays "Владелец" and "активен".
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
        // Each row keeps its own copy of the answer, so the password added to editOwner just above
        // does not reach the previous row.
        QTest::newRow("the user's own address set back: no password sent")
            << "owner" << editOwner << int(DialogKind::TeamMember) << ownerInputs
            << QByteArray("PATCH /api/team/members/m-owner")
            << QByteArray(R"({"name":"Ольга Н.","email":"olga@example.ru","phone":"+7 900"})")
            << QStringLiteral("Сотрудник обновлён")
            << QStringLiteral("Ольга Н.|olga@example.ru · Владелец · активен");
        // The address is trimmed like any other e-mail, but the password keeps its leading space:
        // spaces can be part of a password, and cutting them would send a different one.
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
        // The page loads here, before the handler runs, which accounts for calls[0] below.
        start(parsed(teamJson).toObject());
        answerWith(typed);
        run(call);

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(int(dialogs->opened[0].kind), dialogKind);
        // Checks the handler's side of the dialog: the entry and the flags it passes must match
        // the row byte for byte.
        QCOMPARE(json::serialize(dialogs->opened[0].inputs), inputs);
        const QList<fixture::TeamServer::Call> calls = server->calls();
        // The load of the page, the change, the reload.
        QCOMPARE(calls.size(), 3);
        // The target is compared as sent, so the row with "b 1/x" also proves that the space and
        // the slash in the id are encoded. An unencoded slash would split the id into two path
        // segments.
        QCOMPARE(calls[1].method + ' ' + calls[1].target, request);
        QCOMPARE(calls[1].body, body);
        QCOMPARE(calls[2].method + ' ' + calls[2].target, QByteArray("GET /api/team"));
        // The page must equal the server's team, not just show the new text, because the server
        // can add values of its own, such as the id of a new branch.
        QCOMPARE(page->team(), server->team());
        QCOMPARE(notices(), QStringList{notice});
        // On failure the message lists all rows, one to a line, since a bare "not contained" would
        // not show what differs.
        QVERIFY2(rowLines(section()).contains(shownRow), qPrintable(rowLines(section()).join(u'\n')));
    }

    // A member whose role the dialog does not offer keeps it when no other is chosen.
    void memberDialogKeepsAnUnofferedRole()
    {
        start(parsed(R"({"members":[{"id":"m1","name":"Ян","email":"jan@x.ru","role":"auditor"}]})")
                  .toObject());
        // roleIndex is left at -1, as a user would who never touches the drop-down. Sending the
        // key of that index would give an empty role and lose "auditor".
        Typed typed;
        typed.name = QStringLiteral("Ян");
        typed.email = QStringLiteral("jan@x.ru");
        typed.keepSwitch = true;
        answerWith(typed);
        QCoro::waitFor(handlers->editTeamMember(member(0)));
        QCOMPARE(server->changes().size(), 1);
        // The member has neither a phone nor an "active". The phone is sent as an empty string,
        // and the untouched switch as false, because a member's switch starts on only for a stored
        // true.
        QCOMPARE(
            server->changes()[0].body,
            QByteArray(R"({"name":"Ян","email":"jan@x.ru","phone":"","role":"auditor","active":false})"));
    }

    // Whatever a view hands back, the owner's and the user's own access is not sent.
    void accessNeverSentWhenItMayNotChange()
    {
        start(parsed(teamJson).toObject());
        // Bypasses the dialog states, which would leave these fields out themselves, and hands the
        // handler an answer with a role and an access value. Only the handler's own check can keep
        // them from the server.
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) -> std::optional<json::Value> {
            return parsed(
                R"({"name":"Ольга","email":"olga@example.ru","phone":"","role":"admin","active":false})");
        };
        // Member 0 is the owner and the actor at once, so both reasons for the lock apply.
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
        // The five unusable entries are tried on both handlers, which makes ten rows.
        for (const bool isMember : {true, false}) {
            const QByteArray kind = isMember ? "member " : "branch ";
            QTest::newRow(kind + "without id") << isMember << QByteArray(R"({"name":"Нет id"})");
            QTest::newRow(kind + "with an empty id") << isMember << QByteArray(R"({"id":"","name":"Пусто"})");
            // A number is not turned into the text "5": only a string counts as an id.
            QTest::newRow(kind + "with a number id") << isMember << QByteArray(R"({"id":5})");
            QTest::newRow(kind + "with a null id") << isMember << QByteArray(R"({"id":null})");
            // The string equals the id of an existing member, but an entry has to be an object, so
            // it is not looked up.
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
        // The single call is the page's own load. Together with the empty lists around it this
        // shows that the handler stopped before the dialog.
        QCOMPARE(server->calls().size(), 1);
        QVERIFY(notices().isEmpty());
    }

    // Dismissed dialogs and a read-only workspace change nothing and say nothing.
    void nothingHappens_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("readOnly");
        // The owner's case is left out: it runs the same handler as "member".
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
        // No answer stands for a dismissed dialog. In the read-only rows this callback is not
        // reached.
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        run(call);
        // A read-only workspace stops the handler before the dialog opens, so the user is not
        // asked to fill in something that cannot be saved.
        QCOMPARE(dialogs->opened.size(), readOnly ? 0 : 1);
        QCOMPARE(server->calls().size(), 1);
        QVERIFY(notices().isEmpty());
    }

    // A refused change shows its message (or the call's own fallback) in the dialog, which stays
    // open, and keeps the team the page had. A refused reload comes after a change that went
    // through: the dialog has closed, and the reload's message is the notice.
    void refusalsKeepTheTeam_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // 1 when the change itself reached the server's team and only the reload was refused, 0
        // when the change was refused.
        QTest::addColumn<int>("changed");

        const QByteArray forbidden = R"({"message":"Это могут делать только владелец и администратор"})";
        QTest::newRow("invite refused")
            << "invite" << QByteArray("POST") << QByteArray("/api/team/invitations") << 403 << forbidden
            << QStringLiteral("Это могут делать только владелец и администратор") << 0;
        // The body is valid JSON but has no "message", so the dialog shows the text that belongs
        // to this call.
        QTest::newRow("invite refused without a message")
            << "invite" << QByteArray("POST") << QByteArray("/api/team/invitations") << 500
            << QByteArray("{}") << QStringLiteral("Не удалось отправить приглашение") << 0;
        // A body that is not JSON must end in the same fallback and not in a parse error shown to
        // the user.
        QTest::newRow("new branch refused")
            << "create" << QByteArray("POST") << QByteArray("/api/team/locations") << 400
            << QByteArray("not json") << QStringLiteral("Не удалось создать филиал") << 0;
        QTest::newRow("branch refused")
            << "branch" << QByteArray("PATCH") << QByteArray("/api/team/locations/b%201%2Fx") << 404
            << QByteArray(R"({"message":"Филиал не найден"})") << QStringLiteral("Филиал не найден") << 0;
        // An empty body counts as having no message too.
        QTest::newRow("member refused without a message")
            << "member" << QByteArray("PATCH") << QByteArray("/api/team/members/m-2") << 409 << QByteArray("")
            << QStringLiteral("Не удалось обновить сотрудника") << 0;
        // The change went through; the list is still the old one, and the notice is the reload's.
        QTest::newRow("reload refused after an invitation")
            << "invite" << QByteArray("GET") << QByteArray("/api/team") << 503
            << QByteArray(R"({"message":"Сервер перегружен"})") << QStringLiteral("Сервер перегружен") << 1;
        // The reload has a fallback text of its own, independent of the change that came before
        // it.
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
        QFETCH(QString, message);
        QFETCH(int, changed);
        const json::Object before = parsed(teamJson).toObject();
        start(before);
        // One answer serves all the dialogs: the invitation needs the e-mail, the branch the name,
        // and the member both. Fields a dialog does not have are simply not typed.
        Typed typed;
        typed.email = QStringLiteral("new@example.ru");
        typed.roleIndex = 0;
        typed.name = QStringLiteral("Новое имя");
        answerWith(typed);
        // Set only after start(), because the page's first load is also GET /api/team and would
        // otherwise be refused in the reload rows.
        server->refuse(method, path, loopback::Response::json(status, body));
        run(call);

        // Refused requests are logged as well, so the count is one in every row. A silent second
        // attempt would make it two.
        QCOMPARE(server->changes().size(), 1);
        // Holds in both cases: a refused change altered nothing, and after a refused reload the
        // page keeps its old list instead of an empty one.
        QCOMPARE(page->team(), before);
        // Shows that the row really tested what it claims: the server's team differs only when the
        // change went through.
        QCOMPARE(server->team() != before, bool(changed));
        if (changed) {
            // The save had succeeded, so the dialog must close even though the reload failed. Left
            // open, it would invite the user to send the same change twice.
            QCOMPARE(dialogs->closedBySave, 1);
            QVERIFY(dialogs->refusals.isEmpty());
            QCOMPARE(notices(), QStringList{message});
        } else {
            QCOMPARE(dialogs->closedBySave, 0);
            // The reason appears in the dialog alone. A notice as well would report the same
            // failure twice.
            QCOMPARE(dialogs->refusals, QStringList{message});
            QVERIFY(notices().isEmpty());
        }
    }

    // A connection cut after the request went out: the dialog says so, and the request is not
    // sent again behind the user's back, since the server may have taken it.
    void networkFailureIsShown()
    {
        const json::Object before = parsed(teamJson).toObject();
        start(before);
        Typed typed;
        typed.email = QStringLiteral("new@example.ru");
        typed.roleIndex = 1;
        answerWith(typed);
        loopback::Response dropped;
        // The server logs the request before it cuts the connection, so the count below includes
        // it and would show an automatic retry.
        dropped.dropConnection = true;
        server->refuse("POST", "/api/team/invitations", dropped);
        QCoro::waitFor(handlers->inviteMember());
        QCOMPARE(page->team(), before);
        QCOMPARE(server->changes().size(), 1);
        QCOMPARE(dialogs->refusals,
                 QStringList{QStringLiteral("Соединение с сервером прервалось, ответ не получен")});
        QCOMPARE(dialogs->closedBySave, 0);
        QVERIFY(notices().isEmpty());
    }

    // Each dialog, its change failing in every way: the dialog stays open with the reason and
    // nothing else happens; the same answer confirmed again once the server is back goes through
    // exactly once, the dialog closes, the team is loaded again and the notice says what was done.
    // Every confirmation sends at most one request.
    void failedChangeKeepsTheDialogForAnotherTry_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notice");

        // One line of the table below: the handler to run, the request it sends, the text shown
        // when the server gives none, and the notice after success.
        struct Dialog {
            const char *call;
            QByteArray request;
            QString fallback;
            QString notice;
        };
        const Dialog dialogsUnderTest[] = {
            {"invite", "POST /api/team/invitations", QStringLiteral("Не удалось отправить приглашение"),
             QStringLiteral("Приглашение отправлено")},
            {"create", "POST /api/team/locations", QStringLiteral("Не удалось создать филиал"),
             QStringLiteral("Филиал создан")},
            {"branch", "PATCH /api/team/locations/b%201%2Fx", QStringLiteral("Не удалось обновить филиал"),
             QStringLiteral("Филиал обновлён")},
            {"member", "PATCH /api/team/members/m-2", QStringLiteral("Не удалось обновить сотрудника"),
             QStringLiteral("Сотрудник обновлён")},
        };
        // Five failures for each of the four dialogs make twenty rows. The notice is the same in
        // all rows of a dialog, because each of them ends in a successful second try.
        for (const Dialog &dialog : dialogsUnderTest) {
            const QByteArray call(dialog.call);
            QTest::newRow(call + ", 403 with a message")
                << QString::fromLatin1(call) << dialog.request << "403"
                << QStringLiteral("Это могут делать только владелец и администратор") << dialog.notice;
            QTest::newRow(call + ", 409 already there")
                << QString::fromLatin1(call) << dialog.request << "409"
                << QStringLiteral("Этот email уже приглашён") << dialog.notice;
            // The only server answer here without a text of its own, so the expected message is
            // the dialog's fallback.
            QTest::newRow(call + ", 500 without a message")
                << QString::fromLatin1(call) << dialog.request << "500" << dialog.fallback << dialog.notice;
            QTest::newRow(call + ", connection cut")
                << QString::fromLatin1(call) << dialog.request << "cut"
                << QStringLiteral("Соединение с сервером прервалось, ответ не получен") << dialog.notice;
            // Differs from a cut connection in that no request reaches the server, which changes
            // the counts below.
            QTest::newRow(call + ", server down")
                << QString::fromLatin1(call) << dialog.request << "down"
                << QStringLiteral("Сервер недоступен: подключение отклонено") << dialog.notice;
        }
    }
    void failedChangeKeepsTheDialogForAnotherTry()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, request);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(QString, notice);
        const json::Object before = parsed(teamJson).toObject();
        start(before);
        Typed typed;
        typed.email = QStringLiteral("new@example.ru");
        typed.roleIndex = 2;
        typed.name = QStringLiteral("Новое имя");
        answerWith(typed);

        // Splits "POST /api/team/invitations" at its first space into the method and the path that
        // refuse() takes. The path stays encoded, as the server compares it.
        const QByteArray method = request.left(request.indexOf(' '));
        const QByteArray path = request.mid(request.indexOf(' ') + 1);
        const bool down = failure == u"down";
        // Declared in the scope of the whole test, since the page may use it until the first
        // refusal. The page is given the working client again before this one is destroyed.
        CrmApi downApi(downServerUrl());
        if (down) {
            page->setApi(&downApi);
        } else if (failure == u"cut") {
            loopback::Response dropped;
            dropped.dropConnection = true;
            server->refuse(method, path, dropped);
        } else {
            // The 403 and 409 answers carry the expected message themselves. The 500 answer
            // carries none, so the dialog has to supply it.
            const QByteArray body =
                failure == u"500" ? QByteArray("{}") : json::serialize(json::Object{{u"message", message}});
            server->refuse(method, path, loopback::Response::json(failure.toInt(), body));
        }

        // What the page and the server show while the dialog says why; then the server is back and
        // the user confirms again.
        qsizetype changesWhileRefused = -1;
        QStringList noticesWhileRefused;
        json::Object teamWhileRefused;
        // Limits the script to one retry. Without the limit, a change that keeps failing would be
        // confirmed for ever and the test would hang instead of failing.
        int refusals = 0;
        // The locals are captured by reference, which works because run() does not return before
        // the handler is done, so they are alive whenever this is called during it.
        dialogs->onRefused = [&, typed](const QString &) -> std::optional<json::Value> {
            // A second refusal: the user gives up.
            if (++refusals > 1)
                return std::nullopt;
            // These three are read before the server is repaired and the retry sent. Taken later,
            // they would show the outcome of the second try.
            changesWhileRefused = server->changes().size();
            noticesWhileRefused = notices();
            teamWhileRefused = page->team();
            // Both causes of failure are removed here: the refusal at the server and, for the
            // "down" rows, the client with the dead address. The next confirmation then meets a
            // working server.
            server->clearRefusals();
            page->setApi(api.get());
            // The retry is the same dialog, with everything as the user typed it.
            const fixture::DialogScript::Opened &opened = dialogs->opened.last();
            // A new state built from the same kind, inputs and typed values gives the same answer,
            // which the comparison of the bodies below depends on.
            return answer(opened.kind, opened.inputs, typed);
        };
        run(call);
        // Also covers a run that ended without a refusal: downApi is destroyed when this function
        // returns, and the page must not keep a pointer to it.
        page->setApi(api.get());

        // The retry happens inside the same dialog. A second entry would mean that the handler
        // opened it anew and lost what the user had typed.
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->refusals, QStringList{message});
        // With the server down nothing arrived, and otherwise exactly the one refused request did.
        QCOMPARE(changesWhileRefused, down ? 0 : 1);
        QVERIFY(noticesWhileRefused.isEmpty());
        // The page must not show the change early, while the server has not yet accepted it.
        QCOMPARE(teamWhileRefused, before);

        const QList<fixture::TeamServer::Call> changes = server->changes();
        // The refused request and the retry make two. In the "down" rows only the retry is logged.
        QCOMPARE(changes.size(), down ? 1 : 2);
        for (const fixture::TeamServer::Call &change : changes) {
            QCOMPARE(change.method + ' ' + change.target, request);
            // The retry must repeat the first request in full, so nothing typed is lost or altered
            // by the refusal.
            QCOMPARE(change.body, changes.first().body);
        }
        QCOMPARE(dialogs->closedBySave, 1);
        // The page's load, the change or changes, then one reload.
        const QList<fixture::TeamServer::Call> calls = server->calls();
        // For a 403 that is 1 + 2 + 1 = 4 calls, and for a server that was down 1 + 1 + 1 = 3. A
        // reload after the refusal would raise the number.
        QCOMPARE(calls.size(), 1 + changes.size() + 1);
        QCOMPARE(calls.last().method + ' ' + calls.last().target, QByteArray("GET /api/team"));
        QVERIFY(server->team() != before);
        QCOMPARE(page->team(), server->team());
        QCOMPARE(notices(), QStringList{notice});
    }

    // The page goes away while the dialog is open: nothing is sent.
    void pageGoneWhileTheDialogIsOpen()
    {
        start(parsed(teamJson).toObject());
        // Started without waiting. No answer is scripted, so the coroutine stays suspended on the
        // open dialog while the page is destroyed below.
        auto task = handlers->inviteMember();
        QCOMPARE(dialogs->opened.size(), 1);
        page.reset();
        Typed typed;
        typed.email = QStringLiteral("a@b.ru");
        typed.roleIndex = 1;
        // The inner call builds a valid invitation, so it is the missing page that stops the
        // request, not a failed field.
        dialogs->answer(answer(DialogKind::TeamInvite, {}, typed));
        // Lets the resumed coroutine run to its end, which must happen without touching the
        // destroyed page.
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
        // Started and not awaited, so the save is still under way when the branch is created.
        auto save =
            page->saveSnapshot(*page->workspace(), page->workspace()->snapshot(), QStringLiteral("ok"));
        // Makes sure the two really overlap. With the save already finished, the rest would prove
        // nothing.
        QVERIFY(page->saving());
        QCoro::waitFor(handlers->addLocation());
        // Counts the new branch alone, because the fixture logs only requests on team paths.
        QCOMPARE(server->changes().size(), 1);
        // The save is awaited so that it does not run on into cleanup(). Its result is not checked
        // here.
        QCoro::waitFor(std::move(save));
    }

    // Through the state the view binds to: a tapped member row opens the member dialog with that
    // member, and the list follows the reloaded team row by row.
    void sectionStateOpensTheDialogs()
    {
        start(parsed(teamJson).toObject());
        page->setSection(team::sectionTitle);
        SectionOverviewState state;
        // Watches the model through the whole test and reports broken row signals as test
        // failures, which matters most while the reload replaces the team.
        QAbstractItemModelTester tester(state.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        WorkspaceSections sections;
        sections.setPage(page.get());
        state.setSections(&sections);
        state.setPage(page.get());
        // Three members, one branch and one invitation, in that order. The indexes below follow
        // from it: 1 is the manager and 4 the invitation.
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
        // Leaves the stored true in place, which is why the row below still ends in "активен".
        typed.keepSwitch = true;
        answerWith(typed);
        // A row is activated by its id and not by its position, so the id is first read from the
        // model.
        state.activateRow(state.rows()->data(state.rows()->index(1), OverviewRowsModel::IdRole).toString());
        // activateRow() gives nothing to wait on, so the check is repeated while events are
        // processed until the notice appears. It comes after the reload, so the rows can be read
        // right away.
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("Сотрудник обновлён")});
        QCOMPARE(dialogs->opened[0].inputs[u"member"], parsed(teamJson).toObject()[u"members"].toArray()[1]);
        // Index 0 is the administrator. The text comes from the model, so this proves that the
        // reload reached the rows the view shows.
        QCOMPARE(state.rows()->data(state.rows()->index(1), OverviewRowsModel::SubtitleRole).toString(),
                 QStringLiteral("igor@example.ru · Администратор · активен"));

        // Action 1 is the new branch. It opens the location dialog, again some time after the
        // call.
        state.triggerAction(
            state.actions()->data(state.actions()->index(1), OverviewActionsModel::IdRole).toString());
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
        // A null or missing text becomes an empty field and a number its digits. The text "true"
        // does not turn the switch on, and a missing role starts as the manager, index 1.
        QTest::newRow("absent, null and numbers")
            << QByteArray(
                   R"({"member":{"name":null,"phone":79001234567,"active":"true"},"canChangeAccess":false})")
            << QStringList{"", "", "79001234567"} << 1 << "Менеджер" << false << false;
        // The name keeps its spaces on loading, so merely opening the dialog is not an edit. The
        // number 1 is not an exact true, and a missing "canChangeAccess" means no.
        QTest::newRow("texts kept as stored, the owner")
            << QByteArray(R"({"member":{"name":" Ольга ","email":"o@x.ru","role":"owner","active":1}})")
            << QStringList{" Ольга ", "o@x.ru", ""} << -1 << "Владелец" << false << false;
        // The role has no entry in the drop-down, hence -1, but its key is still shown as the text
        // of the choice.
        QTest::newRow("a role outside the table")
            << QByteArray(R"({"member":{"role":"auditor"},"canChangeAccess":true})")
            << QStringList{"", "", ""} << -1 << "auditor" << false << true;
        // A dialog opened with null instead of an object must fall back to the defaults and not
        // fail.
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
        QCOMPARE((QStringList{state.text(QStringLiteral("name")), state.text(QStringLiteral("email")),
                              state.text(QStringLiteral("phone"))}),
                 texts);
        QCOMPARE(state.roleIndex(), roleIndex);
        QCOMPARE(state.roleText(), roleText);
        QCOMPARE(state.active(), active);
        QCOMPARE(state.accessText(), active ? QStringLiteral("Активен") : QStringLiteral("Отключён"));
        QCOMPARE(state.canChangeAccess(), canChangeAccess);
        // Loading the inputs is not an edit and must not show any error before the user has tried
        // to confirm.
        QVERIFY(!state.changed());
        QVERIFY(state.errors().isEmpty());
        // The setter works even in the rows where access may not change. It does not enforce that
        // rule; the values are kept out of the request later.
        state.setActive(!active);
        QCOMPARE(state.accessText(), active ? QStringLiteral("Отключён") : QStringLiteral("Активен"));
    }

    void locationDialogStart_data()
    {
        QTest::addColumn<QByteArray>("inputs");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("active");
        // No "branch" key means a new branch: the title and the button differ, and the switch
        // starts on.
        QTest::newRow("new") << QByteArray("{}") << false
                             << QStringList{"", "", "", "", "Новый филиал", "Создать филиал"} << true;
        QTest::newRow("no active stored")
            << QByteArray(
                   R"({"branch":{"id":"b","name":"Центр","address":null,"phone":"1","workHours":"9–18"}})")
            << true << QStringList{"Центр", "", "1", "9–18", "Филиал", "Сохранить филиал"} << true;
        // The "branch" key alone, even without an id or a name, puts the dialog into editing.
        QTest::newRow("inactive") << QByteArray(R"({"branch":{"active":false}})") << true
                                  << QStringList{"", "", "", "", "Филиал", "Сохранить филиал"} << false;
        // A branch starts off only for an exact false, the reverse of a member, who starts on only
        // for an exact true. The text "false" therefore leaves the branch switched on.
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
        QCOMPARE((QStringList{state.text(QStringLiteral("name")), state.text(QStringLiteral("address")),
                              state.text(QStringLiteral("phone")), state.text(QStringLiteral("workHours")),
                              state.title(), state.confirmText()}),
                 texts);
        QCOMPARE(state.active(), active);
        // Also holds where the switch is on by default, so a missing "active" does not count as an
        // edit.
        QVERIFY(!state.changed());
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
        // One character is enough: the dialog has no rule about length and only wants the field
        // filled.
        QTest::newRow("own, new, with the password") << true << "olga.n@example.ru"
                                                     << "x" << true << true;
        // Changing another member's address never asks, since the password asked for is the user's
        // own.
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
        state.setValue(QStringLiteral("email"), email);
        state.setValue(QStringLiteral("currentPassword"), password);
        // The form that takes an address and the one that reads the typed value must agree, or the
        // password field could be hidden while validation still demands it.
        QCOMPARE(state.needsCurrentPassword(email), asked);
        QCOMPARE(state.needsCurrentPassword(), asked);
        QCOMPARE(state.validate(), accepted ? QString() : QStringLiteral("currentPassword"));
        QCOMPARE(state.error(QStringLiteral("currentPassword")),
                 accepted ? QString() : QStringLiteral("Введите текущий пароль"));
        // Asked for without relying on the result of validate(): the answer itself has to be empty
        // while a needed password is missing.
        const std::optional<json::Value> result = state.answerValue();
        QCOMPARE(result.has_value(), accepted);
        // Only an accepted answer has a value to look into. The key must be present exactly when
        // the password was asked for, and left out otherwise, not sent empty.
        if (accepted)
            QCOMPARE(result->toObject().contains(u"currentPassword"), asked);
    }

    // The rules that keep a dialog open: the "@" of an e-mail, two characters of a name.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // The shortest values that pass: an "@" is all the e-mail rule looks for, and the name has
        // exactly two letters.
        QTest::newRow("good") << "a@b"
                              << "Ян" << true;
        QTest::newRow("no @") << "anna.example.ru"
                              << "Анна" << false;
        QTest::newRow("blank e-mail") << "   "
                                      << "Анна" << false;
        // "  Я  " is five characters long but only one after trimming, so it fails. `accepted`
        // speaks of the member dialog, which needs both fields.
        QTest::newRow("one letter in spaces") << "a@b.ru"
                                              << "  Я  " << false;
    }
    void fieldRules()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // The expected messages follow from the same two rules, so each dialog below can be
        // checked by the field it really has instead of by `accepted`.
        const QString emailMessage =
            email.contains(u'@') ? QString() : QStringLiteral("Укажите корректный email");
        const QString nameMessage =
            name.trimmed().size() >= 2 ? QString() : QStringLiteral("Обязательное поле");
        QCOMPARE(team::emailError(email), emailMessage);

        // Every field shows its own message at once; the first failing one is named.
        TeamMemberDialogState member;
        member.setInputs(DialogHost::wrap(json::parse(R"({"member":{}})")));
        member.setValue(QStringLiteral("name"), name);
        member.setValue(QStringLiteral("email"), email);
        // The name is checked before the e-mail, so if both failed the name would be reported.
        QCOMPARE(member.validate(), !nameMessage.isEmpty()    ? QStringLiteral("name")
                                    : !emailMessage.isEmpty() ? QStringLiteral("email")
                                                              : QString());
        QCOMPARE(member.error(QStringLiteral("name")), nameMessage);
        QCOMPARE(member.error(QStringLiteral("email")), emailMessage);
        QCOMPARE(member.answerValue().has_value(), accepted);

        LocationDialogState location;
        location.setInputs(DialogHost::wrap(json::Object()));
        location.setValue(QStringLiteral("name"), name);
        // Only the name matters to a branch, so the rows with a bad e-mail pass here.
        QCOMPARE(location.validate().isEmpty(), nameMessage.isEmpty());
        QCOMPARE(location.error(QStringLiteral("name")), nameMessage);
        QCOMPARE(location.answerValue().has_value(), nameMessage.isEmpty());

        TeamInviteDialogState invite;
        invite.setInputs(DialogHost::wrap(json::Object()));
        invite.setValue(QStringLiteral("email"), email);
        // Only the e-mail matters to an invitation, so the row with the one-letter name passes
        // here.
        QCOMPARE(invite.validate().isEmpty(), emailMessage.isEmpty());
        QCOMPARE(invite.error(QStringLiteral("email")), emailMessage);
        QCOMPARE(invite.answerValue().has_value(), emailMessage.isEmpty());
        // A role the choice does not offer is never sent, whatever a view wrote.
        invite.setValue(QStringLiteral("role"), QStringLiteral("owner"));
        // setValue() goes round chooseRole(), which works by index. In the rows with a good e-mail
        // the role is the only possible reason for the missing answer.
        QVERIFY(!invite.answerValue());
    }

    // Any edit, a choice or a switch as much as a text, is a change the dialog asks about before
    // it closes; setting a value back to where it started is none.
    void anyEditIsAChange_data()
    {
        QTest::addColumn<int>("dialogKind");
        QTest::addColumn<QByteArray>("inputs");
        QTest::addColumn<QString>("edit");
        const QByteArray member =
            R"({"member":{"id":"m","name":"Анна","email":"a@x.ru","role":"manager","active":true},)"
            R"("canChangeAccess":true,"self":true})";
        // Has no "active", so the row about the switch starts from the default, on, and not from a
        // stored value.
        const QByteArray branch = R"({"branch":{"id":"b","name":"Центр"}})";
        QTest::newRow("invitation: e-mail") << int(DialogKind::TeamInvite) << QByteArray("{}") << "email";
        QTest::newRow("invitation: role") << int(DialogKind::TeamInvite) << QByteArray("{}") << "role";
        QTest::newRow("member: name") << int(DialogKind::TeamMember) << member << "name";
        QTest::newRow("member: password") << int(DialogKind::TeamMember) << member << "currentPassword";
        QTest::newRow("member: role") << int(DialogKind::TeamMember) << member << "role";
        QTest::newRow("member: access") << int(DialogKind::TeamMember) << member << "active";
        QTest::newRow("new branch: work hours")
            << int(DialogKind::Location) << QByteArray("{}") << "workHours";
        QTest::newRow("branch: switch") << int(DialogKind::Location) << branch << "active";
    }
    void anyEditIsAChange()
    {
        QFETCH(int, dialogKind);
        QFETCH(QByteArray, inputs);
        QFETCH(QString, edit);
        std::unique_ptr<FormState> state = makeState(DialogKind::Kind(dialogKind));
        QVERIFY(state);
        state->setInputs(DialogHost::wrap(json::parse(inputs)));
        QVERIFY(!state->changed());
        // Created after the inputs are set, so signals sent while loading are not counted.
        QSignalSpy changes(state.get(), &FormState::changedChanged);
        const QVariant before = state->value(edit);
        if (edit == u"role") {
            // The invitation and the member dialog share this base, so one cast serves both.
            auto *roles = qobject_cast<TeamRoleFormState *>(state.get());
            const int start = roles->roleIndex();
            // Both start as the manager, index 1, so the next index, 2, is still an offered role.
            roles->chooseRole(start + 1);
            QVERIFY(state->changed());
            roles->chooseRole(start);
        } else if (edit == u"active") {
            const bool on = before.toBool();
            // The two states with a switch are cast separately, each to the type whose setter is
            // called.
            if (auto *member = qobject_cast<TeamMemberDialogState *>(state.get())) {
                member->setActive(!on);
                QVERIFY(state->changed());
                member->setActive(on);
            } else {
                auto *location = qobject_cast<LocationDialogState *>(state.get());
                location->setActive(!on);
                QVERIFY(state->changed());
                location->setActive(on);
            }
        } else {
            // Works for an empty start value too: the password goes from "" to "x" and back.
            state->setValue(edit, before.toString() + u'x');
            QVERIFY(state->changed());
            state->setValue(edit, before);
        }
        QVERIFY(!state->changed());
        // One signal when the dialog first differs from its start and one when it is back there. A
        // signal more would mean that it is sent although changed() stayed the same.
        QCOMPARE(changes.size(), 2);
    }
};

// Creates the application object as well, which the event loop behind waitFor() and the network
// calls need.
QTEST_MAIN(TestTeamHandlers)
#include "tst_team_handlers.moc"
