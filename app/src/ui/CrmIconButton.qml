pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Velmora

// An icon-only button. Its tooltip is also its accessible name, so keyboard and screen-reader
// users meet the same words as mouse users.
T.Button {
    id: control

    enum Look {
        Plain,
        Outlined,
        Square
    }

    property string iconName
    property string tooltip
    property real iconSize: 22
    property color iconColor: CrmTheme.onSurfaceVariant
    property int look: CrmIconButton.Plain

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    CrmToolTip {
        text: control.tooltip
        visible: control.tooltip !== "" && (control.hovered || control.visualFocus)
    }

    contentItem: CrmIcon {
        icon: control.iconName
        size: control.iconSize
        color: control.iconColor
        opacity: control.enabled ? 1 : 0.45
    }

    background: Rectangle {
        radius: control.look === CrmIconButton.Plain ? width / 2 : CrmTheme.controlRadius
        color: control.look === CrmIconButton.Square ? CrmTheme.surface : "transparent"

        border.width: control.visualFocus ? 2 : control.look === CrmIconButton.Plain ? 0 : 1
        border.color: control.visualFocus ? CrmTheme.primary : CrmTheme.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: CrmTheme.onSurface
            opacity: control.down ? 0.12 : control.hovered ? 0.06 : 0
        }
    }
}
