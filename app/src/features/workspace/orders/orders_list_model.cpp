#include "orders_list_model.h"

#include "orders_display.h"

#include <QHash>
#include <QSet>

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

void OrdersListModel::updateOrders(QList<Order> orders, Instant now)
{
    QHash<QStringView, qsizetype> incoming;
    incoming.reserve(orders.size());
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (incoming.contains(orders[i].id()))
            return setOrders(std::move(orders), now);
        incoming.insert(orders[i].id(), i);
    }
    QSet<QStringView> present;
    present.reserve(m_orders.size());
    for (const Order &order : std::as_const(m_orders)) {
        if (present.contains(order.id()))
            return setOrders(std::move(orders), now);
        present.insert(order.id());
    }
    // The orders both lists hold must keep their relative order, or rows would have to move.
    qsizetype lastPosition = -1;
    for (const Order &order : std::as_const(m_orders)) {
        const auto found = incoming.constFind(order.id());
        if (found == incoming.constEnd())
            continue;
        if (found.value() < lastPosition)
            return setOrders(std::move(orders), now);
        lastPosition = found.value();
    }
    // Taken now: the old orders' texts go away as their rows are replaced.
    std::vector<bool> known(std::size_t(orders.size()));
    for (qsizetype i = 0; i < orders.size(); ++i)
        known[std::size_t(i)] = present.contains(orders[i].id());
    present.clear();

    const qsizetype oldCount = m_orders.size();
    // Removals, from the back, in runs.
    for (qsizetype row = m_orders.size() - 1; row >= 0;) {
        if (incoming.contains(m_orders[row].id())) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && !incoming.contains(m_orders[first - 1].id()))
            --first;
        beginRemoveRows({}, int(first), int(row));
        m_orders.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Insertions in runs, and the kept orders replaced by their new values.
    qsizetype row = 0;
    for (qsizetype i = 0; i < orders.size();) {
        if (row < m_orders.size() && m_orders[row].id() == orders[i].id()) {
            const json::Object &before = m_orders[row].raw();
            const json::Object &after = orders[i].raw();
            const bool changed = !before.isSharedWith(after) && before != after;
            m_orders[row] = orders[i];
            if (changed)
                emit dataChanged(index(int(row)), index(int(row)));
            ++row;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < orders.size() && !known[std::size_t(end)])
            ++end;
        if (end == i) // cannot happen with the order checked above; never loop on it
            return setOrders(std::move(orders), now);
        beginInsertRows({}, int(row), int(row + (end - i) - 1));
        for (qsizetype k = i; k < end; ++k)
            m_orders.insert(row + (k - i), orders[k]);
        endInsertRows();
        row += end - i;
        i = end;
    }
    setNow(now);
    if (m_orders.size() != oldCount)
        emit countChanged();
}

void OrdersListModel::setNow(Instant now)
{
    m_now = now;
    if (!m_orders.isEmpty())
        emit dataChanged(index(0), index(int(m_orders.size()) - 1), {OverdueRole});
}

const Order *OrdersListModel::orderAt(int row) const
{
    return row >= 0 && row < m_orders.size() ? &m_orders[row] : nullptr;
}
