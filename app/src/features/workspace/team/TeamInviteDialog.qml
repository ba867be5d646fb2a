import QtQuick
import QtQuick.Layouts
import Velmora

// "Пригласить сотрудника": the e-mail, focused on open, and the role, "Менеджер" at first. The
// choice of roles and the record come from TeamInviteDialogState.
FormDialog {
    id: dialog

    title: "Пригласить сотрудника"
    formWidth: 480
    confirmText: "Пригласить"
    confirmIcon: "addPerson"

    onConfirmed: {
        if (!validateFields())
            return;
        const record = inviteState.result(emailField.text, roleField.currentIndex);
        if (record !== undefined)
            dialog.finished(record);
    }

    TeamInviteDialogState {
        id: inviteState
    }

    TeamEmailField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
    }
    ChoiceField {
        id: roleField
        objectName: "roleField"
        Layout.fillWidth: true
        label: "Роль *"
        model: inviteState.roleLabels
        currentIndex: inviteState.initialRoleIndex
    }
}
