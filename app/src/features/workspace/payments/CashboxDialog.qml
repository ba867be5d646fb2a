pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Новая касса": a name and an opening balance. The rules and the cashbox it answers with come
// from CashboxDialogState.
FormDialog {
    id: dialog

    title: "Новая касса"
    formWidth: 460
    confirmText: "Создать кассу"
    confirmIcon: "wallet"
    form: state

    CashboxDialogState {
        id: state
        inputs: dialog.inputs
    }

    DialogField {
        objectName: "cashboxNameField"
        form: state
        key: "name"
        Layout.fillWidth: true
        label: "Название *"
    }
    DialogField {
        objectName: "cashboxBalanceField"
        form: state
        key: "balance"
        Layout.fillWidth: true
        label: "Начальный остаток, ₽"
        keyboardType: "decimal"
    }
}
