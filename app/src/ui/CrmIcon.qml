pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// One glyph of the bundled icon font, named by its subject in CrmIcons, centred in a square.
Item {
    id: glyph

    property string icon
    property real size: 24
    property color color: CrmTheme.onSurface

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: CrmIcons[glyph.icon] ?? ""
        color: glyph.color
        font.family: CrmTheme.iconFontFamily
        font.pixelSize: glyph.size
    }
}
