pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// One order of the dashboard's list: a table row on wide panels, a card on narrow ones. Every
// row is a keyboard stop: arrows and page keys move, Enter or Space opens. The dashboard places
// it in its panel and answers its requests.
Item {
    id: row

    required property int index
    required property string orderId
    required property int number
    required property string status
    required property string statusLabel
    required property string clientName
    required property string clientPhone
    required property string clientNameOrFallback
    required property string clientPhoneOrFallback
    required property string device
    required property string malfunction
    required property string technician
    required property string created
    required property string deadline
    required property bool overdue
    required property string total
    required property bool paid

    property bool tableMode: true
    property real panelX: 0
    property real panelWidth: 0
    property real tableX: 0
    property real tableWidth: 1120
    // How many rows a page key moves.
    property int rowsPerPage: 1
    property int rowCount: 0

    // Enter, Space or a tap: open the order with this id.
    signal activated(string orderId)
    // The keyboard asks for row `target`; the dashboard clamps it.
    signal focusRequested(int target)

    height: tableMode ? 58 : card.implicitHeight + 10

    objectName: "orderRowFocus"
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: "Заказ №" + row.number + ", " + row.clientName + ", " + row.device
    Keys.onReturnPressed: row.activated(row.orderId)
    Keys.onEnterPressed: row.activated(row.orderId)
    Keys.onSpacePressed: row.activated(row.orderId)
    Keys.onUpPressed: row.focusRequested(row.index - 1)
    Keys.onDownPressed: row.focusRequested(row.index + 1)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageUp)
            row.focusRequested(row.index - row.rowsPerPage);
        else if (event.key === Qt.Key_PageDown)
            row.focusRequested(row.index + row.rowsPerPage);
        else if (event.key === Qt.Key_Home)
            row.focusRequested(0);
        else if (event.key === Qt.Key_End)
            row.focusRequested(row.rowCount - 1);
        else
            return;
        event.accepted = true;
    }

    PanelSides {
        x: row.panelX
        width: row.panelWidth
        height: parent.height
    }

    OrdersTableRow {
        visible: row.tableMode
        x: row.panelX + 1
        width: row.panelWidth - 2
        height: parent.height
        orderId: row.orderId
        number: row.number
        status: row.status
        statusLabel: row.statusLabel
        created: row.created
        deadline: row.deadline
        overdue: row.overdue
        clientName: row.clientName
        clientPhone: row.clientPhone
        device: row.device
        malfunction: row.malfunction
        technician: row.technician
        total: row.total
        paid: row.paid
        tableX: row.tableX
        tableWidth: row.tableWidth
        onActivated: orderId => row.activated(orderId)
    }

    OrderCard {
        id: card
        visible: !row.tableMode
        x: row.panelX + 12
        width: row.panelWidth - 24
        height: implicitHeight
        orderId: row.orderId
        number: row.number
        status: row.status
        statusLabel: row.statusLabel
        device: row.device
        malfunction: row.malfunction
        clientNameOrFallback: row.clientNameOrFallback
        clientPhoneOrFallback: row.clientPhoneOrFallback
        total: row.total
        deadline: row.deadline
        overdue: row.overdue
        paid: row.paid
        onActivated: orderId => row.activated(orderId)
    }

    // The focus ring of the keyboard's row.
    Rectangle {
        visible: row.activeFocus
        x: row.tableMode ? row.panelX + 2 : row.panelX + 10
        width: row.tableMode ? row.panelWidth - 4 : row.panelWidth - 20
        y: row.tableMode ? 1 : 0
        height: row.tableMode ? parent.height - 2 : card.height
        color: "transparent"
        radius: row.tableMode ? CrmTheme.smallRadius : CrmTheme.cardRadius
        border.width: 2
        border.color: CrmTheme.primary
    }
}
