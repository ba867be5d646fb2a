pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// A sign-up in flight: the server holds its answer.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    readonly property bool ready: page.form.busy

    AuthPage {
        id: page
        anchors.fill: parent
        api: scene.api
        Component.onCompleted: {
            form.setMode(AuthPageState.Registration);
            form.name = "Анна Смирнова";
            form.email = "anna@velmora.ru";
            form.password = "надёжный пароль";
            form.confirmation = "надёжный пароль";
            form.submit();
        }
    }
}
