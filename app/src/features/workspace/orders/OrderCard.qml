import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// One order as a card for narrow panels; tapping anywhere opens it.
CrmCard {
    id: card
    objectName: "orderCard"

    required property var order
    property bool isDark: false

    signal activated

    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Button
    Accessible.name: "#" + order.number + " " + order.device

    ColumnLayout {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "#" + card.order.number
                font.pixelSize: CrmTheme.textSubtitle
                font.weight: Font.ExtraBold
                color: CrmTheme.primary
            }
            StatusBadge {
                status: card.order.status
                label: card.order.statusLabel
                isDark: card.isDark
            }
        }
        Label {
            Layout.fillWidth: true
            text: card.order.device
            font.pixelSize: CrmTheme.textTitle
            font.bold: true
            wrapMode: Text.Wrap
            color: CrmTheme.onSurface
        }
        Label {
            Layout.fillWidth: true
            visible: card.order.malfunction !== ""
            text: card.order.malfunction
            font.pixelSize: CrmTheme.textCaption
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: CrmContextColors.crmMuted
        }
        CardLine {
            Layout.fillWidth: true
            icon: "person"
            text: card.order.clientNameOrFallback
        }
        CardLine {
            Layout.fillWidth: true
            icon: "phone"
            text: card.order.clientPhoneOrFallback
        }
        CrmDivider {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            CardValue {
                caption: "Сумма"
                value: card.order.total
            }
            CardValue {
                caption: "Срок"
                value: card.order.deadline
                valueColor: card.order.overdue ? CrmTheme.danger : CrmTheme.onSurface
            }
            Item {
                Layout.fillWidth: true
            }
            PaymentBadge {
                paid: card.order.paid
            }
        }
    }

    TapHandler {
        onTapped: card.activated()
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    component CardLine: RowLayout {
        property string icon
        property string text
        spacing: 6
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
        spacing: 2
        Label {
            text: parent.caption.toUpperCase()
            font.pixelSize: 9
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
