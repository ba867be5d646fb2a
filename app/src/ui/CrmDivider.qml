pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// A one-pixel line in the outline colour; horizontal unless `vertical`.
Rectangle {
    property bool vertical: false

    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: CrmTheme.outline
}
