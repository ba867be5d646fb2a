pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The user's initials in a pale berry circle.
Rectangle {
    id: avatar

    property string name
    property real size: 36

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: CrmTheme.brandTint }
        GradientStop { position: 1; color: CrmTheme.brandTintDeep }
    }
    border.width: 2
    border.color: Qt.rgba(1, 1, 1, 0.18)
    Accessible.ignored: true

    Text {
        objectName: "initials"
        anchors.centerIn: parent
        text: ShellNavigation.initials(avatar.name)
        font.family: CrmTheme.fontFamily
        font.pixelSize: CrmTheme.textSmall
        font.weight: Font.ExtraBold
        color: CrmTheme.brand
    }
}
