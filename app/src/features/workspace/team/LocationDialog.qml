pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Новый филиал" or "Филиал": the branch's four texts, of which only the name is checked, and when
// editing the switch "Филиал активен". The values, the name's rule and the record are
// LocationDialogState's.
FormDialog {
    id: dialog

    title: locationState.title
    formWidth: 540
    confirmText: locationState.confirmText
    confirmIcon: locationState.editing ? "save" : "addBusiness"
    form: locationState

    LocationDialogState {
        id: locationState
        inputs: dialog.inputs
    }

    DialogField {
        objectName: "nameField"
        form: locationState
        key: "name"
        Layout.fillWidth: true
        label: "Название *"
    }
    DialogField {
        objectName: "addressField"
        form: locationState
        key: "address"
        Layout.fillWidth: true
        label: "Адрес"
    }
    DialogField {
        objectName: "phoneField"
        form: locationState
        key: "phone"
        Layout.fillWidth: true
        label: "Телефон"
        keyboardType: "phone"
    }
    DialogField {
        objectName: "workHoursField"
        form: locationState
        key: "workHours"
        Layout.fillWidth: true
        label: "Режим работы"
    }
    TeamSwitchField {
        objectName: "activeField"
        Layout.fillWidth: true
        visible: locationState.editing
        title: "Филиал активен"
        checked: locationState.active
        onToggled: locationState.setActive(checked)
    }
}
