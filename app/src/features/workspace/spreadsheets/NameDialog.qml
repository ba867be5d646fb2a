pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// Asks for one name: its title, label and initial text come with the request. Enter or
// "Сохранить" answers with the trimmed name once NameDialogState accepts it.
FormDialog {
    id: dialog

    title: nameState.title
    formWidth: 420
    confirmText: "Сохранить"
    confirmIcon: "save"
    form: nameState

    NameDialogState {
        id: nameState
        inputs: dialog.inputs
    }

    DialogField {
        objectName: "nameField"
        form: nameState
        key: "name"
        Layout.fillWidth: true
        label: nameState.label
    }
}
