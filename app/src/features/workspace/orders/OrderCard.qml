import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// One order as a card for narrow panels; tapping anywhere opens it.
CrmCard {
    id: card
    objectName: "orderCard"

    // The order shown, one property per field of the list's rows.
    property int number
    property string status
    property string statusLabel
    property string device
    property string malfunction
    property string clientNameOrFallback
    property string clientPhoneOrFallback
    property string total
    property string deadline
    property bool overdue: false
    property bool paid: false
    property bool isDark: false

    signal activated

    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Button
    Accessible.name: "#" + card.number + " " + card.device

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
                text: "#" + card.number
                font.pixelSize: CrmTheme.textSubtitle
                font.weight: Font.ExtraBold
                color: CrmTheme.primary
            }
            StatusBadge {
                status: card.status
                label: card.statusLabel
                isDark: card.isDark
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
            Layout.topMargin: 4
            Layout.bottomMargin: 4
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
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
