pragma ComponentBehavior: Bound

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

    function field(dialog, name) {
        const walk = item => {
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = walk(item.children[i]);
                if (found)
                    return found;
            }
            return null;
        };
        return walk(dialog.contentItem);
    }

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        Component.onCompleted: page.controller.section = "Склад"
    }

    Connections {
        target: page.controller
        function onWorkspaceChanged() {
            if (scene.section.startsWith("item"))
                page.sections.handlers(SectionId.Stock).startAddStockItem();
            else
                page.sections.handlers(SectionId.Stock).startChangeStockItemAt(1);
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            if (scene.section === "item-errors") {
                scene.field(dialog, "nameField").text = "Д";
                scene.field(dialog, "quantityField").text = "2,5";
                scene.field(dialog, "costField").text = "-100";
                dialog.confirmed();
            } else if (scene.section === "movement") {
                scene.field(dialog, "amountField").text = "12";
                scene.field(dialog, "costField").text = "1450,50";
                scene.field(dialog, "reasonField").text = "Поставка по накладной №318 от 3 марта";
            } else if (scene.section === "movement-errors") {
                scene.field(dialog, "amountField").text = "9";
                scene.field(dialog, "costField").text = "1450,50";
                dialog.form.chooseKind(1);
            }
            scene.settled = true;
        }
    }
}
