#pragma once

// A workspace made ready for the dashboard away from the UI thread: its orders newest first, the
// search index over them and the counts of the metric cards. Building it for 100,000 orders
// takes longer than many frames; showing it afterwards takes a few milliseconds.

#include "domain/date_time.h"
#include "domain/workspace.h"
#include "orders_filter.h"
#include "orders_list_model.h"

#include <QList>

namespace orders {

// The metric cards' counts: the ones the clock cannot change counted once, and the deadlines that
// make an order overdue once they pass kept sorted, so the overdue count at any moment is a
// binary search instead of a pass over every order on each rebuild.
class OrderCounts {
public:
    OrderCounts() = default;
    explicit OrderCounts(const QList<Order> &orders);

    int active() const { return m_active; }
    int ready() const { return m_ready; }
    int unpaid() const { return m_unpaid; }
    // How many orders isOverdue(order, now) holds for.
    int overdueAt(Instant now) const;

private:
    int m_active = 0;
    int m_ready = 0;
    int m_unpaid = 0;
    QList<Instant> m_deadlines; // of the orders that are not closed, earliest first
};

// Immutable once built and made only of implicitly shared parts, so copies are cheap and may be
// read on any thread.
struct DashboardWorkspace {
    Workspace workspace; // its orders newest first
    OrderSearchIndex searchIndex;
    OrderCounts counts;
};

// Sorts the orders newest first, then indexes and counts them. Touches nothing but its argument:
// meant for the thread pool.
DashboardWorkspace prepareDashboard(const Workspace &workspace);

// The rows the dashboard lists for a filter, and how its list model gets there from the rows it
// shows.
struct DashboardRows {
    QList<Order> rows;
    OrdersListModel::RowChanges changes;
};

// The filtered orders of `dashboard` and the row changes from `shown`. Touches nothing but its
// arguments: meant for the thread pool.
DashboardRows planDashboardRows(const DashboardWorkspace &dashboard, const OrderFilter &filter, Instant now,
                                const QList<Order> &shown);

// The orders at `positions`; the list itself when they are all of it, shared rather than copied.
QList<Order> ordersAt(const QList<Order> &orders, const QList<qsizetype> &positions);

} // namespace orders
