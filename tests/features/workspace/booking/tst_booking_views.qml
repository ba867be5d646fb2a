import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "BookingViews"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: pageComponent
        OrdersPage {}
    }

    function openSection() {
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(),
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
        page.controller.section = "Онлайн-запись";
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

    function metric(page, label) {
        const list = findChild(page, "sectionList");
        const tiles = [];
        const walk = item => {
            if (item.objectName === "sectionMetric")
                tiles.push(item);
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i]);
        };
        walk(list);
        for (const tile of tiles) {
            if (tile.label === label)
                return tile.value;
        }
        return undefined;
    }

    function dialogOf(page) {
        tryVerify(() => page.dialogRouter.current && page.dialogRouter.current.opened, 5000, "no dialog opened");
        return page.dialogRouter.current;
    }

    // Fields of the form are found by their names; delegates of its lists too (walked, since
    // findChild does not see them).
    function field(dialog, name) {
        const walk = item => {
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = walk(item.children[i]);
                if (found)
                    return found;
            }
            return null;
        };
        const found = walk(dialog.contentItem);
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

    function focusField(dialog, name) {
        const target = field(dialog, name);
        target.input.forceActiveFocus(Qt.TabFocusReason);
        verify(target.input.activeFocus);
        return target;
    }

    // Whether `item` lies wholly inside the dialog's scrolling area as it is scrolled now.
    function inView(dialog, item) {
        const scroller = dialog.contentItem;
        const y = item.mapToItem(scroller, 0, 0).y;
        return y >= 0 && y + item.height <= scroller.height;
    }

    // "Настроить запись" by keyboard; the dialog scrolls while its buttons stay in view; typing key
    // by key keeps the focus; a refused "Сохранить настройки" brings the first failing field into
    // view with the focus; a good form saves the settings with the key it did not know.
    function test_settingsDialogByKeyboard() {
        const page = openSection();
        let tabs = 0;
        while (!(focused() && focused().objectName === "sectionAction" && focused().text === "Настроить запись")
               && tabs < 40) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Настройки онлайн-записи");
        const scroller = dialog.contentItem;
        verify(scroller.contentHeight > scroller.height, "the long form does not scroll");
        verify(scroller.height <= 650);
        const confirm = findChild(dialog.footer, "confirmButton");
        compare(confirm.text, "Сохранить настройки");

        const title = field(dialog, "titleField");
        tryVerify(() => title.input.activeFocus, 5000, "the title has no focus on open");
        compare(title.text, "Запись в сервис");
        compare(field(dialog, "intervalField").currentText, "30 минут");
        compare(field(dialog, "horizonField").text, "30");

        // The last day's end, far down the form, made wrong; then back to the top.
        const end = focusField(dialog, "6-end");
        verify(inView(dialog, end), "a focused field far down was not scrolled into view");
        clearFocused();
        type("7pm");
        focusField(dialog, "titleField");
        scroller.contentY = 0;
        verify(!inView(dialog, end));
        mouseClick(confirm);
        compare(end.errorText, "ЧЧ:ММ");
        verify(end.input.activeFocus, "the refused field did not take the focus");
        tryVerify(() => inView(dialog, end), 2000, "the refused field was not scrolled into view");
        compare(fixture.changes(page.api).length, 0);

        // Fixed key by key; the horizon refused next, then a new service typed in.
        clearFocused();
        type("18:30");
        const horizon = focusField(dialog, "horizonField");
        clearFocused();
        type("181");
        keyClick(Qt.Key_Return);
        compare(horizon.errorText, "От 1 до 180 дней");
        verify(horizon.input.activeFocus);
        clearFocused();
        type("14");

        mouseClick(field(dialog, "addServiceButton"));
        tryVerify(() => focused() && focused().parent && focused().parent.objectName !== ""
                  && focused().parent.objectName.endsWith("-name") && focused().parent.objectName !== "service-1-name",
                  3000, "the new service's name did not take the focus");
        clearFocused();
        type("Screen repair");
        // Past the card's delete button to its duration, then its price.
        keyClick(Qt.Key_Tab);
        compare(focused().tooltip, "Удалить услугу");
        keyClick(Qt.Key_Tab);
        verify(focused().parent.objectName.endsWith("-duration"), focused().parent.objectName);
        clearFocused();
        type("90");
        keyClick(Qt.Key_Tab);
        verify(focused().parent.objectName.endsWith("-price"), focused().parent.objectName);
        clearFocused();
        type("1500,5");
        verify(dialog.opened);
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000, "nothing was saved");
        tryVerify(() => !page.dialogRouter.current, 5000, "the dialog stayed open");
        const sent = fixture.changes(page.api)[0];
        verify(sent.startsWith("PUT /api/v1/workspace "), sent);
        const settings = JSON.parse(sent.substring(sent.indexOf(" {") + 1)).snapshot.bookingSettings;
        compare(settings.widgetColor, "red");
        compare(settings.horizonDays, 14);
        compare(settings.slotIntervalMinutes, 30);
        compare(settings.schedule[6].end, "18:30");
        compare(settings.services.length, 2);
        compare(settings.services[1].name, "Screen repair");
        compare(settings.services[1].durationMinutes, 90);
        compare(settings.services[1].priceKopecks, 150050);
        tryCompare(page.controller.notices, "current", "Настройки онлайн-записи сохранены");
    }

    // The only service's delete button is disabled; a second one enables both, and deleting goes
    // back to one. A day's box switches its times on and off.
    function test_servicesAndDays() {
        const page = openSection();
        page.sections.handlers(SectionId.Booking).startEditBookingSettings();
        const dialog = dialogOf(page);
        const onlyDelete = field(dialog, "service-1-delete");
        verify(!onlyDelete.enabled, "the only service can be deleted");
        compare(onlyDelete.tooltip, "Удалить услугу");
        mouseClick(field(dialog, "addServiceButton"));
        tryVerify(() => onlyDelete.enabled);
        const added = dialog.settings.services.keyAt(1);
        verify(added.startsWith("service-") && added !== "service-1", added);
        mouseClick(field(dialog, added + "-delete"));
        tryVerify(() => dialog.settings.services.count === 1);
        verify(!onlyDelete.enabled, "the last service can be deleted");
        verify(!field(dialog, "noServices").visible);

        const sunday = field(dialog, "0-enabled");
        compare(sunday.text, "Вс");
        verify(!sunday.checked);
        verify(!field(dialog, "0-start").enabled, "a day off has its times enabled");
        mouseClick(sunday);
        verify(field(dialog, "0-start").enabled);
        // A day switched on is a change: Escape asks first.
        keyClick(Qt.Key_Escape);
        const question = findChild(dialog, "discardQuestion");
        tryVerify(() => question.opened, 5000, "a changed dialog closed without asking");
        mouseClick(findChild(question.footer, "discardButton"));
        tryVerify(() => !page.dialogRouter.current, 5000, "discarding did not close the dialog");
        compare(fixture.changes(page.api).length, 0);
    }

    // A service added below a mistyped day comes first on the form: a refused save brings its
    // name into view with the focus, not the day further down.
    function test_refusedSaveRevealsTheFirstFieldShown() {
        const page = openSection();
        page.sections.handlers(SectionId.Booking).startEditBookingSettings();
        const dialog = dialogOf(page);
        const title = field(dialog, "titleField");
        tryVerify(() => title.input.activeFocus, 5000);
        const end = focusField(dialog, "6-end");
        clearFocused();
        type("7pm");
        mouseClick(field(dialog, "addServiceButton"));
        const added = dialog.settings.services.keyAt(1);
        tryVerify(() => focused() && focused().parent && focused().parent.objectName === added + "-name", 3000);
        clearFocused();
        focusField(dialog, "titleField");
        dialog.contentItem.contentY = 0;
        mouseClick(findChild(dialog.footer, "confirmButton"));
        const name = field(dialog, added + "-name");
        compare(name.errorText, "Укажите название");
        compare(end.errorText, "ЧЧ:ММ");
        tryVerify(() => name.input.activeFocus, 2000, "the added service's name did not take the focus");
        tryVerify(() => inView(dialog, name), 2000, "the added service's name was not scrolled into view");
        compare(fixture.changes(page.api).length, 0);
        verify(dialog.opened);
    }

    // Rows by keyboard: Tab reaches the first request, the arrows move, Enter opens the status
    // dialog; the arrows choose a status and Enter saves it; the row and "Новые" follow.
    function test_statusByKeyboard() {
        const page = openSection();
        compare(metric(page, "Новые"), "1");
        let tabs = 0;
        while (!(focused() && focused().objectName === "sectionRow") && tabs < 40) {
            keyClick(Qt.Key_Tab);
            ++tabs;
        }
        compare(focused().title, "Ольга");
        keyClick(Qt.Key_Down);
        compare(focused().title, "Пётр");
        keyClick(Qt.Key_Up);
        compare(focused().title, "Ольга");
        keyClick(Qt.Key_Return);
        const dialog = dialogOf(page);
        compare(dialog.title, "Статус онлайн-записи");
        const status = field(dialog, "statusField");
        compare(status.displayText, "Новая");
        tryVerify(() => status.activeFocus, 5000, "the status has no focus");
        keyClick(Qt.Key_Down);
        compare(status.displayText, "Подтверждена");
        keyClick(Qt.Key_Return);
        tryVerify(() => fixture.changes(page.api).length === 1, 10000, "no status sent");
        compare(fixture.changes(page.api)[0], 'PATCH /api/appointments/a1 {"status":"confirmed","isRead":true}');
        tryCompare(page.controller.notices, "current", "Статус онлайн-записи обновлён");
        waitForRendering(page);
        compare(sectionRows(page)[0].subtitle, "2026-12-20 11:00 · Диагностика · Подтверждена");
        compare(metric(page, "Новые"), "0");
    }

    // The status dialog saved unchanged sends nothing; "Отметить прочитанными" marks every row.
    function test_unchangedStatusAndMarkRead() {
        const page = openSection();
        mouseClick(sectionRows(page)[1]);
        const dialog = dialogOf(page);
        compare(field(dialog, "statusField").displayText, "Подтверждена");
        mouseClick(findChild(dialog.footer, "confirmButton"));
        tryVerify(() => !page.dialogRouter.current, 5000);
        // A status change would go out before the marking below, which the last check shows
        // as the only change.
        compare(fixture.changes(page.api).length, 0);

        const list = findChild(page, "sectionList");
        let markRead = null;
        const walk = item => {
            if (item.objectName === "sectionAction" && item.text === "Отметить прочитанными")
                markRead = item;
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i]);
        };
        walk(list);
        verify(markRead && markRead.enabled);
        mouseClick(markRead);
        tryCompare(page.controller.notices, "current", "Все онлайн-записи отмечены прочитанными");
        compare(fixture.changes(page.api), ['PATCH /api/appointments {"markAllRead":true}']);
        tryVerify(() => metric(page, "Новые") === "0", 2000, "Новые still counts");
    }
}
