pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The first load failed: the message and a way to try again.
Column {
    id: view

    property string message
    signal retry

    spacing: CrmTheme.spacing14

    CrmIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        icon: "cloudOff"
        size: 44
        color: CrmTheme.error
    }
    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: view.message
        color: CrmTheme.onSurface
        font.pixelSize: CrmTheme.textSubtitle
    }
    CrmButton {
        anchors.horizontalCenter: parent.horizontalCenter
        iconName: "refresh"
        text: "Повторить"
        onClicked: view.retry()
    }
}
