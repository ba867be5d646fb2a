pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// "Новый платёж": the direction, amount, cashbox, method, basis and order of a payment. The
// choices, the rules and the payment it answers with live in PaymentEditorDialogState.
FormDialog {
    id: dialog

    title: "Новый платёж"
    formWidth: 560
    confirmText: "Сохранить платёж"
    confirmIcon: "save"
    form: state

    PaymentEditorDialogState {
        id: state
        inputs: dialog.inputs
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing12

        ChoiceField {
            objectName: "directionField"
            Layout.preferredWidth: 200
            Layout.alignment: Qt.AlignTop
            label: "Операция *"
            model: state.directionLabels
            currentIndex: state.directionIndex
            onActivated: index => state.chooseDirection(index)
        }
        DialogField {
            objectName: "amountField"
            form: state
            key: "amount"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Сумма, ₽ *"
            keyboardType: "decimal"
        }
    }
    ChoiceField {
        objectName: "cashboxField"
        Layout.fillWidth: true
        label: "Касса *"
        model: state.cashboxes
        textRole: "label"
        currentIndex: state.cashboxIndex
        onActivated: index => state.chooseCashbox(index)
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing12

        ChoiceField {
            objectName: "methodField"
            Layout.preferredWidth: 200
            Layout.alignment: Qt.AlignTop
            label: "Способ *"
            model: state.methodLabels
            currentIndex: state.methodIndex
            onActivated: index => state.chooseMethod(index)
        }
        DialogField {
            objectName: "basisField"
            form: state
            key: "basis"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Основание *"
        }
    }
    ChoiceField {
        objectName: "orderField"
        Layout.fillWidth: true
        label: "Заказ"
        model: state.orders
        textRole: "label"
        currentIndex: state.orderIndex
        onActivated: index => state.chooseOrder(index)
    }
}
