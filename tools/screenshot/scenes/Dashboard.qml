pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The workspace screen as a signed-in user sees it, loading from the scene's server.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    readonly property bool ready: !page.controller.loading && (page.controller.hasWorkspace || page.controller.hasError)

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
    }
}
