import QtQuick
import QtQuick.Controls
import Velmora

// The screen a signed-in user works in: the shell around the selected section. The controller
// holds everything; this file lays it out and forwards the user's actions.
// Not a bound component file: Qt 6.4 refuses to build a bound Component through a Loader.
Item {
    id: page

    required property CrmApi api
    property string userName
    property string userEmail

    // `notice` is for the sign-in page; empty when there is nothing to say.
    signal signedOut(string notice)
    signal toggleTheme

    readonly property alias controller: pageState
    // For tests and the screenshot scenes: the dialog on screen, the orders section's handlers,
    // and the other sections (`sections.handlers(SectionId.Stock)`).
    readonly property alias dialogRouter: dialogRouter
    readonly property alias orderHandlers: orderHandlers
    readonly property alias sections: workspaceSections

    OrdersPageState {
        id: pageState
        api: page.api
        userName: page.userName
        userEmail: page.userEmail
        dialogs: dialogHost
        onSignedOut: notice => page.signedOut(notice)
    }

    QmlDialogHost {
        id: dialogHost
    }

    DialogRouter {
        id: dialogRouter
        host: dialogHost
        sections: workspaceSections
    }

    OrderHandlers {
        id: orderHandlers
        page: pageState
    }

    // Every other section, each with its handlers, from the registry.
    WorkspaceSections {
        id: workspaceSections
        page: pageState
    }

    Component.onCompleted: pageState.reload()

    // Back at the window: a colleague may have saved meanwhile. An unchanged workspace costs one
    // small answer; a changed one arrives row by row.
    Connections {
        target: page.Window.window
        function onActiveChanged() {
            if (page.Window.window.active)
                pageState.refreshSoon();
        }
    }

    Shortcut {
        sequence: StandardKey.Refresh
        onActivated: pageState.reload()
    }

    // When "Новый заказ" would be enabled; not over an open dialog.
    Shortcut {
        sequence: StandardKey.New
        enabled: pageState.section === "Заказы" && orderHandlers.canCreateOrder && !dialogRouter.current
        onActivated: orderHandlers.startCreateOrder()
    }

    Shortcut {
        sequence: StandardKey.Find
        enabled: pageState.section === "Заказы" && pageState.hasWorkspace
        onActivated: if (sectionLoader.item && sectionLoader.item.focusSearch)
            sectionLoader.item.focusSearch()
    }

    CrmShell {
        id: shell
        anchors.fill: parent
        organizationName: pageState.organizationName
        userName: page.userName
        userEmail: page.userEmail
        section: pageState.section
        searchController: pageState.section === "Заказы" ? pageState.searchController : null
        reloading: pageState.loading && pageState.hasWorkspace
        onToggleTheme: page.toggleTheme()
        onRefresh: pageState.reload()
        onSignOut: pageState.requestSignOut()
        onChangeSection: title => pageState.section = title
        body: Loader {
            id: sectionLoader
            sourceComponent: pageState.section === "Заказы" ? ordersSection : otherSection
        }
    }

    Component {
        id: ordersSection

        OrdersSection {
            controller: pageState
            handlers: orderHandlers
            }
    }

    Component {
        id: otherSection

        SectionOverview {
            controller: pageState
            sections: workspaceSections
        }
    }

    NoticeBar {
        notices: pageState.notices
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shell.wide ? CrmTheme.spacing24 : CrmTheme.spacing20 + shell.bottomBarHeight
    }
}
