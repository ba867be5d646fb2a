pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

Rectangle {
    id: badge

    property bool paid
    readonly property color tone: paid ? CrmTheme.paid : CrmTheme.unpaid

    implicitWidth: text.implicitWidth + 2 * CrmTheme.spacing8
    implicitHeight: text.implicitHeight + 2 * CrmTheme.spacing4
    radius: CrmTheme.badgeRadius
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
