import QtQuick
import Velmora

// "Склад" with one of its dialogs open. `section` names it: "item" for a new item as it opens,
// "item-errors" for it after "Добавить на склад" with bad fields, "movement" for a receipt with a
// new cost, "movement-errors" for a write-off beyond what is available with the reason missing.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "item"
    readonly property bool ready: page.dialogRouter.current !== null && page.dialogRouter.current.opened && settled

    property bool settled: false

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        isDark: scene.isDark
        Component.onCompleted: page.controller.section = "Склад"
    }

    Connections {
        target: page.controller
        function onWorkspaceChanged() {
            if (scene.section.startsWith("item"))
                page.stockHandlers.startAddStockItem();
            else
                page.stockHandlers.startChangeStockItemAt(1);
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            if (scene.section === "item-errors") {
                dialog.itemState.name = "Д";
                dialog.itemState.quantity = "2,5";
                dialog.itemState.cost = "-100";
                dialog.itemState.validate();
            } else if (scene.section === "movement") {
                dialog.movement.amount = "12";
                dialog.movement.cost = "1450,50";
                dialog.movement.reason = "Поставка по накладной №318 от 3 марта";
            } else if (scene.section === "movement-errors") {
                dialog.movement.amount = "9";
                dialog.movement.cost = "1450,50";
                dialog.movement.chooseKind(1);
            }
            scene.settled = true;
        }
    }
}
