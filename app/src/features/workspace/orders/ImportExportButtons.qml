import QtQuick
import Velmora

Row {
    id: buttons

    signal importRequested
    signal exportRequested

    spacing: 4

    CrmIconButton {
        objectName: "importButton"
        iconName: "upload"
        tooltip: "Импортировать"
        onClicked: buttons.importRequested()
    }
    CrmIconButton {
        objectName: "exportButton"
        iconName: "download"
        tooltip: "Экспортировать"
        onClicked: buttons.exportRequested()
    }
}
