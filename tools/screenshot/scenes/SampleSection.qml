pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Stand-in content for the shell's body in pictures of the frame (the sections are drawn by
// the workspace screen).
Rectangle {
    id: section

    property string title: "Заказы"
    property string subtitle: title === "Заказы" ? "Управление заказами и сроками ремонта" : "Раздел рабочего пространства"

    color: CrmTheme.background

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        ColumnLayout {
            spacing: 4
            Label {
                text: section.title
                font.pixelSize: 28
                font.bold: true
                color: CrmTheme.onSurface
            }
            Label {
                text: section.subtitle
                color: CrmContextColors.crmMuted
            }
        }

        CrmCard {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                spacing: 8
                CrmIcon {
                    Layout.alignment: Qt.AlignHCenter
                    icon: "inbox"
                    size: 44
                    color: CrmContextColors.crmMuted
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: section.title === "Заказы" ? "Заказы не найдены" : "Данных пока нет"
                    font.bold: true
                    color: CrmTheme.onSurface
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: section.title === "Заказы" ? "Измените фильтры или строку поиска"
                                                     : "Записи появятся здесь, когда их добавят"
                    color: CrmContextColors.crmMuted
                }
            }
        }
    }
}
