import QtQuick
import QtQuick.Controls.Material
import Velmora

// The root window: the theme of the whole app and its one screen, the update gate around the
// session flow. The app starts light and follows only its own switch, never the system's
// preference; a switch fades every themed colour over 200 ms.
ApplicationWindow {
    id: window

    required property CrmApp app

    title: app.title
    width: 1280
    height: 720
    locale: Qt.locale("en_US")
    font.family: CrmTheme.fontFamily
    color: CrmTheme.background

    Material.theme: app.isDark ? Material.Dark : Material.Light
    Material.primary: CrmTheme.primary
    Material.accent: CrmTheme.primary
    Material.background: CrmTheme.background
    Material.foreground: CrmTheme.onSurface

    Binding {
        target: CrmTheme
        property: "isDark"
        value: window.app.isDark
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
