import QtQuick
import Velmora

Item {
    id: scene

    property var api
    property bool isDark
    property bool ready: false

    CrmShell {
        id: shell
        anchors.fill: parent
        organizationName: "Сервис Velmora"
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        isDark: scene.isDark
        section: "Клиенты"
        body: SampleSection {
            title: "Клиенты"
        }
    }

    Timer {
        interval: 300
        running: true
        onTriggered: {
            const button = scene.findChild(shell, "profileButton");
            button.clicked();
            scene.ready = true;
        }
    }

    function findChild(item, name) {
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findChild(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }
}
