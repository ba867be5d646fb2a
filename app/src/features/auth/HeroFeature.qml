pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// One line of the presentation panel: a gold check and a short claim.
RowLayout {
    property alias text: label.text

    spacing: CrmTheme.spacing12

    CrmIcon {
        icon: "checkCircle"
        size: 17
        color: CrmTheme.heroHighlight
    }
    Label {
        id: label
        Layout.fillWidth: true
        font.pixelSize: CrmTheme.textSubtitle
        color: CrmTheme.heroText
        wrapMode: Text.Wrap
    }
}
