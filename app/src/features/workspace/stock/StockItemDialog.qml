pragma ComponentBehavior: Bound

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
    form: state

    StockItemDialogState {
        id: state
        inputs: dialog.inputs
    }

    DialogField {
        objectName: "nameField"
        form: state
        key: "name"
        Layout.fillWidth: true
        label: "Название *"
    }
    DialogField {
        objectName: "categoryField"
        form: state
        key: "category"
        Layout.fillWidth: true
        label: "Категория *"
    }
    ChoiceField {
        objectName: "typeField"
        Layout.fillWidth: true
        label: "Тип *"
        model: state.typeLabels
        currentIndex: state.typeIndex
        onActivated: index => state.chooseType(index)
    }
    DialogField {
        objectName: "skuField"
        form: state
        key: "sku"
        Layout.fillWidth: true
        label: "Артикул"
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing12
        DialogField {
            objectName: "quantityField"
            form: state
            key: "quantity"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Остаток *"
            keyboardType: "decimal"
        }
        DialogField {
            objectName: "reorderPointField"
            form: state
            key: "reorderPoint"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Минимум *"
            keyboardType: "decimal"
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: CrmTheme.spacing12
        DialogField {
            objectName: "costField"
            form: state
            key: "cost"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Себестоимость, ₽ *"
            keyboardType: "decimal"
        }
        DialogField {
            objectName: "priceField"
            form: state
            key: "price"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            label: "Цена, ₽ *"
            keyboardType: "decimal"
        }
    }
}
