pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velmora

// The app's tooltip, under the control it explains: the theme's inverse surface with its own
// text colour, so it reads on both themes (the style's grey box took the page's text colour).
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + 6 : 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)

    margins: CrmTheme.spacing8
    topPadding: CrmTheme.spacing6
    bottomPadding: CrmTheme.spacing6
    leftPadding: CrmTheme.spacing10
    rightPadding: CrmTheme.spacing10
    delay: 500
    font.family: CrmTheme.fontFamily
    font.pixelSize: CrmTheme.textCaption
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        color: CrmTheme.onInverseSurface
    }

    background: Rectangle {
        color: CrmTheme.inverseSurface
        radius: CrmTheme.badgeRadius
    }
}
