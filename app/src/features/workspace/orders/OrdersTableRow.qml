import QtQuick
import QtQuick.Controls
import Velmora

// One order as a table row; tapping anywhere opens it.
Item {
    id: row
    objectName: "orderRow"

    required property var order
    property bool isDark: false
    property real tableX: 0
    property real tableWidth: 1120

    signal activated

    clip: true
    Accessible.role: Accessible.Row
    Accessible.name: "#" + order.number + " " + order.clientName

    TableColumns {
        id: columns
        tableWidth: row.tableWidth
    }

    Rectangle {
        anchors.fill: parent
        color: hover.hovered ? Qt.alpha(CrmTheme.primary, 0.05) : "transparent"
    }

    Item {
        x: -row.tableX
        width: row.tableWidth
        height: parent.height

        Label {
            x: columns.x(0)
            width: columns.width(0) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: "#" + row.order.number
            font.bold: true
            color: CrmTheme.primary
            elide: Text.ElideRight
        }
        Label {
            x: columns.x(1)
            width: columns.width(1) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.order.created
            color: CrmTheme.onSurface
            font.pixelSize: CrmTheme.textBody
        }
        StatusBadge {
            x: columns.x(2)
            anchors.verticalCenter: parent.verticalCenter
            status: row.order.status
            label: row.order.statusLabel
            isDark: row.isDark
        }
        Label {
            x: columns.x(3)
            width: columns.width(3) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.order.deadline
            font.pixelSize: CrmTheme.textBody
            font.bold: row.order.overdue
            color: row.order.overdue ? CrmTheme.danger : CrmTheme.onSurface
        }
        Column {
            x: columns.x(4)
            width: columns.width(4) - 12
            anchors.verticalCenter: parent.verticalCenter
            Label {
                width: parent.width
                text: row.order.clientName
                font.weight: Font.DemiBold
                font.pixelSize: CrmTheme.textBody
                elide: Text.ElideRight
                color: CrmTheme.onSurface
            }
            Label {
                width: parent.width
                text: row.order.clientPhone
                font.pixelSize: CrmTheme.textSmall
                elide: Text.ElideRight
                color: CrmContextColors.crmMuted
            }
        }
        Column {
            x: columns.x(5)
            width: Math.min(190, columns.width(5)) - 8
            anchors.verticalCenter: parent.verticalCenter
            Label {
                width: parent.width
                text: row.order.device
                font.weight: Font.DemiBold
                font.pixelSize: CrmTheme.textBody
                elide: Text.ElideRight
                color: CrmTheme.onSurface
            }
            Label {
                width: parent.width
                visible: row.order.malfunction !== ""
                text: row.order.malfunction
                font.pixelSize: CrmTheme.textSmall
                maximumLineCount: 1
                elide: Text.ElideRight
                color: CrmContextColors.crmMuted
            }
        }
        Label {
            x: columns.x(6)
            width: columns.width(6) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.order.technician
            font.pixelSize: CrmTheme.textBody
            elide: Text.ElideRight
            color: CrmTheme.onSurface
        }
        Label {
            x: columns.x(7)
            width: columns.width(7) - 8
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: row.order.total
            font.pixelSize: CrmTheme.textBody
            color: CrmTheme.onSurface
        }
        PaymentBadge {
            x: columns.x(8) + 8
            anchors.verticalCenter: parent.verticalCenter
            paid: row.order.paid
        }
    }

    CrmDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.activated()
    }
}
