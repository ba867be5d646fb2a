pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// The order dialogs between a confirm and its end. `section` names the moment: "saving" for the
// editor confirmed with changes while the server holds the save (fields disabled, the confirm
// button spinning); "failed" for it after the server refused the save; "conflict" for it after a
// colleague changed the same order first (the server of that scene does so on every save);
// "discard" for the new-order dialog with typed input and its question before throwing it away.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "saving"
    readonly property var dialog: page.dialogRouter.current
    readonly property bool ready: settled && dialog !== null && dialog.opened
                                  && (section === "saving" ? dialog.busy
                                      : section === "discard" ? questionShown
                                      : !dialog.busy && dialog.failure !== "")

    property bool settled: false

    // The id of the first order the dashboard shows.
    function firstOrderId() {
        const orders = page.controller.orders;
        return orders.data(orders.index(0, 0), OrdersListModel.IdRole);
    }

    // The dialog opens once: a workspace loaded again after a conflict opens nothing more.
    property bool started: false
    // The discard question has opened and given its safe answer the focus.
    property bool questionShown: false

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
            if (scene.started)
                return;
            scene.started = true;
            if (scene.section === "discard")
                page.orderHandlers.startCreateOrder();
            else
                page.orderHandlers.startOpenOrder(scene.firstOrderId());
        }
    }

    // Typed in once the dialog has opened, as a user would.
    Timer {
        id: typing
        interval: 300
        onTriggered: {
            const dialog = scene.dialog;
            const field = name => Find.item(dialog.contentItem, name);
            if (scene.section === "discard") {
                field("clientNameField").text = "Ковалёв Игорь Сергеевич";
                field("phoneField").text = "+7 912 345-67-89";
                field("deviceField").text = "Samsung Galaxy S21";
                field("malfunctionField").text = "Не заряжается, разъём болтается";
                // What Escape does in the form.
                dialog.requestClose();
                question.start();
            } else {
                dialog.form.chooseStatus(5);
                field("malfunctionField").text = "Не включается после падения; заменить контроллер питания";
                field("serialNumberField").text = "R58N41ABCDE";
                field("amountField").text = "7450,00";
                dialog.confirmed();
            }
            scene.settled = true;
        }
    }

    // The question lives on the window's overlay, beside the dialog.
    Timer {
        id: question
        interval: 50
        repeat: true
        onTriggered: {
            const keep = Find.item(scene.dialog.parent, "keepEditingButton");
            if (keep && keep.activeFocus) {
                scene.questionShown = true;
                stop();
            }
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog || scene.settled)
                return;
            dialog.openedChanged.connect(() => {
                if (dialog.opened && !scene.settled)
                    typing.start();
            });
        }
    }
}
