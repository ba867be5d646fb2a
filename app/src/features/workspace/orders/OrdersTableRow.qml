pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// One order as a table row; tapping anywhere opens it.
Item {
    id: row
    objectName: "orderRow"

    // The order shown: the roles of the list's rows it needs, one typed property each.
    required property string orderId
    required property int number
    required property string status
    required property string statusLabel
    required property string created
    required property string deadline
    required property bool overdue
    required property string clientName
    required property string clientPhone
    required property string device
    required property string malfunction
    required property string technician
    required property string total
    required property bool paid
    property real tableX: 0
    property real tableWidth: 1120

    // A tap: open the order with this id.
    signal activated(string orderId)

    clip: true
    Accessible.role: Accessible.Row
    Accessible.name: "#" + row.number + " " + row.clientName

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
            text: "#" + row.number
            font.bold: true
            color: CrmTheme.primary
            elide: Text.ElideRight
        }
        Label {
            x: columns.x(1)
            width: columns.width(1) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.created
            color: CrmTheme.onSurface
            font.pixelSize: CrmTheme.textBody
        }
        StatusBadge {
            x: columns.x(2)
            anchors.verticalCenter: parent.verticalCenter
            status: row.status
            label: row.statusLabel
        }
        Label {
            x: columns.x(3)
            width: columns.width(3) - 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.deadline
            font.pixelSize: CrmTheme.textBody
            font.bold: row.overdue
            color: row.overdue ? CrmTheme.danger : CrmTheme.onSurface
        }
        Column {
            x: columns.x(4)
            width: columns.width(4) - 12
            anchors.verticalCenter: parent.verticalCenter
            Label {
                width: parent.width
                text: row.clientName
                font.weight: Font.DemiBold
                font.pixelSize: CrmTheme.textBody
                elide: Text.ElideRight
                color: CrmTheme.onSurface
            }
            Label {
                width: parent.width
                text: row.clientPhone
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
                text: row.device
                font.weight: Font.DemiBold
                font.pixelSize: CrmTheme.textBody
                elide: Text.ElideRight
                color: CrmTheme.onSurface
            }
            Label {
                width: parent.width
                visible: row.malfunction !== ""
                text: row.malfunction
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
            text: row.technician
            font.pixelSize: CrmTheme.textBody
            elide: Text.ElideRight
            color: CrmTheme.onSurface
        }
        Label {
            x: columns.x(7)
            width: columns.width(7) - 8
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: row.total
            font.pixelSize: CrmTheme.textBody
            color: CrmTheme.onSurface
        }
        PaymentBadge {
            x: columns.x(8) + 8
            anchors.verticalCenter: parent.verticalCenter
            paid: row.paid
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
        onTapped: row.activated(row.orderId)
    }
}
