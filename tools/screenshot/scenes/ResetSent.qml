pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The reset request accepted by the server.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    readonly property bool ready: page.resetDialog !== null && page.resetDialog.form.sent

    AuthPage {
        id: page
        anchors.fill: parent
        api: scene.api
        Component.onCompleted: form.email = "anna@velmora.ru"
    }

    Timer {
        interval: 200
        running: true
        onTriggered: {
            page.forgotPassword();
            page.resetDialog.form.submit();
        }
    }
}
