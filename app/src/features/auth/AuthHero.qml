pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The presentation panel beside the form on wide windows. It is the same in both themes.
Item {
    id: hero

    // Where the text sits on the artwork: set by the drawing, not by the spacing scale.
    readonly property var textInsets: ({ left: 70, top: 44, right: 58, bottom: 44 })

    clip: true

    Canvas {
        id: backdrop
        anchors.fill: parent
        onWidthChanged: requestPaint()
        // A canvas hidden when asked to paint stays blank once shown; ask again.
        onVisibleChanged: if (visible)
            requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const base = ctx.createLinearGradient(0, 0, width, height);
            base.addColorStop(0, CrmTheme.heroTop);
            base.addColorStop(0.55, CrmTheme.heroMiddle);
            base.addColorStop(1, CrmTheme.heroBottom);
            ctx.fillStyle = base;
            ctx.fillRect(0, 0, width, height);

            // Two soft glows, 360 across: pink at the top left, gold at the bottom right.
            const glow = (x, y, r, g, b, strength) => {
                const fill = ctx.createRadialGradient(x, y, 0, x, y, 180);
                fill.addColorStop(0, Qt.rgba(r / 255, g / 255, b / 255, strength));
                fill.addColorStop(1, Qt.rgba(r / 255, g / 255, b / 255, 0));
                ctx.fillStyle = fill;
                ctx.fillRect(x - 180, y - 180, 360, 360);
            };
            glow(90, 70, 0xD9, 0x4F, 0xA8, 0.42);
            glow(width - 80, height - 60, 0xE8, 0xB8, 0x60, 0.26);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: hero.textInsets.left
        anchors.topMargin: hero.textInsets.top
        anchors.rightMargin: hero.textInsets.right
        anchors.bottomMargin: hero.textInsets.bottom
        spacing: 0

        RowLayout {
            spacing: CrmTheme.spacing14

            BrandMark {
                size: 42
            }
            Label {
                text: "CRM Velmora"
                font.pixelSize: CrmTheme.textTitle
                font.bold: true
                color: "white"
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 24
        }

        Label {
            text: "CRM ДЛЯ СЕРВИСНЫХ ЦЕНТРОВ"
            font.pixelSize: CrmTheme.textCaption
            font.bold: true
            font.letterSpacing: 2
            color: CrmTheme.heroAccent
        }
        // At 50 it takes six lines of a 900-wide window and pushes the last line out of 720:
        // narrower panels set it smaller, so it keeps to the four lines it has on wide ones.
        Label {
            objectName: "heroHeadline"
            Layout.topMargin: CrmTheme.spacing16
            Layout.fillWidth: true
            Layout.maximumWidth: 650
            text: "Заказы, клиенты и деньги в одном спокойном рабочем пространстве."
            font.pixelSize: Math.max(30, Math.min(50, Math.floor(width / 9.4)))
            font.bold: true
            font.letterSpacing: -1.2
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(font.pixelSize * 1.08)
            wrapMode: Text.Wrap
            color: "white"
        }
        Label {
            Layout.topMargin: CrmTheme.spacing20
            Layout.fillWidth: true
            Layout.maximumWidth: 620
            text: "Каждый аккаунт получает отдельную защищённую CRM. Данные разных сервисов никогда не смешиваются."
            font.pixelSize: CrmTheme.textLead
            lineHeightMode: Text.FixedHeight
            lineHeight: 28
            wrapMode: Text.Wrap
            color: CrmTheme.heroSecondaryText
        }
        ColumnLayout {
            Layout.topMargin: CrmTheme.spacing24
            Layout.fillWidth: true
            spacing: CrmTheme.spacing12

            HeroFeature {
                Layout.fillWidth: true
                text: "Собственная база клиентов и заказов"
            }
            HeroFeature {
                Layout.fillWidth: true
                text: "Кассы, документы, склад и отчёты"
            }
            HeroFeature {
                Layout.fillWidth: true
                text: "Доступ с компьютера и телефона"
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 24
        }

        RowLayout {
            objectName: "heroFootnote"
            spacing: CrmTheme.spacing10

            CrmIcon {
                icon: "shield"
                size: 18
                color: CrmTheme.heroMutedText
            }
            Label {
                text: "Пароли хешируются, сессии хранятся на сервере"
                font.pixelSize: CrmTheme.textCaption
                color: CrmTheme.heroMutedText
            }
        }
    }
}
