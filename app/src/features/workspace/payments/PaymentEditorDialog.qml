import QtQuick
import QtQuick.Layouts
import Velmora

// "Новый платёж": the direction, amount, cashbox, method, basis and order of a payment. The
// choices, the rules and the payment it closes with live in PaymentEditorDialogState.
FormDialog {
    id: dialog

    title: "Новый платёж"
    formWidth: 560
    confirmText: "Сохранить платёж"
    confirmIcon: "save"

    onConfirmed: {
        if (!validateFields())
            return;
        const payment = paymentState.result(amountField.text, basisField.text);
        if (payment !== undefined)
            dialog.finished(payment);
    }

    PaymentEditorDialogState {
        id: paymentState
        inputs: dialog.inputs
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ChoiceField {
            id: directionField
            objectName: "directionField"
            Layout.preferredWidth: 200
            Layout.alignment: Qt.AlignTop
            label: "Операция *"
            model: paymentState.directionLabels
            currentIndex: paymentState.directionIndex
            onActivated: index => paymentState.chooseDirection(index)
        }
        DialogField {
            id: amountField
            objectName: "amountField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Сумма, ₽ *"
            keyboardType: "decimal"
            validateAmount: true
        }
    }
    ChoiceField {
        id: cashboxField
        objectName: "cashboxField"
        Layout.fillWidth: true
        label: "Касса *"
        model: paymentState.cashboxes
        textRole: "label"
        currentIndex: paymentState.cashboxIndex
        onActivated: index => paymentState.chooseCashbox(index)
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ChoiceField {
            id: methodField
            objectName: "methodField"
            Layout.preferredWidth: 200
            Layout.alignment: Qt.AlignTop
            label: "Способ *"
            model: paymentState.methodLabels
            currentIndex: paymentState.methodIndex
            onActivated: index => paymentState.chooseMethod(index)
        }
        DialogField {
            id: basisField
            objectName: "basisField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Основание *"
            minimumLength: paymentState.basisMinimumLength
        }
    }
    ChoiceField {
        id: orderField
        objectName: "orderField"
        Layout.fillWidth: true
        label: "Заказ"
        model: paymentState.orders
        textRole: "label"
        currentIndex: paymentState.orderIndex
        onActivated: index => paymentState.chooseOrder(index)
    }
}
