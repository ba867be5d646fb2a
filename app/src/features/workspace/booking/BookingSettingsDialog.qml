pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "Настройки онлайн-записи": the switch, the form's texts, the interval and the horizon, the
// services and the working hours, in one form that scrolls while the buttons stay in view. Every
// rule, text and record lives in BookingSettingsDialogState; this file lays it out. When
// "Сохранить настройки" refuses, the first field with a message scrolls into view and takes the
// focus.
FormDialog {
    id: dialog

    title: "Настройки онлайн-записи"
    formWidth: 760
    confirmText: "Сохранить настройки"
    confirmIcon: "save"

    // For tests and the screenshot scenes.
    readonly property alias settings: settingsState

    onConfirmed: {
        const result = settingsState.save();
        if (result === undefined) {
            reveal(settingsState.firstInvalid);
            return;
        }
        dialog.finished(result);
    }

    // The field named `name` scrolls into view and takes the focus.
    function reveal(name) {
        const item = _find(dialog.contentItem.contentItem, name);
        if (!item)
            return;
        _show(item);
        if (name === "noServices")
            addServiceButton.forceActiveFocus(Qt.OtherFocusReason);
        else if (item.input)
            item.input.forceActiveFocus(Qt.OtherFocusReason);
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

    function _find(item, name) {
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = _find(item.children[i], name);
            if (found)
                return found;
        }
        return null;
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
        Layout.fillWidth: true
        label: "Заголовок *"
        text: settingsState.title.text
        onTextChanged: settingsState.title.text = text
        errorText: settingsState.titleError
    }

    DialogField {
        objectName: "descriptionField"
        Layout.fillWidth: true
        label: "Описание"
        maxLines: 3
        text: settingsState.description.text
        onTextChanged: settingsState.description.text = text
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        DialogField {
            objectName: "addressField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Адрес"
            text: settingsState.address.text
            onTextChanged: settingsState.address.text = text
        }
        DialogField {
            objectName: "phoneField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Телефон"
            keyboardType: "phone"
            text: settingsState.phone.text
            onTextChanged: settingsState.phone.text = text
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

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
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            label: "Дней вперёд *"
            keyboardType: "number"
            text: settingsState.horizon.text
            onTextChanged: settingsState.horizon.text = text
            errorText: settingsState.horizonError
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4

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
                spacing: 6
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
        spacing: 10
        visible: settingsState.services.count > 0

        Repeater {
            model: settingsState.services

            Rectangle {
                id: card

                required property int index
                required property string fieldKey
                required property string name
                required property string duration
                required property string price
                required property bool active
                required property string nameError
                required property string durationError
                required property string priceError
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
                    spacing: 14

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        Switch {
                            objectName: card.fieldKey + "-active"
                            Layout.alignment: Qt.AlignTop
                            checked: card.active
                            onToggled: settingsState.services.setActive(card.index, checked)
                            Accessible.name: "Услуга доступна для записи"
                        }
                        DialogField {
                            objectName: card.fieldKey + "-name"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            label: "Услуга *"
                            text: card.name
                            onTextChanged: settingsState.services.setName(card.index, text)
                            errorText: card.nameError
                        }
                        CrmIconButton {
                            objectName: card.fieldKey + "-delete"
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 2
                            iconName: "trash"
                            tooltip: "Удалить услугу"
                            enabled: card.removable
                            onClicked: settingsState.services.remove(card.index)
                            Keys.onReturnPressed: settingsState.services.remove(card.index)
                            Keys.onEnterPressed: settingsState.services.remove(card.index)
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        DialogField {
                            objectName: card.fieldKey + "-duration"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            label: "Длительность, мин. *"
                            keyboardType: "number"
                            text: card.duration
                            onTextChanged: settingsState.services.setDuration(card.index, text)
                            errorText: card.durationError
                        }
                        DialogField {
                            objectName: card.fieldKey + "-price"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            label: "Цена, ₽ *"
                            keyboardType: "decimal"
                            text: card.price
                            onTextChanged: settingsState.services.setPrice(card.index, text)
                            errorText: card.priceError
                        }
                    }
                }
            }
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: "Рабочее время"
        font.pixelSize: CrmTheme.textTitle
        font.bold: true
        color: CrmTheme.onSurface
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: settingsState.schedule

            RowLayout {
                id: dayRow

                required property int index
                required property string fieldKey
                required property string day
                required property bool dayEnabled
                required property string start
                required property string end
                required property string startError
                required property string endError

                objectName: "scheduleRow"
                Layout.fillWidth: true
                spacing: 12

                CheckBox {
                    objectName: dayRow.fieldKey + "-enabled"
                    Layout.preferredWidth: 96
                    Layout.alignment: Qt.AlignTop
                    text: dayRow.day
                    checked: dayRow.dayEnabled
                    onToggled: settingsState.schedule.setEnabled(dayRow.index, checked)
                    font.family: CrmTheme.fontFamily
                    font.pixelSize: CrmTheme.textBodyLarge
                }
                DialogField {
                    objectName: dayRow.fieldKey + "-start"
                    Layout.preferredWidth: 150
                    Layout.alignment: Qt.AlignTop
                    label: "С"
                    enabled: dayRow.dayEnabled
                    text: dayRow.start
                    onTextChanged: settingsState.schedule.setStart(dayRow.index, text)
                    errorText: dayRow.startError
                }
                DialogField {
                    objectName: dayRow.fieldKey + "-end"
                    Layout.preferredWidth: 150
                    Layout.alignment: Qt.AlignTop
                    label: "До"
                    enabled: dayRow.dayEnabled
                    text: dayRow.end
                    onTextChanged: settingsState.schedule.setEnd(dayRow.index, text)
                    errorText: dayRow.endError
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
