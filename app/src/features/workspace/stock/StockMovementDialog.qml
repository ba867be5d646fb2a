import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// A stock movement of one catalog item: the kind, the amount, the new cost of a receipt and the
// reason. Choosing a kind checks the whole form against it at once; "Сохранить движение" checks it
// again and closes with the operation. Every rule lives in StockMovementDialogState.
FormDialog {
    id: dialog

    title: movement.title
    formWidth: 520
    confirmText: "Сохранить движение"
    confirmIcon: "save"

    // For tests and the screenshot scenes.
    readonly property alias movement: movement

    onConfirmed: {
        const operation = movement.operation();
        if (operation !== undefined) {
            dialog.finished(operation);
            return;
        }
        for (const field of [amountField, costField, reasonField]) {
            if (field.visible && field.errorText !== "") {
                field.input.forceActiveFocus(Qt.OtherFocusReason);
                break;
            }
        }
    }

    StockMovementDialogState {
        id: movement
        inputs: dialog.inputs
    }

    Label {
        objectName: "balanceLine"
        Layout.fillWidth: true
        Layout.topMargin: -14
        text: movement.balance
        font.pixelSize: CrmTheme.textBodyLarge
        color: CrmContextColors.crmMuted
    }
    ChoiceField {
        objectName: "kindField"
        Layout.fillWidth: true
        label: "Операция *"
        model: movement.kindLabels
        currentIndex: movement.kindIndex
        onActivated: index => movement.chooseKind(index)
    }
    DialogField {
        id: amountField
        objectName: "amountField"
        Layout.fillWidth: true
        label: movement.amountLabel
        keyboardType: "decimal"
        text: movement.amount
        onTextChanged: movement.amount = text
        errorText: movement.amountError
    }
    // Hidden for other kinds, not gone: its text comes back with "Приход".
    DialogField {
        id: costField
        objectName: "costField"
        Layout.fillWidth: true
        visible: movement.costShown
        label: "Новая себестоимость, ₽"
        keyboardType: "decimal"
        text: movement.cost
        onTextChanged: movement.cost = text
        errorText: movement.costError
    }
    DialogField {
        id: reasonField
        objectName: "reasonField"
        Layout.fillWidth: true
        label: "Основание *"
        maxLines: 2
        text: movement.reason
        onTextChanged: movement.reason = text
        errorText: movement.reasonError
    }
}
