pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material.impl as MaterialImpl

// A soft shadow for a rounded rectangle. Fill it over the item it belongs to and place it below
// that item; `blur` is how far the shadow reaches beyond the item's edge.
Item {
    id: shadow

    property real radius: 0
    property real blur: 16
    property real offsetX: 0
    property real offsetY: 0
    property color color: Qt.rgba(0, 0, 0, 0.12)

    MaterialImpl.RectangularGlow {
        x: shadow.offsetX
        y: shadow.offsetY
        width: shadow.width
        height: shadow.height
        glowRadius: shadow.blur / 2
        spread: 0
        cornerRadius: shadow.radius + glowRadius
        color: shadow.color
    }
}
