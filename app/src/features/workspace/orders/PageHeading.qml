pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// "Заказы" with its subtitle and the "Новый заказ" button: one row from 560 across, stacked below.
Item {
    id: heading

    property bool canCreate: true
    signal createOrder

    readonly property bool oneRow: width >= 560

    implicitHeight: oneRow ? Math.max(titles.implicitHeight, button.implicitHeight)
                           : titles.implicitHeight + 14 + button.implicitHeight

    Column {
        id: titles
        width: heading.oneRow ? heading.width - button.width - 16 : heading.width
        spacing: CrmTheme.spacing4

        Label {
            text: "Заказы"
            font.pixelSize: CrmTheme.textDisplay
            font.bold: true
            color: CrmTheme.onSurface
        }
        Label {
            width: parent.width
            text: "Управление заказами и сроками ремонта"
            wrapMode: Text.Wrap
            color: CrmContextColors.crmMuted
            font.pixelSize: CrmTheme.textBodyLarge
        }
    }

    CrmButton {
        id: button
        objectName: "newOrderButton"
        x: heading.oneRow ? heading.width - width : 0
        y: heading.oneRow ? (heading.implicitHeight - height) / 2 : titles.implicitHeight + 14
        width: heading.oneRow ? Math.max(154, implicitWidth) : heading.width
        height: Math.max(42, implicitHeight)
        iconName: "plus"
        text: "Новый заказ"
        enabled: heading.canCreate
        onClicked: heading.createOrder()
    }
}
