import QtQuick
import QtQuick.Controls
import Velmora

// Stand-in with the page's inputs until the workspace screen arrives: the shell with an empty
// body, so that a sign-in lands in the real frame.
Page {
    id: page

    required property CrmApi api
    property string userName
    property string userEmail
    property bool isDark: false

    signal signedOut
    signal toggleTheme

    property string section: "Заказы"

    padding: 0

    EditableText {
        id: search
    }

    CrmShell {
        anchors.fill: parent
        organizationName: "Сервис Velmora"
        userName: page.userName
        userEmail: page.userEmail
        isDark: page.isDark
        section: page.section
        searchController: page.section === "Заказы" ? search : null
        onChangeSection: title => page.section = title
        onToggleTheme: page.toggleTheme()
        onSignOut: page.signedOut()
        body: Rectangle {
            color: CrmTheme.background
        }
    }
}
