pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The panel's surface and its left and right border lines behind one row.
Rectangle {
    color: CrmTheme.surface

    Rectangle {
        width: 1
        height: parent.height
        color: CrmTheme.outline
    }
    Rectangle {
        x: parent.width - 1
        width: 1
        height: parent.height
        color: CrmTheme.outline
    }
}
