pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// A new repair order: six fields, checked by NewOrderDialogState when "Сохранить заказ" is
// pressed; the record comes from it too.
FormDialog {
    id: dialog

    title: state.title
    formWidth: 620
    confirmText: "Сохранить заказ"
    form: state

    NewOrderDialogState {
        id: state
        inputs: dialog.inputs
    }

    DialogField {
        id: clientName
        objectName: "clientNameField"
        form: state
        key: "clientName"
        Layout.fillWidth: true
        label: "Имя клиента *"
        hint: "Фамилия, имя, отчество"
    }
    DialogField {
        id: phone
        objectName: "phoneField"
        form: state
        key: "phone"
        Layout.fillWidth: true
        label: "Телефон *"
        hint: "+7 900 000-00-00"
        keyboardType: "phone"
    }
    DialogField {
        id: device
        objectName: "deviceField"
        form: state
        key: "device"
        Layout.fillWidth: true
        label: "Устройство *"
        hint: "Например, iPhone 16 Pro"
    }
    DialogField {
        id: malfunction
        objectName: "malfunctionField"
        form: state
        key: "malfunction"
        Layout.fillWidth: true
        label: "Неисправность *"
        hint: "Опишите проблему"
        maxLines: 3
    }
    DialogField {
        id: serialNumber
        objectName: "serialNumberField"
        form: state
        key: "serialNumber"
        Layout.fillWidth: true
        label: "Серийный номер"
    }
    DialogField {
        id: amount
        objectName: "amountField"
        form: state
        key: "amount"
        Layout.fillWidth: true
        label: "Согласованная сумма, ₽"
        keyboardType: "decimal"
    }
    Label {
        text: "* Обязательные поля"
        font.pixelSize: CrmTheme.textCaption
        font.family: CrmTheme.fontFamily
        color: CrmTheme.error
    }
}
