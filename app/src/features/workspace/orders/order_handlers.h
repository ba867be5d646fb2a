#pragma once

#include "domain/order.h"
#include "features/workspace/orders_page_state.h"
#include "json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Заказы": creating and editing orders and saving new ones. They
// reach the screen only through its public seam: the workspace, the saving flag, the dialog host,
// saveSnapshot and showActionMessage.
class OrderHandlers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrdersPageState *page READ page WRITE setPage NOTIFY pageChanged)

public:
    using QObject::QObject;

    OrdersPageState *page() const { return m_page; }
    void setPage(OrdersPageState *page);

    // Opens the new-order dialog under the next number and saves what it returns.
    QCoro::Task<> createOrder();
    // Opens the editor on `order` and saves the changed record in its place.
    QCoro::Task<> openOrder(Order order);
    // Puts `records` in front of the snapshot's orders and saves.
    QCoro::Task<> saveNewOrders(QList<json::Object> records, QString notice);

    // From the views: the heading's button and Ctrl+N, a row of the filtered list.
    Q_INVOKABLE void startCreateOrder();
    Q_INVOKABLE void startOpenOrder(int row);
    // The CSV exchange attaches here.
    Q_INVOKABLE void importOrders();
    Q_INVOKABLE void exportOrders();

signals:
    void pageChanged();

private:
    QPointer<OrdersPageState> m_page;
};
