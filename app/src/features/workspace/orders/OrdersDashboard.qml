import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The orders dashboard as one scrolling page: heading, metrics, banners and the orders panel.
// The rows of the panel are the list's delegates, so only the orders on screen exist as items,
// however many the workspace holds. The table, at least 1120 wide, scrolls sideways inside the
// panel; the rest of the page stays put.
// Not a bound component file: Qt 6.4 refuses to create a ListView's header and footer from one.
ListView {
    id: page

    required property OrdersPageState controller
    // A CSV import or export is running.
    property bool exchanging: false
    property bool importing: false

    // Moves the keyboard focus to row `index` (clamped), scrolling it into view.
    function focusRow(index) {
        if (count === 0)
            return;
        const target = Math.max(0, Math.min(count - 1, index));
        positionViewAtIndex(target, ListView.Contain);
        notePlace();
        const item = itemAtIndex(target);
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason);
    }
    function focusSearch() {
        positionViewAtBeginning();
        atTop = true;
        if (headerItem)
            headerItem.focusSearch();
    }
    // How many rows a page key moves: the rows that fit on screen.
    readonly property int rowsPerPage: Math.max(1, Math.floor(height / (tableMode ? 58 : 120)) - 1)

    // The user's requests; the orders section's handlers answer them.
    signal createOrderRequested
    signal orderActivated(string orderId)
    signal importRequested
    signal exportRequested

    // By the window's width, not the body's: a wide window keeps 24 beside its sidebar.
    readonly property real sidePadding: (Window.window ? Window.window.width : width) >= 760 ? CrmTheme.spacing24
                                                                                              : CrmTheme.spacing12
    readonly property real panelWidth: Math.max(0, Math.min(width - 2 * sidePadding, 1500))
    readonly property real panelX: (width - panelWidth) / 2
    readonly property bool tableMode: panelWidth >= 850
    readonly property real tableWidth: Math.max(panelWidth - 2, 1120)
    readonly property real tableOverflow: tableMode ? Math.max(0, tableWidth - (panelWidth - 2)) : 0
    property real tableX: 0
    onTableOverflowChanged: tableX = Math.min(tableX, tableOverflow)

    // The user's place, kept across reloads and resizes: at the top (the heading and "Новый
    // заказ" in view), or the row at the top of the view. Taken whenever the user stops moving
    // the page; the header settling its height or a new width never count as a move.
    property bool atTop: true
    property int topRow: -1
    function notePlace() {
        atTop = atYBeginning;
        topRow = atTop ? -1 : indexAt(width / 2, contentY + 1);
    }
    function restorePlace() {
        // Rows take their new heights first.
        forceLayout();
        if (atTop || topRow < 0)
            positionViewAtBeginning();
        else
            positionViewAtIndex(topRow, ListView.Beginning);
    }
    onMovementEnded: notePlace()
    onWidthChanged: Qt.callLater(restorePlace)

    objectName: "ordersList"
    clip: true
    model: controller.orders
    reuseItems: true
    boundsBehavior: Flickable.DragOverBounds
    keyNavigationEnabled: false
    // No current item: the view would hand it the focus on every reset or insert, taking it from
    // the search field or from the row the keyboard is on. Rows take the focus themselves.
    currentIndex: -1
    ScrollBar.vertical: ScrollBar {
        onPressedChanged: if (!pressed)
            page.notePlace()
    }

    // Pulling the page down past its top reloads.
    onDragEnded: if (contentY < originY - 72)
        controller.reload()

    // Shift with the wheel, or a sideways wheel or touchpad swipe, moves the table.
    function moveTable(delta) {
        tableX = Math.max(0, Math.min(tableOverflow, tableX - delta));
    }
    WheelHandler {
        acceptedModifiers: Qt.ShiftModifier
        enabled: page.tableOverflow > 0
        onWheel: event => page.moveTable(event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x)
    }
    WheelHandler {
        orientation: Qt.Horizontal
        acceptedModifiers: Qt.NoModifier
        enabled: page.tableOverflow > 0
        onWheel: event => page.moveTable(event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x)
    }

    header: Item {
        function focusSearch() {
            panelTop.focusSearch();
        }
        width: page.width
        height: headerColumn.implicitHeight + 20
        onHeightChanged: if (page.atTop)
            Qt.callLater(page.positionViewAtBeginning)

        ColumnLayout {
            id: headerColumn
            x: page.panelX
            y: 20
            width: page.panelWidth
            spacing: CrmTheme.spacing16

            PageHeading {
                objectName: "ordersHeading"
                Layout.fillWidth: true
                canCreate: !page.controller.readOnly && !page.controller.saving
                onCreateOrder: page.createOrderRequested()
            }

            Metrics {
                Layout.fillWidth: true
                active: page.controller.activeCount
                overdue: page.controller.overdueCount
                ready: page.controller.readyCount
                unpaid: page.controller.unpaidCount
            }

            StateStrip {
                objectName: "readOnlyBanner"
                Layout.fillWidth: true
                visible: page.controller.readOnly
                color: CrmTheme.primaryContainer
                icon: "eye"
                iconColor: CrmTheme.primary
                text: "Рабочее пространство открыто только для чтения"
            }

            StateStrip {
                objectName: "inlineError"
                Layout.fillWidth: true
                visible: page.controller.hasError
                color: CrmTheme.errorContainer
                icon: "cloudOff"
                iconColor: CrmTheme.error
                text: page.controller.error
            }

            OrdersPanelTop {
                id: panelTop
                Layout.fillWidth: true
                controller: page.controller
                onImportRequested: page.importRequested()
                onExportRequested: page.exportRequested()
                exchanging: page.exchanging
                importing: page.importing
                tableMode: page.tableMode && page.controller.orders.count > 0
                tableX: page.tableX
                tableWidth: page.tableWidth
            }
        }
    }

    delegate: OrderRow {
        id: row
        width: page.width
        tableMode: page.tableMode
        panelX: page.panelX
        panelWidth: page.panelWidth
        tableX: page.tableX
        tableWidth: page.tableWidth
        rowsPerPage: page.rowsPerPage
        rowCount: page.count
        onActivated: orderId => page.orderActivated(orderId)
        onFocusRequested: target => page.focusRow(target)
    }

    footer: Item {
        width: page.width
        height: panelBottom.height + 32

        Rectangle {
            id: panelBottom
            objectName: "panelBottom"
            x: page.panelX
            width: page.panelWidth
            height: page.count === 0 ? empty.implicitHeight + 64 : tableBar.visible ? tableBar.height + 6 : (page.tableMode ? 12 : 14)
            color: CrmTheme.surface
            radius: CrmTheme.cardRadius
            border.width: 1
            border.color: CrmTheme.outline

            // The top corners belong to the rows above: square them off.
            Rectangle {
                x: 1
                width: parent.width - 2
                height: parent.radius
                color: CrmTheme.surface
            }
            Rectangle {
                width: 1
                height: parent.radius
                color: CrmTheme.outline
            }
            Rectangle {
                x: parent.width - 1
                width: 1
                height: parent.radius
                color: CrmTheme.outline
            }

            EmptyOrders {
                id: empty
                anchors.centerIn: parent
                visible: page.count === 0
            }

            // The table's own sideways bar, along the panel's bottom edge under the last row:
            // only when there are rows and the table is wider than the panel.
            ScrollBar {
                id: tableBar
                objectName: "tableScrollBar"
                orientation: Qt.Horizontal
                visible: page.tableOverflow > 0 && page.count > 0
                x: 1
                y: parent.height - height - 1
                width: parent.width - 2
                size: (page.panelWidth - 2) / page.tableWidth
                position: page.tableX / page.tableWidth
                onPositionChanged: if (pressed)
                    page.tableX = Math.max(0, Math.min(page.tableOverflow, position * page.tableWidth))
                policy: ScrollBar.AlwaysOn
            }
        }
    }
}
