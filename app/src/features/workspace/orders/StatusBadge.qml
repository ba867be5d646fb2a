import QtQuick
import QtQuick.Controls
import Velmora

// A status in its palette colours; unknown codes show as they are.
Rectangle {
    id: badge

    property string status
    property string label
    property bool isDark: false

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 8
    radius: 6
    color: OrdersDisplay.statusBackground(status, isDark)

    Label {
        id: text
        anchors.centerIn: parent
        text: badge.label
        font.pixelSize: CrmTheme.textTiny
        font.bold: true
        color: OrdersDisplay.statusText(badge.status, badge.isDark)
    }
}
