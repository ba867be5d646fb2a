pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Пригласить сотрудника": the e-mail, focused on open, and the role, "Менеджер" at first. The
// values, the e-mail's rule and the record are TeamInviteDialogState's.
FormDialog {
    id: dialog

    title: "Пригласить сотрудника"
    formWidth: 480
    confirmText: "Пригласить"
    confirmIcon: "addPerson"
    form: inviteState

    TeamInviteDialogState {
        id: inviteState
        inputs: dialog.inputs
    }

    TeamEmailField {
        objectName: "emailField"
        form: inviteState
        key: "email"
        Layout.fillWidth: true
    }
    ChoiceField {
        objectName: "roleField"
        Layout.fillWidth: true
        label: "Роль *"
        model: inviteState.roleLabels
        currentIndex: inviteState.roleIndex
        fallbackText: inviteState.roleText
        onActivated: index => inviteState.chooseRole(index)
    }
}
