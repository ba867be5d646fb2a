import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The top of the orders panel: title with the total, search, status filter, import and export,
// the quick filters, and the table's column headings when the table shows.
Rectangle {
    id: top

    required property OrdersPageState controller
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
            Layout.margins: 16
            columns: top.oneRow ? 6 : 1
            rowSpacing: 10
            columnSpacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: "Заказы"
                    font.pixelSize: 16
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
                        text: top.controller.totalOrders
                        font.pixelSize: 12
                        font.bold: true
                        color: CrmTheme.onPrimaryContainer
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                ImportExportButtons {
                    visible: !top.oneRow
                    controller: top.controller
                }
            }
            CrmTextField {
                objectName: "ordersSearch"
                Layout.preferredWidth: top.oneRow ? 280 : -1
                Layout.fillWidth: !top.oneRow
                leadingIcon: CrmIcons.search
                placeholderText: "Поиск по заказам"
                text: top.controller.searchController.text
                onTextEdited: top.controller.searchController.text = text
            }
            ComboBox {
                id: statusBox
                objectName: "statusFilter"
                Layout.preferredWidth: top.oneRow ? 190 : -1
                Layout.fillWidth: !top.oneRow
                model: ["Все статусы"].concat(OrdersDisplay.statusLabelList())
                currentIndex: top.controller.statusFilter === "" ? 0 : OrdersDisplay.statusCodes().indexOf(top.controller.statusFilter) + 1
                onActivated: index => top.controller.statusFilter = index === 0 ? "" : OrdersDisplay.statusCodes()[index - 1]
                font.pixelSize: 13
                Accessible.name: "Статус"
            }
            ImportExportButtons {
                visible: top.oneRow
                controller: top.controller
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
                spacing: 8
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
                        selected: top.controller ? top.controller.quickFilter === modelData.filter : false
                        onClicked: top.controller.quickFilter = modelData.filter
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
            Layout.preferredHeight: top.tableMode ? 38 : 12
            clip: true

            TableColumns {
                id: columns
                tableWidth: top.tableWidth
            }
            Repeater {
                model: top.tableMode ? top.headings : []
                Label {
                    required property int index
                    required property string modelData
                    x: columns.x(index) - top.tableX + 1
                    width: columns.width(index) - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    horizontalAlignment: index === 7 ? Text.AlignRight : Text.AlignLeft
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 0.5
                    color: CrmContextColors.crmMuted
                }
            }
        }
    }
}
