pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// The bar over the section: the drawer button on narrow windows, the titles, the order search
// while the orders section shows, refresh, the theme switch and the profile menu.
Rectangle {
    id: bar

    property string organizationName
    property string userName
    property string userEmail
    property bool wide: true
    // Follows the app's theme; set only where a test drives the switch without the root.
    property string section
    property EditableText searchController: null

    signal toggleTheme
    signal refresh
    signal signOut
    signal openDrawer

    implicitHeight: wide ? 68 : 62
    color: CrmTheme.surface

    CrmDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.wide ? CrmTheme.spacing24 : CrmTheme.spacing8
        anchors.rightMargin: bar.wide ? CrmTheme.spacing20 : CrmTheme.spacing10
        anchors.bottomMargin: CrmTheme.hairline
        spacing: CrmTheme.spacing6

        CrmIconButton {
            objectName: "drawerButton"
            visible: !bar.wide
            iconName: "menu"
            iconColor: CrmTheme.onSurface
            tooltip: "Открыть меню"
            onClicked: bar.openDrawer()
        }

        ColumnLayout {
            Layout.fillWidth: !searchBox.visible
            Layout.maximumWidth: bar.wide ? 320 : -1
            Layout.leftMargin: bar.wide ? 0 : CrmTheme.spacing4
            spacing: CrmTheme.hairline

            Label {
                objectName: "topbarOrganization"
                Layout.fillWidth: true
                visible: bar.wide
                text: bar.organizationName.toUpperCase()
                font.pixelSize: CrmTheme.textTiny
                font.bold: true
                font.letterSpacing: 1
                color: CrmTheme.primary
                elide: Text.ElideRight
            }
            Label {
                objectName: "topbarSection"
                Layout.fillWidth: true
                text: bar.section
                font.pixelSize: CrmTheme.textLead
                font.bold: true
                color: CrmTheme.onSurface
                elide: Text.ElideRight
            }
        }

        CrmTextField {
            id: searchBox
            objectName: "topbarSearch"
            visible: bar.wide && bar.searchController !== null
            Layout.leftMargin: CrmTheme.spacing28 - parent.spacing
            Layout.fillWidth: true
            Layout.maximumWidth: 580
            Layout.minimumWidth: 200
            boxHeight: 40
            leadingIcon: "search"
            placeholderText: "Найти заказ, клиента или устройство"
            text: bar.searchController ? bar.searchController.text : ""
            onTextEdited: if (bar.searchController)
                bar.searchController.text = text
        }

        Item {
            Layout.fillWidth: true
        }

        CrmIconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            tooltip: "Обновить"
            onClicked: bar.refresh()
        }

        CrmIconButton {
            objectName: "themeButton"
            iconName: CrmTheme.isDark ? "sun" : "moon"
            tooltip: CrmTheme.isDark ? "Светлая тема" : "Тёмная тема"
            onClicked: bar.toggleTheme()
        }

        T.Button {
            id: profileButton
            objectName: "profileButton"
            Layout.leftMargin: CrmTheme.spacing4
            implicitHeight: 40
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            // The avatar sits in the round end of the pill, as far from its edge as from the top.
            leftPadding: (implicitHeight - avatar.size) / 2
            rightPadding: bar.wide ? CrmTheme.spacing8 : leftPadding
            focusPolicy: Qt.StrongFocus
            font.family: CrmTheme.fontFamily
            font.capitalization: Font.MixedCase
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Профиль"
            onClicked: profileMenu.opened ? profileMenu.close() : profileMenu.open()

            contentItem: RowLayout {
                spacing: CrmTheme.spacing8

                Avatar {
                    id: avatar
                    name: bar.userName
                    size: 30
                }
                Label {
                    visible: bar.wide
                    Layout.maximumWidth: 180
                    text: bar.userName
                    font.pixelSize: CrmTheme.textBody
                    font.weight: Font.DemiBold
                    color: CrmTheme.onSurface
                    elide: Text.ElideRight
                }
                CrmIcon {
                    visible: bar.wide
                    icon: "arrowDown"
                    size: 18
                    color: CrmTheme.onSurfaceVariant
                }
            }

            background: Rectangle {
                radius: height / 2
                color: CrmTheme.onSurface
                opacity: profileButton.down ? 0.1 : profileButton.hovered ? 0.05 : 0
                border.width: profileButton.visualFocus ? 2 : 0
                border.color: CrmTheme.primary
            }

            CrmToolTip {
                text: "Профиль"
                visible: (profileButton.hovered || profileButton.visualFocus) && !profileMenu.visible
            }

            ProfileMenu {
                id: profileMenu
                objectName: "profileMenu"
                // A press on the button itself leaves the menu to the button's click, which
                // closes it; any other press outside closes it at once.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                y: profileButton.height + 6
                x: profileButton.width - width
                userName: bar.userName
                userEmail: bar.userEmail
                onChosen: value => {
                    if (value === "logout")
                        bar.signOut();
                }
            }
        }
    }
}
