pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Сотрудник": the name, e-mail and phone; the role and "Доступ сотрудника" only when the
// member's access may be changed; "Текущий пароль *" while users change their own sign-in e-mail.
// The values, rules and the changes object are TeamMemberDialogState's.
FormDialog {
    id: dialog

    title: "Сотрудник"
    formWidth: 540
    confirmText: "Сохранить сотрудника"
    form: memberState

    TeamMemberDialogState {
        id: memberState
        inputs: dialog.inputs
    }

    DialogField {
        objectName: "nameField"
        form: memberState
        key: "name"
        Layout.fillWidth: true
        label: "Имя *"
    }
    TeamEmailField {
        id: emailField
        objectName: "emailField"
        form: memberState
        key: "email"
        Layout.fillWidth: true
    }
    // Asked for only while users change their own sign-in e-mail: the server wants proof that the
    // account's owner, not just someone at an unlocked computer, moves it.
    DialogField {
        objectName: "currentPasswordField"
        form: memberState
        key: "currentPassword"
        Layout.fillWidth: true
        visible: memberState.needsCurrentPassword(emailField.text)
        label: "Текущий пароль *"
        hint: "Нужен, чтобы сменить email для входа"
        concealed: true
    }
    DialogField {
        objectName: "phoneField"
        form: memberState
        key: "phone"
        Layout.fillWidth: true
        label: "Телефон"
        keyboardType: "phone"
    }
    ChoiceField {
        objectName: "roleField"
        Layout.fillWidth: true
        label: "Роль *"
        visible: memberState.canChangeAccess
        model: memberState.roleLabels
        currentIndex: memberState.roleIndex
        fallbackText: memberState.roleText
        onActivated: index => memberState.chooseRole(index)
    }
    TeamSwitchField {
        objectName: "accessField"
        Layout.fillWidth: true
        visible: memberState.canChangeAccess
        title: "Доступ сотрудника"
        subtitle: memberState.accessText
        checked: memberState.active
        onToggled: memberState.setActive(checked)
    }
}
