pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// A switch with its title and, when given, a second line under it, the whole line clickable; Space
// toggles it from the keyboard. `toggled` tells every change the user makes, so the dialog's state
// can take it.
Control {
    id: control

    property alias checked: toggle.checked
    property string title
    property string subtitle

    signal toggled

    implicitWidth: 320
    implicitHeight: Math.max(48, texts.implicitHeight + 8)
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checked: toggle.checked

    MouseArea {
        anchors.fill: parent
        onClicked: {
            toggle.toggle();
            control.toggled();
            toggle.forceActiveFocus(Qt.MouseFocusReason);
        }
    }

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: CrmTheme.spacing12
        anchors.verticalCenter: parent.verticalCenter
        spacing: CrmTheme.spacing2

        Label {
            objectName: "switchTitle"
            Layout.fillWidth: true
            text: control.title
            font.family: CrmTheme.fontFamily
            font.pixelSize: CrmTheme.textSubtitle
            color: CrmTheme.onSurface
            elide: Text.ElideRight
        }
        Label {
            objectName: "switchSubtitle"
            Layout.fillWidth: true
            visible: text !== ""
            text: control.subtitle
            font.family: CrmTheme.fontFamily
            font.pixelSize: CrmTheme.textBody
            color: CrmTheme.onSurfaceVariant
            elide: Text.ElideRight
        }
    }

    Switch {
        id: toggle
        objectName: "switchToggle"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.StrongFocus
        Accessible.name: control.title
        onToggled: control.toggled()
    }
}
