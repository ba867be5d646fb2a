import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "StockViews"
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
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        page.controller.section = "Склад";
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

    function tabTo(objectName) {
        let tabs = 0;
        while (!(focused() && focused().objectName === objectName) && tabs < 40) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        verify(focused() && focused().objectName === objectName, "Tab never reached " + objectName);
    }

    function lastSave(page) {
        const saves = fixture.saves(page.api);
        return JSON.parse(saves[saves.length - 1]).snapshot;
    }

    // By keyboard: Tab to the first row, Down to the second, Enter opens its movement dialog with
    // the kind focused. Arrows change the kind and the whole form is checked at once: the amount
    // against the new kind, the empty reason. The new cost typed for a receipt stays hidden under
    // other kinds and comes back with "Приход"; Enter saves.
    function test_movementByKeyboard() {
        const page = openSection();
        compare(sectionRows(page).length, 2);
        tabTo("sectionRow");
        compare(focused().title, "Клей");
        keyClick(Qt.Key_Down);
        compare(focused().title, "Дисплей");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Дисплей");
        compare(field(dialog, "balanceLine").text, "Остаток: 10 · резерв: 3");
        const kind = field(dialog, "kindField");
        const amount = field(dialog, "amountField");
        const cost = field(dialog, "costField");
        const reason = field(dialog, "reasonField");
        tryVerify(() => kind.activeFocus, 5000, "the kind has no focus on open");
        compare(kind.displayText, "Приход");
        compare(amount.label, "Количество *");
        compare(amount.text, "1");
        verify(cost.visible);
        compare(reason.errorText, "");

        keyClick(Qt.Key_Tab);
        verify(amount.input.activeFocus, "Tab did not reach the amount");
        clearFocused();
        type("8");
        keyClick(Qt.Key_Tab);
        verify(cost.input.activeFocus, "Tab did not reach the new cost");
        type("120,5");
        keyClick(Qt.Key_Tab);
        verify(reason.input.activeFocus, "Tab did not reach the reason");
        // Nothing is checked while typing.
        compare(amount.errorText, "");

        kind.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Down);
        compare(kind.displayText, "Списание");
        verify(!cost.visible, "the new cost shows for a write-off");
        compare(amount.errorText, "Доступно для списания: 7");
        compare(reason.errorText, "Обязательное поле");
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        compare(kind.displayText, "Инвентаризация");
        compare(amount.label, "Фактический остаток *");
        compare(amount.errorText, "");
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Up);
        compare(kind.displayText, "Приход");
        verify(cost.visible);
        compare(cost.text, "120,5");
        compare(amount.text, "8");

        reason.input.forceActiveFocus(Qt.TabFocusReason);
        type("Postavka");
        amount.input.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saves(page.api).length === 1, 10000);
        tryVerify(() => !page.dialogRouter.current, 5000, "the dialog stayed open");
        const saved = lastSave(page);
        compare(saved.catalog[1].quantity, 18);
        compare(saved.catalog[1].costKopecks, 12050);
        compare(saved.catalog[0].name, "Клей");
        compare(saved.stockMovements.length, 1);
        compare(saved.stockMovements[0].kind, "receipt");
        compare(saved.stockMovements[0].reason, "Postavka");
        compare(saved.stockMovements[0].employee, "Анна");
        tryCompare(page.controller.notices, "current", "Складское движение сохранено");
        waitForRendering(page);
        compare(sectionRows(page)[1].subtitle, "Остаток: 18 · резерв: 3");
    }

    // Confirming a write-off beyond what is available keeps the dialog open with the amount
    // focused; Escape then asks before the changed dialog goes, and nothing is saved.
    function test_refusedMovementStaysOpen() {
        const page = openSection();
        mouseClick(sectionRows(page)[1]);
        const dialog = dialogOf(page);
        const kind = field(dialog, "kindField");
        const amount = field(dialog, "amountField");
        tryVerify(() => kind.activeFocus, 5000);
        // Space opens the list; Enter there picks the entry and does not confirm the dialog.
        keyClick(Qt.Key_Space);
        tryVerify(() => kind.popup.opened, 5000, "Space did not open the kinds");
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        tryVerify(() => !kind.popup.visible, 5000, "Enter did not close the kinds");
        compare(kind.displayText, "Списание");
        // A confirm would have sent the focus to the missing reason.
        verify(kind.activeFocus, "Enter in the list confirmed the dialog");
        verify(page.dialogRouter.current === dialog);
        amount.input.forceActiveFocus(Qt.TabFocusReason);
        clearFocused();
        type("9");
        field(dialog, "reasonField").input.forceActiveFocus(Qt.TabFocusReason);
        type("Brak");
        mouseClick(findChild(Overlay.overlay, "confirmButton"));
        compare(amount.errorText, "Доступно для списания: 7");
        verify(amount.input.activeFocus, "the failing amount did not take the focus");
        verify(page.dialogRouter.current === dialog);
        keyClick(Qt.Key_Escape);
        const question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "a changed movement closed without asking");
        mouseClick(findChild(question.footer, "discardButton"));
        tryVerify(() => !page.dialogRouter.current, 5000, "discarding did not close the dialog");
        // A save would go out as the dialog closed, before this reload: once its answer is in,
        // the server has seen every request the dialog made.
        page.controller.reload();
        verify(page.controller.loading);
        tryCompare(page.controller, "loading", false, 10000);
        compare(fixture.saves(page.api).length, 0);
    }

    // "Добавить позицию" by keyboard: the name has the focus; Enter shows every field's message and
    // keeps the dialog; corrected, Enter saves the item first in the catalog.
    function test_newItemByKeyboard() {
        const page = openSection();
        tabTo("sectionAction");
        compare(focused().text, "Добавить позицию");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Новая складская позиция");
        const name = field(dialog, "nameField");
        const quantity = field(dialog, "quantityField");
        const cost = field(dialog, "costField");
        tryVerify(() => name.input.activeFocus, 5000, "the name has no focus on open");
        compare(field(dialog, "categoryField").text, "Запчасти");
        compare(field(dialog, "typeField").displayText, "Запчасть");
        type("D");
        quantity.input.forceActiveFocus(Qt.TabFocusReason);
        clearFocused();
        type("1.5");
        cost.input.forceActiveFocus(Qt.TabFocusReason);
        clearFocused();
        type("inf");
        keyClick(Qt.Key_Return);
        compare(name.errorText, "Обязательное поле");
        compare(quantity.errorText, "Целое число от 0");
        compare(cost.errorText, "Укажите сумму от 0");
        verify(name.input.activeFocus, "the first failing field did not take the focus");
        compare(fixture.saves(page.api).length, 0);

        type("isplay");
        quantity.input.forceActiveFocus(Qt.TabFocusReason);
        clearFocused();
        type("4");
        cost.input.forceActiveFocus(Qt.TabFocusReason);
        clearFocused();
        type("99,9");
        keyClick(Qt.Key_Tab);
        type("150");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saves(page.api).length === 1, 10000);
        tryVerify(() => !page.dialogRouter.current, 5000, "the dialog stayed open");
        const item = lastSave(page).catalog[0];
        compare(item.name, "Display");
        compare(item.quantity, 4);
        compare(item.costKopecks, 9990);
        compare(item.priceKopecks, 15000);
        tryCompare(page.controller.notices, "current", "Позиция добавлена на склад");
        waitForRendering(page);
        compare(sectionRows(page)[0].title, "Display");
        compare(sectionRows(page).length, 3);
    }

    // A colleague writes off 2 of the display while its movement dialog is open: the write-off of 7
    // is checked again when it is saved and refused in the dialog, which keeps what was typed;
    // 5 then goes through, off what is on hand now.
    function test_movementCheckedAgainstTheStockNow() {
        const page = openSection(fixture.serveKept());
        mouseClick(sectionRows(page)[1]);
        const dialog = dialogOf(page);
        const kind = field(dialog, "kindField");
        const amount = field(dialog, "amountField");
        const reason = field(dialog, "reasonField");
        tryVerify(() => kind.activeFocus, 5000);
        keyClick(Qt.Key_Down);
        compare(kind.displayText, "Списание");
        amount.input.forceActiveFocus(Qt.TabFocusReason);
        clearFocused();
        type("7");
        reason.input.forceActiveFocus(Qt.TabFocusReason);
        type("Brak");
        fixture.colleagueWritesOff(page.api, 2);
        amount.input.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        tryVerify(() => dialog.failure !== "", 10000, "the refusal is not shown in the dialog");
        compare(dialog.failure, "Остаток изменился: теперь 8 · резерв: 3. Доступно для списания: 5");
        verify(!dialog.busy);
        verify(page.dialogRouter.current === dialog);
        compare(amount.text, "7");
        compare(reason.text, "Brak");
        compare(kind.displayText, "Списание");

        clearFocused();
        type("5");
        keyClick(Qt.Key_Return);
        tryVerify(() => !page.dialogRouter.current, 10000, "the dialog stayed open");
        tryCompare(page.controller.notices, "current", "Складское движение сохранено");
        const saved = lastSave(page);
        compare(saved.catalog[1].quantity, 3);
        compare(saved.stockMovements.length, 2);
        compare(saved.stockMovements[0].quantityDelta, -5);
        waitForRendering(page);
        compare(sectionRows(page)[1].subtitle, "Остаток: 3 · резерв: 3");
    }
}
