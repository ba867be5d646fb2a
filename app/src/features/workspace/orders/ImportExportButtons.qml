import QtQuick
import Velmora

Row {
    id: buttons

    required property OrdersPageState controller

    spacing: 4

    CrmIconButton {
        objectName: "importButton"
        iconName: "upload"
        tooltip: "Импортировать"
        onClicked: buttons.controller.importOrders()
    }
    CrmIconButton {
        objectName: "exportButton"
        iconName: "download"
        tooltip: "Экспортировать"
        onClicked: buttons.controller.exportOrders()
    }
}
