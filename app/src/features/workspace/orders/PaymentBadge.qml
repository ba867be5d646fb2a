import QtQuick
import QtQuick.Controls
import Velmora

Rectangle {
    id: badge

    property bool paid
    readonly property color tone: paid ? CrmTheme.success : CrmTheme.warning

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 8
    radius: 6
    color: Qt.alpha(tone, 0.11)

    Label {
        id: text
        anchors.centerIn: parent
        text: badge.paid ? "Оплачен" : "Не оплачен"
        font.pixelSize: CrmTheme.textTiny
        font.bold: true
        color: badge.tone
    }
}
