import QtQuick
import QtQuick.Layouts
import Velmora

// "Реквизиты организации": the five texts of the organization profile. The initial texts, the
// name's rule and the record come from OrganizationProfileDialogState.
FormDialog {
    id: dialog

    title: "Реквизиты организации"
    confirmText: "Сохранить"
    confirmIcon: "save"

    onConfirmed: {
        if (!validateFields())
            return;
        dialog.finished(profileState.result(nameField.text, taglineField.text, addressField.text,
                                            phoneField.text, workHoursField.text));
    }

    OrganizationProfileDialogState {
        id: profileState
        inputs: dialog.inputs
    }

    DialogField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "Название *"
        minimumLength: profileState.nameMinimumLength
    }
    DialogField {
        id: taglineField
        objectName: "taglineField"
        Layout.fillWidth: true
        label: "Описание"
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

    // The texts are set once, when the dialog opens; typing owns them from then on.
    Component.onCompleted: {
        nameField.text = profileState.name;
        taglineField.text = profileState.tagline;
        addressField.text = profileState.address;
        phoneField.text = profileState.phone;
        workHoursField.text = profileState.workHours;
    }
}
