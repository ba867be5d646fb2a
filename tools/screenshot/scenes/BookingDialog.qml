import QtQuick
import Velmora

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
        isDark: scene.isDark
        Component.onCompleted: page.controller.section = "Онлайн-запись"
    }

    Connections {
        target: page.controller
        // Once the load has set the workspace and the requests both.
        function onLoadingChanged() {
            if (page.controller.loading)
                return;
            if (scene.section === "status")
                page.bookingHandlers.startChangeAppointmentAt(0);
            else
                page.bookingHandlers.startEditBookingSettings();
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
            if (scene.section === "errors") {
                settings.title.text = "З";
                settings.horizon.text = "0";
                settings.services.setPrice(0, "-1");
                dialog.confirmed();
            } else if (scene.section === "scrolled") {
                settings.addService();
                settings.services.setName(settings.services.count - 1, "");
                settings.services.setDuration(settings.services.count - 1, "5");
                settings.schedule.setStart(2, "9:00");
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
