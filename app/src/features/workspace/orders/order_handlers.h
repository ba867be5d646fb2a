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
    // What Ctrl+N and the heading's button check.
    Q_PROPERTY(bool canCreateOrder READ canCreateOrder NOTIFY canCreateOrderChanged)

public:
    using QObject::QObject;

    static inline const QString invalidDataNotice = QStringLiteral("Сервер вернул некорректные данные");
    static inline const QString numberOverflowNotice =
        QStringLiteral("Заказ не создан: номер следующего заказа слишком велик");

    OrdersPageState *page() const { return m_page; }
    void setPage(OrdersPageState *page);
    bool canCreateOrder() const;

    // Opens the new-order dialog under the next number and saves what it returns.
    QCoro::Task<> createOrder();
    // Opens the editor on `order` and saves the changed record in its place.
    QCoro::Task<> openOrder(Order order);
    // Puts `records` in front of the orders of `base`'s snapshot and saves it as a change of
    // `base`: the workspace the records were made from (their numbers were chosen against it).
    QCoro::Task<> saveNewOrders(Workspace base, QList<json::Object> records, QString notice);

    // The largest order number plus 1, or 1; nothing when that does not fit 64 bits.
    static std::optional<qint64> nextOrderNumber(const Workspace &workspace);

    // From the views: the heading's button and Ctrl+N, a row of the filtered list.
    Q_INVOKABLE void startCreateOrder();
    Q_INVOKABLE void startOpenOrder(int row);
    // The CSV exchange attaches here.
    Q_INVOKABLE void importOrders();
    Q_INVOKABLE void exportOrders();

signals:
    void pageChanged();
    void canCreateOrderChanged();

private:
    QPointer<OrdersPageState> m_page;
    QMetaObject::Connection m_workspaceConnection;
    QMetaObject::Connection m_savingConnection;
};
