pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// An existing order: its status and texts, checked by OrderEditorDialogState, which also builds
// the record. On a read-only workspace every control is disabled and the only action is
// "Закрыть".
FormDialog {
    id: dialog

    title: state.title
    formWidth: 650
    confirmText: "Сохранить изменения"
    showConfirm: !state.readOnly
    cancelText: state.readOnly ? "Закрыть" : "Отмена"
    form: state

    OrderEditorDialogState {
        id: state
        inputs: dialog.inputs
    }

    ComboBox {
        id: status
        objectName: "statusField"
        Layout.fillWidth: true
        enabled: !state.readOnly
        model: state.statusLabels
        currentIndex: state.statusIndex
        displayText: currentIndex < 0 ? "" : currentText
        onActivated: index => state.chooseStatus(index)
        font.pixelSize: CrmTheme.textBodyLarge
        font.family: CrmTheme.fontFamily
        implicitHeight: 48
        Accessible.name: "Статус *"
        contentItem: Text {
            leftPadding: CrmTheme.fieldPaddingHorizontal
            rightPadding: status.indicator.width + CrmTheme.spacing4
            text: status.displayText
            font: status.font
            color: CrmTheme.onSurface
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: CrmTheme.fieldRadius
            color: CrmTheme.surface
            opacity: status.enabled ? 1 : 0.6
            border.width: status.visualFocus ? 2 : 1
            border.color: status.visualFocus ? CrmTheme.primary : CrmTheme.outline

            // The label sits on the box's top edge, as on the text fields.
            Rectangle {
                x: CrmTheme.fieldPaddingHorizontal - 4
                y: -height / 2
                width: statusLabel.implicitWidth + 8
                height: statusLabel.implicitHeight
                color: CrmTheme.surface
                Text {
                    id: statusLabel
                    x: 4
                    text: "Статус *"
                    font.family: CrmTheme.fontFamily
                    font.pixelSize: CrmTheme.textCaption
                    color: status.visualFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
                }
            }
        }
    }
    DialogField {
        id: clientName
        objectName: "clientNameField"
        form: state
        key: "clientName"
        Layout.fillWidth: true
        enabled: !state.readOnly
        label: "Имя клиента *"
    }
    DialogField {
        id: phone
        objectName: "phoneField"
        form: state
        key: "phone"
        Layout.fillWidth: true
        enabled: !state.readOnly
        label: "Телефон *"
        keyboardType: "phone"
    }
    DialogField {
        id: device
        objectName: "deviceField"
        form: state
        key: "device"
        Layout.fillWidth: true
        enabled: !state.readOnly
        label: "Устройство *"
    }
    DialogField {
        id: malfunction
        objectName: "malfunctionField"
        form: state
        key: "malfunction"
        Layout.fillWidth: true
        enabled: !state.readOnly
        label: "Неисправность *"
        maxLines: 3
    }
    DialogField {
        id: serialNumber
        objectName: "serialNumberField"
        form: state
        key: "serialNumber"
        Layout.fillWidth: true
        enabled: !state.readOnly
        label: "Серийный номер"
    }
    DialogField {
        id: amount
        objectName: "amountField"
        form: state
        key: "amount"
        Layout.fillWidth: true
        enabled: !state.readOnly
        label: "Сумма, ₽"
        keyboardType: "decimal"
    }
}
