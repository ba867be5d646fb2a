import QtQuick
import QtQuick.Controls
import Velmora

// Every section other than "Заказы": a spinner until the first workspace arrives, the error view
// when it never did, otherwise one scrolling page: the heading, the actions, the metric tiles and
// a card of rows. The rows are the list's delegates, so only those on screen exist as items.
// Not a bound component file: Qt 6.4 refuses to create a ListView's header and footer from one.
Rectangle {
    id: view

    required property WorkspaceSession controller
    required property WorkspaceSections sections

    color: CrmTheme.background

    SectionOverviewState {
        id: sectionState
        page: view.controller
        sections: view.sections
        isDark: CrmTheme.isDark
    }

    CrmSpinner {
        objectName: "sectionSpinner"
        anchors.centerIn: parent
        width: 36
        height: 36
        lineWidth: 3
        color: CrmTheme.primary
        visible: sectionState.phase === SectionOverviewState.Loading
    }

    ErrorState {
        objectName: "sectionError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: sectionState.phase === SectionOverviewState.Failed
        message: sectionState.errorMessage
        onRetry: sectionState.retry()
    }

    ListView {
        id: page

        // Moves the keyboard focus to the nearest tappable row from `from` in direction `step`.
        function focusRow(from, step) {
            const target = sectionState.nextTappableRow(from, step);
            if (target < 0)
                return;
            positionViewAtIndex(target, ListView.Contain);
            const item = itemAtIndex(target);
            if (item)
                item.forceActiveFocus(Qt.TabFocusReason);
        }

        // By the window's width, not the body's: a wide window keeps 24 beside its sidebar.
        readonly property real sidePadding: (Window.window ? Window.window.width : width) >= 760 ? CrmTheme.spacing24 : CrmTheme.spacing12
        readonly property real columnWidth: Math.max(0, Math.min(width - 2 * sidePadding, 1200))
        readonly property real columnX: (width - columnWidth) / 2
        readonly property int rowHeight: 64
        // Another section starts at its top.
        readonly property string sectionTitle: sectionState.title
        onSectionTitleChanged: {
            userScrolled = false;
            positionViewAtBeginning();
        }
        // Until the user scrolls, the page stays at its top while the header settles its height.
        property bool userScrolled: false
        onMovementStarted: userScrolled = true

        objectName: "sectionList"
        anchors.fill: parent
        visible: sectionState.phase === SectionOverviewState.Ready
        clip: true
        model: sectionState.rows
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        // No current item: the view would hand it the focus on every change of the rows.
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            width: page.width
            // The column, then the card's rounded top when the rows follow.
            height: headerColumn.y + headerColumn.implicitHeight
                    + (sectionState.rows.count > 0 ? headerColumn.spacing + CrmTheme.cardRadius : 0)
            onHeightChanged: if (!page.userScrolled)
                Qt.callLater(page.positionViewAtBeginning)

            Column {
                id: headerColumn
                objectName: "sectionColumn"
                x: page.columnX
                y: CrmTheme.spacing20
                width: page.columnWidth
                spacing: CrmTheme.spacing20

                Row {
                    width: parent.width
                    spacing: CrmTheme.spacing16

                    Rectangle {
                        width: 52
                        height: 52
                        radius: CrmTheme.tileRadius
                        color: CrmTheme.primaryContainer
                        CrmIcon {
                            anchors.centerIn: parent
                            icon: sectionState.icon
                            size: 28
                            color: CrmTheme.primary
                        }
                    }
                    Column {
                        width: parent.width - 68
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: CrmTheme.spacing4
                        Label {
                            objectName: "sectionTitle"
                            width: parent.width
                            text: sectionState.title
                            elide: Text.ElideRight
                            font.pixelSize: CrmTheme.textDisplay
                            font.bold: true
                            color: CrmTheme.onSurface
                            Accessible.role: Accessible.Heading
                        }
                        Label {
                            objectName: "sectionSubtitle"
                            width: parent.width
                            text: sectionState.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: CrmTheme.textBodyLarge
                            color: CrmContextColors.crmMuted
                        }
                    }
                }

                Flow {
                    width: parent.width
                    spacing: CrmTheme.spacing10
                    visible: sectionState.actions.count > 0

                    Repeater {
                        model: sectionState.actions

                        CrmButton {
                            id: actionButton
                            required property string label
                            required property string actionIcon
                            required property bool actionEnabled
                            required property string actionId

                            objectName: "sectionAction"
                            text: label
                            iconName: actionIcon
                            enabled: actionEnabled
                            activeFocusOnTab: true
                            onClicked: sectionState.triggerAction(actionId)
                            Keys.onReturnPressed: sectionState.triggerAction(actionId)
                            Keys.onEnterPressed: sectionState.triggerAction(actionId)
                        }
                    }
                }

                Flow {
                    width: parent.width
                    spacing: CrmTheme.spacing12
                    visible: sectionState.metrics.count > 0

                    Repeater {
                        model: sectionState.metrics

                        CrmCard {
                            id: tile
                            required property string label
                            required property string caption
                            required property string value

                            objectName: "sectionMetric"
                            width: 210
                            height: 86
                            Accessible.role: Accessible.StaticText
                            Accessible.name: label + ": " + value

                            Column {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.margins: CrmTheme.spacing16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: CrmTheme.spacing6
                                Label {
                                    width: parent.width
                                    text: tile.caption
                                    elide: Text.ElideRight
                                    font.pixelSize: CrmTheme.textTiny
                                    font.bold: true
                                    font.letterSpacing: 0.6
                                    color: CrmContextColors.crmMuted
                                }
                                Label {
                                    width: parent.width
                                    text: tile.value
                                    elide: Text.ElideRight
                                    font.pixelSize: CrmTheme.textFigure
                                    font.bold: true
                                    color: CrmTheme.onSurface
                                }
                            }
                        }
                    }
                }

                // No rows: the whole card with the empty text. Otherwise only its rounded top;
                // the rows draw its sides and the footer its bottom.
                CrmCard {
                    objectName: "sectionEmpty"
                    width: parent.width
                    height: 120
                    visible: sectionState.rows.count === 0
                    Label {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: sectionState.emptyText
                        font.pixelSize: CrmTheme.textBodyLarge
                        color: CrmContextColors.crmMuted
                    }
                }
            }
            Item {
                x: page.columnX
                y: parent.height - height
                width: page.columnWidth
                height: CrmTheme.cardRadius
                clip: true
                visible: sectionState.rows.count > 0
                CrmCard {
                    width: parent.width
                    height: parent.height * 2 + 2
                }
            }
        }

        delegate: SectionRow {
            id: row
            width: page.width
            height: page.rowHeight
            columnX: page.columnX
            columnWidth: page.columnWidth
            last: row.index === page.count - 1
            onActivated: sectionState.activateRow(row.rowId)
            onFocusStep: step => page.focusRow(row.index, step)
        }

        footer: Item {
            width: page.width
            height: (page.count > 0 ? CrmTheme.cardRadius : 0) + 32
            Item {
                x: page.columnX
                width: page.columnWidth
                height: CrmTheme.cardRadius
                clip: true
                visible: page.count > 0
                CrmCard {
                    y: -height + parent.height
                    width: parent.width
                    height: parent.height * 2 + 2
                }
            }
        }
    }
}
