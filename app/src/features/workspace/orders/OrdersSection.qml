import QtQuick
import QtQuick.Controls
import Velmora

// The section "Заказы": a spinner or the error view until the first workspace arrives, then the
// dashboard, which keeps showing the loaded data while a reload runs.
// Not a bound component file: Qt 6.4 refuses to build a bound Component through a Loader.
Rectangle {
    id: ordersSection

    required property OrdersPageState controller
    required property OrderHandlers handlers
    // Still set by the page that builds the section; the views read CrmTheme themselves.

    color: CrmTheme.background

    CrmSpinner {
        anchors.centerIn: parent
        width: 36
        height: 36
        lineWidth: 3
        color: CrmTheme.primary
        visible: ordersSection.controller.loading && !ordersSection.controller.hasWorkspace
    }

    ErrorState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: !ordersSection.controller.loading && ordersSection.controller.hasError && !ordersSection.controller.hasWorkspace
        message: ordersSection.controller.error
        onRetry: ordersSection.controller.reload()
    }

    function focusSearch() {
        if (dashboard.item)
            dashboard.item.focusSearch();
    }

    Loader {
        id: dashboard
        anchors.fill: parent
        active: ordersSection.controller.hasWorkspace
        sourceComponent: OrdersDashboard {
            controller: ordersSection.controller
            exchanging: ordersSection.handlers.exchanging
            importing: ordersSection.handlers.importing
            onCreateOrderRequested: ordersSection.handlers.startCreateOrder()
            onOrderActivated: orderId => ordersSection.handlers.startOpenOrder(orderId)
            onImportRequested: ordersSection.handlers.startImportOrders()
            onExportRequested: ordersSection.handlers.startExportOrders()
        }
    }
}
