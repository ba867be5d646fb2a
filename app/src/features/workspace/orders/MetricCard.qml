pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

CrmCard {
    id: card

    property string label
    property int count
    property color accent
    property string icon

    height: 98
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + count

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: CrmTheme.spacing16
        anchors.rightMargin: CrmTheme.spacing16
        spacing: CrmTheme.spacing14

        Rectangle {
            Layout.preferredWidth: 3
            Layout.preferredHeight: 54
            radius: CrmTheme.barRadius
            color: card.accent
        }
        Column {
            Layout.fillWidth: true
            spacing: CrmTheme.spacing4
            Label {
                width: parent.width
                text: card.label.toUpperCase()
                elide: Text.ElideRight
                font.pixelSize: CrmTheme.textTiny
                font.bold: true
                font.letterSpacing: 0.6
                color: CrmContextColors.crmMuted
            }
            Label {
                text: card.count
                font.pixelSize: CrmTheme.textFigure
                font.bold: true
                color: CrmTheme.onSurface
            }
        }
        CrmIcon {
            icon: card.icon
            size: 23
            color: card.accent
        }
    }
}
