pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// The orders dashboard scrolled down past the metrics, as a user reading the list sees it.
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
            const list = Find.item(page, "ordersList");
            list.contentY = list.originY + 420;
            scene.ready = true;
        }
    }
}
