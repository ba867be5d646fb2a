list(APPEND APP_QML src/features/orders/OrdersPage.qml)
