pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// A thin indeterminate bar: something runs, and how long it takes is not known.
Item {
    id: bar

    property bool running: false

    implicitHeight: 3
    visible: running
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Qt.alpha(CrmTheme.primary, 0.16)
    }

    Rectangle {
        id: segment
        width: Math.max(40, bar.width * 0.3)
        height: parent.height
        radius: height / 2
        color: CrmTheme.primary

        NumberAnimation on x {
            running: bar.visible
            from: -segment.width
            to: bar.width
            duration: 1100
            loops: Animation.Infinite
            easing.type: Easing.InOutQuad
        }
    }
}
