pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The transient notice at the bottom of the window, one at a time.
Rectangle {
    id: bar

    required property NoticeQueue notices

    width: Math.min(label.implicitWidth + 40, (parent ? parent.width : 600) - 32)
    height: label.implicitHeight + 28
    radius: CrmTheme.controlRadius
    color: CrmTheme.inverseSurface
    opacity: notices.showing ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    Label {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.width - 40)
        text: bar.notices.current
        wrapMode: Text.Wrap
        color: CrmTheme.onInverseSurface
        font.pixelSize: CrmTheme.textBodyLarge
    }

    MouseArea {
        anchors.fill: parent
        onClicked: bar.notices.dismissCurrent()
    }
}
