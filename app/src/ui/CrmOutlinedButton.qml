pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl as MaterialImpl
import Velmora

// Outlined button: on-surface label over a faint outline.
T.Button {
    id: control

    property string iconName

    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: CrmTheme.spacing14
    rightPadding: CrmTheme.spacing14
    spacing: CrmTheme.spacing8
    focusPolicy: Qt.StrongFocus
    font.family: CrmTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: CrmTheme.textBody
    font.weight: CrmTheme.outlinedButtonWeight
    Accessible.name: text

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        opacity: control.enabled ? 1 : 0.45

        Row {
            id: label
            anchors.centerIn: parent
            spacing: control.spacing

            CrmIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== ""
                icon: control.iconName
                size: 18
                color: CrmTheme.onSurface
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: CrmTheme.onSurface
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: CrmTheme.buttonRadius
        color: control.down ? Qt.alpha(CrmTheme.onSurface, 0.08)
             : control.hovered ? Qt.alpha(CrmTheme.onSurface, 0.04) : "transparent"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? CrmTheme.primary : CrmTheme.outline

        MaterialImpl.Ripple {
            width: parent.width
            height: parent.height
            clipRadius: parent.radius
            pressed: control.pressed
            anchor: control
            active: control.enabled && control.down
            color: Qt.alpha(CrmTheme.onSurface, 0.08)
        }
    }
}
