pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The top of the orders panel: title with the total, search, status filter, import and export,
// the quick filters, and the table's column headings when the table shows.
Rectangle {
    id: panelTop

    required property OrdersPageState controller

    signal importRequested
    signal exportRequested

    function focusSearch() {
        searchField.forceActiveFocus(Qt.ShortcutFocusReason);
        searchField.selectAll();
    }
    // An export is being built; an import is being read and saved.
    property bool exchanging: false
    property bool importing: false
    property bool tableMode: true
    property real tableX: 0
    property real tableWidth: 1120

    readonly property bool oneRow: width >= 760
    readonly property var headings: ["ЗАКАЗ", "ДАТА", "СТАТУС", "СРОК", "КЛИЕНТ", "УСТРОЙСТВО", "МАСТЕР", "СУММА", "ОПЛАТА"]

    implicitHeight: content.implicitHeight
    color: CrmTheme.surface
    radius: CrmTheme.cardRadius
    border.width: 1
    border.color: CrmTheme.outline

    // The bottom corners continue into the rows: square them off.
    Rectangle {
        x: 1
        y: parent.height - parent.radius
        width: parent.width - 2
        height: parent.radius
        color: CrmTheme.surface
    }
    Rectangle {
        y: parent.height - parent.radius
        width: 1
        height: parent.radius
        color: CrmTheme.outline
    }
    Rectangle {
        x: parent.width - 1
        y: parent.height - parent.radius
        width: 1
        height: parent.radius
        color: CrmTheme.outline
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 0

        GridLayout {
            Layout.fillWidth: true
            Layout.margins: CrmTheme.spacing16
            columns: panelTop.oneRow ? 6 : 1
            rowSpacing: CrmTheme.spacing10
            columnSpacing: CrmTheme.spacing10

            RowLayout {
                Layout.fillWidth: true
                spacing: CrmTheme.spacing8
                Label {
                    text: "Заказы"
                    font.pixelSize: CrmTheme.textTitle
                    font.bold: true
                    color: CrmTheme.onSurface
                }
                Rectangle {
                    objectName: "countBadge"
                    implicitWidth: countLabel.implicitWidth + 16
                    implicitHeight: countLabel.implicitHeight + 6
                    radius: height / 2
                    color: CrmTheme.primaryContainer
                    Label {
                        id: countLabel
                        anchors.centerIn: parent
                        text: panelTop.controller.totalOrders
                        font.pixelSize: CrmTheme.textCaption
                        font.bold: true
                        color: CrmTheme.onPrimaryContainer
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                ImportExportButtons {
                    visible: !panelTop.oneRow
                    busy: panelTop.exchanging
                    importing: panelTop.importing
                    onImportRequested: panelTop.importRequested()
                    onExportRequested: panelTop.exportRequested()
                }
            }
            CrmTextField {
                id: searchField
                objectName: "ordersSearch"
                Layout.preferredWidth: panelTop.oneRow ? 280 : -1
                Layout.fillWidth: !panelTop.oneRow
                leadingIcon: "search"
                placeholderText: "Поиск по заказам"
                text: panelTop.controller.searchController.text
                onTextEdited: panelTop.controller.searchController.text = text
            }
            ComboBox {
                id: statusBox
                objectName: "statusFilter"
                Layout.preferredWidth: panelTop.oneRow ? 190 : -1
                Layout.fillWidth: !panelTop.oneRow
                model: ["Все статусы"].concat(OrdersDisplay.statusLabelList())
                currentIndex: panelTop.controller.statusFilter === "" ? 0 : OrdersDisplay.statusCodes().indexOf(panelTop.controller.statusFilter) + 1
                onActivated: index => panelTop.controller.statusFilter = index === 0 ? "" : OrdersDisplay.statusCodes()[index - 1]
                font.pixelSize: CrmTheme.textBody
                font.family: CrmTheme.fontFamily
                // As tall as the search field beside it: the style's insets would shrink the box.
                implicitHeight: searchField.boxHeight
                topInset: 0
                bottomInset: 0
                Accessible.name: "Статус"
                contentItem: Text {
                    leftPadding: CrmTheme.spacing12
                    rightPadding: statusBox.indicator.width + CrmTheme.spacing4
                    text: statusBox.displayText
                    font: statusBox.font
                    color: CrmTheme.onSurface
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: CrmTheme.fieldRadius
                    color: CrmTheme.surface
                    border.width: statusBox.visualFocus ? 2 : 1
                    border.color: statusBox.visualFocus ? CrmTheme.primary : CrmTheme.outline
                }
                // The list on the surface colour, like every other pop-up of the app.
                popup.background: Rectangle {
                    color: CrmTheme.surface
                    radius: CrmTheme.fieldRadius
                    border.width: 1
                    border.color: CrmTheme.outline
                }
            }
            ImportExportButtons {
                visible: panelTop.oneRow
                busy: panelTop.exchanging
                importing: panelTop.importing
                onImportRequested: panelTop.importRequested()
                onExportRequested: panelTop.exportRequested()
            }
        }

        CrmDivider {
            Layout.fillWidth: true
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: chips.implicitHeight + 24
            contentWidth: chips.implicitWidth + 32
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: chips
                x: 16
                y: 12
                spacing: CrmTheme.spacing8
                Repeater {
                    model: [{
                            "label": "Все",
                            "filter": OrdersPageState.All
                        }, {
                            "label": "Просроченные",
                            "filter": OrdersPageState.Overdue
                        }, {
                            "label": "Текущие",
                            "filter": OrdersPageState.Active
                        }, {
                            "label": "Не оплачены",
                            "filter": OrdersPageState.Unpaid
                        }]
                    CrmChip {
                        required property var modelData
                        text: modelData.label
                        selected: panelTop.controller ? panelTop.controller.quickFilter === modelData.filter : false
                        onClicked: panelTop.controller.quickFilter = modelData.filter
                    }
                }
            }
        }

        CrmDivider {
            Layout.fillWidth: true
        }

        // Column headings, moving sideways with the rows.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: panelTop.tableMode ? 38 : 12
            clip: true

            TableColumns {
                id: columns
                tableWidth: panelTop.tableWidth
            }
            Repeater {
                model: panelTop.tableMode ? panelTop.headings : []
                Label {
                    required property int index
                    required property string modelData
                    x: columns.x(index) - panelTop.tableX + 1
                    width: columns.width(index) - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    horizontalAlignment: index === 7 ? Text.AlignRight : Text.AlignLeft
                    font.pixelSize: CrmTheme.textTiny
                    font.bold: true
                    font.letterSpacing: 0.5
                    color: CrmContextColors.crmMuted
                }
            }
        }
    }
}
