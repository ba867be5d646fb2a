import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

TestCase {
    id: testCase
    name: "OwnSection"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    Component {
        id: pageComponent
        OrdersPage {}
    }

    function openPage() {
        fixture.clearActivated();
        const page = createTemporaryObject(pageComponent, testCase, {
            api: fixture.serve(),
            userName: "Анна",
            userEmail: "anna@example.ru",
            width: testCase.width,
            height: testCase.height
        });
        tryVerify(() => page.controller.hasWorkspace && !page.controller.loading, 30000);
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

    // The sidebar lists it after every built-in section; choosing it builds its page.
    function test_sidebarShowsItAndItsPageIsBuilt() {
        const page = openPage();
        const item = findChild(page, "sidebarItem:Гарантийные случаи");
        verify(item, "the sidebar does not list the section");
        verify(item.visible);
        mouseClick(item);
        compare(page.controller.section, "Гарантийные случаи");
        tryCompare(findChild(page, "sectionTitle"), "text", "Гарантийные случаи");
        compare(findChild(page, "sectionSubtitle").text, "Раздел из теста");
        const rows = sectionRows(page);
        compare(rows.length, 2);
        compare(rows[0].title, "Случай 9");
        compare(rows[1].title, "Случай 7");
    }

    // A tap and Enter name the record, not the row's place; the action names its own id.
    function test_tapsReachTheHandlerById() {
        const page = openPage();
        page.controller.section = "Гарантийные случаи";
        waitForRendering(page);
        const rows = sectionRows(page);
        compare(rows.length, 2);
        mouseClick(rows[1]);
        compare(fixture.activated(), ["case-7"]);
        rows[0].forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        compare(fixture.activated(), ["case-7", "case-9"]);
        mouseClick(findChild(page, "sectionAction"));
        compare(fixture.activated(), ["case-7", "case-9", "new"]);
    }
}
