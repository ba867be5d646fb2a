pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "Забыли пароль?": asks the server to mail a password-change link, then tells the user to
// check the mailbox. Clicking outside or Escape closes it like "Отмена", also while the request
// runs; whatever the request brings afterwards is ignored.
Dialog {
    id: dialog

    required property CrmApi api
    property string initialEmail

    readonly property alias form: reset

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: CrmScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: CrmTheme.spacing28
    topPadding: CrmTheme.spacing26
    bottomPadding: CrmTheme.spacing22
    font.family: CrmTheme.fontFamily

    onOpened: if (!reset.sent)
        emailField.forceActiveFocus()
    onAboutToHide: reset.dismiss()

    PasswordResetDialogState {
        id: reset
        api: dialog.api
        Component.onCompleted: email = dialog.initialEmail
    }

    background: Rectangle {
        color: CrmTheme.surface
        radius: CrmTheme.dialogRadius
        border.width: 1
        border.color: CrmTheme.outline

        CrmShadow {
            z: -1
            anchors.fill: parent
            radius: CrmTheme.dialogRadius
            blur: 48
            offsetY: 16
            color: CrmTheme.dialogShadow
        }
    }

    header: null
    footer: null

    contentItem: ColumnLayout {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: reset.sent ? "Проверьте почту" : "Восстановление пароля"

        CrmIcon {
            objectName: "resetIcon"
            Layout.alignment: Qt.AlignHCenter
            icon: reset.sent ? "mailRead" : "lockReset"
            size: 28
            color: CrmTheme.primary
        }
        Label {
            objectName: "resetTitle"
            Layout.topMargin: CrmTheme.spacing14
            Layout.alignment: Qt.AlignHCenter
            text: reset.sent ? "Проверьте почту" : "Восстановление пароля"
            font.pixelSize: CrmTheme.textHeadline
            font.bold: true
            color: CrmTheme.onSurface
            Accessible.role: Accessible.Heading
        }

        // Before sending.
        ColumnLayout {
            Layout.topMargin: CrmTheme.spacing16
            Layout.preferredWidth: 390
            visible: !reset.sent
            spacing: 0

            Label {
                Layout.fillWidth: true
                text: "Укажите email, который используется для входа."
                font.pixelSize: CrmTheme.textBodyLarge
                color: CrmTheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            CrmTextField {
                id: emailField
                objectName: "resetEmailField"
                Layout.topMargin: CrmTheme.spacing18
                Layout.fillWidth: true
                label: "Email *"
                autofillHint: "email"
                text: reset.email
                errorText: reset.emailError
                onTextEdited: reset.email = text
                onSubmitted: if (!reset.busy)
                    reset.submit()
            }
            Label {
                objectName: "resetError"
                Layout.topMargin: CrmTheme.spacing10
                Layout.fillWidth: true
                visible: reset.error !== ""
                text: reset.error
                font.pixelSize: CrmTheme.textBody
                color: CrmTheme.error
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            RowLayout {
                Layout.topMargin: CrmTheme.spacing24
                Layout.fillWidth: true
                spacing: CrmTheme.spacing10

                Item {
                    Layout.fillWidth: true
                }
                CrmOutlinedButton {
                    objectName: "resetCancel"
                    text: "Отмена"
                    enabled: !reset.busy
                    onClicked: dialog.close()
                }
                CrmButton {
                    objectName: "resetSubmit"
                    text: reset.busy ? "Отправляем..." : "Отправить ссылку"
                    enabled: !reset.busy
                    onClicked: reset.submit()
                }
            }
        }

        // After sending.
        ColumnLayout {
            Layout.topMargin: CrmTheme.spacing14
            Layout.preferredWidth: 390
            visible: reset.sent
            spacing: 0

            Label {
                objectName: "resetSentText"
                Layout.fillWidth: true
                text: "Если аккаунт существует, мы отправили ссылку для смены пароля."
                font.pixelSize: CrmTheme.textBodyLarge
                color: CrmTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.topMargin: CrmTheme.spacing24
                Layout.fillWidth: true

                Item {
                    Layout.fillWidth: true
                }
                CrmButton {
                    id: understood
                    objectName: "resetDone"
                    text: "Понятно"
                    onClicked: dialog.close()
                }
            }
        }
    }

    Connections {
        target: reset
        function onSentChanged() {
            if (reset.sent)
                understood.forceActiveFocus();
        }
    }
}
