import QtQuick
import QtQuick.Layouts
import Velmora

// "Сотрудник": the name, e-mail and phone; the role and "Доступ сотрудника" only when the
// member's access may be changed; "Текущий пароль *" while users change their own sign-in e-mail. Initial values, rules and the changes object come from
// TeamMemberDialogState.
FormDialog {
    id: dialog

    title: "Сотрудник"
    formWidth: 540
    confirmText: "Сохранить сотрудника"

    onConfirmed: {
        if (!validateFields())
            return;
        const changes = memberState.result(nameField.text, emailField.text, phoneField.text,
                                           roleField.currentIndex, accessField.checked, passwordField.text);
        if (changes !== undefined)
            dialog.finished(changes);
    }

    TeamMemberDialogState {
        id: memberState
        inputs: dialog.inputs
    }

    DialogField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "Имя *"
        minimumLength: memberState.nameMinimumLength
    }
    TeamEmailField {
        id: emailField
        objectName: "emailField"
        Layout.fillWidth: true
    }
    // Asked for only while users change their own sign-in e-mail: the server wants proof that the
    // account's owner, not just someone at an unlocked computer, moves it.
    DialogField {
        id: passwordField
        objectName: "currentPasswordField"
        Layout.fillWidth: true
        visible: memberState.needsCurrentPassword(emailField.text)
        label: "Текущий пароль *"
        hint: "Нужен, чтобы сменить email для входа"
        concealed: true

        function validate() {
            errorText = memberState.currentPasswordError(emailField.text, text);
            return errorText === "";
        }
    }
    DialogField {
        id: phoneField
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "Телефон"
        keyboardType: "phone"
    }
    TeamRoleField {
        id: roleField
        objectName: "roleField"
        Layout.fillWidth: true
        visible: memberState.canChangeAccess
        model: memberState.roleLabels
        fallbackText: memberState.roleText
    }
    TeamSwitchField {
        id: accessField
        objectName: "accessField"
        Layout.fillWidth: true
        visible: memberState.canChangeAccess
        title: "Доступ сотрудника"
        subtitle: memberState.accessText(checked)
    }

    // Set once, when the dialog opens; the user owns them from then on.
    Component.onCompleted: {
        nameField.text = memberState.name;
        emailField.text = memberState.email;
        phoneField.text = memberState.phone;
        roleField.currentIndex = memberState.roleIndex;
        accessField.checked = memberState.active;
    }
}
