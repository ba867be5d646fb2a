#include "orders_list_model.h"

#include "orders_display.h"

int OrdersListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

QVariant OrdersListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_orders.size())
        return {};
    const Order &order = m_orders[index.row()];
    switch (role) {
    case IdRole:
        return order.id().toString();
    case NumberRole:
        return order.number();
    case StatusRole:
        return order.status().toString();
    case StatusLabelRole:
        return orders::statusLabel(order.status());
    case ClientNameRole:
        return order.clientName().toString();
    case ClientPhoneRole:
        return order.clientPhone().toString();
    case ClientNameOrFallbackRole:
        return orders::fallback(order.clientName());
    case ClientPhoneOrFallbackRole:
        return orders::fallback(order.clientPhone());
    case DeviceRole:
        return order.device().toString();
    case MalfunctionRole:
        return order.malfunction().toString();
    case TechnicianRole:
        return orders::fallback(order.technician());
    case CreatedRole:
        return orders::formatDate(order.createdAt());
    case DeadlineRole:
        return order.deadlineAt() ? orders::formatDate(*order.deadlineAt()) : QStringLiteral("Не указан");
    case OverdueRole:
        return orders::isOverdue(order, m_now);
    case TotalRole:
        return orders::formatMoney(order.agreedAmountKopecks());
    case PaidRole:
        return orders::isPaid(order);
    default:
        return {};
    }
}

QHash<int, QByteArray> OrdersListModel::roleNames() const
{
    return {
        {IdRole, "orderId"},
        {NumberRole, "number"},
        {StatusRole, "status"},
        {StatusLabelRole, "statusLabel"},
        {ClientNameRole, "clientName"},
        {ClientPhoneRole, "clientPhone"},
        {ClientNameOrFallbackRole, "clientNameOrFallback"},
        {ClientPhoneOrFallbackRole, "clientPhoneOrFallback"},
        {DeviceRole, "device"},
        {MalfunctionRole, "malfunction"},
        {TechnicianRole, "technician"},
        {CreatedRole, "created"},
        {DeadlineRole, "deadline"},
        {OverdueRole, "overdue"},
        {TotalRole, "total"},
        {PaidRole, "paid"},
    };
}

void OrdersListModel::setOrders(QList<Order> orders, Instant now)
{
    const bool countChanges = orders.size() != m_orders.size();
    beginResetModel();
    m_orders = std::move(orders);
    m_now = now;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

const Order *OrdersListModel::orderAt(int row) const
{
    return row >= 0 && row < m_orders.size() ? &m_orders[row] : nullptr;
}
