import QtQuick
import QtQuick.Layouts
import Velmora

// Asks for one name: its title, label and initial text come with the request. Enter or
// "Сохранить" closes with the trimmed name when NameDialogState accepts it.
FormDialog {
    id: dialog

    title: nameState.title
    formWidth: 420
    confirmText: "Сохранить"
    confirmIcon: "save"

    onConfirmed: {
        nameField.errorText = nameState.check(nameField.text);
        if (nameField.errorText !== "") {
            nameField.input.forceActiveFocus(Qt.OtherFocusReason);
            return;
        }
        dialog.finished(nameState.result(nameField.text));
    }

    NameDialogState {
        id: nameState
        inputs: dialog.inputs
    }

    DialogField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: nameState.label
    }

    // Set once, when the dialog opens; typing owns the text from then on.
    Component.onCompleted: nameField.text = nameState.initialText
}
