pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora

// A status in the theme's colours for it; unknown codes show as they are.
Rectangle {
    id: badge

    property string status
    property string label
    readonly property string tone: CrmTheme.statusTone(status)

    implicitWidth: text.implicitWidth + 2 * CrmTheme.spacing8
    implicitHeight: text.implicitHeight + 2 * CrmTheme.spacing4
    radius: CrmTheme.badgeRadius
    color: CrmTheme.statusBackgrounds[tone]

    Label {
        id: text
        anchors.centerIn: parent
        text: badge.label
        font.pixelSize: CrmTheme.textTiny
        font.bold: true
        color: CrmTheme.statusTexts[badge.tone]
    }
}
