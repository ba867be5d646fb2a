pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The offer of a newer release. A mandatory one has no "Позже" and closes neither by Escape nor by
// a click outside; it stays until the app ends.
Dialog {
    id: dialog

    required property UpdateDialogState offer

    objectName: "updateDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // The theme's scrim, as behind every other dialog, not the style's light veil.
    Overlay.modal: CrmScrim {}
    closePolicy: dialog.offer.mandatory ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: CrmTheme.spacing28
    topPadding: CrmTheme.spacing26
    bottomPadding: CrmTheme.spacing22
    font.family: CrmTheme.fontFamily

    Component.onCompleted: open()
    onOpened: install.forceActiveFocus()

    Connections {
        target: dialog.offer
        function onCloseRequested() {
            dialog.close();
        }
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
        Accessible.name: dialog.offer.title

        CrmIcon {
            Layout.alignment: Qt.AlignHCenter
            icon: "systemUpdate"
            size: 32
            color: CrmTheme.primary
        }
        Label {
            objectName: "updateTitle"
            Layout.topMargin: CrmTheme.spacing14
            Layout.alignment: Qt.AlignHCenter
            text: dialog.offer.title
            font.pixelSize: CrmTheme.textHeadline
            font.bold: true
            color: CrmTheme.onSurface
            Accessible.role: Accessible.Heading
        }
        Label {
            objectName: "updateMessage"
            Layout.topMargin: CrmTheme.spacing10
            Layout.preferredWidth: 400
            text: dialog.offer.message
            font.pixelSize: CrmTheme.textBodyLarge
            color: CrmTheme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "updateNotes"
            Layout.topMargin: CrmTheme.spacing12
            Layout.preferredWidth: 400
            visible: dialog.offer.notes !== ""
            text: dialog.offer.notes
            textFormat: Text.PlainText
            font.pixelSize: CrmTheme.textBodyLarge
            color: CrmTheme.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "updateError"
            Layout.topMargin: CrmTheme.spacing12
            Layout.preferredWidth: 400
            visible: dialog.offer.errorText !== ""
            text: dialog.offer.errorText
            textFormat: Text.PlainText
            font.pixelSize: CrmTheme.textBody
            color: CrmTheme.error
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        ColumnLayout {
            objectName: "updateProgress"
            Layout.topMargin: CrmTheme.spacing16
            Layout.preferredWidth: 400
            visible: dialog.offer.installing
            spacing: CrmTheme.spacing6
            Accessible.role: Accessible.ProgressBar
            Accessible.name: dialog.offer.progressText

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 6
                radius: height / 2
                color: CrmTheme.outlineVariant

                Rectangle {
                    objectName: "updateProgressFill"
                    width: parent.width * Math.min(1, Math.max(0, dialog.offer.progress))
                    height: parent.height
                    radius: parent.radius
                    color: CrmTheme.primary
                }
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: dialog.offer.progressText
                font.pixelSize: CrmTheme.textCaption
                color: CrmTheme.onSurfaceVariant
            }
        }
        RowLayout {
            Layout.topMargin: CrmTheme.spacing24
            Layout.fillWidth: true
            spacing: CrmTheme.spacing10

            Item {
                Layout.fillWidth: true
            }
            CrmTextButton {
                objectName: "updateLater"
                visible: !dialog.offer.mandatory
                text: "Позже"
                enabled: !dialog.offer.installing
                onClicked: dialog.close()
            }
            CrmButton {
                id: install
                objectName: "updateInstall"
                text: dialog.offer.installing ? "Скачиваем..." : "Установить"
                iconName: "download"
                busy: dialog.offer.installing
                busyShowsText: true
                enabled: !dialog.offer.installing
                onClicked: dialog.offer.install()
            }
        }
    }
}
