import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "TeamViews"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    // The signed-in owner, a manager, a branch without "active", an invitation.
    readonly property string teamJson: JSON.stringify({
        members: [
            {id: "m-owner", name: "Olga", email: "olga@example.ru", role: "owner", active: true},
            {id: "m-2", name: "Igor", email: "igor@example.ru", phone: "+7 902", role: "manager", active: true}
        ],
        branches: [{id: "b-1", name: "Center", address: "Lenina 1", phone: "", workHours: "10-19"}],
        invitations: [{email: "old@example.ru", role: "cashier"}],
        actor: {memberId: "m-owner"}
    })

    Component {
        id: pageComponent
        OrdersPage {}
    }

    function openSection(team, readOnly) {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(team === undefined ? testCase.teamJson : team, readOnly === true),
            userName: "Olga",
            userEmail: "olga@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        page.controller.section = "Команда и филиалы";
        waitForRendering(page);
        return page;
    }

    function sectionRows(page) {
        const list = findChild(page, "sectionList");
        const found = [];
        const children = list.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "sectionRow" && children[i].visible)
                found.push(children[i]);
        }
        found.sort((a, b) => a.index - b.index);
        return found;
    }

    function dialogOf(page) {
        tryVerify(() => page.dialogRouter.current && page.dialogRouter.current.opened, 5000, "no dialog opened");
        return page.dialogRouter.current;
    }

    function field(dialog, name) {
        const found = findChild(dialog.contentItem, name);
        verify(found, "no " + name);
        return found;
    }

    function focused() {
        return testCase.Window.activeFocusItem;
    }

    // Types `text` key by key into the focused item; it must keep the focus after every key.
    function type(text) {
        const item = focused();
        verify(item, "nothing has the focus");
        for (const character of text) {
            keyClick(character);
            verify(item.activeFocus, "the field lost the focus after typing " + character);
        }
    }

    function clearFocused() {
        keySequence(StandardKey.SelectAll);
        keyClick(Qt.Key_Delete);
    }

    // Tabs until an item named `name` (and, when given, showing `text`) has the focus.
    function tabTo(name, text) {
        for (let tabs = 0; tabs < 40; ++tabs) {
            const item = focused();
            if (item && item.objectName === name && (text === undefined || item.text === text))
                return item;
            keyClick(Qt.Key_Tab);
        }
        fail("Tab never reached " + name + " " + (text || ""));
    }

    function waitClosed(page) {
        tryVerify(() => !page.dialogRouter.current, 5000, "the dialog stayed open");
    }

    function lastChange(page) {
        const changes = fixture.changes(page.api);
        const line = changes[changes.length - 1];
        const parts = line.split(" ");
        return {method: parts[0], target: parts[1], body: JSON.parse(parts.slice(2).join(" "))};
    }

    // The rows by keyboard: Tab reaches the first tappable row, Down and Up move between the rows
    // that open an editor and skip the invitation, Enter opens the editor and Escape closes it
    // with nothing sent, giving the focus back to the row.
    function test_rowsByKeyboard() {
        const page = openSection();
        compare(findChild(page, "sectionTitle").text, "Команда и филиалы");
        const rows = sectionRows(page);
        compare(rows.length, 4);
        compare(rows[0].subtitle, "olga@example.ru · Владелец · активен");
        compare(rows[3].subtitle, "Ожидает принятия · Кассир");
        verify(rows[0].tappable && rows[1].tappable && rows[2].tappable);
        verify(!rows[3].tappable, "an invitation opens nothing");

        const first = tabTo("sectionRow");
        compare(first.index, 0);
        keyClick(Qt.Key_Down);
        compare(focused().index, 1);
        keyClick(Qt.Key_Down);
        compare(focused().index, 2);
        keyClick(Qt.Key_Down);
        compare(focused().index, 2, "Down went past the last row that opens an editor");
        keyClick(Qt.Key_Up);
        compare(focused().index, 1);
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Сотрудник");
        tryVerify(() => field(dialog, "nameField").input.activeFocus, 5000, "the name has no focus on open");
        compare(field(dialog, "nameField").text, "Igor");
        keyClick(Qt.Key_Escape);
        waitClosed(page);
        compare(fixture.changes(page.api).length, 0);
        tryVerify(() => focused() && focused().objectName === "sectionRow" && focused().index === 1, 5000,
                  "the focus did not go back to the row");
    }

    // "Пригласить сотрудника" by keyboard: the e-mail has the focus; without "@" it is refused
    // under the field; the role is changed with Down; Enter sends the invitation and the reloaded
    // list shows it.
    function test_inviteByKeyboard() {
        const page = openSection();
        compare(tabTo("sectionAction", "Пригласить сотрудника").text, "Пригласить сотрудника");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Пригласить сотрудника");
        const email = field(dialog, "emailField");
        const role = field(dialog, "roleField");
        compare(email.label, "Email *");
        compare(role.displayText, "Менеджер");
        compare(role.count, 4);
        tryVerify(() => email.input.activeFocus, 5000, "the e-mail has no focus on open");
        type("anna.example.ru");
        keyClick(Qt.Key_Return);
        compare(email.errorText, "Укажите корректный email");
        verify(email.input.activeFocus);
        compare(fixture.changes(page.api).length, 0);

        clearFocused();
        type(" Anna@Example.ru ");
        keyClick(Qt.Key_Tab);
        verify(role.activeFocus, "Tab did not reach the role");
        keyClick(Qt.Key_Down);
        compare(role.displayText, "Мастер");
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000);
        const sent = lastChange(page);
        compare(sent.method + " " + sent.target, "POST /api/team/invitations");
        compare(JSON.stringify(sent.body), JSON.stringify({email: "Anna@Example.ru", role: "technician"}));
        tryCompare(page.controller.notices, "current", "Приглашение отправлено");
        tryVerify(() => sectionRows(page).length === 5);
        compare(sectionRows(page)[4].title, "Anna@Example.ru");
        compare(sectionRows(page)[4].subtitle, "Ожидает принятия · Мастер");
    }

    // A refused invitation: while its answer is out the dialog is busy and a second Enter or click
    // sends nothing more; then it stays open with the e-mail as typed and the server's message
    // above the buttons. The user corrects the address key by key in the same field and confirms
    // again: this one goes through, once, and the list shows it.
    function test_refusedInvitationStaysOpen() {
        const page = openSection();
        const api = page.api;
        fixture.refuse(api, "POST", "/api/team/invitations", 409,
                       JSON.stringify({message: "Этот email уже приглашён"}), true);
        tabTo("sectionAction", "Пригласить сотрудника");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        const email = field(dialog, "emailField");
        tryVerify(() => email.input.activeFocus, 5000, "the e-mail has no focus on open");
        type("old@example.ru");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.changes(api).length === 1, 10000);
        verify(dialog.busy, "the dialog is not busy while its answer is out");
        keyClick(Qt.Key_Return);
        mouseClick(findChild(dialog.footer, "confirmButton"));
        fixture.release(api);

        tryVerify(() => !dialog.busy, 10000, "the refusal never came");
        verify(page.dialogRouter.current === dialog && dialog.opened, "the refused dialog closed");
        compare(fixture.changes(api).length, 1, "one confirmation sent more than one request");
        compare(dialog.failure, "Этот email уже приглашён");
        const strip = findChild(dialog.footer, "dialogFailure");
        verify(strip.visible, "the message is not shown");
        compare(strip.text, "Этот email уже приглашён");
        compare(email.text, "old@example.ru");
        compare(field(dialog, "roleField").displayText, "Менеджер");
        // The cursor goes back to the field that had it.
        tryVerify(() => email.input.activeFocus, 2000, "the e-mail did not get the cursor back");
        verify(page.controller.notices.current !== "Приглашение отправлено");
        compare(sectionRows(page).length, 4);

        fixture.clearRefusals(api);
        clearFocused();
        type("new@example.ru");
        keyClick(Qt.Key_Return);
        waitClosed(page);
        compare(fixture.changes(api).length, 2);
        const sent = lastChange(page);
        compare(sent.method + " " + sent.target, "POST /api/team/invitations");
        compare(JSON.stringify(sent.body), JSON.stringify({email: "new@example.ru", role: "manager"}));
        tryCompare(page.controller.notices, "current", "Приглашение отправлено");
        tryVerify(() => sectionRows(page).length === 5);
        compare(sectionRows(page)[4].title, "new@example.ru");
    }

    // A choice is a change like a typed text: with only the role chosen by keyboard, or only the
    // branch's switch turned, Escape asks before throwing it away.
    function test_choicesAskBeforeClosing() {
        const page = openSection();
        page.sections.handlers(SectionId.Team).startInviteMember();
        let dialog = dialogOf(page);
        const role = field(dialog, "roleField");
        tryVerify(() => field(dialog, "emailField").input.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(role.activeFocus, "Tab did not reach the role");
        keyClick(Qt.Key_Down);
        compare(role.displayText, "Мастер");
        keyClick(Qt.Key_Escape);
        let question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "a changed role closed without asking");
        verify(page.dialogRouter.current === dialog);
        mouseClick(findChild(question.footer, "discardButton"));
        waitClosed(page);

        page.sections.handlers(SectionId.Team).startEditLocationAt(0);
        dialog = dialogOf(page);
        tryVerify(() => field(dialog, "nameField").input.activeFocus);
        tabTo("switchToggle");
        keyClick(Qt.Key_Space);
        verify(!field(dialog, "activeField").checked);
        keyClick(Qt.Key_Escape);
        question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "a turned switch closed without asking");
        mouseClick(findChild(question.footer, "discardButton"));
        waitClosed(page);
        compare(fixture.changes(page.api).length, 0);
    }

    // The role list opened with Space takes Enter for itself: it chooses, and the dialog stays.
    function test_roleListTakesEnter() {
        const page = openSection();
        page.sections.handlers(SectionId.Team).startInviteMember();
        const dialog = dialogOf(page);
        const role = field(dialog, "roleField");
        tryVerify(() => field(dialog, "emailField").input.activeFocus);
        type("a@b.ru");
        keyClick(Qt.Key_Tab);
        verify(role.activeFocus);
        keyClick(Qt.Key_Space);
        tryVerify(() => role.popup.opened, 5000, "Space did not open the list");
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Return);
        tryVerify(() => !role.popup.visible, 5000, "Enter did not close the list");
        compare(role.displayText, "Администратор");
        verify(page.dialogRouter.current === dialog, "Enter in the list closed the dialog");
        compare(fixture.changes(page.api).length, 0);
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000);
        compare(lastChange(page).body.role, "admin");
    }

    // The owner, who is also the user: only the contacts, and only they are sent. The name's rule
    // shows under the field.
    function test_ownerEditsContactsOnly() {
        const page = openSection();
        mouseClick(sectionRows(page)[0]);
        const dialog = dialogOf(page);
        const name = field(dialog, "nameField");
        verify(!field(dialog, "roleField").visible, "the owner's role is offered");
        verify(!field(dialog, "accessField").visible, "the owner's access is offered");
        compare(field(dialog, "emailField").text, "olga@example.ru");
        compare(field(dialog, "phoneField").text, "");
        tryVerify(() => name.input.activeFocus);
        clearFocused();
        type(" O ");
        keyClick(Qt.Key_Return);
        compare(name.errorText, "Обязательное поле");
        verify(name.input.activeFocus);
        type("lga P.");
        keyClick(Qt.Key_Tab);
        keyClick(Qt.Key_Tab);
        verify(field(dialog, "phoneField").input.activeFocus, "Tab did not reach the phone");
        type("+7 900");
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000);
        const sent = lastChange(page);
        compare(sent.method + " " + sent.target, "PATCH /api/team/members/m-owner");
        compare(JSON.stringify(sent.body), JSON.stringify({name: "O lga P.", email: "olga@example.ru", phone: "+7 900"}));
        tryCompare(page.controller.notices, "current", "Сотрудник обновлён");
    }

    // Users moving their own sign-in e-mail are asked for their current password, which goes with
    // the change; setting the address back (in other letters too) takes the question away again.
    function test_ownEmailAsksForThePassword() {
        const page = openSection();
        mouseClick(sectionRows(page)[0]);
        const dialog = dialogOf(page);
        const email = field(dialog, "emailField");
        const password = field(dialog, "currentPasswordField");
        verify(!password.visible, "the password is asked for before the e-mail changed");
        tryVerify(() => field(dialog, "nameField").input.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(email.input.activeFocus);
        clearFocused();
        type("OLGA@example.ru ");
        verify(!password.visible, "the same address in capitals asks for the password");
        clearFocused();
        type("olga.p@example.ru");
        verify(password.visible, "a new sign-in address does not ask for the password");
        keyClick(Qt.Key_Return);
        compare(password.errorText, "Введите текущий пароль");
        verify(password.input.activeFocus, "the empty password did not take the focus");
        compare(password.input.echoMode, TextInput.Password);
        type("correct horse 1");
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000);
        compare(JSON.stringify(lastChange(page).body), JSON.stringify({
            name: "Olga", email: "olga.p@example.ru", phone: "", currentPassword: "correct horse 1"
        }));
    }

    // Another member: the role and the access switch, reached by Tab; Space turns access off and
    // the second line says so.
    function test_memberAccessByKeyboard() {
        const page = openSection();
        mouseClick(sectionRows(page)[1]);
        const dialog = dialogOf(page);
        const role = field(dialog, "roleField");
        const access = field(dialog, "accessField");
        verify(role.visible && access.visible);
        compare(role.displayText, "Менеджер");
        verify(access.checked);
        compare(findChild(access, "switchSubtitle").text, "Активен");
        tryVerify(() => field(dialog, "nameField").input.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(field(dialog, "emailField").input.activeFocus);
        keyClick(Qt.Key_Tab);
        keyClick(Qt.Key_Tab);
        verify(role.activeFocus, "Tab did not reach the role");
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        compare(role.displayText, "Кассир");
        keyClick(Qt.Key_Tab);
        const toggle = findChild(access, "switchToggle");
        verify(toggle.activeFocus, "Tab did not reach the access switch");
        keyClick(Qt.Key_Space);
        verify(!access.checked);
        compare(findChild(access, "switchSubtitle").text, "Отключён");
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000);
        const sent = lastChange(page);
        compare(sent.target, "/api/team/members/m-2");
        compare(JSON.stringify(sent.body), JSON.stringify({
            name: "Igor", email: "igor@example.ru", phone: "+7 902", role: "cashier", active: false
        }));
        tryVerify(() => sectionRows(page)[1].subtitle === "igor@example.ru · Кассир · отключён");
    }

    // A new branch: no switch; an empty name is refused; the four texts go trimmed. Then the
    // branch is edited: the switch starts on for a branch that does not say, Space turns it off.
    function test_branchDialogs() {
        const page = openSection();
        tabTo("sectionAction", "Добавить филиал");
        keyClick(Qt.Key_Return);
        let dialog = dialogOf(page);
        compare(dialog.title, "Новый филиал");
        compare(findChild(dialog.footer, "confirmButton").text, "Создать филиал");
        verify(!field(dialog, "activeField").visible);
        const name = field(dialog, "nameField");
        tryVerify(() => name.input.activeFocus);
        keyClick(Qt.Key_Return);
        compare(name.errorText, "Обязательное поле");
        compare(field(dialog, "addressField").errorText, "");
        type(" Yug ");
        keyClick(Qt.Key_Tab);
        type("Mira 5 ");
        keyClick(Qt.Key_Tab);
        type("+7 903");
        keyClick(Qt.Key_Tab);
        type(" 9-18");
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000);
        let sent = lastChange(page);
        compare(sent.method + " " + sent.target, "POST /api/team/locations");
        compare(JSON.stringify(sent.body), JSON.stringify({name: "Yug", address: "Mira 5", phone: "+7 903", workHours: "9-18"}));
        tryCompare(page.controller.notices, "current", "Филиал создан");
        tryVerify(() => sectionRows(page).length === 5 && sectionRows(page)[3].title === "Yug");

        mouseClick(sectionRows(page)[2]);
        dialog = dialogOf(page);
        compare(dialog.title, "Филиал");
        compare(findChild(dialog.footer, "confirmButton").text, "Сохранить филиал");
        const active = field(dialog, "activeField");
        verify(active.visible && active.checked);
        compare(field(dialog, "workHoursField").text, "10-19");
        tryVerify(() => field(dialog, "nameField").input.activeFocus);
        keyClick(Qt.Key_End);
        type(" 2");
        tabTo("switchToggle");
        keyClick(Qt.Key_Space);
        verify(!active.checked);
        keyClick(Qt.Key_Return);
        waitClosed(page);
        tryVerify(() => fixture.changes(page.api).length === 2, 10000);
        sent = lastChange(page);
        compare(sent.method + " " + sent.target, "PATCH /api/team/locations/b-1");
        compare(JSON.stringify(sent.body), JSON.stringify({
            name: "Center 2", address: "Lenina 1", phone: "", workHours: "10-19", active: false
        }));
        tryCompare(page.controller.notices, "current", "Филиал обновлён");
        tryVerify(() => sectionRows(page)[2].title === "Center 2");
    }

    // Read-only: both actions disabled, no row takes the focus or opens anything.
    function test_readOnly() {
        const page = openSection(undefined, true);
        const rows = sectionRows(page);
        compare(rows.length, 4);
        for (const row of rows)
            verify(!row.tappable);
        // The click is handled before the call returns.
        mouseClick(rows[1]);
        verify(!page.dialogRouter.current);
        const list = findChild(page, "sectionList");
        let actions = 0;
        for (let tabs = 0; tabs < 30; ++tabs) {
            keyClick(Qt.Key_Tab);
            const item = focused();
            verify(!item || item.objectName !== "sectionRow", "a read-only row took the focus");
            if (item && item.objectName === "sectionAction")
                ++actions;
        }
        compare(actions, 0);
    }

    // With no team at all the card says so, and the metrics count nothing.
    function test_empty() {
        const page = openSection("{}");
        compare(sectionRows(page).length, 0);
        const empty = findChild(page, "sectionEmpty");
        verify(empty && empty.visible);
        compare(empty.children[empty.children.length - 1].text, "Команда пока не загружена");
    }
}
