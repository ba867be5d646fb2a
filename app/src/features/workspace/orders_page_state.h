#pragma once

#include "core/api/crm_api.h"
#include "dialog_host.h"
#include "domain/order.h"
#include "features/workspace/orders/dashboard_workspace.h"
#include "features/workspace/orders/orders_filter.h"
#include "features/workspace/orders/orders_list_model.h"
#include "json.h"
#include "notice_queue.h"
#include "ui/editable_text.h"
#include "workspace_change.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <deque>
#include <optional>

// Everything the workspace screen knows: the workspace, the booking requests and the team loaded
// beside it, the selected section, the order filters and search text, and the loading, saving and
// error flags. Sections and dialogs change the workspace only through saveChange.
//
// Every step after an await first checks that the screen still exists: results that arrive after
// it has gone are dropped.
class OrdersPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CrmApi *api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userChanged)
    Q_PROPERTY(QString userEmail READ userEmail WRITE setUserEmail NOTIFY userChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY workspaceChanged)
    Q_PROPERTY(QString organizationName READ organizationName NOTIFY workspaceChanged)
    Q_PROPERTY(int totalOrders READ totalOrders NOTIFY workspaceChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY metricsChanged)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY metricsChanged)
    Q_PROPERTY(int readyCount READ readyCount NOTIFY metricsChanged)
    Q_PROPERTY(int unpaidCount READ unpaidCount NOTIFY metricsChanged)

    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    // The order search text, shared by the top bar and the orders panel.
    Q_PROPERTY(EditableText *searchController READ searchController CONSTANT)
    // A status code, or "" for every status.
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY statusFilterChanged)
    Q_PROPERTY(QuickFilter quickFilter READ quickFilter WRITE setQuickFilter NOTIFY quickFilterChanged)
    Q_PROPERTY(OrdersListModel *orders READ ordersModel CONSTANT)
    Q_PROPERTY(NoticeQueue *notices READ notices CONSTANT)

public:
    enum class QuickFilter { All, Overdue, Active, Unpaid };
    Q_ENUM(QuickFilter)

    static inline const QString ordersSection = QStringLiteral("Заказы");
    static inline const QString defaultOrganizationName = QStringLiteral("Сервис Velmora");

    explicit OrdersPageState(QObject *parent = nullptr);
    ~OrdersPageState() override;

    CrmApi *api() const { return m_api; }
    void setApi(CrmApi *api);
    QString userName() const { return m_userName; }
    void setUserName(const QString &name);
    QString userEmail() const { return m_userEmail; }
    void setUserEmail(const QString &email);
    // The QML root sets its QmlDialogHost; tests set a scripted one.
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool hasWorkspace() const { return m_workspace.has_value(); }
    const std::optional<Workspace> &workspace() const { return m_workspace; }
    bool readOnly() const { return m_workspace && m_workspace->readOnly(); }
    QString organizationName() const;
    int totalOrders() const { return m_workspace ? int(m_workspace->orders().size()) : 0; }
    int activeCount() const { return m_metrics.active; }
    int overdueCount() const { return m_metrics.overdue; }
    int readyCount() const { return m_metrics.ready; }
    int unpaidCount() const { return m_metrics.unpaid; }
    const QList<json::Object> &appointments() const { return m_appointments; }
    void setAppointments(QList<json::Object> appointments);
    const json::Object &team() const { return m_team; }
    void setTeam(json::Object team);

    QString section() const { return m_section; }
    void setSection(const QString &section);
    EditableText *searchController() { return &m_searchController; }
    QString searchText() const { return m_searchController.text(); }
    QString statusFilter() const { return m_statusFilter; }
    void setStatusFilter(const QString &status);
    QuickFilter quickFilter() const { return m_quickFilter; }
    void setQuickFilter(QuickFilter filter);
    OrdersListModel *ordersModel() { return &m_orders; }
    NoticeQueue *notices() { return &m_notices; }

    // The filtered orders, in the workspace's order.
    QList<Order> filteredOrders() const;

    // Reloads everything: the workspace, then the booking requests and the team together. A load
    // that began before a save was confirmed keeps its booking requests and team but drops its
    // workspace when it answers after that save: it may hold the version the save replaced.
    // Reading, sorting and indexing the workspace run on the thread pool; only showing it runs
    // here, so the window keeps drawing while a large workspace loads.
    QCoro::Task<> load();
    // Writes a complete new snapshot and adopts it. `base` is the workspace the caller built the
    // snapshot from: its version goes with the save, so a snapshot built before a reload that
    // brought someone else's change is refused by the server instead of erasing that change. The
    // snapshot is read back as a workspace before anything is sent; one the reader refuses is
    // never sent. True when the server accepted it and the screen adopted it; the notice is
    // shown here either way. The check, the writing and the preparing of the saved workspace
    // for the dashboard run on the thread pool.
    // Handlers save through saveChange, which applies their change again after a colleague's
    // save instead of sending a finished copy that a 409 would refuse.
    QCoro::Task<bool> saveSnapshot(Workspace base, json::Object snapshot, QString successMessage);
    // Saves a change: waits for the saves before it, applies it to the workspace as it is then,
    // checks and sends the result; when a colleague saved first (409), takes the workspace as it
    // is now and applies the change again, a few times at most. Shows the change's notice once
    // saved; any other outcome is for the caller's dialog to show, and nothing is shown here.
    QCoro::Task<change::SaveResult> saveChange(change::WorkspaceChange change);
    // Asks whether the workspace changed, and adopts it row by row when it did: by its tag when
    // the server gives one (an unchanged workspace costs one small answer), else by a full load
    // at most once per fullReloadInterval. Nothing while a save runs or another refresh or load
    // is under way.
    QCoro::Task<> refresh();
    // How often refresh() runs by itself, and how often a server without tags is loaded in full.
    static constexpr std::chrono::milliseconds refreshInterval = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds fullReloadInterval = std::chrono::minutes(2);
    // For tests: shorter periods than the real ones.
    void setRefreshIntervals(std::chrono::milliseconds every, std::chrono::milliseconds fullReloadEvery);
    // The tag of the workspace shown; empty when the server gives none.
    QByteArray workspaceTag() const { return m_etag; }
    QCoro::Task<> signOut();
    void showActionMessage(const QString &text);

    // The array under key, or an empty one.
    static json::Array snapshotList(const json::Object &object, QStringView key);
    // The text under key, trimmed, when it is a text with something in it; else the fallback.
    static QString mapString(const json::Object &object, QStringView key, const QString &fallback);

    Q_INVOKABLE void reload();
    // The window became active: see whether a colleague changed something meanwhile.
    Q_INVOKABLE void refreshSoon();
    Q_INVOKABLE void requestSignOut();

    // The sign-in page's notice after a sign-out the server never heard of.
    static inline const QString signOutOfflineNotice =
        QStringLiteral("Вы вышли из аккаунта. Сервер недоступен и не получил уведомление о выходе.");

