import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

// The password reset dialog opened from the sign-in page: its two faces, busy, errors, and the
// ways it closes.
TestCase {
    id: testCase

    name: "PasswordResetDialog"
    width: 1280
    height: 720
    visible: true
    when: windowShown

    // Generous waits: the machines that run these are often busy.
    readonly property int patience: 20000

    readonly property string resetPath: "/api/auth/request-password-reset"

    Component {
        id: pageComponent

        AuthPage {}
    }

    function init() {
        server.clearRequests();
        server.reply("POST", resetPath, 200, "{}");
    }

    function item(root, name) {
        const found = findChild(root, name);
        verify(found, "no item " + name);
        return found;
    }

    // The sign-in page with `email` typed, and the dialog opened by "Забыли пароль?".
    function openDialog(email) {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: server.newApi(),
            width: testCase.width,
            height: testCase.height
        });
        verify(page);
        page.form.email = email;
        mouseClick(item(page, "forgotPasswordButton"));
        verify(page.resetDialog);
        tryCompare(page.resetDialog, "opened", true, patience);
        return page;
    }

    function field(page) {
        return item(page.resetDialog.contentItem, "resetEmailField");
    }

    function test_prefilledWithTheTrimmedEmailAndFocused() {
        const page = openDialog("  anna@example.ru  ");
        const email = field(page);
        compare(email.text, "anna@example.ru");
        verify(email.activeFocus);
        compare(email.label, "Email *");
        compare(item(page.resetDialog.contentItem, "resetTitle").text, "Восстановление пароля");
        compare(item(page.resetDialog.contentItem, "resetIcon").icon, "lockReset");
    }

    function test_emptyEmailShowsTheMessageAndSendsNothing() {
        const page = openDialog("");
        const email = field(page);
        compare(email.text, "");
        verify(email.activeFocus);
        mouseClick(item(page.resetDialog.contentItem, "resetSubmit"));
        compare(email.errorText, "Укажите корректный email");
        compare(server.requestCount(), 0);
        verify(page.resetDialog.opened);
    }

    function test_busyThenTheSentFace() {
        server.reply("POST", resetPath, 200, "{}", true);
        const page = openDialog(" anna@example.ru");
        const dialog = page.resetDialog;
        const send = item(dialog.contentItem, "resetSubmit");
        const cancel = item(dialog.contentItem, "resetCancel");
        compare(send.text, "Отправить ссылку");
        mouseClick(send);
        verify(server.waitForRequests(1));
        tryCompare(send, "text", "Отправляем...", patience);
        verify(!send.enabled);
        verify(!cancel.enabled);
        const body = JSON.parse(server.lastRequest().body);
        compare(body.email, "anna@example.ru");

        server.release();
        tryCompare(dialog.form, "sent", true, patience);
        server.holdAgain();
        compare(item(dialog.contentItem, "resetTitle").text, "Проверьте почту");
        compare(item(dialog.contentItem, "resetIcon").icon, "mailRead");
        verify(item(dialog.contentItem, "resetSentText").visible);
        verify(!field(page).visible);
        mouseClick(item(dialog.contentItem, "resetDone"));
        tryCompare(page, "resetDialog", null, patience);
    }

    function test_anErrorThenASuccess() {
        server.reply("POST", resetPath, 429, '{"message":"Слишком много попыток"}');
        const page = openDialog("anna@example.ru");
        const dialog = page.resetDialog;
        // Enter in the field sends.
        field(page).forceActiveFocus();
        keyClick(Qt.Key_Return);
        const error = item(dialog.contentItem, "resetError");
        tryCompare(error, "visible", true, patience);
        compare(error.text, "Слишком много попыток");
        verify(item(dialog.contentItem, "resetSubmit").enabled);

        server.reply("POST", resetPath, 200, "{}");
        mouseClick(item(dialog.contentItem, "resetSubmit"));
        tryCompare(dialog.form, "sent", true, patience);
        compare(dialog.form.error, "");
        compare(server.requestCount(), 2);
    }

    function test_refusalWithoutMessageShowsTheFallback() {
        server.reply("POST", resetPath, 500, "{}");
        const page = openDialog("anna@example.ru");
        mouseClick(item(page.resetDialog.contentItem, "resetSubmit"));
        tryCompare(item(page.resetDialog.contentItem, "resetError"), "text",
                   "Не удалось отправить письмо для восстановления", patience);
    }

    function test_networkFailureShowsTheErrorText() {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: server.unreachableApi(),
            width: testCase.width,
            height: testCase.height
        });
        page.form.email = "anna@example.ru";
        page.forgotPassword();
        tryCompare(page.resetDialog, "opened", true, patience);
        mouseClick(item(page.resetDialog.contentItem, "resetSubmit"));
        tryCompare(item(page.resetDialog.contentItem, "resetError"), "text", "Сервер недоступен: подключение отклонено", patience);
        verify(!page.resetDialog.form.sent);
    }

    function test_closesWithoutChangingThePage_data() {
        return [
            { tag: "Отмена", how: "cancel" },
            { tag: "Escape", how: "escape" },
            { tag: "click outside", how: "outside" }
        ];
    }

    function test_closesWithoutChangingThePage(data) {
        const page = openDialog(" anna@example.ru ");
        field(page).forceActiveFocus();
        keyClick(Qt.Key_X);
        if (data.how === "cancel")
            mouseClick(item(page.resetDialog.contentItem, "resetCancel"));
        else if (data.how === "escape")
            keyClick(Qt.Key_Escape);
        else
            mouseClick(testCase, 20, 20);
        tryCompare(page, "resetDialog", null, patience);
        compare(page.form.email, " anna@example.ru ");
        compare(page.form.error, "");
        compare(server.requestCount(), 0);
    }

    function test_closingWhileBusyIgnoresTheLateReply_data() {
        return [
            { tag: "Escape", how: "escape" },
            { tag: "click outside", how: "outside" }
        ];
    }

    function test_closingWhileBusyIgnoresTheLateReply(data) {
        server.reply("POST", resetPath, 200, "{}", true);
        const page = openDialog("anna@example.ru");
        const state = page.resetDialog.form;
        mouseClick(item(page.resetDialog.contentItem, "resetSubmit"));
        verify(server.waitForRequests(1));
        tryCompare(state, "busy", true, patience);
        if (data.how === "escape")
            keyClick(Qt.Key_Escape);
        else
            mouseClick(testCase, 20, 20);
        tryCompare(page, "resetDialog", null, patience);
        server.release();
        // A new dialog starts again from the first face, and its own request gets its answer
        // after the late one, which touched neither dialog.
        mouseClick(item(page, "forgotPasswordButton"));
        tryCompare(page.resetDialog, "opened", true, patience);
        verify(!page.resetDialog.form.sent);
        compare(field(page).text, "anna@example.ru");
        mouseClick(item(page.resetDialog.contentItem, "resetSubmit"));
        tryCompare(page.resetDialog.form, "sent", true, patience);
        compare(server.requestCount(), 2);
        compare(page.resetDialog.form.error, "");
        server.holdAgain();
    }
}
