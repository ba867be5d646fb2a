pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Реквизиты организации": the five texts of the organization profile. Their initial texts, the
// name's rule and the record answered come from OrganizationProfileDialogState.
FormDialog {
    id: dialog

    title: "Реквизиты организации"
    confirmText: "Сохранить"
    confirmIcon: "save"
    form: profileState

    OrganizationProfileDialogState {
        id: profileState
        inputs: dialog.inputs
    }

    DialogField {
        objectName: "nameField"
        form: profileState
        key: "name"
        Layout.fillWidth: true
        label: "Название *"
    }
    DialogField {
        objectName: "taglineField"
        form: profileState
        key: "tagline"
        Layout.fillWidth: true
        label: "Описание"
    }
    DialogField {
        objectName: "addressField"
        form: profileState
        key: "address"
        Layout.fillWidth: true
        label: "Адрес"
    }
    DialogField {
        objectName: "phoneField"
        form: profileState
        key: "phone"
        Layout.fillWidth: true
        label: "Телефон"
        keyboardType: "phone"
    }
    DialogField {
        objectName: "workHoursField"
        form: profileState
        key: "workHours"
        Layout.fillWidth: true
        label: "Режим работы"
    }
}
