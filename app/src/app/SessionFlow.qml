import QtQuick
import Velmora

// The sign-in page until a sign-in or sign-up succeeds, then the workspace screen until it
// reports that the session ended. Each switch builds a fresh page.
// Not a bound component file: Qt 6.4 refuses to build a bound Component through a Loader.
Item {
    id: flow

    required property CrmApi api

    signal toggleTheme

    SessionFlowState {
        id: session
    }

    Loader {
        objectName: "sessionPage"
        anchors.fill: parent
        sourceComponent: session.signedIn ? ordersPage : authPage
    }

    Component {
        id: authPage

        AuthPage {
            api: flow.api
            onToggleTheme: flow.toggleTheme()
            notice: session.signOutNotice
            onSignedIn: (email, name) => session.onSignedIn(email, name)
        }
    }

    Component {
        id: ordersPage

        OrdersPage {
            api: flow.api
            userName: session.userName
            userEmail: session.userEmail
            onSignedOut: notice => session.onSignedOut(notice)
            onToggleTheme: flow.toggleTheme()
        }
    }
}
