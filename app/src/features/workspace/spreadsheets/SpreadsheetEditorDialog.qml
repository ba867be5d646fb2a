pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "Редактор таблицы": the title, a cell named in letters and a number with its value, the message
// line and the filled cells of the first sheet. Every rule and text lives in
// SpreadsheetEditorDialogState, which also answers with the document; this file lays it out. Enter
// in the value field applies the cell and moves one row down, Enter in the cell field goes on to
// the value, Enter in the title saves.
FormDialog {
    id: dialog

    title: "Редактор таблицы"
    formWidth: 680
    confirmText: "Сохранить таблицу"
    confirmIcon: "save"
    confirmOnEnter: false
    form: editor

    // For tests and the screenshot scenes.
    readonly property alias editor: editor

    SpreadsheetEditorDialogState {
        id: editor
        inputs: dialog.inputs
    }

    ColumnLayout {
        Layout.fillWidth: true
        // With the form's own margins the content is 560 high.
        Layout.preferredHeight: 544
        spacing: CrmTheme.spacing14

        CrmTextField {
            id: titleField
            objectName: "titleField"
            Layout.fillWidth: true
            Layout.topMargin: CrmTheme.spacing4
            label: "Название *"
            text: editor.titleText
            onTextChanged: if (text !== editor.titleText)
                editor.setValue("title", text)
            onAccepted: dialog.confirmed()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: CrmTheme.spacing10

            CrmTextField {
                id: cellField
                objectName: "cellField"
                Layout.preferredWidth: 120
                label: "Ячейка *"
                inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                text: editor.cellText
                onTextChanged: if (text !== editor.cellText)
                    editor.setValue("cell", text)
                onAccepted: valueField.forceActiveFocus(Qt.TabFocusReason)
            }
            CrmTextField {
                id: valueField
                objectName: "valueField"
                Layout.fillWidth: true
                label: "Значение или формула"
                text: editor.valueText
                onTextChanged: if (text !== editor.valueText)
                    editor.setValue("value", text)
                onAccepted: editor.applyCellAndMoveDown()
            }
            CrmIconButton {
                id: applyButton
                objectName: "applyCellButton"
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                iconName: "check"
                iconColor: CrmTheme.onPrimary
                tooltip: "Применить ячейку"
                onClicked: editor.applyCell()
                Keys.onReturnPressed: editor.applyCell()
                Keys.onEnterPressed: editor.applyCell()
                background: Rectangle {
                    radius: CrmTheme.buttonRadius
                    color: CrmTheme.primary
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: "white"
                        opacity: applyButton.down ? 0.16 : applyButton.hovered ? 0.08 : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -CrmTheme.focusRingOffset
                        radius: parent.radius + CrmTheme.focusRingOffset
                        color: "transparent"
                        border.width: 2
                        border.color: CrmTheme.primary
                        visible: applyButton.visualFocus
                    }
                }
            }
        }

        Label {
            objectName: "messageLine"
            Layout.fillWidth: true
            visible: editor.message !== ""
            text: editor.message
            wrapMode: Text.Wrap
            font.pixelSize: CrmTheme.textBody
            color: CrmTheme.error
        }

        Label {
            Layout.fillWidth: true
            text: "Заполненные ячейки"
            font.pixelSize: CrmTheme.textSubtitle
            font.bold: true
            color: CrmTheme.onSurface
            Accessible.role: Accessible.Heading
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: CrmTheme.cardRadius
            color: CrmTheme.surface
            border.width: 1
            border.color: cellList.activeFocus ? CrmTheme.primary : CrmTheme.outline

            ListView {
                id: cellList
                objectName: "cellList"
                anchors.fill: parent
                anchors.margins: CrmTheme.hairline
                clip: true
                model: editor.cells
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: editor.cells.count > 0
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                ScrollBar.vertical: ScrollBar {}
                Keys.onReturnPressed: editor.selectRow(currentIndex)
                Keys.onEnterPressed: editor.selectRow(currentIndex)
                Keys.onSpacePressed: editor.selectRow(currentIndex)
                Accessible.role: Accessible.List
                Accessible.name: "Заполненные ячейки"

                delegate: Item {
                    id: line

                    required property int index
                    required property string coordinate
                    required property string cellText

                    objectName: "cellLine"
                    width: ListView.view.width
                    height: 52
                    Accessible.role: Accessible.ListItem
                    Accessible.name: coordinate + ", " + cellText

                    Rectangle {
                        anchors.fill: parent
                        color: CrmTheme.onSurface
                        opacity: lineTap.pressed ? 0.08 : lineTap.containsMouse ? 0.04 : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: CrmTheme.spacing2
                        radius: CrmTheme.smallRadius
                        color: "transparent"
                        border.width: 2
                        border.color: CrmTheme.primary
                        visible: cellList.activeFocus && cellList.currentIndex === line.index
                    }
                    Column {
                        x: 16
                        width: parent.width - x - 52
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: CrmTheme.hairline
                        Label {
                            width: parent.width
                            text: line.coordinate
                            elide: Text.ElideRight
                            font.pixelSize: CrmTheme.textBodyLarge
                            font.weight: Font.DemiBold
                            color: CrmTheme.onSurface
                        }
                        Label {
                            width: parent.width
                            text: line.cellText
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            font.pixelSize: CrmTheme.textBody
                            color: CrmContextColors.crmMuted
                        }
                    }
                    CrmIcon {
                        x: parent.width - width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "edit"
                        size: 20
                        color: CrmTheme.onSurfaceVariant
                    }
                    CrmDivider {
                        y: parent.height - 1
                        x: 12
                        width: parent.width - 24
                        visible: line.index < editor.cells.count - 1
                    }
                    MouseArea {
                        id: lineTap
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            cellList.currentIndex = line.index;
                            editor.selectRow(line.index);
                        }
                    }
                }
            }

            Label {
                objectName: "cellsEmpty"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: editor.cells.count === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: editor.emptyText
                font.pixelSize: CrmTheme.textBodyLarge
                color: CrmContextColors.crmMuted
            }
        }
    }
}