signals:
    void apiChanged();
    void userChanged();
    void dialogsChanged();
    // The booking requests or the team were replaced.
    void sideListsChanged();
    void loadingChanged();
    void savingChanged();
    void errorChanged();
    void workspaceChanged();
    void metricsChanged();
    void sectionChanged();
    void statusFilterChanged();
    void quickFilterChanged();
    // The session ended: after an explicit sign-out, or when the workspace load is refused with 401.
    // `notice` is for the sign-in page (empty when there is nothing to say).
    void signedOut(const QString &notice);

private:
    struct Metrics {
        int active = 0;
        int overdue = 0;
        int ready = 0;
        int unpaid = 0;
    };

    void setLoading(bool loading);
    void setSaving(bool saving);
    void setError(std::optional<QString> error);
    orders::OrderFilter currentFilter() const;
    // Shows a prepared workspace once the thread pool has worked out how the rows move to it,
    // unless the counter `unchanged` points at has moved from `expected` meanwhile. False when
    // it was not shown (or the screen has gone).
    QCoro::Task<bool> present(orders::DashboardWorkspace dashboard, quint64 OrdersPageState::*unchanged,
                              quint64 expected);
    // Replaces the workspace; `planned` are its rows worked out for the model's current rows and
    // filter, or null for a reset. What it replaces is let go of on the thread pool.
    void adopt(orders::DashboardWorkspace dashboard, const orders::DashboardRows *planned);
    void refreshMetrics(Instant now);
    // Filters the orders again; a new workspace changes rows in place, anything else resets.
    void refreshOrders();
    void refreshRows(bool keepRows);
    // Loads the workspace as it is on the server and shows it; false when it could not.
    QCoro::Task<bool> catchUp();
    // One save at a time, in the order they asked: false when the page went away meanwhile.
    class SaveTurn;
    QCoro::Task<bool> waitForTurn();
    void passTurn();

    QPointer<CrmApi> m_api;
    QString m_userName;
    QString m_userEmail;
    QPointer<DialogHost> m_dialogs;

    std::optional<Workspace> m_workspace;
    std::optional<QString> m_error;
    QString m_section = ordersSection;
    QString m_statusFilter;
    QuickFilter m_quickFilter = QuickFilter::All;
    bool m_loading = true;
    // Loads in flight: the spinner stays until the last of them ends, however it ends.
    int m_loadsRunning = 0;
    bool m_saving = false;
    // Counts the saves the server confirmed; a load compares it with the count when it began.
    quint64 m_savesConfirmed = 0;
    // Counts the loads the screen showed; a confirmed save whose workspace is still being
    // prepared compares it with the count at its confirmation: a load begun after it is newer.
    quint64 m_loadsShown = 0;
    QList<json::Object> m_appointments;
    json::Object m_team;
    // The tag of the workspace shown, when the server gives one.
    QByteArray m_etag;
    // Since the last full load, for a server without tags.
    QElapsedTimer m_sinceFullLoad;
    std::chrono::milliseconds m_fullReloadInterval = fullReloadInterval;
    bool m_refreshing = false;
    QTimer m_refreshTimer;
    // Saves waiting for their turn behind the running one.
    std::deque<std::coroutine_handle<>> m_saveQueue;
    bool m_turnTaken = false;
    // What this page's own saves wrote, by record: a record that still holds it was last changed
    // here, not by a colleague.
    QHash<QString, json::Value> m_ownWrites;

    Metrics m_metrics;
    // Built with the current workspace, away from the UI thread.
    orders::OrderSearchIndex m_searchIndex;
    orders::OrderCounts m_counts;
    EditableText m_searchController;
    OrdersListModel m_orders;
    NoticeQueue m_notices;
    // Moves the overdue figures along with the clock while nothing else rebuilds the page.
    QTimer m_clock;
};
