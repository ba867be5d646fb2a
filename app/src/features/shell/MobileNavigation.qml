pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// The bottom bar of narrow windows: five destinations, the section's own highlighted, "Ещё" for
// every section without one.
Rectangle {
    id: navigation

    property string section

    signal changeSection(string title)

    readonly property int currentIndex: ShellNavigation.mobileIndex(section)

    implicitHeight: 68
    color: CrmTheme.surface

    CrmDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: CrmTheme.hairline
        anchors.leftMargin: CrmTheme.spacing4
        anchors.rightMargin: CrmTheme.spacing4
        spacing: 0

        Repeater {
            model: ShellNavigation.mobileDestinations

            T.Button {
                id: destination

                required property var modelData
                required property int index
                readonly property bool current: index === navigation.currentIndex

                objectName: "mobileDestination:" + modelData.label
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: modelData.label
                focusPolicy: Qt.StrongFocus
                font.family: CrmTheme.fontFamily
                font.capitalization: Font.MixedCase
                font.pixelSize: CrmTheme.textCaption
                font.weight: current ? Font.Bold : Font.Medium
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selected: current
                onClicked: navigation.changeSection(ShellNavigation.mobileSection(index))

                contentItem: Item {
                    Column {
                        anchors.centerIn: parent
                        spacing: CrmTheme.spacing4

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 56
                            height: 30
                            radius: height / 2
                            color: destination.current ? CrmTheme.primaryContainer : "transparent"
                            border.width: destination.visualFocus ? 2 : 0
                            border.color: CrmTheme.primary

                            CrmIcon {
                                anchors.centerIn: parent
                                icon: destination.modelData.icon
                                size: 22
                                color: destination.current ? CrmTheme.primary : CrmTheme.onSurfaceVariant
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: destination.text
                            font: destination.font
                            color: destination.current ? CrmTheme.onSurface : CrmTheme.onSurfaceVariant
                        }
                    }
                }

                background: Rectangle {
                    color: CrmTheme.onSurface
                    opacity: destination.down ? 0.08 : destination.hovered ? 0.04 : 0
                }
            }
        }
    }
}
