#include "order_handlers.h"

void OrderHandlers::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QCoro::Task<> OrderHandlers::createOrder()
{
    co_return;
}

QCoro::Task<> OrderHandlers::openOrder(Order order)
{
    co_return;
}

QCoro::Task<> OrderHandlers::saveNewOrders(QList<json::Object> records, QString notice)
{
    co_return;
}

void OrderHandlers::startCreateOrder()
{
    createOrder();
}

void OrderHandlers::startOpenOrder(int row)
{
    if (!m_page)
        return;
    if (const Order *order = m_page->ordersModel()->orderAt(row))
        openOrder(*order);
}

void OrderHandlers::importOrders() {}

void OrderHandlers::exportOrders() {}
