pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "Настройки онлайн-записи": the switch, the form's texts, the interval and the horizon, the
// services and the working hours, in one form that scrolls while the buttons stay in view. Every
// value, rule, message and the answer live in BookingSettingsDialogState; this file lays it out.
// When "Сохранить настройки" is refused, the first field with a message, in the order the form
// shows them, scrolls into view and takes the focus.
FormDialog {
    id: dialog

    title: "Настройки онлайн-записи"
    formWidth: 760
    confirmText: "Сохранить настройки"
    confirmIcon: "save"
    form: settingsState

    // For tests and the screenshot scenes.
    readonly property alias settings: settingsState

    // The form's own check focuses the first failing field in the order the fields were made,
    // where a service added later comes after the working hours: once it is done, the field the
    // state names first in the order the form shows them takes over.
    onConfirmed: Qt.callLater(() => dialog.reveal(settingsState.firstInvalid))

    // The field of the state's `key` scrolls into view and takes the focus; for the missing
    // services, their message does and "Добавить услугу" takes the focus.
    function reveal(key) {
        if (key === "")
            return;
        if (key === "services") {
            _show(noServicesLabel);
            addServiceButton.forceActiveFocus(Qt.OtherFocusReason);
            return;
        }
        focusField(key);
    }

    // Scrolls the form as little as needed for `item` to lie wholly in view.
    function _show(item) {
        const scroller = dialog.contentItem;
        const y = item.mapToItem(scroller.contentItem, 0, 0).y;
        const bottom = scroller.contentHeight - scroller.height;
        if (y < scroller.contentY + 8)
            scroller.contentY = Math.max(0, Math.min(y - 12, bottom));
        else if (y + item.height > scroller.contentY + scroller.height - 8)
            scroller.contentY = Math.max(0, Math.min(y + item.height - scroller.height + 12, bottom));
    }

    // Whatever takes the keyboard focus inside the form (by Tab or otherwise) comes into view.
    readonly property Item _focused: dialog.contentItem.Window.activeFocusItem
    on_FocusedChanged: {
        const form = dialog.contentItem.contentItem;
        for (let item = _focused; item; item = item.parent) {
            if (item === form) {
                _show(_focused);
                return;
            }
        }
    }

    // The title takes the focus first: typing is what the dialog is opened for.
    onOpened: titleField.input.forceActiveFocus(Qt.TabFocusReason)

    // The content is at most 650 high; the rest scrolls under the fixed buttons.
    Binding {
        target: dialog.contentItem
        property: "implicitHeight"
        value: Math.min(dialog.contentItem.contentHeight, 650)
    }

    BookingSettingsDialogState {
        id: settingsState
        inputs: dialog.inputs
    }

    Switch {
        id: enabledSwitch
        objectName: "enabledSwitch"
        Layout.fillWidth: true
        text: "Публичная запись включена"
        checked: settingsState.enabled
        onToggled: settingsState.enabled = checked
        font.family: CrmTheme.fontFamily
        font.pixelSize: CrmTheme.textBodyLarge
    }

    DialogField {
        id: titleField
        objectName: "titleField"
        form: settingsState
        key: "title"
        Layout.fillWidth: true
        label: "Заголовок *"
    }

    DialogField {
        objectName: "descriptionField"
        form: settingsState
        key: "description"
        Layout.fillWidth: true
        label: "Описание"
        maxLines: 3
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing12

        DialogField {
            objectName: "addressField"
            form: settingsState
            key: "address"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Адрес"
        }
        DialogField {
            objectName: "phoneField"
            form: settingsState
            key: "phone"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Телефон"
            keyboardType: "phone"
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing12

        ChoiceField {
            objectName: "intervalField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Интервал записи *"
            model: settingsState.intervalLabels
            currentIndex: settingsState.intervalIndex
            onActivated: index => settingsState.intervalIndex = index
        }
        DialogField {
            objectName: "horizonField"
            form: settingsState
            key: "horizon"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Дней вперёд *"
            keyboardType: "number"
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: CrmTheme.spacing4

        Label {
            Layout.fillWidth: true
            text: "Услуги для записи"
            font.pixelSize: CrmTheme.textTitle
            font.bold: true
            color: CrmTheme.onSurface
            Accessible.role: Accessible.Heading
        }
        CrmTextButton {
            id: addServiceButton
            objectName: "addServiceButton"
            text: "Добавить услугу"
            font.pixelSize: CrmTheme.textBody
            onClicked: {
                const key = settingsState.addService();
                // The new card is the last one; it comes into view with its name field focused.
                Qt.callLater(() => dialog.reveal(key + "-name"));
            }
            contentItem: Row {
                spacing: CrmTheme.spacing6
                CrmIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "plus"
                    size: 18
                    color: CrmTheme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: addServiceButton.text
                    font: addServiceButton.font
                    color: CrmTheme.primary
                }
            }
        }
    }

    Label {
        id: noServicesLabel
        objectName: "noServices"
        Layout.fillWidth: true
        visible: settingsState.services.count === 0
        text: settingsState.noServicesText
        wrapMode: Text.Wrap
        font.pixelSize: CrmTheme.textBody
        color: CrmTheme.error
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing10
        visible: settingsState.services.count > 0

        Repeater {
            model: settingsState.services

            Rectangle {
                id: card

                required property int index
                required property string fieldKey
                required property bool active
                required property bool removable

                objectName: "serviceCard"
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 28
                radius: CrmTheme.cardRadius
                color: CrmContextColors.crmSoftSurface
                border.width: 1
                border.color: CrmTheme.outline

                ColumnLayout {
                    id: cardColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: CrmTheme.spacing14

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: CrmTheme.spacing8

                        Switch {
                            objectName: card.fieldKey + "-active"
                            Layout.alignment: Qt.AlignTop
                            checked: card.active
                            onToggled: settingsState.setServiceActive(card.index, checked)
                            Accessible.name: "Услуга доступна для записи"
                        }
                        DialogField {
                            objectName: card.fieldKey + "-name"
                            form: settingsState
                            key: card.fieldKey + "-name"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "Услуга *"
                        }
                        CrmIconButton {
                            objectName: card.fieldKey + "-delete"
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: CrmTheme.spacing2
                            iconName: "trash"
                            tooltip: "Удалить услугу"
                            enabled: card.removable
                            onClicked: settingsState.removeService(card.index)
                            Keys.onReturnPressed: settingsState.removeService(card.index)
                            Keys.onEnterPressed: settingsState.removeService(card.index)
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: CrmTheme.spacing12

                        DialogField {
                            objectName: card.fieldKey + "-duration"
                            form: settingsState
                            key: card.fieldKey + "-duration"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            label: "Длительность, мин. *"
                            keyboardType: "number"
                        }
                        DialogField {
                            objectName: card.fieldKey + "-price"
                            form: settingsState
                            key: card.fieldKey + "-price"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            label: "Цена, ₽ *"
                            keyboardType: "decimal"
                        }
                    }
                }
            }
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: CrmTheme.spacing4
        text: "Рабочее время"
        font.pixelSize: CrmTheme.textTitle
        font.bold: true
        color: CrmTheme.onSurface
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing8

        Repeater {
            model: settingsState.schedule

            RowLayout {
                id: dayRow

                required property int index
                required property string fieldKey
                required property string day
                required property bool dayEnabled

                objectName: "scheduleRow"
                Layout.fillWidth: true
                spacing: CrmTheme.spacing12

                CheckBox {
                    objectName: dayRow.fieldKey + "-enabled"
                    Layout.preferredWidth: 96
                    Layout.alignment: Qt.AlignTop
                    text: dayRow.day
                    checked: dayRow.dayEnabled
                    onToggled: settingsState.setDayEnabled(dayRow.index, checked)
                    font.family: CrmTheme.fontFamily
                    font.pixelSize: CrmTheme.textBodyLarge
                }
                DialogField {
                    objectName: dayRow.fieldKey + "-start"
                    form: settingsState
                    key: dayRow.fieldKey + "-start"
                    Layout.preferredWidth: 150
                    Layout.alignment: Qt.AlignTop
                    label: "С"
                    enabled: dayRow.dayEnabled
                }
                DialogField {
                    objectName: dayRow.fieldKey + "-end"
                    form: settingsState
                    key: dayRow.fieldKey + "-end"
                    Layout.preferredWidth: 150
                    Layout.alignment: Qt.AlignTop
                    label: "До"
                    enabled: dayRow.dayEnabled
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
