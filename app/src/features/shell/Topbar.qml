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
    property bool isDark: false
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
        anchors.leftMargin: bar.wide ? 24 : 8
        anchors.rightMargin: bar.wide ? 20 : 10
        anchors.bottomMargin: 1
        spacing: 6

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
            Layout.leftMargin: bar.wide ? 0 : 4
            spacing: 1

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
                font.pixelSize: 17
                font.bold: true
                color: CrmTheme.onSurface
                elide: Text.ElideRight
            }
        }

        CrmTextField {
            id: searchBox
            objectName: "topbarSearch"
            visible: bar.wide && bar.searchController !== null
            Layout.leftMargin: 28 - parent.spacing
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
            iconName: bar.isDark ? "sun" : "moon"
            tooltip: bar.isDark ? "Светлая тема" : "Тёмная тема"
            onClicked: bar.toggleTheme()
        }

        T.Button {
            id: profileButton
            objectName: "profileButton"
            Layout.leftMargin: 4
            implicitHeight: 40
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            leftPadding: 5
            rightPadding: bar.wide ? 8 : 5
            focusPolicy: Qt.StrongFocus
            font.family: CrmTheme.fontFamily
            font.capitalization: Font.MixedCase
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Профиль"
            onClicked: profileMenu.opened ? profileMenu.close() : profileMenu.open()

            contentItem: RowLayout {
                spacing: 8

                Avatar {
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
                radius: 20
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
