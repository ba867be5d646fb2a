import QtQuick
import QtQuick.Layouts
import Velmora

// "Новый филиал" or "Филиал": the branch's four texts, of which only the name is checked, and when
// editing the switch "Филиал активен". Initial values and the record come from
// LocationDialogState.
FormDialog {
    id: dialog

    title: locationState.title
    formWidth: 540
    confirmText: locationState.confirmText
    confirmIcon: locationState.editing ? "save" : "addBusiness"

    onConfirmed: {
        if (!validateFields())
            return;
        const record = locationState.result(nameField.text, addressField.text, phoneField.text,
                                            workHoursField.text, activeField.checked);
        if (record !== undefined)
            dialog.finished(record);
    }

    LocationDialogState {
        id: locationState
        inputs: dialog.inputs
    }

    DialogField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "Название *"
        minimumLength: locationState.nameMinimumLength
    }
    DialogField {
        id: addressField
        objectName: "addressField"
        Layout.fillWidth: true
        label: "Адрес"
    }
    DialogField {
        id: phoneField
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "Телефон"
        keyboardType: "phone"
    }
    DialogField {
        id: workHoursField
        objectName: "workHoursField"
        Layout.fillWidth: true
        label: "Режим работы"
    }
    TeamSwitchField {
        id: activeField
        objectName: "activeField"
        Layout.fillWidth: true
        visible: locationState.editing
        title: "Филиал активен"
    }

    Component.onCompleted: {
        nameField.text = locationState.name;
        addressField.text = locationState.address;
        phoneField.text = locationState.phone;
        workHoursField.text = locationState.workHours;
        activeField.checked = locationState.active;
    }
}
