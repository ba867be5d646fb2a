import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "OverviewViews"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: pageComponent
        OrdersPage {}
    }

    function openPage(organization, members, readOnly, section) {
        const api = fixture.serve(organization, members, readOnly);
        const page = createTemporaryObject(pageComponent, testCase, {
            api: api,
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        page.controller.section = section;
        waitForRendering(page);
        return page;
    }

    function sectionList(page) {
        const list = findChild(page, "sectionList");
        verify(list, "no section list");
        return list;
    }

    function visibleChildren(list, name) {
        const found = [];
        const children = list.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === name && children[i].visible)
                found.push(children[i]);
        }
        return found;
    }

    function actionButtons(page) {
        const buttons = [];
        const collect = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.objectName === "sectionAction")
                    buttons.push(child);
                collect(child);
            }
        };
        collect(sectionList(page).headerItem);
        return buttons;
    }

    function openDialog() {
        tryVerify(() => findChild(Overlay.overlay, "nameField") !== null, 5000);
        const name = findChild(Overlay.overlay, "nameField");
        tryVerify(() => name.input.activeFocus, 5000, "the name field does not take the focus");
        return name;
    }

    // Types `text` key by key into the focused field, replacing what it held.
    function typeInto(field, text) {
        field.input.forceActiveFocus();
        keySequence(StandardKey.SelectAll);
        keyClick(Qt.Key_Delete);
        for (const character of text) {
            keyClick(character);
            verify(field.input.activeFocus, "the field lost the focus while typing");
        }
        compare(field.text, text);
    }

    function test_settingsShowsTheProfileAndReadOnlyDisablesIt_data() {
        return [
            { tag: "writable", readOnly: false },
            { tag: "read-only", readOnly: true }
        ];
    }
    function test_settingsShowsTheProfileAndReadOnlyDisablesIt(data) {
        const page = openPage("Мастерская", 0, data.readOnly, "Настройки");
        compare(findChild(page, "sectionTitle").text, "Настройки");
        compare(findChild(page, "sectionSubtitle").text, "Профиль организации");
        const buttons = actionButtons(page);
        compare(buttons.length, 1);
        compare(buttons[0].text, "Изменить реквизиты");
        compare(buttons[0].enabled, !data.readOnly);
        const list = sectionList(page);
        compare(list.count, 2);
        const rows = visibleChildren(list, "sectionRow");
        compare(rows.length, 2);
        for (const row of rows) {
            compare(row.tappable, false);
            compare(findChild(row, "rowChevron").visible, false);
        }
    }

    // The whole journey by keyboard and typing: Tab to the action, Enter opens the dialog, a
    // one-letter name is refused, a good one is saved and the shell shows the new name.
    function test_profileDialogSavesThroughTheRouter() {
        const page = openPage("Мастерская", 0, false, "Настройки");
        const api = page.api;
        const button = actionButtons(page)[0];
        let tabs = 0;
        while (!button.activeFocus && tabs < 40) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        verify(button.activeFocus, "Tab never reached the action");
        keyClick(Qt.Key_Return);

        const name = openDialog();
        compare(name.text, "Мастерская");
        compare(findChild(Overlay.overlay, "taglineField").text, "Ремонт цифровой техники");
        compare(findChild(Overlay.overlay, "phoneField").keyboardType, "phone");

        typeInto(name, "a");
        mouseClick(findChild(Overlay.overlay, "confirmButton"));
        compare(name.errorText, "Обязательное поле");
        verify(findChild(Overlay.overlay, "nameField") !== null, "the dialog closed on a refused name");
        compare(fixture.saves(api).length, 0);

        typeInto(name, " lab 7 ");
        typeInto(findChild(Overlay.overlay, "phoneField"), "+7 900");
        mouseClick(findChild(Overlay.overlay, "confirmButton"));
        tryVerify(() => fixture.saves(api).length === 1, 10000);
        tryVerify(() => findChild(Overlay.overlay, "nameField") === null, 5000, "the dialog stayed open");
        const body = JSON.parse(fixture.saves(api)[0]);
        compare(JSON.stringify(body.snapshot.organizationProfile),
                JSON.stringify({ name: "lab 7", tagline: "Ремонт цифровой техники", address: "", phone: "+7 900", workHours: "" }));
        compare(Object.keys(body.snapshot).join(","), "orders,organizationProfile,custom");
        tryVerify(() => page.controller.organizationName === "lab 7", 10000);
        tryCompare(page.controller.notices, "current", "Настройки организации сохранены");
        waitForRendering(page);
        const rows = visibleChildren(sectionList(page), "sectionRow");
        compare(rows[0].title, "lab 7");
        compare(rows[1].title, "+7 900");
    }

    // The body's side margins follow the window: 24 from 760 wide on, also where the sidebar
    // leaves the body itself narrower than that; 12 below.
    function test_sideMarginsFollowTheWindow_data() {
        const rows = [];
        for (const section of ["Заказы", "Клиенты"]) {
            rows.push({ tag: section + " at 1000", width: 1000, section: section, margin: 24 });
            rows.push({ tag: section + " at 800", width: 800, section: section, margin: 24 });
            rows.push({ tag: section + " at 740", width: 740, section: section, margin: 12 });
        }
        return rows;
    }

    function test_sideMarginsFollowTheWindow(data) {
        const window = testCase.Window.window;
        const wasWidth = window.width;
        window.width = data.width;
        try {
            tryCompare(window, "width", data.width);
            const page = openPage("Мастерская", 1, false, data.section);
            page.width = data.width;
            waitForRendering(page);
            const orders = data.section === "Заказы";
            const list = findChild(page, orders ? "ordersList" : "sectionList");
            const column = findChild(list, orders ? "ordersHeading" : "sectionColumn");
            verify(column, "no column");
            tryVerify(() => list.width > 0);
            const left = column.mapToItem(list, 0, 0).x;
            const right = list.width - column.mapToItem(list, column.width, 0).x;
            compare(left, data.margin, "left margin in a body " + list.width + " wide");
            compare(right, data.margin, "right margin in a body " + list.width + " wide");
        } finally {
            window.width = wasWidth;
        }
    }

    // "Отмена" after typing asks first; discarding sends nothing.
    function test_cancelSendsNothing() {
        const page = openPage("Мастерская", 0, false, "Настройки");
        mouseClick(actionButtons(page)[0]);
        const name = openDialog();
        typeInto(name, "other");
        // A typed name is not thrown away without a question.
        mouseClick(findChild(Overlay.overlay, "cancelButton"));
        const dialog = page.dialogRouter.current;
        const question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "a changed profile closed without asking");
        mouseClick(findChild(question.footer, "discardButton"));
        tryVerify(() => findChild(Overlay.overlay, "nameField") === null, 5000);
        // A save would go out as the dialog closed, before this reload: once its answer is in,
        // the server has seen every request the dialog made.
        page.controller.reload();
        verify(page.controller.loading);
        tryCompare(page.controller, "loading", false, 10000);
        compare(fixture.saves(page.api).length, 0);
        compare(page.controller.organizationName, "Мастерская");
    }

    // Ten thousand rows keep one screen of delegates, wherever the list is scrolled.
    function test_tenThousandRowsStayVirtual() {
        const page = openPage("Мастерская", 10000, false, "Команда и филиалы");
        const list = sectionList(page);
        compare(list.count, 10000);
        const alive = visibleChildren(list, "sectionRow").length;
        verify(alive > 5);
        verify(alive < 40, "rows alive: " + alive);
        list.positionViewAtIndex(5000, ListView.Center);
        waitForRendering(list);
        const rows = visibleChildren(list, "sectionRow");
        verify(rows.length < 40);
        verify(rows.some(row => row.title === "Сотрудник 5000"));
        // Dividers between rows only: the last row has none.
        list.positionViewAtEnd();
        waitForRendering(list);
        const atEnd = visibleChildren(list, "sectionRow");
        const last = atEnd.find(row => row.index === 9999);
        const before = atEnd.find(row => row.index === 9998);
        verify(last && before);
        verify(findChild(before, "rowDivider").visible);
        verify(!findChild(last, "rowDivider").visible);
    }

    // Switching sections shows each one's heading, and the card's empty text when it has no rows.
    function test_sectionsSwitch() {
        const page = openPage("Мастерская", 0, false, "Склад");
        compare(findChild(page, "sectionTitle").text, "Склад");
        const empty = findChild(page, "sectionEmpty");
        verify(empty.visible);
        page.controller.section = "Отчёты";
        waitForRendering(page);
        compare(findChild(page, "sectionTitle").text, "Отчёты");
        compare(sectionList(page).count, 8);
        verify(!findChild(page, "sectionEmpty").visible);
        page.controller.section = "Непонятный раздел";
        waitForRendering(page);
        compare(findChild(page, "sectionSubtitle").text, "Раздел CRM");
        compare(actionButtons(page).length, 0);
    }
}
