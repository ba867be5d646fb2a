import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "OrdersViews"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: dashboardComponent
        Item {
            id: holder
            property alias pageState: testState
            property alias dashboard: view
            OrdersPageState {
                id: testState
            }
            OrdersDashboard {
                id: view
                anchors.fill: parent
                controller: testState
            }
        }
    }

    Component {
        id: pageComponent
        OrdersPage {}
    }

    SignalSpy {
        id: openSpy
        signalName: "orderActivated"
    }

    function loadedDashboard(orders, readOnly, width) {
        const holder = createTemporaryObject(dashboardComponent, testCase, {
            width: width,
            height: 900
        });
        holder.pageState.api = fixture.serve(orders, readOnly);
        holder.pageState.reload();
        tryVerify(() => holder.pageState.hasWorkspace && !holder.pageState.loading, 30000);
        waitForRendering(holder.dashboard);
        return holder;
    }

    function rowItems(list, name) {
        const found = [];
        const children = list.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            const row = children[i];
            for (let j = 0; j < row.children.length; ++j) {
                const child = row.children[j];
                if (child.objectName === name && child.visible && row.visible)
                    found.push(child);
            }
        }
        return found;
    }

    // The panel is 48 narrower than the page (24 on each side).
    function test_tableFromPanelWidth850_data() {
        return [
            { tag: "panel 849", width: 849 + 48, table: false },
            { tag: "panel 850", width: 850 + 48, table: true }
        ];
    }
    function test_tableFromPanelWidth850(data) {
        const holder = loadedDashboard(20, false, data.width);
        const list = holder.dashboard;
        compare(list.panelWidth, data.width - 48);
        compare(list.tableMode, data.table);
        verify(rowItems(list, data.table ? "orderRow" : "orderCard").length > 0);
        compare(rowItems(list, data.table ? "orderCard" : "orderRow").length, 0);
    }

    function test_readOnlyStillOpensRows() {
        const holder = loadedDashboard(10, true, 1300);
        const button = findChild(holder.dashboard, "newOrderButton");
        verify(button);
        verify(!button.enabled);
        verify(findChild(holder.dashboard, "readOnlyBanner").visible);
        openSpy.target = holder.dashboard;
        openSpy.clear();
        const rows = rowItems(holder.dashboard, "orderRow");
        verify(rows.length > 0);
        verify(rows[0].orderId !== "");
        mouseClick(rows[0]);
        compare(openSpy.count, 1);
        compare(openSpy.signalArguments[0][0], rows[0].orderId);
    }

    function test_rowTapOpensThatOrder() {
        const holder = loadedDashboard(10, false, 700);
        verify(findChild(holder.dashboard, "newOrderButton").enabled);
        openSpy.target = holder.dashboard;
        openSpy.clear();
        const cards = rowItems(holder.dashboard, "orderCard");
        verify(cards.length > 1);
        verify(cards[1].orderId !== "" && cards[1].orderId !== cards[0].orderId);
        mouseClick(cards[1]);
        compare(openSpy.count, 1);
        compare(openSpy.signalArguments[0][0], cards[1].orderId);
    }

    function test_hundredThousandOrdersKeepOneScreenOfRows() {
        const holder = loadedDashboard(100000, false, 1300);
        const list = holder.dashboard;
        compare(list.count, 100000);
        const alive = rowItems(list, "orderRow").length;
        verify(alive > 5);
        verify(alive < 60, "rows alive: " + alive);
        list.positionViewAtIndex(50000, ListView.Center);
        waitForRendering(list);
        verify(rowItems(list, "orderRow").length < 60);
    }

    function test_sectionsKeepSearchAndFilters() {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(30, false),
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: 1400,
            height: 900
        });
        tryVerify(() => page.controller.hasWorkspace, 30000);
        page.controller.searchController.text = "1";
        page.controller.statusFilter = "new";
        page.controller.quickFilter = OrdersPageState.Unpaid;
        page.controller.section = "Склад";
        waitForRendering(page);
        page.controller.section = "Заказы";
        waitForRendering(page);
        const search = findChild(page, "ordersSearch");
        verify(search);
        compare(search.text, "1");
        compare(findChild(page, "statusFilter").currentIndex, 1);
        compare(page.controller.quickFilter, OrdersPageState.Unpaid);
    }

    // Tab reaches the rows from the panel; arrows, page keys, Home and End move; Enter opens.
    function test_keyboardWalksTheRows() {
        const holder = loadedDashboard(200, false, 1300);
        const list = holder.dashboard;
        openSpy.target = list;
        openSpy.clear();
        const search = findChild(list, "ordersSearch");
        search.forceActiveFocus();
        let tabs = 0;
        while (!(testCase.Window.activeFocusItem && testCase.Window.activeFocusItem.objectName === "orderRowFocus") && tabs < 30) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        const focused = () => testCase.Window.activeFocusItem;
        compare(focused().objectName, "orderRowFocus", "Tab never reached a row");
        compare(focused().index, 0);
        keyClick(Qt.Key_Down);
        compare(focused().index, 1);
        keyClick(Qt.Key_End);
        compare(focused().index, 199);
        keyClick(Qt.Key_Down);
        compare(focused().index, 199);
        keyClick(Qt.Key_Home);
        compare(focused().index, 0);
        keyClick(Qt.Key_PageDown);
        compare(focused().index, list.rowsPerPage);
        keyClick(Qt.Key_Up);
        const chosen = focused().orderId;
        verify(chosen !== "");
        keyClick(Qt.Key_Return);
        compare(openSpy.count, 1);
        compare(openSpy.signalArguments[0][0], chosen);
    }

    // Ctrl+F puts the cursor into the orders search, and typing there filters the list without
    // taking the focus away.
    function test_ctrlFFocusesTheSearch() {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(60, false),
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: 1400,
            height: 900
        });
        tryVerify(() => page.controller.hasWorkspace, 30000);
        waitForRendering(page);
        keySequence("Ctrl+F");
        const search = findChild(page, "ordersSearch");
        tryVerify(() => search.activeFocus);
        keyClick("1");
        keyClick("2");
        compare(search.text, "12");
        compare(page.controller.searchController.text, "12");
        verify(search.activeFocus, "the search lost the focus while typing");
    }

    // A reload that brings a new order keeps the user's place deep in the list and the focused row.
    function test_reloadKeepsThePlace() {
        const holder = loadedDashboard(400, false, 1300);
        const list = holder.dashboard;
        list.focusRow(250);
        waitForRendering(list);
        const focusedBefore = testCase.Window.activeFocusItem;
        compare(focusedBefore.index, 250);
        const idBefore = focusedBefore.orderId;
        const yOnScreen = focusedBefore.mapToItem(list, 0, 0).y;
        fixture.addNewestOrder(holder.pageState.api);
        holder.pageState.reload();
        tryVerify(() => holder.pageState.totalOrders === 401 && !holder.pageState.loading, 30000);
        waitForRendering(list);
        const focusedAfter = testCase.Window.activeFocusItem;
        compare(focusedAfter.orderId, idBefore);
        compare(focusedAfter.index, 251);
        compare(focusedAfter.mapToItem(list, 0, 0).y, yOnScreen);
    }

    // The workspace stays current by itself: an unchanged one is one small answer and redraws
    // nothing; a colleague's new order arrives row by row, the focused row and its place on
    // screen kept.
    function test_refreshKeepsThePlace() {
        const page = savingPage(400, false);
        const list = findChild(page, "ordersList");
        list.focusRow(250);
        waitForRendering(list);
        const focused = testCase.Window.activeFocusItem;
        const id = focused.orderId;
        const y = focused.mapToItem(list, 0, 0).y;
        const loads = fixture.fullLoads();
        let rebuilt = 0;
        const counting = () => ++rebuilt;
        page.controller.workspaceChanged.connect(counting);
        page.controller.refreshSoon();
        tryVerify(() => fixture.unchangedAnswers() === 1);
        wait(50);
        compare(rebuilt, 0);
        compare(fixture.fullLoads(), loads);

        fixture.colleagueAddsNewestOrder();
        page.controller.refreshSoon();
        tryVerify(() => page.controller.totalOrders === 401, 30000);
        compare(fixture.fullLoads(), loads + 1);
        waitForRendering(list);
        const after = testCase.Window.activeFocusItem;
        compare(after.orderId, id);
        compare(after.index, 251);
        compare(after.mapToItem(list, 0, 0).y, y);
        page.controller.workspaceChanged.disconnect(counting);
    }

    // A page on a workspace that saves, with the order dialogs behind its real router.
    function savingPage(orders, readOnly) {
        return savingPageOn(fixture.serveSaving(orders, readOnly));
    }
    function savingPageOn(api) {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: api,
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: 1400,
            height: 900
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        waitForRendering(page);
        return page;
    }

    function openedDialog(page) {
        tryVerify(() => page.dialogRouter.current && page.dialogRouter.current.opened, 5000, "no dialog opened");
        return page.dialogRouter.current;
    }

    // Types key by key into the focused field; the field must keep the focus throughout.
    function typeInto(field, text) {
        verify(field.input.activeFocus, field.label + " does not have the focus");
        for (const c of text) {
            keyClick(c);
            verify(field.input.activeFocus, field.label + " lost the focus after typing " + c);
        }
        compare(field.text, text);
    }

    function test_newOrderThroughTheRouter() {
        const page = savingPage(5, false);
        const list = findChild(page, "ordersList");
        mouseClick(findChild(page, "newOrderButton"));
        const dialog = openedDialog(page);
        verify(dialog.title.startsWith("Новый заказ №"), dialog.title);
        const number = Number(dialog.title.substring("Новый заказ №".length));
        verify(number > 5);
        const field = name => findChild(dialog.contentItem, name);
        typeInto(field("clientNameField"), "Ivan Petrov");
        keyClick(Qt.Key_Tab);
        typeInto(field("phoneField"), "+7 900 123-45-67");
        keyClick(Qt.Key_Tab);
        typeInto(field("deviceField"), "Pixel 9");
        keyClick(Qt.Key_Tab);
        typeInto(field("malfunctionField"), "No power");
        keyClick(Qt.Key_Tab);
        typeInto(field("serialNumberField"), "SN1");
        keyClick(Qt.Key_Tab);
        typeInto(field("amountField"), "12,5");
        keyClick(Qt.Key_Return);

        tryVerify(() => !page.dialogRouter.current);
        tryVerify(() => fixture.saveCount() === 1);
        tryCompare(page.controller.notices, "current", "Заказ №" + number + " сохранён", 5000);
        const saved = fixture.lastSavedFirstOrder();
        compare(saved.number, number);
        compare(saved.client.name, "Ivan Petrov");
        compare(saved.malfunction, "No power");
        compare(saved.agreedAmountKopecks, 1250);
        compare(saved.manager, "Анна");
        waitForRendering(list);
        tryVerify(() => list.itemAtIndex(0) && list.itemAtIndex(0).number === number);
    }

    function test_newOrderChecksItsFieldsOnSave() {
        const page = savingPage(3, false);
        keySequence("Ctrl+N");
        const dialog = openedDialog(page);
        const field = name => findChild(dialog.contentItem, name);
        typeInto(field("clientNameField"), "A");
        keyClick(Qt.Key_Tab);
        typeInto(field("phoneField"), "12345");
        // Nothing is checked while typing.
        compare(field("clientNameField").errorText, "");
        keyClick(Qt.Key_Return);
        compare(field("clientNameField").errorText, "Обязательное поле");
        compare(field("phoneField").errorText, "Обязательное поле");
        compare(field("deviceField").errorText, "Обязательное поле");
        compare(field("malfunctionField").errorText, "Обязательное поле");
        compare(field("serialNumberField").errorText, "");
        compare(field("amountField").errorText, "");
        verify(field("clientNameField").input.activeFocus, "the first failing field has no focus");
        field("amountField").input.forceActiveFocus();
        typeInto(field("amountField"), "-1");
        mouseClick(findChild(dialog.footer, "confirmButton"));
        compare(field("amountField").errorText, "Укажите корректную сумму");
        verify(field("clientNameField").input.activeFocus);
        verify(dialog.opened);
        // Something was typed: Escape asks before it is thrown away.
        keyClick(Qt.Key_Escape);
        const question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened);
        verify(dialog.opened);
        mouseClick(findChild(question.footer, "discardButton"));
        tryVerify(() => !page.dialogRouter.current);
        compare(fixture.saveCount(), 0);
        compare(page.controller.notices.current, "");
    }

    // Enter on a focused row deep in the list opens its editor; the save keeps the user's place.
    function test_enterOpensTheEditorAndTheSaveKeepsThePlace() {
        const page = savingPage(400, false);
        const list = findChild(page, "ordersList");
        list.focusRow(250);
        waitForRendering(list);
        const row = testCase.Window.activeFocusItem;
        compare(row.index, 250);
        const orderId = row.orderId;
        const number = row.number;
        const contentY = list.contentY;
        keyClick(Qt.Key_Return);
        const dialog = openedDialog(page);
        compare(dialog.title, "Заказ №" + number);
        const field = name => findChild(dialog.contentItem, name);
        verify(field("statusField").activeFocus, "the first field has no focus");
        // Every field starts with the order's own text, the multi-line one included.
        verify(field("malfunctionField").text.length > 0);
        compare(field("malfunctionField").input.text, field("malfunctionField").text);
        const device = field("deviceField");
        device.input.forceActiveFocus();
        device.input.selectAll();
        typeInto(device, "Pixel 9");
        keyClick(Qt.Key_Return);
        tryCompare(page.controller.notices, "current", "Заказ №" + number + " обновлён", 5000);
        compare(fixture.saveCount(), 1);
        waitForRendering(list);
        compare(list.contentY, contentY);
        compare(list.itemAtIndex(250).orderId, orderId);
        compare(list.itemAtIndex(250).device, "Pixel 9");
        tryVerify(() => testCase.Window.activeFocusItem && testCase.Window.activeFocusItem.orderId === orderId,
                  5000, "the edited row lost the focus");
    }

    function test_readOnlyEditorOnlyCloses() {
        const page = savingPage(10, true);
        // The shortcut is handled before the call returns; a dialog it opened would also be the
        // one the Enter below reaches instead of the order's editor.
        keySequence("Ctrl+N");
        verify(!page.dialogRouter.current, "Ctrl+N opened a dialog on a read-only workspace");
        const list = findChild(page, "ordersList");
        list.focusRow(0);
        keyClick(Qt.Key_Return);
        const dialog = openedDialog(page);
        verify(!findChild(dialog.footer, "confirmButton").visible);
        compare(findChild(dialog.footer, "cancelButton").text, "Закрыть");
        for (const name of ["statusField", "clientNameField", "phoneField", "deviceField", "malfunctionField",
                            "serialNumberField", "amountField"])
            verify(!findChild(dialog.contentItem, name).enabled, name + " is enabled");
        keyClick(Qt.Key_Return);
        verify(dialog.opened);
        mouseClick(findChild(dialog.footer, "cancelButton"));
        tryVerify(() => !page.dialogRouter.current);
        compare(fixture.saveCount(), 0);
    }

    // Import through the real router: the dialog opens on the clipboard's text, the user adds a
    // row key by key and confirms with Ctrl+Enter; the new orders stand on top.
    function test_importThroughTheRouter() {
        const page = savingPage(5, false);
        const list = findChild(page, "ordersList");
        const pasted = "Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма\r\n100,ready,Анна,+79001234567,iPhone,Экран,10";
        fixture.setClipboardText(pasted);
        mouseClick(findChild(page, "importButton"));
        const dialog = openedDialog(page);
        compare(dialog.title, "Импорт заказов из CSV");
        const csv = findChild(dialog.contentItem, "csvField");
        // The text goes to the reader as pasted until it is edited; the box shows it by lines.
        compare(csv.text, pasted);
        compare(csv.input.text, pasted.replace("\r\n", "\n"));
        verify(csv.input.activeFocus, "the text field has no focus");
        csv.input.cursorPosition = csv.input.length;
        keyClick(Qt.Key_Return);
        const typed = ",new,Ivan Petrov,+79001112233,Pixel,No power,5";
        for (const c of typed) {
            keyClick(c);
            verify(csv.input.activeFocus, "the text field lost the focus after " + c);
        }
        compare(csv.text, pasted.replace("\r\n", "\n") + "\n" + typed);
        verify(dialog.opened, "Enter in the text closed the dialog");
        keySequence("Ctrl+Return");
        tryVerify(() => !page.dialogRouter.current);
        tryCompare(page.controller.notices, "current", "Импортировано заказов: 2", 10000);
        compare(fixture.saveCount(), 1);
        waitForRendering(list);
        tryVerify(() => list.itemAtIndex(0) && list.itemAtIndex(0).number === 100);
        compare(list.itemAtIndex(1).number, 101);
        compare(list.itemAtIndex(1).clientName, "Ivan Petrov");
    }

    // The editor of the first row, with its device retyped key by key.
    function editorWithNewDevice(page, device) {
        const list = findChild(page, "ordersList");
        list.focusRow(0);
        keyClick(Qt.Key_Return);
        const dialog = openedDialog(page);
        const field = findChild(dialog.contentItem, "deviceField");
        field.input.forceActiveFocus();
        field.input.selectAll();
        typeInto(field, device);
        return dialog;
    }

    // The dialog stays open, busy, until its save is done: fields and buttons wait, and Escape or
    // "Отмена" cannot cancel a save under way.
    function test_dialogWaitsForItsSave() {
        const page = savingPage(5, false);
        const dialog = editorWithNewDevice(page, "Pixel 9");
        const confirm = findChild(dialog.footer, "confirmButton");
        const cancel = findChild(dialog.footer, "cancelButton");
        const title = dialog.title;
        fixture.holdSaves();
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.saveCount() === 1);
        verify(dialog.busy);
        verify(confirm.busy);
        verify(!confirm.enabled);
        verify(!cancel.enabled);
        verify(!findChild(dialog.contentItem, "deviceField").enabled);
        keyClick(Qt.Key_Escape);
        mouseClick(cancel);
        verify(dialog.opened, "a running save was cancelled");
        fixture.releaseSaves();
        tryVerify(() => !page.dialogRouter.current);
        tryCompare(page.controller.notices, "current", title + " обновлён", 5000);
        compare(fixture.saveCount(), 1);
    }

    // A failed save keeps the dialog with everything typed and says why, in the dialog; the next
    // confirmation saves once.
    function test_failedSaveKeepsTheDialog_data() {
        return [
            { tag: "500 with a message", status: 500, message: "Сервер перегружен" },
            { tag: "a real conflict", status: 409, message: "" }
        ];
    }
    function test_failedSaveKeepsTheDialog(data) {
        const api = fixture.serveSaving(5, false);
        const page = savingPageOn(api);
        const id = findChild(page, "ordersList").itemAtIndex(0).orderId;
        const dialog = editorWithNewDevice(page, "Pixel 9");
        const title = dialog.title;
        let expected = data.message;
        if (data.status === 409) {
            // A colleague saved this very order meanwhile.
            fixture.setNewestMalfunction("Не заряжается");
            expected = dialog.title + " изменил другой сотрудник (неисправность) — проверьте поля и сохраните ещё раз.";
        } else {
            fixture.failNextSave(data.status, data.message);
        }
        const device = findChild(dialog.contentItem, "deviceField");
        keyClick(Qt.Key_Return);
        tryCompare(dialog, "failure", expected, 5000);
        verify(dialog.opened);
        verify(!dialog.busy);
        compare(device.text, "Pixel 9");
        const strip = findChild(dialog.footer, "dialogFailure");
        verify(strip.visible);
        compare(strip.text, expected);
        tryVerify(() => device.input.activeFocus, 2000, "the cursor did not come back to the field");
        compare(page.controller.notices.current, "");
        keyClick(Qt.Key_Return);
        tryVerify(() => !page.dialogRouter.current, 5000);
        tryCompare(page.controller.notices, "current", title + " обновлён", 5000);
        compare(fixture.storedOrder(id).device, "Pixel 9");
        if (data.status === 409)
            compare(fixture.storedOrder(id).malfunction, "Не заряжается");
    }

    // Typed input is never thrown away by accident: an unchanged dialog closes at once; a changed
    // one keeps a click outside and asks on Escape and "Отмена".
    function test_changedDialogAsksBeforeClosing() {
        const page = savingPage(3, false);
        // Unchanged: a click outside closes it.
        keySequence("Ctrl+N");
        let dialog = openedDialog(page);
        mouseClick(page, 5, 5);
        tryVerify(() => !page.dialogRouter.current, 3000, "an unchanged dialog stayed open");

        keySequence("Ctrl+N");
        dialog = openedDialog(page);
        const name = findChild(dialog.contentItem, "clientNameField");
        typeInto(name, "Anna");
        mouseClick(page, 5, 5);
        wait(50);
        verify(dialog.opened, "a click outside threw the typed text away");
        const question = findChild(dialog, "discardQuestion");
        verify(!question.opened);

        // Escape asks; keeping on edits goes back to the field with the text.
        keyClick(Qt.Key_Escape);
        tryVerify(() => question.opened);
        compare(question.title, "Отменить изменения?");
        const keep = findChild(question.footer, "keepEditingButton");
        compare(keep.text, "Продолжить редактирование");
        compare(findChild(question.footer, "discardButton").text, "Отменить");
        verify(keep.activeFocus, "the safe answer has no focus");
        keyClick(Qt.Key_Return);
        tryVerify(() => !question.opened);
        verify(dialog.opened);
        tryVerify(() => name.input.activeFocus, 2000, "the field did not get the focus back");
        compare(name.text, "Anna");
        keyClick("s");
        compare(name.text, "Annas");

        // Typed back to what it was: nothing to lose, Escape closes at once.
        keyClick(Qt.Key_Backspace);
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Backspace);
        compare(name.text, "");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !page.dialogRouter.current, 3000, "an unchanged dialog asked");
        verify(!question.opened);

        // "Отмена" asks too, and «Отменить» closes without saving.
        keySequence("Ctrl+N");
        dialog = openedDialog(page);
        typeInto(findChild(dialog.contentItem, "clientNameField"), "B");
        mouseClick(findChild(dialog.footer, "cancelButton"));
        const asked = findChild(dialog, "discardQuestion");
        tryVerify(() => asked.opened);
        mouseClick(findChild(asked.footer, "discardButton"));
        tryVerify(() => !page.dialogRouter.current);
        compare(fixture.saveCount(), 0);
    }

    // A multi-line text goes back exactly as it was stored when the user did not edit it, here
    // after a status change: no-break space, CR LF and the ellipsis included.
    function test_untouchedMultiLineTextIsSavedAsStored() {
        const api = fixture.serveSaving(3, false);
        const stored = "Экран\u00A0разбит\r\nи…\rещё\u2028строка";
        const id = fixture.setNewestMalfunction(stored);
        const page = savingPageOn(api);
        const list = findChild(page, "ordersList");
        list.focusRow(0);
        compare(list.itemAtIndex(0).orderId, id);
        keyClick(Qt.Key_Return);
        const dialog = openedDialog(page);
        const malfunction = findChild(dialog.contentItem, "malfunctionField");
        compare(malfunction.text, stored);
        const status = findChild(dialog.contentItem, "statusField");
        verify(status.activeFocus);
        const before = status.currentIndex;
        keyClick(before >= status.count - 1 ? Qt.Key_Up : Qt.Key_Down);
        verify(status.currentIndex !== before);
        verify(dialog.dirty);
        keySequence("Ctrl+Return");
        tryVerify(() => !page.dialogRouter.current, 5000);
        const saved = fixture.storedOrder(id);
        compare(saved.malfunction, stored);
        verify(saved.status !== "");
    }

    function shownPage(orders, width, height) {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(orders, false),
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: width,
            height: height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        waitForRendering(page);
        return page;
    }

    // Below 980 wide the panel's field is the only search: a whole word typed key by key stays
    // whole, filters the list, and the field keeps the focus throughout.
    function test_panelSearchKeepsTheFocusWhileTyping() {
        const page = shownPage(200, 800, 720);
        const list = findChild(page, "ordersList");
        const search = findChild(page, "ordersSearch");
        mouseClick(search);
        verify(search.activeFocus, "the search has no focus");
        const word = "samsung";
        for (const c of word) {
            keyClick(c);
            verify(search.activeFocus, "the search lost the focus after " + c);
        }
        compare(search.text, word);
        compare(page.controller.searchController.text, word);
        verify(list.count > 0 && list.count < 200, "rows: " + list.count);
        const first = list.itemAtIndex(0);
        verify([first.clientName, first.device, first.malfunction].join(" ").toLowerCase().includes(word));
    }

    function scrolledWithTheWheel(list, notches) {
        mouseWheel(list, list.width / 2, list.height / 2, 0, -120 * notches);
        tryVerify(() => !list.moving, 10000);
        waitForRendering(list);
    }

    // A reload keeps the place the user scrolled to, and so does a reload that adds an order.
    function test_reloadKeepsTheScrolledPlace() {
        const page = shownPage(300, 1300, 720);
        const list = findChild(page, "ordersList");
        scrolledWithTheWheel(list, 12);
        const y = list.contentY;
        verify(y > list.originY + 600, "the wheel did not scroll: " + y);
        const topIndex = list.indexAt(list.width / 2, y + 100);
        page.controller.reload();
        tryVerify(() => !page.controller.loading, 30000);
        waitForRendering(list);
        compare(list.contentY, y);
        fixture.addNewestOrder(page.api);
        page.controller.reload();
        tryVerify(() => page.controller.totalOrders === 301 && !page.controller.loading, 30000);
        waitForRendering(list);
        compare(list.indexAt(list.width / 2, list.contentY + 100), topIndex + 1);
    }

    // After any scroll: at the top, a resize keeps the heading and "Новый заказ" in view; deep
    // in the list, it keeps the rows the user was looking at.
    function test_resizeKeepsThePlace() {
        const page = shownPage(300, 1300, 720);
        const list = findChild(page, "ordersList");
        scrolledWithTheWheel(list, 12);
        const topRow = () => list.indexAt(list.width / 2, list.contentY + 1);
        const topIndex = topRow();
        verify(topIndex > 5, "top row " + topIndex);
        page.width = 800;
        waitForRendering(list);
        tryVerify(() => Math.abs(topRow() - topIndex) <= 1, 5000, "top row " + topRow() + ", was " + topIndex);
        for (let i = 0; i < 20 && !list.atYBeginning; ++i)
            scrolledWithTheWheel(list, -10);
        verify(list.atYBeginning, "the wheel did not reach the top: " + list.contentY + ", " + list.originY);
        page.width = 1300;
        waitForRendering(list);
        page.width = 1000;
        waitForRendering(list);
        tryVerify(() => list.atYBeginning, 5000, "contentY " + list.contentY + ", originY " + list.originY);
        const button = findChild(page, "newOrderButton");
        verify(button.mapToItem(list, 0, 0).y >= 0, "the heading scrolled away");
    }

    // The table's sideways scroll bar: only with rows and a table wider than the panel, at the
    // panel's own bottom edge; a sideways wheel moves the table too.
    function test_sidewaysScrollBar() {
        const holder = loadedDashboard(30, false, 1048);
        const list = holder.dashboard;
        verify(list.tableOverflow > 0);
        list.positionViewAtEnd();
        waitForRendering(list);
        let bar = findChild(list, "tableScrollBar");
        verify(bar && bar.visible, "no scroll bar");
        const panel = findChild(list, "panelBottom");
        verify(panel);
        const barBottom = bar.mapToItem(list, 0, bar.height).y;
        const panelBottom = panel.mapToItem(list, 0, panel.height).y;
        verify(Math.abs(barBottom - panelBottom) <= 2, "bar ends at " + barBottom + ", the panel at " + panelBottom);
        compare(list.tableX, 0);
        mouseWheel(list, list.width / 2, list.height / 2, -120, 0);
        tryVerify(() => list.tableX > 0, 5000, "a sideways wheel did not move the table");
        holder.pageState.searchController.text = "no such order anywhere";
        waitForRendering(list);
        compare(list.count, 0);
        bar = findChild(list, "tableScrollBar");
        verify(!bar || !bar.visible, "a scroll bar under no rows");
    }

    // F5, "Обновить" and the pull-down keep the data on screen and show a thin bar meanwhile.
    function test_reloadShowsABarOverTheData() {
        const page = shownPage(50, 1300, 720);
        const bar = findChild(page, "reloadBar");
        verify(bar, "no reload bar");
        verify(!bar.visible);
        fixture.holdLoads(page.api);
        mouseClick(findChild(page, "refreshButton"));
        tryVerify(() => bar.visible, 5000, "no bar while the reload runs");
        const list = findChild(page, "ordersList");
        verify(list.visible);
        compare(list.count, 50);
        verify(bar.mapToItem(page, 0, 0).y >= findChild(page, "topbar").height - 1);
        fixture.releaseLoads(page.api);
        tryVerify(() => !page.controller.loading, 30000);
        tryVerify(() => !bar.visible);
    }

    // Always moving while it runs, so the window asks for a frame whenever its thread is free.
    Rectangle {
        id: heartbeat
        width: 4
        height: 4
        NumberAnimation on opacity {
            id: beating
            running: false
            from: 0.2
            to: 1
            duration: 400
            loops: Animation.Infinite
        }
    }

    // While a workspace of 100,000 orders is read, sorted and indexed, the window goes on: its
    // frames keep coming until the orders are on screen. A frozen window shows as one long gap
    // between two frames, however long or short the load; a loaded machine's slow frames stay
    // far below the bound. Counted from the moment the answer is let go, so the server's making
    // of the document does not count.
    function test_windowKeepsPaintingWhileALargeWorkspaceLoads() {
        const api = fixture.serve(100000, false);
        fixture.holdLoads(api);
        const page = createTemporaryObject(pageComponent, testCase, {
            api: api,
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: 1400,
            height: 900
        });
        waitForRendering(page);
        verify(page.controller.loading);
        const window = testCase.Window.window;
        let frames = 0;
        let last = 0;
        let longest = 0;
        let longestAfter = 0;
        const noteFrame = () => {
            const now = Date.now();
            if (now - last > longest) {
                longest = now - last;
                longestAfter = frames;
            }
            last = now;
            ++frames;
        };
        beating.start();
        waitForRendering(page);
        window.frameSwapped.connect(noteFrame);
        last = Date.now();
        fixture.releaseLoads(api);
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 120000);
        compare(page.controller.totalOrders, 100000);
        // The orders on screen: the frame that shows them ends the last gap.
        const shownAt = frames;
        tryVerify(() => frames > shownAt, 30000);
        window.frameSwapped.disconnect(noteFrame);
        beating.stop();
        verify(frames >= 2, frames + " frames while the orders loaded");
        // A freeze, not a speed: parsing 100,000 orders on this thread would stop it for seconds,
        // while receiving the body here costs a loaded two-core machine up to about a second.
        verify(longest < 2500, "the window showed no new frame for " + longest + " ms, after frame " + longestAfter +
               " of " + frames);
    }
}
