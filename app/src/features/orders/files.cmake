list(APPEND APP_SOURCES
    src/features/orders/dialog_host.h src/features/orders/dialog_host.cpp
    src/features/orders/notice_queue.h src/features/orders/notice_queue.cpp
    src/features/orders/orders_display.h src/features/orders/orders_display.cpp
    src/features/orders/orders_filter.h src/features/orders/orders_filter.cpp
    src/features/orders/orders_list_model.h src/features/orders/orders_list_model.cpp
    src/features/orders/orders_page_state.h src/features/orders/orders_page_state.cpp)
list(APPEND APP_QML
    src/features/orders/OrdersPage.qml
    src/features/orders/OrdersSection.qml
    src/features/orders/OrdersDashboard.qml
    src/features/orders/PageHeading.qml
    src/features/orders/Metrics.qml
    src/features/orders/MetricCard.qml
    src/features/orders/OrdersPanelTop.qml
    src/features/orders/ImportExportButtons.qml
    src/features/orders/TableColumns.qml
    src/features/orders/PanelSides.qml
    src/features/orders/OrdersTableRow.qml
    src/features/orders/OrderCard.qml
    src/features/orders/StatusBadge.qml
    src/features/orders/PaymentBadge.qml
    src/features/orders/EmptyOrders.qml
    src/features/orders/ErrorState.qml
    src/features/orders/StateStrip.qml
    src/features/orders/NoticeBar.qml)
