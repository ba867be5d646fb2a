import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// An existing order: its status and texts. On a read-only workspace every control is disabled and
// the only action is "Закрыть". The record comes from OrderEditorDialogState.
FormDialog {
    id: dialog

    title: state.title
    formWidth: 650
    confirmText: "Сохранить изменения"
    showConfirm: !state.readOnly
    cancelText: state.readOnly ? "Закрыть" : "Отмена"

    onConfirmed: {
        if (state.readOnly || !validateFields())
            return;
        const record = state.record(clientName.text, phone.text, device.text, malfunction.text,
                                    serialNumber.text, amount.text);
        if (record !== undefined)
            finished(record);
    }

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
            rightPadding: status.indicator.width + 4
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
        Layout.fillWidth: true
        enabled: !state.readOnly
        text: state.clientName
        label: "Имя клиента *"
        minimumLength: 2
    }
    DialogField {
        id: phone
        objectName: "phoneField"
        Layout.fillWidth: true
        enabled: !state.readOnly
        text: state.phone
        label: "Телефон *"
        keyboardType: "phone"
        minimumLength: 6
    }
    DialogField {
        id: device
        objectName: "deviceField"
        Layout.fillWidth: true
        enabled: !state.readOnly
        text: state.device
        label: "Устройство *"
        minimumLength: 2
    }
    DialogField {
        id: malfunction
        objectName: "malfunctionField"
        Layout.fillWidth: true
        enabled: !state.readOnly
        text: state.malfunction
        label: "Неисправность *"
        maxLines: 3
        minimumLength: 2
    }
    DialogField {
        id: serialNumber
        objectName: "serialNumberField"
        Layout.fillWidth: true
        enabled: !state.readOnly
        text: state.serialNumber
        label: "Серийный номер"
    }
    DialogField {
        id: amount
        objectName: "amountField"
        Layout.fillWidth: true
        enabled: !state.readOnly
        text: state.amount
        label: "Сумма, ₽"
        keyboardType: "decimal"
        validateAmount: true
    }
}
