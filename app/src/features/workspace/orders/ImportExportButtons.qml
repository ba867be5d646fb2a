import QtQuick
import Velmora

// While a CSV import or export runs, a spinner stands before the buttons and they wait.
Row {
    id: buttons

    property bool busy: false

    signal importRequested
    signal exportRequested

    spacing: 4

    CrmSpinner {
        objectName: "exchangeProgress"
        anchors.verticalCenter: parent.verticalCenter
        visible: buttons.busy
        width: 22
        height: 22
        lineWidth: 2
        color: CrmTheme.primary
        Accessible.name: "Идёт обмен CSV"
    }

    CrmIconButton {
        objectName: "importButton"
        iconName: "upload"
        tooltip: "Импортировать"
        enabled: !buttons.busy
        onClicked: buttons.importRequested()
    }
    CrmIconButton {
        objectName: "exportButton"
        iconName: "download"
        tooltip: "Экспортировать"
        enabled: !buttons.busy
        onClicked: buttons.exportRequested()
    }
}
