pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl as MaterialImpl
import Velmora

// Filled button: white bold label on the primary colour. While `busy` it shows a small white
// progress ring instead of its label, or instead of its icon when `busyShowsText` (the caller
// also disables it).
T.Button {
    id: control

    property string iconName
    property bool busy: false
    property bool busyShowsText: false

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 42
    leftPadding: CrmTheme.spacing18
    rightPadding: CrmTheme.spacing18
    spacing: CrmTheme.spacing8
    focusPolicy: Qt.StrongFocus
    font.family: CrmTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: CrmTheme.textBodyLarge
    font.weight: CrmTheme.filledButtonWeight
    Accessible.name: text

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: control.spacing
            visible: !control.busy || control.busyShowsText

            CrmSpinner {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                visible: control.busy
                color: "white"
            }
            CrmIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== "" && !control.busy
                icon: control.iconName
                size: 18
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: "white"
            }
        }

        CrmSpinner {
            anchors.centerIn: parent
            width: 18
            height: 18
            visible: control.busy && !control.busyShowsText
            color: "white"
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 42
        radius: CrmTheme.buttonRadius
        color: CrmTheme.primary
        opacity: control.enabled ? 1 : control.busy ? 0.8 : 0.45

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: control.down ? 0.16 : control.hovered ? 0.08 : 0
        }

        MaterialImpl.Ripple {
            width: parent.width
            height: parent.height
            clipRadius: parent.radius
            pressed: control.pressed
            anchor: control
            active: control.enabled && control.down
            color: Qt.rgba(1, 1, 1, 0.2)
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -CrmTheme.focusRingOffset
            radius: parent.radius + CrmTheme.focusRingOffset
            color: "transparent"
            border.width: 2
            border.color: CrmTheme.primary
            opacity: 0.45
            visible: control.visualFocus
        }
    }
}
