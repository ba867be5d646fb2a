import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Stand-in with the page's inputs until the sign-in page arrives.
Page {
    id: page

    required property CrmApi api
    property bool isDark: false

    signal toggleTheme
    signal signedIn(string email, string name)

    ColumnLayout {
        anchors.centerIn: parent
        Label {
            text: "CRM Velmora"
            font.pixelSize: 28
        }
    }
}
