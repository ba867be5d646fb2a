import QtQuick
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
        mouseClick(rows[0]);
        compare(openSpy.count, 1);
        compare(openSpy.signalArguments[0][0], 0);
    }

    function test_rowTapOpensThatOrder() {
        const holder = loadedDashboard(10, false, 700);
        verify(findChild(holder.dashboard, "newOrderButton").enabled);
        openSpy.target = holder.dashboard;
        openSpy.clear();
        const cards = rowItems(holder.dashboard, "orderCard");
        verify(cards.length > 1);
        mouseClick(cards[1]);
        compare(openSpy.count, 1);
        compare(openSpy.signalArguments[0][0], 1);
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
}
