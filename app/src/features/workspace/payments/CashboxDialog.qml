import QtQuick
import QtQuick.Layouts
import Velmora

// "Новая касса": a name and an opening balance. The rules and the cashbox it closes with come from
// CashboxDialogState.
FormDialog {
    id: dialog

    title: "Новая касса"
    formWidth: 460
    confirmText: "Создать кассу"
    confirmIcon: "wallet"

    onConfirmed: {
        if (!validateFields())
            return;
        const cashbox = cashboxState.result(nameField.text, balanceField.text);
        if (cashbox !== undefined)
            dialog.finished(cashbox);
    }

    CashboxDialogState {
        id: cashboxState
    }

    DialogField {
        id: nameField
        objectName: "cashboxNameField"
        Layout.fillWidth: true
        label: "Название *"
        minimumLength: cashboxState.nameMinimumLength
    }
    DialogField {
        id: balanceField
        objectName: "cashboxBalanceField"
        Layout.fillWidth: true
        label: "Начальный остаток, ₽"
        keyboardType: "decimal"
        validateAmount: true
    }

    // Set once, when the dialog opens; typing owns the text from then on.
    Component.onCompleted: balanceField.text = cashboxState.initialBalance
}
