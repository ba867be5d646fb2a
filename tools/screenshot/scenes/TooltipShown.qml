pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// The workspace screen with the keyboard on "Обновить": its tooltip shows.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property bool ready: false

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
    }

    Timer {
        interval: 100
        repeat: true
        running: !scene.ready
        onTriggered: {
            if (page.controller.loading || !page.controller.hasWorkspace)
                return;
            Find.item(page, "refreshButton").forceActiveFocus(Qt.TabFocusReason);
            scene.ready = true;
        }
    }
}
