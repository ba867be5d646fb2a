pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The frame around the signed-in workspace: the sections, the selected one's content, refresh,
// the theme switch, the profile menu and sign-out. It keeps no state except whether its drawer
// is open; the page that builds it passes everything in and hears every action back.
//
// Wide (at least 980 across): a fixed sidebar 252 wide at the left, the top bar over the body.
// Narrow: the top bar with a menu button that opens the sidebar in a drawer 330 wide, the body,
// and the bottom navigation bar.
Item {
    id: shell

    property string organizationName
    property string userName
    property string userEmail
    // Follows the app's theme; set only where a test drives the switch without the root.
    property string section
    // The selected section's content; the shell sizes it to the space between its bars.
    property Item body: null
    // The shared order search text, given only while the orders section shows.
    property EditableText searchController: null
    // A reload runs while the body already shows data: a thin bar runs along the body's top.
    property bool reloading: false

    signal toggleTheme
    signal refresh
    signal signOut
    // The title of the section to show. (Named apart from `section`'s own change signal.)
    signal changeSection(string title)

    readonly property bool wide: ShellNavigation.isWide(width)
    // How much of the window's bottom the navigation bar covers: 0 on wide windows.
    readonly property real bottomBarHeight: wide ? 0 : mobileNavigation.height
    readonly property alias drawer: drawer

    onWideChanged: if (wide)
        drawer.close()
    onBodyChanged: placeBody()
    Component.onCompleted: placeBody()

    property Item shownBody: null

    function placeBody() {
        if (shownBody && shownBody !== body)
            shownBody.parent = null;
        shownBody = body;
        if (body) {
            body.parent = bodyArea;
            body.anchors.fill = bodyArea;
        }
    }

    CrmSidebar {
        id: fixedSidebar
        objectName: "fixedSidebar"
        visible: shell.wide
        width: 252
        height: parent.height
        inDrawer: false
        organizationName: shell.organizationName
        userName: shell.userName
        section: shell.section
        onSignOut: shell.signOut()
        onChangeSection: title => shell.changeSection(title)
    }

    Item {
        id: main
        x: shell.wide ? fixedSidebar.width : 0
        width: parent.width - x
        height: parent.height

        Topbar {
            id: topbar
            objectName: "topbar"
            width: parent.width
            height: implicitHeight
            wide: shell.wide
            organizationName: shell.organizationName
            userName: shell.userName
            userEmail: shell.userEmail
            section: shell.section
            searchController: shell.searchController
            onToggleTheme: shell.toggleTheme()
            onRefresh: shell.refresh()
            onSignOut: shell.signOut()
            onOpenDrawer: drawer.open()
        }

        Item {
            id: bodyArea
            objectName: "shellBody"
            anchors.top: topbar.bottom
            anchors.bottom: shell.wide ? parent.bottom : mobileNavigation.top
            width: parent.width
            clip: true
        }

        CrmLoadingBar {
            objectName: "reloadBar"
            anchors.top: bodyArea.top
            width: parent.width
            running: shell.reloading
        }

        MobileNavigation {
            id: mobileNavigation
            objectName: "mobileNavigation"
            visible: !shell.wide
            anchors.bottom: parent.bottom
            width: parent.width
            height: implicitHeight
            section: shell.section
            onChangeSection: title => shell.changeSection(title)
        }
    }

    Drawer {
        id: drawer
        objectName: "drawer"
        width: 330
        height: shell.height
        edge: Qt.LeftEdge
        interactive: !shell.wide
        padding: 0
        font.family: CrmTheme.fontFamily
        background: Item {}
        Overlay.modal: CrmScrim {}

        CrmSidebar {
            objectName: "drawerSidebar"
            anchors.fill: parent
            inDrawer: true
            organizationName: shell.organizationName
            userName: shell.userName
            section: shell.section
            onSignOut: shell.signOut()
            onChangeSection: title => shell.changeSection(title)
            onCloseDrawer: drawer.close()
        }
    }
}
