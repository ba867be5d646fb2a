# The section "Заказы": the dashboard, its list model, filter and display functions, the order
# handlers, the two order dialogs and the CSV exchange.
list(APPEND APP_SOURCES
    src/features/workspace/orders/orders_page_state.h src/features/workspace/orders/orders_page_state.cpp
    src/features/workspace/orders/orders_registration.cpp
    src/features/workspace/orders/orders_display.h src/features/workspace/orders/orders_display.cpp
    src/features/workspace/orders/orders_filter.h src/features/workspace/orders/orders_filter.cpp
    src/features/workspace/orders/orders_list_model.h src/features/workspace/orders/orders_list_model.cpp
    src/features/workspace/orders/dashboard_workspace.h src/features/workspace/orders/dashboard_workspace.cpp
    src/features/workspace/orders/order_handlers.h src/features/workspace/orders/order_handlers.cpp
    src/features/workspace/orders/new_order_dialog_state.h src/features/workspace/orders/new_order_dialog_state.cpp
    src/features/workspace/orders/order_editor_dialog_state.h
    src/features/workspace/orders/order_editor_dialog_state.cpp
    src/features/workspace/orders/orders_csv.h src/features/workspace/orders/orders_csv.cpp
    src/features/workspace/orders/csv_import_dialog_state.h
    src/features/workspace/orders/csv_import_dialog_state.cpp)
list(APPEND APP_QML
    src/features/workspace/orders/OrdersSection.qml
    src/features/workspace/orders/OrdersDashboard.qml
    src/features/workspace/orders/PageHeading.qml
    src/features/workspace/orders/Metrics.qml
    src/features/workspace/orders/MetricCard.qml
    src/features/workspace/orders/OrdersPanelTop.qml
    src/features/workspace/orders/ImportExportButtons.qml
    src/features/workspace/orders/TableColumns.qml
    src/features/workspace/orders/PanelSides.qml
    src/features/workspace/orders/OrderRow.qml
    src/features/workspace/orders/OrdersTableRow.qml
    src/features/workspace/orders/OrderCard.qml
    src/features/workspace/orders/StatusBadge.qml
    src/features/workspace/orders/PaymentBadge.qml
    src/features/workspace/orders/EmptyOrders.qml
    src/features/workspace/orders/NewOrderDialog.qml
    src/features/workspace/orders/OrderEditorDialog.qml
    src/features/workspace/orders/CsvImportDialog.qml)
