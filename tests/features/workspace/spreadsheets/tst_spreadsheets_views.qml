import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "SpreadsheetsViews"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: pageComponent
        OrdersPage {}
    }

    function openSection(bigCells) {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(bigCells),
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        page.controller.section = "Таблицы";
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

    function openEditor(page, row) {
        mouseClick(sectionRows(page)[row]);
        const dialog = dialogOf(page);
        compare(dialog.title, "Редактор таблицы");
        return dialog;
    }

    // By keyboard: Tab to "Создать таблицу", Enter, a one-letter name is refused under the
    // field, Enter with a good one saves it first in the list.
    function test_createThroughTheNameDialog() {
        const page = openSection(3);
        compare(findChild(page, "sectionTitle").text, "Таблицы");
        let tabs = 0;
        while (!(focused() && focused().objectName === "sectionAction") && tabs < 40) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        compare(focused().text, "Создать таблицу");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Новая таблица");
        const name = field(dialog, "nameField");
        compare(name.label, "Название *");
        compare(name.text, "Новая таблица");
        tryVerify(() => name.input.activeFocus, 5000, "the name field has no focus");
        clearFocused();
        type("a");
        keyClick(Qt.Key_Return);
        compare(name.errorText, "Укажите название");
        verify(name.input.activeFocus);
        compare(fixture.saves(page.api).length, 0);
        type("b lab ");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saves(page.api).length === 1, 10000);
        tryVerify(() => !page.dialogRouter.current, 5000, "the dialog stayed open");
        const body = JSON.parse(fixture.saves(page.api)[0]);
        compare(body.snapshot.spreadsheets.length, 3);
        compare(body.snapshot.spreadsheets[0].title, "ab lab");
        compare(body.snapshot.spreadsheets[0].sheets[0].rowCount, 30);
        tryCompare(page.controller.notices, "current", "Таблица «ab lab» создана");
        waitForRendering(page);
        const rows = sectionRows(page);
        compare(rows[0].title, "ab lab");
        compare(rows[0].subtitle, "Заполнено ячеек: 0");
    }

    // The editor by keyboard: the title has the focus; Tab goes to the cell, the value and
    // "Применить ячейку"; Enter in the value applies and moves one row down, so a column fills by
    // typing; a cell outside the sheet shows the message; Escape asks, then drops everything.
    function test_editorKeyboard() {
        const page = openSection(3);
        const dialog = openEditor(page, 0);
        const title = field(dialog, "titleField");
        const cell = field(dialog, "cellField");
        const value = field(dialog, "valueField");
        const apply = field(dialog, "applyCellButton");
        tryVerify(() => title.activeFocus, 5000, "the title has no focus on open");
        compare(title.text, "Пустая");
        compare(cell.text, "A1");
        compare(value.text, "");
        verify(field(dialog, "cellsEmpty").visible);
        compare(field(dialog, "cellsEmpty").text, "Выберите ячейку, введите значение и нажмите ✓");
        verify(!field(dialog, "messageLine").visible);
        keyClick(Qt.Key_Tab);
        verify(cell.activeFocus, "Tab did not reach the cell");
        keyClick(Qt.Key_Tab);
        verify(value.activeFocus, "Tab did not reach the value");
        keyClick(Qt.Key_Tab);
        verify(apply.activeFocus, "Tab did not reach Применить ячейку");
        compare(apply.tooltip, "Применить ячейку");

        keyClick(Qt.Key_Backtab);
        keyClick(Qt.Key_Backtab);
        verify(cell.activeFocus);
        clearFocused();
        type("b2");
        keyClick(Qt.Key_Return);
        verify(value.activeFocus, "Enter in the cell did not go on to the value");
        for (const text of ["10", "20", "=B2+B3"]) {
            type(text);
            keyClick(Qt.Key_Return);
            verify(value.activeFocus, "the value lost the focus on Enter");
        }
        compare(cell.text, "B5");
        compare(value.text, "");
        const list = field(dialog, "cellList");
        compare(list.count, 3);
        verify(!field(dialog, "cellsEmpty").visible, "empty text visible with count " + list.count + " " + field(dialog, "cellsEmpty").text);

        cell.forceActiveFocus();
        clearFocused();
        type("M1");
        mouseClick(apply);
        const message = field(dialog, "messageLine");
        verify(message.visible);
        compare(message.text, "Введите ячейку в пределах таблицы");
        compare(list.count, 3);

        // Applied cells are a change: Escape asks first.
        keyClick(Qt.Key_Escape);
        const question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "Escape closed a changed editor without asking");
        mouseClick(findChild(question.footer, "keepEditingButton"));
        tryVerify(() => !question.visible, 5000);
        verify(page.dialogRouter.current && page.dialogRouter.current.opened, "the editor closed");
        compare(list.count, 3);
        keyClick(Qt.Key_Escape);
        tryVerify(() => question.opened, 5000);
        mouseClick(findChild(question.footer, "discardButton"));
        tryVerify(() => !page.dialogRouter.current, 5000, "discarding did not close the editor");
        // A save would go out as the dialog closed, before this reload: once its answer is in,
        // the server has seen every request the dialog made.
        page.controller.reload();
        verify(page.controller.loading);
        tryCompare(page.controller, "loading", false, 10000);
        compare(fixture.saves(page.api).length, 0);
        compare(sectionRows(page)[0].subtitle, "Заполнено ячеек: 0");
    }

    // Cells typed, one chosen from the list and removed, then "Сохранить таблицу": the save
    // holds exactly those cells and the row counts them.
    function test_editorSaves() {
        const page = openSection(3);
        const dialog = openEditor(page, 0);
        const cell = field(dialog, "cellField");
        const value = field(dialog, "valueField");
        cell.forceActiveFocus();
        clearFocused();
        type("A2");
        keyClick(Qt.Key_Tab);
        type("x");
        keyClick(Qt.Key_Return);
        cell.forceActiveFocus();
        clearFocused();
        type("A11");
        keyClick(Qt.Key_Tab);
        type("  ");
        keyClick(Qt.Key_Return);
        // A11 lists before A2; the line of A2 fills both fields.
        const list = field(dialog, "cellList");
        compare(list.count, 2);
        waitForRendering(list);
        const lines = [];
        const children = list.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "cellLine" && children[i].visible)
                lines.push(children[i]);
        }
        lines.sort((a, b) => a.index - b.index);
        compare(lines.map(line => line.coordinate).join(","), "A11,A2");
        mouseClick(lines[1]);
        compare(cell.text, "A2");
        compare(value.text, "x");
        value.forceActiveFocus();
        clearFocused();
        mouseClick(field(dialog, "applyCellButton"));
        compare(list.count, 1);

        mouseClick(findChild(Overlay.overlay, "confirmButton"));
        tryVerify(() => fixture.saves(page.api).length === 1, 10000);
        const saved = JSON.parse(fixture.saves(page.api)[0]).snapshot.spreadsheets[0];
        compare(JSON.stringify(saved.sheets[0].cells), JSON.stringify({ "10:0": "  " }));
        tryCompare(page.controller.notices, "current", "Таблица сохранена");
        waitForRendering(page);
        compare(sectionRows(page)[0].subtitle, "Заполнено ячеек: 1");
    }

    // Five thousand filled cells open at once and keep one screen of lines.
    function test_thousandsOfCellsStayVirtual() {
        const page = openSection(5000);
        compare(sectionRows(page)[1].subtitle, "Заполнено ячеек: 5000");
        const dialog = openEditor(page, 1);
        const list = field(dialog, "cellList");
        compare(list.count, 5000);
        waitForRendering(list);
        const alive = () => {
            let count = 0;
            const children = list.contentItem.children;
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === "cellLine" && children[i].visible)
                    ++count;
            }
            return count;
        };
        verify(alive() > 3);
        verify(alive() < 40, "lines alive: " + alive());
        list.positionViewAtEnd();
        waitForRendering(list);
        verify(alive() < 40);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !page.dialogRouter.current, 5000);
    }
}
