pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// "Онлайн-запись" with one of its dialogs open. `section` names the state: "status" for the
// status of the first request; "settings" for the booking settings as they open; "errors" for
// them refused with a short title, 0 days and a negative price; "scrolled" for them refused
// further down the form (a service without a name, a day's hours mistyped).
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "settings"
    readonly property bool ready: page.dialogRouter.current !== null && page.dialogRouter.current.opened && settled

    property bool settled: false

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        Component.onCompleted: page.controller.section = "Онлайн-запись"
    }

    Connections {
        target: page.controller
        // Once the load has set the workspace and the requests both.
        function onLoadingChanged() {
            if (page.controller.loading)
                return;
            if (scene.section === "status")
                page.sections.handlers(SectionId.Booking).startChangeAppointmentAt(0);
            else
                page.sections.handlers(SectionId.Booking).startEditBookingSettings();
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            settle.dialog = dialog;
            settle.start();
        }
    }

    // After the opening transition, so that the form has its size before it scrolls.
    Timer {
        id: settle
        property var dialog
        interval: 400
        onTriggered: {
            const settings = dialog.settings;
            // Typed into the fields, which hand every edit to the dialog's state.
            const type = (name, text) => {
                Find.item(dialog, name).text = text;
            };
            if (scene.section === "errors") {
                type("titleField", "З");
                type("horizonField", "0");
                type(settings.services.keyAt(0) + "-price", "-1");
                dialog.confirmed();
            } else if (scene.section === "scrolled") {
                const added = settings.addService();
                type(added + "-name", "");
                type(added + "-duration", "5");
                type(settings.schedule.keyAt(2) + "-start", "9:00");
                // Saved a moment later, as a user would, once the new card is laid out.
                confirmLater.start();
                return;
            }
            scene.settled = true;
        }
    }

    Timer {
        id: confirmLater
        interval: 300
        onTriggered: {
            settle.dialog.confirmed();
            scene.settled = true;
        }
    }
}
