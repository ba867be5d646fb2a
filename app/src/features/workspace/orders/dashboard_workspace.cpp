/*
 * Prepares the orders for the dashboard: sorts them, builds the search index and the counts from
 * the sorted list, then plans the rows for a filter against those already shown. The index is
 * paired with that sorted list, so the two must be replaced together.
 */
#include "dashboard_workspace.h"

#include "orders_display.h"

#include <algorithm>

namespace orders {

OrderCounts::OrderCounts(const QList<Order> &orders)
{
    for (const Order &order : orders) {
        // Null for a status that is not known: such an order is not active, yet its deadline still
        // counts.
        const OrderStatus *known = findOrderStatus(order.status());
        if (known && known->active)
            ++m_active;
        if (order.status() == u"ready")
            ++m_ready;
        if (!isPaid(order))
            ++m_unpaid;
        // The same rule as isOverdue: any status but a closed one can fall behind its deadline.
        if (order.deadlineAt() && !(known && known->closed))
            m_deadlines.append(*order.deadlineAt());
    }
    std::sort(m_deadlines.begin(), m_deadlines.end());
}

// With deadlines 10, 20, 20, 30 and now at 20, the first one not below 20 is at position 1, so one
// order is overdue.
int OrderCounts::overdueAt(Instant now) const
{
    // Overdue once the deadline lies strictly before now.
    return int(std::lower_bound(m_deadlines.cbegin(), m_deadlines.cend(), now) - m_deadlines.cbegin());
}

DashboardWorkspace prepareDashboard(const Workspace &workspace)
{
    DashboardWorkspace dashboard;
    dashboard.workspace = workspace.sortedNewestFirst();
    dashboard.searchIndex = OrderSearchIndex(dashboard.workspace.orders());
    dashboard.counts = OrderCounts(dashboard.workspace.orders());
    return dashboard;
}

QList<Order> ordersAt(const QList<Order> &orders, const QList<qsizetype> &positions)
{
    // Equal sizes are taken to mean every order in list order, so positions must be ascending and
    // without repeats.
    if (positions.size() == orders.size())
        return orders;
    QList<Order> kept;
    kept.reserve(positions.size());
    for (const qsizetype position : positions)
        kept.append(orders[position]);
    return kept;
}

DashboardRows planDashboardRows(const DashboardWorkspace &dashboard, const OrderFilter &filter, Instant now,
                                const QList<Order> &shown)
{
    const QList<Order> &all = dashboard.workspace.orders();
    DashboardRows planned;
    planned.rows = ordersAt(all, filteredOrderPositions(all, dashboard.searchIndex, filter, now));
    planned.changes = OrdersListModel::planRows(shown, planned.rows);
    return planned;
}

} // namespace orders
