pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// The workspace screen with one of the order dialogs open on it: "new" for the new-order dialog,
// "errors" for it after "Сохранить заказ" with bad input, "edit" for the editor on the first row,
// "import" for the CSV import on an empty clipboard, "importFilled" on the workspace's own export,
// "importing" for the screen after that import was confirmed, while its save is under way.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string dialog: "new"
    readonly property bool ready: settled && (dialog === "importing"
                                              ? page.orderHandlers.exchanging && page.dialogRouter.current === null
                                              : page.dialogRouter.current !== null && page.dialogRouter.current.opened)

    property bool settled: false

    // The id of the first order the dashboard shows.
    function firstOrderId() {
        const orders = page.controller.orders;
        return orders.data(orders.index(0, 0), OrdersListModel.IdRole);
    }

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
    }

    Connections {
        target: page.controller
        function onWorkspaceChanged() {
            if (scene.dialog === "edit")
                page.orderHandlers.startOpenOrder(scene.firstOrderId());
            else if (scene.dialog === "import")
                page.orderHandlers.startImportOrders();
            else if (scene.dialog === "importFilled" || scene.dialog === "importing")
                page.orderHandlers.startExportOrders();
            else
                page.orderHandlers.startCreateOrder();
        }
    }

    // The export has put the workspace on the clipboard: import it.
    Connections {
        target: page.orderHandlers
        function onExchangingChanged() {
            if ((scene.dialog === "importFilled" || scene.dialog === "importing") && !page.orderHandlers.exchanging
                    && !scene.settled)
                page.orderHandlers.startImportOrders();
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            if (scene.dialog === "importing") {
                dialog.openedChanged.connect(() => {
                    if (!dialog.opened || scene.settled)
                        return;
                    scene.settled = true;
                    // The workspace's own export with its numbers blanked: every row is new.
                    const csv = Find.item(dialog.contentItem, "csvField");
                    csv.text = csv.text.split("\n").map((line, i) => i === 0 ? line : line.replace(/^\d+/, "")).join("\n");
                    dialog.confirmed();
                });
                return;
            }
            if (scene.dialog !== "errors") {
                scene.settled = true;
                return;
            }
            const field = name => Find.item(dialog.contentItem, name);
            field("clientNameField").text = "А";
            field("phoneField").text = "+7 900";
            field("deviceField").text = "iPhone 13";
            field("amountField").text = "-1";
            dialog.confirmed();
            scene.settled = true;
        }
    }
}
