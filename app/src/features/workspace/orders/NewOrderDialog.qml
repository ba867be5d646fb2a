import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// A new repair order: six fields, checked when "Сохранить заказ" is pressed; the record comes
// from NewOrderDialogState.
FormDialog {
    id: dialog

    title: state.title
    formWidth: 620
    confirmText: "Сохранить заказ"

    onConfirmed: {
        if (!validateFields())
            return;
        const record = state.record(clientName.text, phone.text, device.text, malfunction.text,
                                    serialNumber.text, amount.text);
        if (record !== undefined)
            finished(record);
    }

    NewOrderDialogState {
        id: state
        inputs: dialog.inputs
    }

    DialogField {
        id: clientName
        objectName: "clientNameField"
        Layout.fillWidth: true
        label: "Имя клиента *"
        hint: "Фамилия, имя, отчество"
        minimumLength: 2
    }
    DialogField {
        id: phone
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "Телефон *"
        hint: "+7 900 000-00-00"
        keyboardType: "phone"
        minimumLength: 6
    }
    DialogField {
        id: device
        objectName: "deviceField"
        Layout.fillWidth: true
        label: "Устройство *"
        hint: "Например, iPhone 16 Pro"
        minimumLength: 2
    }
    DialogField {
        id: malfunction
        objectName: "malfunctionField"
        Layout.fillWidth: true
        label: "Неисправность *"
        hint: "Опишите проблему"
        maxLines: 3
        minimumLength: 2
    }
    DialogField {
        id: serialNumber
        objectName: "serialNumberField"
        Layout.fillWidth: true
        label: "Серийный номер"
    }
    DialogField {
        id: amount
        objectName: "amountField"
        Layout.fillWidth: true
        label: "Согласованная сумма, ₽"
        keyboardType: "decimal"
        validateAmount: true
        amountMayBeEmpty: true
    }
    Label {
        text: "* Обязательные поля"
        font.pixelSize: CrmTheme.textCaption
        font.family: CrmTheme.fontFamily
        color: CrmTheme.error
    }
}
