pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// A stock movement of one catalog item: the kind, the amount, the new cost of a receipt and the
// reason. Choosing a kind checks the whole form against it at once; "Сохранить движение" checks it
// again and answers with the operation. Every rule lives in StockMovementDialogState.
FormDialog {
    id: dialog

    title: state.title
    formWidth: 520
    confirmText: "Сохранить движение"
    confirmIcon: "save"
    form: state

    StockMovementDialogState {
        id: state
        inputs: dialog.inputs
    }

    Label {
        objectName: "balanceLine"
        Layout.fillWidth: true
        Layout.topMargin: -CrmTheme.spacing14
        text: state.balance
        font.pixelSize: CrmTheme.textBodyLarge
        color: CrmContextColors.crmMuted
    }
    ChoiceField {
        objectName: "kindField"
        Layout.fillWidth: true
        label: "Операция *"
        model: state.kindLabels
        currentIndex: state.kindIndex
        onActivated: index => state.chooseKind(index)
    }
    DialogField {
        objectName: "amountField"
        form: state
        key: "amount"
        Layout.fillWidth: true
        label: state.amountLabel
        keyboardType: "decimal"
    }
    // Hidden for other kinds, not gone: its text comes back with "Приход".
    DialogField {
        objectName: "costField"
        form: state
        key: "cost"
        Layout.fillWidth: true
        visible: state.costShown
        label: "Новая себестоимость, ₽"
        keyboardType: "decimal"
    }
    DialogField {
        objectName: "reasonField"
        form: state
        key: "reason"
        Layout.fillWidth: true
        label: "Основание *"
        maxLines: 2
    }
}
