pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The column of the brand, the sections, "Настроить меню" and the user. It stands at the left of
// wide windows and inside the drawer of narrow ones; in the drawer every tap closes the drawer
// first.
Rectangle {
    id: sidebar

    property string organizationName
    property string userName
    property string section
    property bool inDrawer: false

    signal signOut
    signal changeSection(string title)
    signal closeDrawer

    readonly property color mutedText: Qt.tint(CrmContextColors.crmMuted,
                                               Qt.rgba(0x9A / 255, 0x96 / 255, 0xA8 / 255, CrmTheme.darkness))

    implicitWidth: 252
    color: CrmTheme.surface

    // The dark theme's sidebar is a deep vertical gradient; it fades in with the theme.
    Rectangle {
        anchors.fill: parent
        opacity: CrmTheme.darkness
        visible: opacity > 0
        gradient: Gradient {
            GradientStop { position: 0; color: CrmTheme.sidebarTop }
            GradientStop { position: 0.5; color: CrmTheme.sidebarMiddle }
            GradientStop { position: 1; color: CrmTheme.sidebarBottom }
        }
    }

    CrmDivider {
        vertical: true
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: CrmTheme.spacing16
        // Clear of the divider on the right edge.
        anchors.rightMargin: CrmTheme.spacing16 + CrmTheme.hairline
        anchors.topMargin: CrmTheme.spacing20
        anchors.bottomMargin: CrmTheme.spacing16
        spacing: CrmTheme.spacing14

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: CrmTheme.spacing4
            spacing: CrmTheme.spacing12

            BrandMark {
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CrmTheme.spacing2

                Label {
                    text: "CRM Velmora"
                    font.pixelSize: CrmTheme.textSubtitle
                    font.bold: true
                    color: CrmTheme.onSurface
                }
                Label {
                    objectName: "sidebarOrganization"
                    Layout.fillWidth: true
                    text: sidebar.organizationName
                    font.pixelSize: CrmTheme.textSmall
                    color: sidebar.mutedText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        CrmDivider {
            Layout.fillWidth: true
        }

        Flickable {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: entries.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            // Room for the selected entry's shadow.
            topMargin: CrmTheme.spacing2
            bottomMargin: CrmTheme.spacing10

            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            Column {
                id: entries
                width: list.width
                spacing: 5

                Repeater {
                    model: ShellNavigation.sections

                    SidebarItem {
                        required property var modelData

                        objectName: "sidebarItem:" + modelData.title
                        width: entries.width
                        text: modelData.title
                        iconName: modelData.icon
                        selected: modelData.title === sidebar.section
                        badge: ShellNavigation.badgeFor(modelData.title, sidebar.section)
                        onClicked: {
                            if (sidebar.inDrawer)
                                sidebar.closeDrawer();
                            if (!selected)
                                sidebar.changeSection(modelData.title);
                        }
                    }
                }
            }
        }

        CrmOutlinedButton {
            objectName: "customizeMenu"
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            implicitHeight: 34
            text: "Настроить меню"
            iconName: "tune"
            onClicked: {
                if (sidebar.inDrawer)
                    sidebar.closeDrawer();
                sidebar.changeSection("Настройки");
            }
        }

        CrmDivider {
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: CrmTheme.spacing10

            Avatar {
                name: sidebar.userName
                size: 36
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CrmTheme.hairline

                Label {
                    Layout.fillWidth: true
                    text: sidebar.userName
                    font.pixelSize: CrmTheme.textCaption
                    font.bold: true
                    color: CrmTheme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    text: "Владелец"
                    font.pixelSize: CrmTheme.textSmall
                    color: sidebar.mutedText
                }
            }
            CrmIconButton {
                objectName: "sidebarSignOut"
                look: CrmIconButton.Outlined
                implicitWidth: 36
                implicitHeight: 36
                iconName: "logout"
                iconSize: 18
                tooltip: "Выйти"
                onClicked: sidebar.signOut()
            }
        }
    }
}
