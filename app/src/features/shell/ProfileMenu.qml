pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The profile pop-up: a header with the user's name and e-mail that cannot be chosen, then
// "Выйти". Choosing an entry reports its value.
Menu {
    id: menu

    property string userName
    property string userEmail

    signal chosen(string value)

    width: 240
    topPadding: CrmTheme.spacing6
    bottomPadding: CrmTheme.spacing6
    font.family: CrmTheme.fontFamily

    background: Rectangle {
        implicitWidth: 240
        color: CrmTheme.surface
        radius: CrmTheme.cardRadius
        border.width: 1
        border.color: CrmTheme.outline

        CrmShadow {
            z: -1
            anchors.fill: parent
            radius: CrmTheme.cardRadius
            blur: 24
            offsetY: 6
            color: CrmTheme.dialogShadow
        }
    }

    MenuItem {
        objectName: "profileHeader"
        enabled: false
        height: implicitHeight
        topPadding: CrmTheme.spacing8
        bottomPadding: CrmTheme.spacing10
        leftPadding: CrmTheme.spacing16
        rightPadding: CrmTheme.spacing16

        contentItem: ColumnLayout {
            spacing: CrmTheme.spacing2

            Label {
                Layout.fillWidth: true
                text: menu.userName
                font.pixelSize: CrmTheme.textBodyLarge
                font.bold: true
                color: CrmTheme.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: menu.userEmail
                font.pixelSize: CrmTheme.textSmall
                color: CrmContextColors.crmMuted
                elide: Text.ElideRight
            }
        }
        background: Item {}
    }

    MenuSeparator {
        contentItem: CrmDivider {}
    }

    MenuItem {
        id: logoutItem
        objectName: "profileLogout"
        text: "Выйти"
        leftPadding: CrmTheme.spacing16
        onTriggered: menu.chosen("logout")

        contentItem: RowLayout {
            spacing: CrmTheme.spacing12

            CrmIcon {
                icon: "logout"
                size: 18
                color: CrmTheme.onSurfaceVariant
            }
            Label {
                Layout.fillWidth: true
                text: logoutItem.text
                font.pixelSize: CrmTheme.textBodyLarge
                color: CrmTheme.onSurface
            }
        }
        background: Rectangle {
            color: CrmTheme.onSurface
            opacity: logoutItem.down ? 0.1 : logoutItem.highlighted ? 0.06 : 0
        }
    }
}
