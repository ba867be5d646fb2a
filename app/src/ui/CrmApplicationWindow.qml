pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Velmora

// The app's window with the theme of everything in it, pop-ups, tooltips and dialog backdrops
// included. The root uses it, and so does anything that shows the app's views on their own
// (pictures of screens), so that they look as they do in the app.
ApplicationWindow {
    id: window

    property bool isDark: false

    width: 1280
    height: 720
    locale: Qt.locale("en_US")
    font.family: CrmTheme.fontFamily
    color: CrmTheme.background

    Material.theme: isDark ? Material.Dark : Material.Light
    Material.primary: CrmTheme.primary
    Material.accent: CrmTheme.primary
    Material.background: CrmTheme.background
    Material.foreground: CrmTheme.onSurface

    Binding {
        target: CrmTheme
        property: "isDark"
        value: window.isDark
    }
}
