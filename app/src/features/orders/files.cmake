list(APPEND APP_SOURCES
    src/features/orders/dialog_host.h src/features/orders/dialog_host.cpp
    src/features/orders/notice_queue.h src/features/orders/notice_queue.cpp
    src/features/orders/orders_display.h src/features/orders/orders_display.cpp
    src/features/orders/orders_filter.h src/features/orders/orders_filter.cpp
    src/features/orders/orders_list_model.h src/features/orders/orders_list_model.cpp
    src/features/orders/orders_page_state.h src/features/orders/orders_page_state.cpp)
list(APPEND APP_QML src/features/orders/OrdersPage.qml)
