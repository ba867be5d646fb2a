pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// Two equal buttons on a soft bar, "Войти" and "Регистрация"; the selected one is a raised
// surface. They stay usable while a request runs.
Rectangle {
    id: modeSwitch

    property int mode: AuthPageState.Login

    signal modeChosen(int mode)

    implicitHeight: row.implicitHeight + 8
    radius: CrmTheme.cardRadius
    color: CrmContextColors.crmSoftSurface

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: CrmTheme.spacing4
        spacing: CrmTheme.spacing4

        Repeater {
            model: [
                { text: "Войти", mode: AuthPageState.Login },
                { text: "Регистрация", mode: AuthPageState.Registration }
            ]

            T.Button {
                id: button

                required property var modelData
                readonly property bool selected: modeSwitch.mode === modelData.mode

                objectName: "modeButton:" + modelData.text
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 38
                text: modelData.text
                focusPolicy: Qt.StrongFocus
                font.family: CrmTheme.fontFamily
                font.capitalization: Font.MixedCase
                font.pixelSize: CrmTheme.textBodyLarge
                font.weight: Font.DemiBold
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.selected: selected
                onClicked: modeSwitch.modeChosen(modelData.mode)

                contentItem: Text {
                    text: button.text
                    font: button.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: button.selected ? CrmTheme.onSurface : CrmContextColors.crmMuted

                    Behavior on color {
                        ColorAnimation { duration: 160 }
                    }
                }

                background: Item {
                    CrmShadow {
                        anchors.fill: parent
                        radius: CrmTheme.controlRadius
                        blur: 8
                        offsetY: 2
                        color: Qt.rgba(0, 0, 0, CrmTheme.isDark ? 0.35 : 0.08)
                        opacity: button.selected ? 1 : 0

                        Behavior on opacity {
                            NumberAnimation { duration: 160 }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: CrmTheme.controlRadius
                        color: CrmTheme.surface
                        opacity: button.selected ? 1 : 0
                        border.width: button.visualFocus ? 2 : 0
                        border.color: CrmTheme.primary

                        Behavior on opacity {
                            NumberAnimation { duration: 160 }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: CrmTheme.controlRadius
                        color: "transparent"
                        border.width: 2
                        border.color: CrmTheme.primary
                        visible: button.visualFocus && !button.selected
                    }
                }
            }
        }
    }
}
