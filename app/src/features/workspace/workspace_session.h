#pragma once

#include "core/api/crm_api.h"
#include "dialog_host.h"
#include "domain/workspace.h"
#include "json.h"
#include "notice_queue.h"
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

#include <memory>

// A workspace made ready to show on the thread pool: its orders newest first, and what a screen
// built on the session needs of it besides (the orders dashboard's search index and counts).
struct PreparedWorkspace {
    Workspace workspace;
    std::shared_ptr<const void> view;
};
// Makes a screen's part of a workspace whose orders are newest first. Runs on the thread pool, so it
// touches nothing but its argument.
using WorkspacePreparer = std::shared_ptr<const void> (*)(const Workspace &sorted);

// The workspace session, the one seam the sections use: the workspace, the booking requests and
// the team loaded beside it, the selected section, the loading, saving and error flags, the
// notices. Sections and dialogs change the workspace only through saveChange.
//
// Every step after an await first checks that the screen still exists: results that arrive after
// it has gone are dropped.
class WorkspaceSession : public QObject {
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

    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(NoticeQueue *notices READ notices CONSTANT)

public:
    // The section a session starts in.
    static inline const QString ordersSection = QStringLiteral("Заказы");
    static inline const QString defaultOrganizationName = QStringLiteral("Сервис Velmora");

    explicit WorkspaceSession(QObject *parent = nullptr);
    ~WorkspaceSession() override;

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
    const QList<json::Object> &appointments() const { return m_appointments; }
    void setAppointments(QList<json::Object> appointments);
    const json::Object &team() const { return m_team; }
    void setTeam(json::Object team);

    QString section() const { return m_section; }
    void setSection(const QString &section);
    NoticeQueue *notices() { return &m_notices; }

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
    void sectionChanged();
    // The session ended: after an explicit sign-out, or when the workspace load is refused with 401.
    // `notice` is for the sign-in page (empty when there is nothing to say).
    void signedOut(const QString &notice);

protected:
    // A screen built on the session prepares its part of every workspace shown with `preparer`.
    explicit WorkspaceSession(WorkspacePreparer preparer, QObject *parent = nullptr);

    // Shows a prepared workspace unless the counter `unchanged` points at has moved from
    // `expected` meanwhile. False when it was not shown (or the screen has gone). A screen built
    // on the session may first work out on the thread pool how its rows move to it.
    virtual QCoro::Task<bool> present(PreparedWorkspace prepared, quint64 WorkspaceSession::*unchanged,
                                      quint64 expected);
    // Replaces the workspace; what it replaces is let go of on the thread pool.
    virtual void adopt(PreparedWorkspace prepared);
    // Hands the workspace shown over to a screen's adopt; the caller emits workspaceChanged.
    std::optional<Workspace> replaceWorkspace(Workspace next);

private:
    void setLoading(bool loading);
    void setSaving(bool saving);
    void setError(std::optional<QString> error);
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
    WorkspacePreparer m_preparer = nullptr;

    NoticeQueue m_notices;
};
