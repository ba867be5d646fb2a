pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora
import "find.js" as Find

// A section with the dialog of its first action open over it: the organization profile of
// "Настройки", the name of a new spreadsheet in "Таблицы".
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "Настройки"
    property bool ready: false

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        Component.onCompleted: page.controller.section = scene.section
    }

    Timer {
        interval: 100
        repeat: true
        running: true
        onTriggered: {
            if (!page.controller.hasWorkspace)
                return;
            const button = Find.item(page, "sectionAction");
            if (!button)
                return;
            running = false;
            button.clicked();
            opened.start();
        }
    }
    // Ready once the dialog is on screen and its opening transition has run.
    Timer {
        id: opened
        interval: 400
        repeat: true
        onTriggered: if (Find.item(scene.Overlay.overlay, "nameField") !== null) {
            running = false;
            scene.ready = true;
        }
    }
}
