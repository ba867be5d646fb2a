pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

Column {
    spacing: CrmTheme.spacing8

    CrmIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        icon: "inbox"
        size: 44
        color: CrmContextColors.crmMuted
    }
    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Заказы не найдены"
        font.bold: true
        font.pixelSize: CrmTheme.textSubtitle
        color: CrmTheme.onSurface
    }
    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Измените фильтры или строку поиска"
        color: CrmContextColors.crmMuted
        font.pixelSize: CrmTheme.textBody
    }
}
