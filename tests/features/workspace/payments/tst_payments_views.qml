import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "PaymentsViews"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: pageComponent
        OrdersPage {}
    }

    function openSection(api) {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: api || fixture.serve(),
            userName: "Maria",
            userEmail: "maria@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        page.controller.section = "Кассы и платежи";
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

    function metricValue(page, label) {
        const list = findChild(page, "sectionList");
        const walk = item => {
            if (item.objectName === "sectionMetric" && item.label === label)
                return item.value;
            for (let i = 0; i < item.children.length; ++i) {
                const found = walk(item.children[i]);
                if (found !== undefined)
                    return found;
            }
            return undefined;
        };
        return walk(list.headerItem);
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

    // Tabs until the action labelled `label` has the focus.
    function tabToAction(label) {
        let tabs = 0;
        while (!(focused() && focused().objectName === "sectionAction" && focused().text === label) && tabs < 40) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        compare(focused().text, label);
    }

    function lastSave(page) {
        const saves = fixture.saves(page.api);
        return JSON.parse(saves[saves.length - 1]).snapshot;
    }

    // Everything by keyboard: "Новый платёж" without a cashbox only says to create one; the
    // cashbox dialog refuses a short name and a wrong amount under their fields, then saves;
    // the payment dialog starts on its first drop-down, arrows pick items, Tab walks the form,
    // an empty form shows both messages, Enter saves an income for order 7.
    function test_cashboxThenPaymentByKeyboard() {
        const page = openSection();
        compare(findChild(page, "sectionTitle").text, "Кассы и платежи");
        compare(metricValue(page, "Платежей"), "0");
        compare(metricValue(page, "Получено"), OrdersDisplay.formatMoney(1000));
        verify(findChild(page, "sectionEmpty").visible);

        tabToAction("Новый платёж");
        keyClick(Qt.Key_Return);
        // The notice is the handler's last step: a dialog would have opened before it.
        tryCompare(page.controller.notices, "current", "Сначала создайте кассу");
        verify(!page.dialogRouter.current, "a payment dialog opened without a cashbox");

        tabToAction("Добавить кассу");
        keyClick(Qt.Key_Return);
        let dialog = dialogOf(page);
        compare(dialog.title, "Новая касса");
        const name = field(dialog, "cashboxNameField");
        const balance = field(dialog, "cashboxBalanceField");
        compare(name.label, "Название *");
        compare(balance.label, "Начальный остаток, ₽");
        compare(balance.text, "0");
        tryVerify(() => name.input.activeFocus, 5000, "the name field has no focus");
        type("K");
        keyClick(Qt.Key_Return);
        compare(name.errorText, "Обязательное поле");
        verify(name.input.activeFocus);
        type("assa");
        keyClick(Qt.Key_Tab);
        verify(balance.input.activeFocus, "Tab did not reach the balance");
        clearFocused();
        type("1e400");
        keyClick(Qt.Key_Return);
        compare(name.errorText, "");
        compare(balance.errorText, "Укажите корректную сумму");
        verify(balance.input.activeFocus);
        compare(fixture.saves(page.api).length, 0);
        clearFocused();
        type("100,5");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saves(page.api).length === 1, 10000);
        tryVerify(() => !page.dialogRouter.current, 5000, "the cashbox dialog stayed open");
        const cashboxes = lastSave(page).cashboxes;
        compare(cashboxes.length, 1);
        compare(cashboxes[0].name, "Kassa");
        compare(cashboxes[0].balanceKopecks, 10050);
        tryCompare(page.controller.notices, "current", "Касса создана");

        tabToAction("Новый платёж");
        keyClick(Qt.Key_Return);
        dialog = dialogOf(page);
        compare(dialog.title, "Новый платёж");
        const direction = field(dialog, "directionField");
        const amount = field(dialog, "amountField");
        const cashbox = field(dialog, "cashboxField");
        const method = field(dialog, "methodField");
        const basis = field(dialog, "basisField");
        const order = field(dialog, "orderField");
        tryVerify(() => direction.activeFocus, 5000, "the first drop-down has no focus");
        compare(direction.displayText, "Приход");
        compare(cashbox.displayText, "Kassa");
        compare(method.displayText, "Наличные");
        compare(order.displayText, "Без привязки к заказу");
        compare(order.count, 3);

        // Nothing typed: both fields say why, the amount first takes the focus.
        keyClick(Qt.Key_Return);
        compare(amount.errorText, "Укажите корректную сумму");
        compare(basis.errorText, "Обязательное поле");
        verify(amount.input.activeFocus, "the first invalid field has no focus");
        compare(fixture.saves(page.api).length, 1);

        direction.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Down);
        compare(direction.displayText, "Расход");
        keyClick(Qt.Key_Up);
        compare(direction.displayText, "Приход");
        keyClick(Qt.Key_Tab);
        verify(amount.input.activeFocus, "Tab did not reach the amount");
        type("250.5");
        keyClick(Qt.Key_Tab);
        verify(cashbox.activeFocus, "Tab did not reach the cashbox");
        keyClick(Qt.Key_Tab);
        verify(method.activeFocus, "Tab did not reach the method");
        keyClick(Qt.Key_Down);
        compare(method.displayText, "Карта");
        keyClick(Qt.Key_Tab);
        verify(basis.input.activeFocus, "Tab did not reach the basis");
        type("Oplata zakaza");
        keyClick(Qt.Key_Tab);
        verify(order.activeFocus, "Tab did not reach the order");
        keyClick(Qt.Key_Down);
        compare(order.displayText, "№7: Petr");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saves(page.api).length === 2, 10000);
        tryVerify(() => !page.dialogRouter.current, 5000, "the payment dialog stayed open");

        const saved = lastSave(page);
        const payment = saved.payments[0];
        compare(payment.amountKopecks, 25050);
        compare(payment.direction, "income");
        compare(payment.method, "card");
        compare(payment.cashbox, "Kassa");
        compare(payment.basis, "Oplata zakaza");
        compare(payment.orderNumber, 7);
        compare(payment.employee, "Maria");
        compare(saved.cashboxes[0].balanceKopecks, 35100);
        const paid = saved.orders.filter(entry => entry.number === 7)[0];
        compare(paid.paidKopecks, 26050);
        compare(paid.updatedAt, payment.occurredAt);
        tryCompare(page.controller.notices, "current", "Платёж сохранён и отражён в кассе");
        waitForRendering(page);
        const rows = sectionRows(page);
        compare(rows.length, 1);
        compare(rows[0].title, "Oplata zakaza");
        compare(rows[0].subtitle, OrdersDisplay.formatMoney(25050));
        compare(metricValue(page, "Платежей"), "1");
        compare(metricValue(page, "Получено"), OrdersDisplay.formatMoney(26050));
    }

    // An open drop-down takes Enter for its own item; Escape closes the drop-down first, then asks
    // before the changed dialog goes, which saves nothing. An unchanged dialog closes at once.
    function test_dropDownKeysAndEscape() {
        const page = openSection();
        page.sections.handlers(SectionId.Payments).startAddCashbox();
        let dialog = dialogOf(page);
        type("Seif");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saves(page.api).length === 1, 10000);
        tryVerify(() => !page.dialogRouter.current, 5000);

        page.sections.handlers(SectionId.Payments).startAddPayment();
        dialog = dialogOf(page);
        const order = field(dialog, "orderField");
        order.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        tryVerify(() => order.popup.opened, 5000, "Space did not open the drop-down");
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        tryVerify(() => !order.popup.visible, 5000);
        compare(order.displayText, "№12: Anna");
        verify(page.dialogRouter.current === dialog, "Enter in the drop-down closed the dialog");
        compare(field(dialog, "amountField").errorText, "", "Enter in the drop-down checked the form");

        keyClick(Qt.Key_Space);
        tryVerify(() => order.popup.opened, 5000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !order.popup.visible, 5000);
        verify(page.dialogRouter.current === dialog, "Escape in the drop-down closed the dialog");
        // A choice is an edit: closing asks first, and keeping on editing keeps the choice.
        keyClick(Qt.Key_Escape);
        const question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "a changed choice closed without asking");
        mouseClick(findChild(question.footer, "keepEditingButton"));
        tryVerify(() => !question.visible, 5000);
        verify(page.dialogRouter.current === dialog);
        compare(order.displayText, "№12: Anna");
        keyClick(Qt.Key_Escape);
        tryVerify(() => question.opened, 5000);
        mouseClick(findChild(question.footer, "discardButton"));
        tryVerify(() => !page.dialogRouter.current, 5000, "discarding did not close the dialog");

        // Nothing changed: Escape closes at once.
        page.sections.handlers(SectionId.Payments).startAddPayment();
        dialog = dialogOf(page);
        tryVerify(() => field(dialog, "directionField").activeFocus, 5000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !page.dialogRouter.current, 5000, "an unchanged dialog did not close at once");
        // A save would go out as the dialog closed, before this reload: once its answer is in,
        // the server has seen every request the dialogs made.
        page.controller.reload();
        verify(page.controller.loading);
        tryCompare(page.controller, "loading", false, 10000);
        compare(fixture.saves(page.api).length, 1);
    }

    // A save the server refuses keeps the dialog open, everything typed in place, with the
    // server's message above the buttons; confirmed again, it is saved once and closes.
    function test_failedSaveStaysInTheDialog() {
        const page = openSection(fixture.serveFailingOnce("Сервер перегружен"));
        tabToAction("Добавить кассу");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        const name = field(dialog, "cashboxNameField");
        tryVerify(() => name.input.activeFocus, 5000);
        type("Seif");
        keyClick(Qt.Key_Return);
        tryVerify(() => dialog.failure === "Сервер перегружен", 10000, "the failure is not shown in the dialog");
        verify(!dialog.busy);
        verify(findChild(dialog.footer, "dialogFailure").visible);
        verify(page.dialogRouter.current === dialog);
        compare(name.text, "Seif");
        verify(name.input.activeFocus, "the field lost the focus it had");
        verify(!page.controller.notices.showing, "the failure showed as a notice");

        keyClick(Qt.Key_Return);
        tryVerify(() => !page.dialogRouter.current, 10000, "the dialog stayed open after a good save");
        tryCompare(page.controller.notices, "current", "Касса создана");
        const saves = fixture.saves(page.api);
        compare(saves.length, 2);
        const cashboxes = lastSave(page).cashboxes;
        compare(cashboxes.length, 1);
        compare(cashboxes[0].name, "Seif");
    }
}
