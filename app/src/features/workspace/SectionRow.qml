pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// One row of a section's card: its icon, title and subtitle, and a chevron when it opens
// something. The section page places it in its column and answers its requests.
Item {
    id: row

    required property int index
    required property string title
    required property string subtitle
    required property string icon
    required property bool tappable
    required property string rowId

    property real columnX: 0
    property real columnWidth: 0
    // The last row draws no divider under itself.
    property bool last: false

    signal activated
    // Up or Down: the page moves the focus to the nearest tappable row that way.
    signal focusStep(int step)

    objectName: "sectionRow"
    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title + ", " + subtitle
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()
    Keys.onUpPressed: row.focusStep(-1)
    Keys.onDownPressed: row.focusStep(1)

    // The card's surface and its left and right edges behind this row.
    Rectangle {
        x: row.columnX
        width: row.columnWidth
        height: parent.height
        color: CrmTheme.surface

        Rectangle {
            width: 1
            height: parent.height
            color: CrmTheme.outline
        }
        Rectangle {
            x: parent.width - 1
            width: 1
            height: parent.height
            color: CrmTheme.outline
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: CrmTheme.hairline
            color: CrmTheme.onSurface
            opacity: tap.pressed ? 0.08 : tap.containsMouse && row.tappable ? 0.04 : 0
        }

        CrmIcon {
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            icon: row.icon
            size: 24
            color: CrmTheme.primary
        }
        Column {
            x: 58
            width: parent.width - x - (row.tappable ? 48 : 18)
            anchors.verticalCenter: parent.verticalCenter
            spacing: CrmTheme.spacing2
            Label {
                width: parent.width
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: CrmTheme.textSubtitle
                font.weight: Font.DemiBold
                color: CrmTheme.onSurface
            }
            Label {
                width: parent.width
                text: row.subtitle
                elide: Text.ElideRight
                font.pixelSize: CrmTheme.textBody
                color: CrmContextColors.crmMuted
            }
        }
        CrmIcon {
            objectName: "rowChevron"
            x: parent.width - width - 16
            anchors.verticalCenter: parent.verticalCenter
            visible: row.tappable
            icon: "chevronRight"
            size: 22
            color: CrmTheme.onSurfaceVariant
        }
        CrmDivider {
            objectName: "rowDivider"
            x: 16
            y: parent.height - 1
            width: parent.width - 32
            visible: !row.last
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: CrmTheme.spacing2
            radius: CrmTheme.smallRadius
            color: "transparent"
            border.width: 2
            border.color: CrmTheme.primary
            visible: row.activeFocus
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            enabled: row.tappable
            hoverEnabled: true
            cursorShape: row.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.activated()
        }
    }
}
