pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// A rounded strip with an icon and a line of text: the read-only banner and the inline error.
Rectangle {
    id: strip

    property string icon
    property color iconColor
    property string text

    radius: CrmTheme.itemRadius
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: CrmTheme.spacing12
        spacing: CrmTheme.spacing10

        CrmIcon {
            icon: strip.icon
            size: 20
            color: strip.iconColor
        }
        Label {
            Layout.fillWidth: true
            text: strip.text
            wrapMode: Text.Wrap
            color: CrmTheme.onSurface
            font.pixelSize: CrmTheme.textBody
        }
    }
}
