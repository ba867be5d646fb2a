import QtQuick
import QtQuick.Controls
import Velmora

// Stand-in with the page's inputs until the workspace screen arrives.
Page {
    id: page

    required property CrmApi api
    property string userName
    property string userEmail
    property bool isDark: false

    signal signedOut
    signal toggleTheme

    Label {
        anchors.centerIn: parent
        text: page.userName
    }
}
