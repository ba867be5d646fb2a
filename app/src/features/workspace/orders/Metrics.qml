pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The four counts in one row that scrolls sideways when it does not fit.
Flickable {
    id: metrics

    property int active
    property int overdue
    property int ready
    property int unpaid

    readonly property real cardWidth: width >= 900 ? (width - 36) / 4 : width >= 520 ? (width - 12) / 2 : 174

    implicitHeight: 98
    contentWidth: cards.width
    contentHeight: 98
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: cards
        spacing: CrmTheme.spacing12

        MetricCard {
            width: metrics.cardWidth
            label: "Активные"
            count: metrics.active
            accent: CrmTheme.info
            icon: "wrench"
        }
        MetricCard {
            width: metrics.cardWidth
            label: "Просрочены"
            count: metrics.overdue
            accent: CrmTheme.danger
            icon: "clock"
        }
        MetricCard {
            width: metrics.cardWidth
            label: "Готовы"
            count: metrics.ready
            accent: CrmTheme.success
            icon: "checkCircle"
        }
        MetricCard {
            width: metrics.cardWidth
            label: "Не оплачены"
            count: metrics.unpaid
            accent: CrmTheme.warning
            icon: "banknotes"
        }
    }
}
