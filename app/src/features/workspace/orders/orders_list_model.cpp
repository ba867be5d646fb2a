#include "orders_list_model.h"

#include "orders_display.h"

#include <QHash>

#include <algorithm>
#include <vector>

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
        return formatMoney(order.agreedAmountKopecks());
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

namespace {

// Whether a row shows the same for both: every role reads one of these. A record that differs
// only in what no row shows (its items, attachments, unknown keys) needs no repaint.
bool sameOnScreen(const Order &a, const Order &b)
{
    if (a.raw().isSharedWith(b.raw()))
        return true;
    return a.number() == b.number() && a.createdAt() == b.createdAt() && a.deadlineAt() == b.deadlineAt() &&
           a.agreedAmountKopecks() == b.agreedAmountKopecks() && a.paidKopecks() == b.paidKopecks() &&
           a.status() == b.status() && a.clientName() == b.clientName() &&
           a.clientPhone() == b.clientPhone() && a.device() == b.device() &&
           a.malfunction() == b.malfunction() && a.technician() == b.technician();
}

// The ids of a list of orders in an open-addressed table. Each id is hashed once, and a lookup
// compares a text only when its hash matches: planning a reload of 100,000 orders looked each one
// up some seven times in Qt's containers, hashing and comparing its text every time.
class IdTable {
public:
    explicit IdTable(const QList<Order> &orders)
        : m_orders(orders)
        , m_hashes(std::size_t(orders.size()))
    {
        std::size_t size = 16;
        while (size < std::size_t(orders.size()) * 2)
            size *= 2;
        m_slots.assign(size, -1);
        m_mask = size - 1;
    }

    // Adds every id; false as soon as one repeats.
    bool addAll()
    {
        for (qsizetype i = 0; i < m_orders.size(); ++i) {
            const QStringView id = m_orders[i].id();
            const std::size_t hash = qHash(id);
            m_hashes[std::size_t(i)] = hash;
            if (probe(id, hash, i) != i)
                return false;
        }
        return true;
    }

    std::size_t hashAt(qsizetype i) const { return m_hashes[std::size_t(i)]; }

    // The position of the order with this id (and its hash), or -1.
    qsizetype find(QStringView id, std::size_t hash) const
    {
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const qsizetype at = m_slots[slot];
            if (at < 0)
                return -1;
            if (m_hashes[std::size_t(at)] == hash && m_orders[at].id() == id)
                return at;
        }
    }

private:
    // The position already holding `id`, or `position` once it is stored there.
    qsizetype probe(QStringView id, std::size_t hash, qsizetype position)
    {
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const qsizetype at = m_slots[slot];
            if (at < 0) {
                m_slots[slot] = position;
                return position;
            }
            if (m_hashes[std::size_t(at)] == hash && m_orders[at].id() == id)
                return at;
        }
    }

    const QList<Order> &m_orders;
    std::vector<std::size_t> m_hashes;
    std::vector<qsizetype> m_slots;
    std::size_t m_mask = 0;
};

} // namespace

OrdersListModel::RowChanges OrdersListModel::planRows(const QList<Order> &before, const QList<Order> &after)
{
    RowChanges changes;
    // Nothing to match: every row comes, or every row goes.
    if (before.isEmpty() || after.isEmpty()) {
        if (!after.isEmpty())
            changes.inserted.push_back({0, after.size() - 1});
        if (!before.isEmpty())
            changes.removed.push_back({0, before.size() - 1});
        return changes;
    }
    IdTable incoming(after);
    IdTable present(before);
    if (!incoming.addAll() || !present.addAll()) {
        changes.reset = true;
        return changes;
    }
    // The orders both lists hold must keep their relative order, or rows would have to move.
    // Each kept order is compared with its new value on the way.
    qsizetype lastPosition = -1;
    std::vector<bool> kept(std::size_t(before.size()), false);
    std::vector<bool> known(std::size_t(after.size()), false);
    std::vector<bool> changed(std::size_t(after.size()), false);
    for (qsizetype row = 0; row < before.size(); ++row) {
        const qsizetype position = incoming.find(before[row].id(), present.hashAt(row));
        if (position < 0)
            continue;
        if (position < lastPosition) {
            changes.reset = true;
            return changes;
        }
        lastPosition = position;
        kept[std::size_t(row)] = true;
        known[std::size_t(position)] = true;
        changed[std::size_t(position)] = !sameOnScreen(before[row], after[position]);
    }
    // Removals, from the back, in runs.
    for (qsizetype row = before.size() - 1; row >= 0;) {
        if (kept[std::size_t(row)]) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && !kept[std::size_t(first - 1)])
            --first;
        changes.removed.push_back({first, row});
        row = first - 1;
    }
    // Insertions and changes, in runs.
    for (qsizetype i = 0; i < after.size();) {
        qsizetype end = i + 1;
        if (known[std::size_t(i)]) {
            if (changed[std::size_t(i)]) {
                while (end < after.size() && changed[std::size_t(end)])
                    ++end;
                changes.changed.push_back({i, end - 1});
            }
        } else {
            while (end < after.size() && !known[std::size_t(end)])
                ++end;
            changes.inserted.push_back({i, end - 1});
        }
        i = end;
    }
    return changes;
}

void OrdersListModel::updateOrders(QList<Order> orders, Instant now)
{
    const RowChanges changes = planRows(m_orders, orders);
    applyRows(std::move(orders), changes, now);
}

QList<Order> OrdersListModel::applyRows(QList<Order> orders, const RowChanges &changes, Instant now)
{
    QList<Order> replaced = m_orders;
    if (changes.reset) {
        setOrders(std::move(orders), now);
        return replaced;
    }
    const qsizetype oldCount = m_orders.size();
    for (const RowChanges::Run &run : changes.removed) {
        beginRemoveRows({}, int(run.first), int(run.last));
        m_orders.remove(run.first, run.last - run.first + 1);
        endRemoveRows();
    }
    // Every earlier new row is in place when a run is inserted, so its position is its row.
    for (const RowChanges::Run &run : changes.inserted) {
        const qsizetype count = run.last - run.first + 1;
        beginInsertRows({}, int(run.first), int(run.last));
        if (m_orders.isEmpty()) {
            m_orders = orders.mid(run.first, count);
        } else {
            m_orders.insert(run.first, count, Order());
            std::copy(orders.cbegin() + run.first, orders.cbegin() + run.last + 1,
                      m_orders.begin() + run.first);
        }
        endInsertRows();
    }
    // The same ids in the same order now: the kept rows take their new values at once.
    m_orders = std::move(orders);
    for (const RowChanges::Run &run : changes.changed)
        emit dataChanged(index(int(run.first)), index(int(run.last)));
    setNow(now);
    if (m_orders.size() != oldCount)
        emit countChanged();
    return replaced;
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
