pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// One entry of the sidebar's navigation list. The selected entry is a berry gradient pill with
// white icon and title and carries the badge.
T.Button {
    id: item

    property string iconName
    property bool selected: false
    property string badge

    implicitWidth: 220
    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: CrmTheme.spacing12
    rightPadding: CrmTheme.spacing8
    topPadding: CrmTheme.spacing8
    bottomPadding: CrmTheme.spacing8
    focusPolicy: Qt.StrongFocus
    font.family: CrmTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: CrmTheme.textBodyLarge
    font.weight: item.selected ? Font.DemiBold : Font.Medium
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: selected

    // The longest title, "Команда и филиалы", fits on one line beside the badge in the 252-wide
    // sidebar: the gaps are tight for that. A longer one wraps instead of being cut.
    contentItem: RowLayout {
        spacing: CrmTheme.spacing8

        CrmIcon {
            Layout.rightMargin: CrmTheme.spacing2
            icon: item.iconName
            size: 20
            color: item.selected ? "white" : CrmTheme.onSurface
        }
        Text {
            objectName: "sidebarItemTitle"
            Layout.fillWidth: true
            text: item.text
            font: item.font
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: item.selected ? "white" : CrmTheme.onSurface
        }
        Rectangle {
            objectName: "badge"
            visible: item.badge !== ""
            implicitWidth: Math.max(22, badgeText.implicitWidth + 10)
            implicitHeight: 20
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.16)

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: item.badge
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textSmall
                font.bold: true
                color: "white"
            }
        }
    }

    background: Item {
        CrmShadow {
            anchors.fill: parent
            visible: item.selected
            radius: CrmTheme.itemRadius
            blur: 16
            offsetY: 5
            color: Qt.rgba(CrmTheme.brand.r, CrmTheme.brand.g, CrmTheme.brand.b, 0.32)
        }
        Rectangle {
            anchors.fill: parent
            radius: CrmTheme.itemRadius
            visible: item.selected
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: CrmTheme.brand }
                GradientStop { position: 1; color: CrmTheme.brandBright }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: CrmTheme.itemRadius
            color: item.selected ? "white" : CrmTheme.onSurface
            opacity: item.down ? 0.1 : item.hovered ? 0.05 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: CrmTheme.itemRadius
            color: "transparent"
            border.width: 2
            border.color: item.selected ? "white" : CrmTheme.primary
            visible: item.visualFocus
        }
    }
}
