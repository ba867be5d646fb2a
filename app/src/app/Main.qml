import QtQuick
import QtQuick.Controls.Material
import Velmora

// The root window: the theme of the whole app and its one screen, the update gate around the
// session flow.
ApplicationWindow {
    id: window

    required property CrmApp app

    title: app.title
    width: 1280
    height: 720
    locale: Qt.locale("en_US")

    Material.theme: app.isDark ? Material.Dark : Material.Light
    // 0 in the light theme, 1 in the dark one; themed colours follow it, so a switch fades over 200 ms.
    property real darkness: app.isDark ? 1 : 0
    Behavior on darkness {
        NumberAnimation {
            duration: 200
        }
    }

    UpdateGate {
        anchors.fill: parent
        updateService: window.app.updateService

        SessionFlow {
            anchors.fill: parent
            api: window.app.api
            isDark: window.app.isDark
            onToggleTheme: window.app.onToggleTheme()
        }
    }
}
