pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// One order as a card for narrow panels; tapping anywhere opens it.
CrmCard {
    id: card
    objectName: "orderCard"

    // The order shown: the roles of the list's rows it needs, one typed property each.
    required property string orderId
    required property int number
    required property string status
    required property string statusLabel
    required property string device
    required property string malfunction
    required property string clientNameOrFallback
    required property string clientPhoneOrFallback
    required property string total
    required property string deadline
    required property bool overdue
    required property bool paid

    // A tap: open the order with this id.
    signal activated(string orderId)

    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Button
    Accessible.name: "#" + card.number + " " + card.device

    ColumnLayout {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: CrmTheme.spacing6

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "#" + card.number
                font.pixelSize: CrmTheme.textSubtitle
                font.weight: Font.ExtraBold
                color: CrmTheme.primary
            }
            StatusBadge {
                status: card.status
                label: card.statusLabel
            }
        }
        Label {
            Layout.fillWidth: true
            text: card.device
            font.pixelSize: CrmTheme.textTitle
            font.bold: true
            wrapMode: Text.Wrap
            color: CrmTheme.onSurface
        }
        Label {
            Layout.fillWidth: true
            visible: card.malfunction !== ""
            text: card.malfunction
            font.pixelSize: CrmTheme.textCaption
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: CrmContextColors.crmMuted
        }
        CardLine {
            Layout.fillWidth: true
            icon: "person"
            text: card.clientNameOrFallback
        }
        CardLine {
            Layout.fillWidth: true
            icon: "phone"
            text: card.clientPhoneOrFallback
        }
        CrmDivider {
            Layout.fillWidth: true
            Layout.topMargin: CrmTheme.spacing4
            Layout.bottomMargin: CrmTheme.spacing4
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: CrmTheme.spacing16
            CardValue {
                caption: "Сумма"
                value: card.total
            }
            CardValue {
                caption: "Срок"
                value: card.deadline
                valueColor: card.overdue ? CrmTheme.danger : CrmTheme.onSurface
            }
            Item {
                Layout.fillWidth: true
            }
            PaymentBadge {
                paid: card.paid
            }
        }
    }

    TapHandler {
        onTapped: card.activated(card.orderId)
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    component CardLine: RowLayout {
        property string icon
        property string text
        spacing: CrmTheme.spacing6
        CrmIcon {
            icon: parent.icon
            size: 16
            color: CrmContextColors.crmMuted
        }
        Label {
            Layout.fillWidth: true
            text: parent.text
            font.pixelSize: CrmTheme.textCaption
            elide: Text.ElideRight
            color: CrmContextColors.crmMuted
        }
    }

    component CardValue: Column {
        property string caption
        property string value
        property color valueColor: CrmTheme.onSurface
        spacing: CrmTheme.spacing2
        Label {
            text: parent.caption.toUpperCase()
            font.pixelSize: CrmTheme.textTiny
            font.bold: true
            color: CrmContextColors.crmMuted
        }
        Label {
            text: parent.value
            font.pixelSize: CrmTheme.textCaption
            font.bold: true
            color: parent.valueColor
        }
    }
}
