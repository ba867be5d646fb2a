#include "orders_page_state.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>
#include <utility>

namespace {

orders::QuickFilter toDomain(OrdersPageState::QuickFilter filter)
{
    return static_cast<orders::QuickFilter>(static_cast<int>(filter));
}

// The dashboard's part of a workspace whose orders are newest first: its search index and counts.
// Its own workspace stays empty: the session carries the workspace.
std::shared_ptr<const void> prepareDashboardView(const Workspace &sorted)
{
    auto view = std::make_shared<orders::DashboardWorkspace>();
    view->searchIndex = orders::OrderSearchIndex(sorted.orders());
    view->counts = orders::OrderCounts(sorted.orders());
    return view;
}

orders::DashboardWorkspace dashboardOf(const PreparedWorkspace &prepared)
{
    const auto *view = static_cast<const orders::DashboardWorkspace *>(prepared.view.get());
    if (!view)
        return orders::prepareDashboard(prepared.workspace);
    return {prepared.workspace, view->searchIndex, view->counts};
}

} // namespace

OrdersPageState::OrdersPageState(QObject *parent)
    : WorkspaceSession(prepareDashboardView, parent)
{
    // The search reacts to every keystroke.
    connect(&m_searchController, &EditableText::textChanged, this, &OrdersPageState::refreshOrders);
    connect(this, &OrdersPageState::statusFilterChanged, this, &OrdersPageState::refreshOrders);
    connect(this, &OrdersPageState::quickFilterChanged, this, &OrdersPageState::refreshOrders);
    // The counts are taken with one current time whenever the page rebuilds, and at least once
    // a minute, so "Просрочены" never lags behind a red row.
    connect(this, &OrdersPageState::sectionChanged, this, &OrdersPageState::refreshOrders);
    m_clock.setInterval(std::chrono::minutes(1));
    connect(&m_clock, &QTimer::timeout, this, [this] {
        const Instant now = currentInstant();
        refreshMetrics(now);
        m_orders.setNow(now);
    });
    m_clock.start();
}

void OrdersPageState::setStatusFilter(const QString &status)
{
    if (m_statusFilter == status)
        return;
    m_statusFilter = status;
    emit statusFilterChanged();
}

void OrdersPageState::setQuickFilter(QuickFilter filter)
{
    // Choosing the selected chip again still rebuilds.
    m_quickFilter = filter;
    emit quickFilterChanged();
}

orders::OrderFilter OrdersPageState::currentFilter() const
{
    orders::OrderFilter filter;
    filter.searchText = searchText();
    if (!m_statusFilter.isEmpty())
        filter.status = m_statusFilter;
    filter.quick = toDomain(m_quickFilter);
    return filter;
}

QList<Order> OrdersPageState::filteredOrders() const
{
    if (!workspace())
        return {};
    const QList<Order> &all = workspace()->orders();
    return orders::ordersAt(
        all, orders::filteredOrderPositions(all, m_searchIndex, currentFilter(), currentInstant()));
}

void OrdersPageState::refreshOrders()
{
    refreshRows(false);
}

void OrdersPageState::refreshRows(bool keepRows)
{
    const Instant now = currentInstant();
    refreshMetrics(now);
    if (keepRows)
        m_orders.updateOrders(filteredOrders(), now);
    else
        m_orders.setOrders(filteredOrders(), now);
}

void OrdersPageState::refreshMetrics(Instant now)
{
    Metrics metrics;
    if (workspace()) {
        metrics.active = m_counts.active();
        metrics.overdue = m_counts.overdueAt(now);
        metrics.ready = m_counts.ready();
        metrics.unpaid = m_counts.unpaid();
    }
    m_metrics = metrics;
    emit metricsChanged();
}

namespace {

// What a new workspace replaced. A workspace of 100,000 orders takes longer than a frame to
// free, so it goes on the thread pool, and the memory it held goes back to the system there:
// the allocator would otherwise keep it, and every reload would grow the process.
struct Replaced {
    std::optional<Workspace> workspace;
    orders::OrderSearchIndex searchIndex;
    orders::OrderCounts counts;
    QList<Order> rows;
};

void letGo(Replaced replaced)
{
    if (!replaced.workspace)
        return;
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)]() mutable {
        // The last references are normally these: the model and the page hold the new ones.
        replaced = Replaced();
    });
}

} // namespace

void OrdersPageState::adopt(PreparedWorkspace prepared)
{
    adoptRows(std::move(prepared), nullptr);
}

void OrdersPageState::adoptRows(PreparedWorkspace prepared, const orders::DashboardRows *planned)
{
    orders::DashboardWorkspace dashboard = dashboardOf(prepared);
    Replaced replaced{
        replaceWorkspace(std::move(prepared.workspace)), std::move(m_searchIndex), std::move(m_counts), {}};
    m_searchIndex = std::move(dashboard.searchIndex);
    m_counts = std::move(dashboard.counts);
    const Instant now = currentInstant();
    refreshMetrics(now);
    // Row by row, so that a user deep in the list keeps their place and their focused row.
    if (planned)
        replaced.rows = m_orders.applyRows(planned->rows, planned->changes, now);
    else
        m_orders.setOrders(filteredOrders(), now);
    emit workspaceChanged();
    letGo(std::move(replaced));
}

QCoro::Task<bool> OrdersPageState::present(PreparedWorkspace prepared, quint64 WorkspaceSession::*unchanged,
                                           quint64 expected)
{
    QPointer<OrdersPageState> self = this;
    const orders::DashboardWorkspace dashboard = dashboardOf(prepared);
    // The rows are worked out for the rows shown and the filter set when the work starts; a
    // keystroke or another workspace meanwhile makes that out of date, and it is done again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const orders::OrderFilter filter = currentFilter();
        const QList<Order> shown = m_orders.orders();
        const orders::DashboardRows planned =
            co_await QtConcurrent::run(orders::planDashboardRows, dashboard, filter, currentInstant(), shown);
        if (!self || this->*unchanged != expected)
            co_return false;
        if (m_orders.orders().isSharedWith(shown) && currentFilter() == filter) {
            adoptRows(std::move(prepared), &planned);
            co_return true;
        }
    }
    // Still changing under it: a reset, worked out here, ends it.
    adoptRows(std::move(prepared), nullptr);
    co_return true;
}
