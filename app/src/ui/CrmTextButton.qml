pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velmora

// Borderless button whose label is the action, in the primary colour.
T.Button {
    id: control

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(30, implicitContentHeight + topPadding + bottomPadding)
    padding: CrmTheme.spacing6
    leftPadding: CrmTheme.spacing8
    rightPadding: CrmTheme.spacing8
    focusPolicy: Qt.StrongFocus
    font.family: CrmTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: CrmTheme.textCaption
    font.bold: true
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font: control.font
        color: CrmTheme.primary
        opacity: control.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: CrmTheme.buttonRadius
        color: control.down ? Qt.alpha(CrmTheme.primary, 0.14)
             : control.hovered || control.visualFocus ? Qt.alpha(CrmTheme.primary, 0.08) : "transparent"
        border.width: control.visualFocus ? 1 : 0
        border.color: CrmTheme.primary
    }
}
