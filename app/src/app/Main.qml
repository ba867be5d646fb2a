pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The root window: the theme of the whole app and its one screen, the update gate around the
// session flow. The app starts light and follows only its own switch, never the system's
// preference; a switch fades every themed colour over 200 ms.
CrmApplicationWindow {
    id: window

    required property CrmApp app

    title: app.title
    isDark: app.isDark

    UpdateGate {
        anchors.fill: parent
        updateService: window.app.updateService

        SessionFlow {
            anchors.fill: parent
            api: window.app.api
            onToggleTheme: window.app.onToggleTheme()
        }
    }
}
