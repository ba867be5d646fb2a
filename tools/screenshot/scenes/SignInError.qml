pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// A refused sign-in: the server answers 401 with its message.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    readonly property bool ready: page.form.error !== ""

    AuthPage {
        id: page
        anchors.fill: parent
        api: scene.api
        Component.onCompleted: {
            form.email = "anna@velmora.ru";
            form.password = "не тот пароль";
            form.submit();
        }
    }
}
