import QtQuick
import Velmora

// Wraps the session flow; the update check and the offer dialog live here.
Item {
    id: gate

    required property UpdateService updateService
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}
