pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// One section of the workspace screen, loading from the scene's server.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "Клиенты"
    readonly property bool ready: !page.controller.loading && (page.controller.hasWorkspace || page.controller.hasError)

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        Component.onCompleted: page.controller.section = scene.section
    }
}
