pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// Registration submitted with a short password and a confirmation that differs.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property bool ready: true

    AuthPage {
        anchors.fill: parent
        api: scene.api
        Component.onCompleted: {
            form.setMode(AuthPageState.Registration);
            form.name = "А";
            form.email = "anna.velmora.ru";
            form.password = "1234";
            form.confirmation = "12345";
            form.submit();
        }
    }
}
