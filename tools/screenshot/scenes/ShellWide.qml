pragma ComponentBehavior: Bound

import QtQuick
import Velmora

Item {
    id: scene

    property CrmApi api
    property bool isDark
    property bool ready: true

    CrmShell {
        anchors.fill: parent
        organizationName: "Сервис Velmora"
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        section: "Заказы"
        searchController: EditableText {}
        body: SampleSection {}
    }
}
