pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

Item {
    id: scene

    property CrmApi api
    property bool isDark
    property bool ready: false

    CrmShell {
        id: shell
        anchors.fill: parent
        organizationName: "Сервис Velmora"
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        section: "Клиенты"
        body: SampleSection {
            title: "Клиенты"
        }
    }

    Timer {
        interval: 300
        running: true
        onTriggered: {
            const button = Find.item(shell, "profileButton");
            button.clicked();
            scene.ready = true;
        }
    }
}
