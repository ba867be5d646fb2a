pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// "Кассы и платежи" with one of its dialogs open. `section` names which and how: "cashbox" and
// "payment" with typical input, "cashbox-errors" and "payment-errors" after a confirm with fields
// that fail their checks, "payment-orders" with the list of orders dropped down.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "payment"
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
        Component.onCompleted: page.controller.section = "Кассы и платежи"
    }

    Connections {
        target: page.controller
        function onWorkspaceChanged() {
            if (scene.section.startsWith("cashbox"))
                page.sections.handlers(SectionId.Payments).startAddCashbox();
            else
                page.sections.handlers(SectionId.Payments).startAddPayment();
        }
    }

    // Once the dialog has opened, so that the list drops down from where the field sits.
    Timer {
        id: openOrders
        interval: 400
        onTriggered: {
            const orders = scene.field(page.dialogRouter.current, "orderField");
            orders.forceActiveFocus(Qt.TabFocusReason);
            orders.popup.open();
            dropped.start();
        }
    }
    // After the list's own opening transition.
    Timer {
        id: dropped
        interval: 400
        onTriggered: scene.settled = true
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            switch (scene.section) {
            case "cashbox":
                scene.field(dialog, "cashboxNameField").text = "Касса на выдаче";
                scene.field(dialog, "cashboxBalanceField").text = "2500,00";
                break;
            case "cashbox-errors":
                scene.field(dialog, "cashboxNameField").text = "К";
                scene.field(dialog, "cashboxBalanceField").text = "-100";
                dialog.confirmed();
                break;
            case "payment":
                scene.field(dialog, "amountField").text = "4500";
                scene.field(dialog, "basisField").text = "Оплата ремонта";
                dialog.form.chooseMethod(1);
                dialog.form.chooseOrder(1);
                break;
            case "payment-orders":
                openOrders.start();
                return;
            case "payment-errors":
                scene.field(dialog, "amountField").text = "сто";
                dialog.confirmed();
                break;
            }
            scene.settled = true;
        }
    }
}
