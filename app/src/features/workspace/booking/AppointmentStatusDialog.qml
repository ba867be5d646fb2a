pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Статус онлайн-записи": one drop-down of the four statuses, starting at the current one.
// "Сохранить" answers with the chosen key, which may be the current one.
FormDialog {
    id: dialog

    title: "Статус онлайн-записи"
    formWidth: 420
    confirmText: "Сохранить"
    confirmIcon: "save"
    form: statusState

    AppointmentStatusDialogState {
        id: statusState
        inputs: dialog.inputs
    }

    ChoiceField {
        id: status
        objectName: "statusField"
        Layout.fillWidth: true
        Layout.topMargin: CrmTheme.spacing6
        label: "Статус"
        model: statusState.statusLabels
        currentIndex: statusState.statusIndex
        displayText: statusState.statusText
        onActivated: index => statusState.statusIndex = index
    }
}
