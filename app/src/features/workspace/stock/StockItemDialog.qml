import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// "Новая складская позиция": name, category, type, article, the two counts and the two amounts,
// checked when "Добавить на склад" is pressed. Every rule and the item itself come from
// StockItemDialogState; this file lays them out.
FormDialog {
    id: dialog

    title: "Новая складская позиция"
    formWidth: 620
    confirmText: "Добавить на склад"
    confirmIcon: "addBox"

    // For tests and the screenshot scenes.
    readonly property alias itemState: itemState

    onConfirmed: {
        const item = itemState.item();
        if (item !== undefined) {
            dialog.finished(item);
            return;
        }
        for (const field of [nameField, categoryField, quantityField, reorderPointField, costField, priceField]) {
            if (field.errorText !== "") {
                field.input.forceActiveFocus(Qt.OtherFocusReason);
                break;
            }
        }
    }

    StockItemDialogState {
        id: itemState
    }

    DialogField {
        id: nameField
        objectName: "nameField"
        Layout.fillWidth: true
        label: "Название *"
        text: itemState.name
        onTextChanged: itemState.name = text
        errorText: itemState.nameError
    }
    DialogField {
        id: categoryField
        objectName: "categoryField"
        Layout.fillWidth: true
        label: "Категория *"
        text: itemState.category
        onTextChanged: itemState.category = text
        errorText: itemState.categoryError
    }
    ChoiceField {
        objectName: "typeField"
        Layout.fillWidth: true
        label: "Тип *"
        model: itemState.typeLabels
        currentIndex: itemState.typeIndex
        onActivated: index => itemState.typeIndex = index
    }
    DialogField {
        objectName: "skuField"
        Layout.fillWidth: true
        label: "Артикул"
        text: itemState.sku
        onTextChanged: itemState.sku = text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        DialogField {
            id: quantityField
            objectName: "quantityField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Остаток *"
            keyboardType: "decimal"
            text: itemState.quantity
            onTextChanged: itemState.quantity = text
            errorText: itemState.quantityError
        }
        DialogField {
            id: reorderPointField
            objectName: "reorderPointField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Минимум *"
            keyboardType: "decimal"
            text: itemState.reorderPoint
            onTextChanged: itemState.reorderPoint = text
            errorText: itemState.reorderPointError
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        DialogField {
            id: costField
            objectName: "costField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Себестоимость, ₽ *"
            keyboardType: "decimal"
            text: itemState.cost
            onTextChanged: itemState.cost = text
            errorText: itemState.costError
        }
        DialogField {
            id: priceField
            objectName: "priceField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Цена, ₽ *"
            keyboardType: "decimal"
            text: itemState.price
            onTextChanged: itemState.price = text
            errorText: itemState.priceError
        }
    }
}
