pragma ComponentBehavior: Bound

import QtQuick
import Velmora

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
            form.name = "Анна";
            form.email = "anna@velmora.ru";
        }
    }
}
