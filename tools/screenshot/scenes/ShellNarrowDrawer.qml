pragma ComponentBehavior: Bound

import QtQuick
import Velmora

Item {
    id: scene

    property CrmApi api
    property bool isDark
    readonly property bool ready: shell.drawer.position === 1

    CrmShell {
        id: shell
        anchors.fill: parent
        organizationName: "Сервис Velmora"
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        section: "Онлайн-запись"
        body: SampleSection {
            title: "Онлайн-запись"
        }
    }

    Timer {
        interval: 200
        running: true
        onTriggered: shell.drawer.open()
    }
}
