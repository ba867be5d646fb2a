#pragma once

// The orders dashboard's state on top of the workspace session: the order filters and search
// text, the metric cards and the list model of the filtered orders. The QML page creates it; the
// sections see only the session.

#include "dashboard_workspace.h"
#include "features/workspace/workspace_session.h"
#include "orders_filter.h"
#include "orders_list_model.h"
#include "ui/editable_text.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

class OrdersPageState : public WorkspaceSession {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int totalOrders READ totalOrders NOTIFY workspaceChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY metricsChanged)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY metricsChanged)
    Q_PROPERTY(int readyCount READ readyCount NOTIFY metricsChanged)
    Q_PROPERTY(int unpaidCount READ unpaidCount NOTIFY metricsChanged)
    // The order search text, shared by the top bar and the orders panel.
    Q_PROPERTY(EditableText *searchController READ searchController CONSTANT)
    // A status code, or "" for every status.
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(QuickFilter quickFilter READ quickFilter WRITE setQuickFilter NOTIFY quickFilterChanged)
    Q_PROPERTY(OrdersListModel *orders READ ordersModel CONSTANT)

public:
    enum class QuickFilter { All, Overdue, Active, Unpaid };
    Q_ENUM(QuickFilter)

    explicit OrdersPageState(QObject *parent = nullptr);

    int totalOrders() const { return workspace() ? int(workspace()->orders().size()) : 0; }
    int activeCount() const { return m_metrics.active; }
    int overdueCount() const { return m_metrics.overdue; }
    int readyCount() const { return m_metrics.ready; }
    int unpaidCount() const { return m_metrics.unpaid; }

    EditableText *searchController() { return &m_searchController; }
    QString searchText() const { return m_searchController.text(); }
    QString statusFilter() const { return m_statusFilter; }
    void setStatusFilter(const QString &status);
    QuickFilter quickFilter() const { return m_quickFilter; }
    void setQuickFilter(QuickFilter filter);
    OrdersListModel *ordersModel() { return &m_orders; }

    // The filtered orders, in the workspace's order.
    QList<Order> filteredOrders() const;

signals:
    void metricsChanged();
    void statusFilterChanged();
    void quickFilterChanged();

protected:
    // Shows a prepared workspace once the thread pool has worked out how the rows move to it.
    QCoro::Task<bool> present(PreparedWorkspace prepared, quint64 WorkspaceSession::*unchanged,
                              quint64 expected) override;
    void adopt(PreparedWorkspace prepared) override;

private:
    struct Metrics {
        int active = 0;
        int overdue = 0;
        int ready = 0;
        int unpaid = 0;
    };

    orders::OrderFilter currentFilter() const;
    // Replaces the workspace; `planned` are its rows worked out for the model's current rows and
    // filter, or null for a reset. What it replaces is let go of on the thread pool.
    void adoptRows(PreparedWorkspace prepared, const orders::DashboardRows *planned);
    void refreshMetrics(Instant now);
    // Filters the orders again; a new workspace changes rows in place, anything else resets.
    void refreshOrders();
    void refreshRows(bool keepRows);

    QString m_statusFilter;
    QuickFilter m_quickFilter = QuickFilter::All;
    Metrics m_metrics;
    // Built with the current workspace, away from the UI thread.
    orders::OrderSearchIndex m_searchIndex;
    orders::OrderCounts m_counts;
    EditableText m_searchController;
    OrdersListModel m_orders;
    // Moves the overdue figures along with the clock while nothing else rebuilds the page.
    QTimer m_clock;
};
