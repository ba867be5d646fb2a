pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The sign-in and sign-up form card. It shows the page's state and forwards the user's actions;
// the rules live in AuthPageState.
Rectangle {
    id: card

    // The room around the form: the card's own layout dimension.
    readonly property int inset: 34

    required property AuthPageState form

    signal forgotPassword

    readonly property bool registration: form.mode === AuthPageState.Registration

    implicitWidth: 460
    implicitHeight: content.implicitHeight + 2 * inset
    color: CrmTheme.surface
    radius: CrmTheme.dialogRadius
    border.width: 1
    border.color: CrmTheme.outline

    function focusEmail() {
        emailField.forceActiveFocus();
    }

    function submit() {
        if (!form.busy)
            form.submit();
    }

    CrmShadow {
        z: -1
        anchors.fill: parent
        radius: card.radius
        blur: 48
        offsetY: 18
        color: Qt.rgba(0x3D / 255, 0x2E / 255, 0x4C / 255, CrmTheme.isDark ? 0.30 : 0.10)
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: card.inset
        spacing: 0

        Rectangle {
            implicitWidth: 48
            implicitHeight: 48
            radius: CrmTheme.tileRadius
            color: CrmTheme.primaryContainer

            CrmIcon {
                anchors.centerIn: parent
                icon: "group"
                size: 25
                color: CrmTheme.primary
            }
        }

        Label {
            objectName: "authTitle"
            Layout.topMargin: CrmTheme.spacing14
            Layout.fillWidth: true
            text: card.registration ? "Создание аккаунта" : "Вход в CRM"
            font.pixelSize: CrmTheme.textDisplay
            font.bold: true
            color: CrmTheme.onSurface
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.topMargin: CrmTheme.spacing6
            Layout.fillWidth: true
            text: card.registration ? "После регистрации создадим отдельную CRM" : "Продолжите работу со своим сервисом"
            lineHeightMode: Text.FixedHeight
            lineHeight: 21
            font.pixelSize: CrmTheme.textBodyLarge
            color: CrmContextColors.crmMuted
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.topMargin: CrmTheme.spacing16
            Layout.fillWidth: true
            visible: card.form.notice !== ""
            implicitHeight: noticeRow.implicitHeight + 20
            radius: CrmTheme.controlRadius
            color: CrmTheme.primaryContainer
            Accessible.role: Accessible.AlertMessage
            Accessible.name: card.form.notice

            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: CrmTheme.spacing10
                anchors.leftMargin: CrmTheme.spacing12
                anchors.rightMargin: CrmTheme.spacing12
                spacing: CrmTheme.spacing10

                CrmIcon {
                    Layout.alignment: Qt.AlignTop
                    icon: "cloudOff"
                    size: 17
                    color: CrmTheme.primary
                }
                Label {
                    objectName: "signOutNotice"
                    Layout.fillWidth: true
                    text: card.form.notice
                    font.pixelSize: CrmTheme.textCaption
                    color: CrmTheme.onPrimaryContainer
                    wrapMode: Text.Wrap
                }
            }
        }

        ModeSwitch {
            objectName: "modeSwitch"
            Layout.topMargin: CrmTheme.spacing20
            Layout.fillWidth: true
            mode: card.form.mode
            onModeChosen: mode => card.form.setMode(mode)
        }

        FieldLabel {
            Layout.topMargin: CrmTheme.spacing18
            visible: card.registration
            text: "Ваше имя"
        }
        CrmTextField {
            id: nameField
            objectName: "nameField"
            Layout.topMargin: CrmTheme.spacing6
            Layout.fillWidth: true
            visible: card.registration
            placeholderText: "Александр"
            autofillHint: "name"
            Accessible.name: "Ваше имя"
            text: card.form.name
            errorText: card.form.nameError
            onTextEdited: card.form.name = text
            onSubmitted: card.submit()
        }

        FieldLabel {
            Layout.topMargin: card.registration ? CrmTheme.spacing10 : CrmTheme.spacing18
            text: "Email"
        }
        CrmTextField {
            id: emailField
            objectName: "emailField"
            Layout.topMargin: CrmTheme.spacing6
            Layout.fillWidth: true
            placeholderText: "name@example.com"
            autofillHint: "email"
            Accessible.name: "Email"
            text: card.form.email
            errorText: card.form.emailError
            onTextEdited: card.form.email = text
            onSubmitted: card.submit()
        }

        FieldLabel {
            Layout.topMargin: card.registration ? CrmTheme.spacing10 : CrmTheme.spacing14
            text: "Пароль"
        }
        CrmTextField {
            id: passwordField
            objectName: "passwordField"
            Layout.topMargin: CrmTheme.spacing6
            Layout.fillWidth: true
            placeholderText: card.registration ? "Минимум 8 символов" : "Ваш пароль"
            autofillHint: card.registration ? "newPassword" : "password"
            Accessible.name: "Пароль"
            echoMode: card.form.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            text: card.form.password
            errorText: card.form.passwordError
            onTextEdited: card.form.password = text
            onSubmitted: card.submit()
            trailing: CrmIconButton {
                objectName: "passwordVisibilityButton"
                implicitWidth: 38
                implicitHeight: 38
                iconName: card.form.hidden ? "visibility" : "visibilityOff"
                iconSize: 20
                tooltip: card.form.hidden ? "Показать пароль" : "Скрыть пароль"
                onClicked: card.form.toggleHidden()
            }
        }

        CrmTextButton {
            objectName: "forgotPasswordButton"
            Layout.topMargin: CrmTheme.spacing6
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: -CrmTheme.spacing8
            visible: !card.registration
            text: "Забыли пароль?"
            onClicked: card.forgotPassword()
        }

        FieldLabel {
            Layout.topMargin: CrmTheme.spacing10
            visible: card.registration
            text: "Повторите пароль"
        }
        CrmTextField {
            id: confirmationField
            objectName: "confirmationField"
            Layout.topMargin: CrmTheme.spacing6
            Layout.fillWidth: true
            visible: card.registration
            placeholderText: "Ещё раз"
            autofillHint: "newPassword"
            Accessible.name: "Повторите пароль"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            text: card.form.confirmation
            errorText: card.form.confirmationError
            onTextEdited: card.form.confirmation = text
            onSubmitted: card.submit()
        }

        Rectangle {
            objectName: "errorBox"
            Layout.topMargin: card.registration ? CrmTheme.spacing14 : CrmTheme.spacing8
            Layout.fillWidth: true
            visible: card.form.error !== ""
            implicitHeight: errorRow.implicitHeight + 20
            radius: CrmTheme.controlRadius
            color: CrmTheme.errorContainer
            border.width: 1
            border.color: Qt.alpha(CrmTheme.error, 0.28)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: card.form.error

            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.leftMargin: CrmTheme.spacing12
                anchors.rightMargin: CrmTheme.spacing12
                anchors.topMargin: CrmTheme.spacing10
                anchors.bottomMargin: CrmTheme.spacing10
                spacing: CrmTheme.spacing10

                CrmIcon {
                    Layout.alignment: Qt.AlignTop
                    icon: "lock"
                    size: 17
                    color: CrmTheme.error
                }
                Label {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    text: card.form.error
                    font.pixelSize: CrmTheme.textCaption
                    color: CrmTheme.error
                    wrapMode: Text.Wrap
                }
            }
        }

        CrmButton {
            objectName: "submitButton"
            Layout.topMargin: card.registration ? CrmTheme.spacing16 : CrmTheme.spacing18
            Layout.fillWidth: true
            implicitHeight: 46
            text: card.registration ? "Создать аккаунт" : "Войти в CRM"
            busy: card.form.busy
            enabled: !card.form.busy
            onClicked: card.submit()
        }

        Label {
            Layout.topMargin: CrmTheme.spacing12
            Layout.fillWidth: true
            text: "Регистрируясь, вы соглашаетесь с обработкой данных для работы CRM."
            font.pixelSize: CrmTheme.textTiny
            lineHeightMode: Text.FixedHeight
            lineHeight: 15
            color: CrmContextColors.crmMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
