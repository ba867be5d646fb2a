pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// "Забыли пароль?" pressed with an e-mail typed on the sign-in page.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    readonly property bool ready: page.resetDialog !== null && page.resetDialog.opened

    AuthPage {
        id: page
        anchors.fill: parent
        api: scene.api
        Component.onCompleted: form.email = "  anna@velmora.ru "
    }

    Timer {
        interval: 200
        running: true
        onTriggered: page.forgotPassword()
    }
}
