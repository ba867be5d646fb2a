pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// While a CSV export is built, a spinner stands before the buttons and they wait. An import shows
// its progress in its own dialog; export stays available meanwhile.
Row {
    id: buttons

    // An export is being built.
    property bool busy: false
    // An import is being read and saved.
    property bool importing: false

    signal importRequested
    signal exportRequested

    spacing: CrmTheme.spacing4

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
        enabled: !buttons.busy && !buttons.importing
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
