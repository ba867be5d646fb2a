#include "workspace_session.h"

#include "core/api/user_message.h"
#include "core/tasks/detached.h"
#include "domain/json_fields.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent>

#include <exception>
#include <utility>

namespace {

// The text form of an error that is not an ApiException; a transport or reader failure in the
// user's language.
QString textOf(const std::exception &error)
{
    return userMessage(error);
}

} // namespace

WorkspaceSession::WorkspaceSession(QObject *parent)
    : WorkspaceSession(nullptr, parent)
{}

WorkspaceSession::WorkspaceSession(WorkspacePreparer preparer, QObject *parent)
    : QObject(parent)
    , m_preparer(preparer)
{
    // A colleague's save shows up by itself; an unchanged workspace costs one small answer.
    m_refreshTimer.setInterval(refreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, &WorkspaceSession::refreshSoon);
    m_refreshTimer.start();
}

WorkspaceSession::~WorkspaceSession()
{
    // Saves still waiting for their turn end; each finds the page gone.
    for (const std::coroutine_handle<> waiter : std::exchange(m_saveQueue, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

void WorkspaceSession::setRefreshIntervals(std::chrono::milliseconds every,
                                           std::chrono::milliseconds fullReloadEvery)
{
    m_refreshTimer.setInterval(every);
    m_fullReloadInterval = fullReloadEvery;
}

void WorkspaceSession::setApi(CrmApi *api)
{
    if (m_api == api)
        return;
    m_api = api;
    emit apiChanged();
}

void WorkspaceSession::setUserName(const QString &name)
{
    if (m_userName == name)
        return;
    m_userName = name;
    emit userChanged();
}

void WorkspaceSession::setUserEmail(const QString &email)
{
    if (m_userEmail == email)
        return;
    m_userEmail = email;
    emit userChanged();
}

void WorkspaceSession::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void WorkspaceSession::setAppointments(QList<json::Object> appointments)
{
    m_appointments = std::move(appointments);
    emit sideListsChanged();
}

void WorkspaceSession::setTeam(json::Object team)
{
    m_team = std::move(team);
    emit sideListsChanged();
}

QString WorkspaceSession::organizationName() const
{
    return m_workspace ? m_workspace->organizationName() : defaultOrganizationName;
}

void WorkspaceSession::setSection(const QString &section)
{
    if (m_section == section)
        return;
    m_section = section;
    emit sectionChanged();
}

namespace {

// A workspace of 100,000 orders takes longer than a frame to free, so what a new one replaced goes
// on the thread pool, and the memory it held goes back to the system there: the allocator would
// otherwise keep it, and every reload would grow the process.
void letGo(std::optional<Workspace> replaced)
{
    if (!replaced)
        return;
    QThreadPool::globalInstance()->start([replaced = std::move(replaced)]() mutable { replaced.reset(); });
}

// Sorts the orders newest first and makes the screen's part. Runs on the thread pool.
PreparedWorkspace prepareWorkspace(const Workspace &workspace, WorkspacePreparer preparer)
{
    PreparedWorkspace prepared{workspace.sortedNewestFirst(), {}};
    if (preparer)
        prepared.view = preparer(prepared.workspace);
    return prepared;
}

} // namespace

std::optional<Workspace> WorkspaceSession::replaceWorkspace(Workspace next)
{
    return std::exchange(m_workspace, std::move(next));
}

void WorkspaceSession::adopt(PreparedWorkspace prepared)
{
    std::optional<Workspace> replaced = replaceWorkspace(std::move(prepared.workspace));
    emit workspaceChanged();
    letGo(std::move(replaced));
}

QCoro::Task<bool> WorkspaceSession::present(PreparedWorkspace prepared, quint64 WorkspaceSession::*unchanged,
                                            quint64 expected)
{
    if (this->*unchanged != expected)
        co_return false;
    adopt(std::move(prepared));
    co_return true;
}

void WorkspaceSession::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void WorkspaceSession::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void WorkspaceSession::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

QCoro::Task<> WorkspaceSession::load()
{
    QPointer<WorkspaceSession> self = this;
    QPointer<CrmApi> api = m_api;
    if (!api)
        co_return;
    ++m_loadsRunning;
    setLoading(true);
    // Every way out of here ends this load, the early ones included.
    const auto finished = qScopeGuard([self] {
        if (self && --self->m_loadsRunning == 0)
            self->setLoading(false);
    });
    setError(std::nullopt);
    const quint64 savesBefore = m_savesConfirmed;
    if (!m_sinceFullLoad.isValid())
        m_sinceFullLoad.start();
    try {
        CrmApi::WorkspaceFetch fetched = co_await api->fetchWorkspace(QByteArray());
        if (!self || !api)
            co_return;
        m_sinceFullLoad.restart();
        Workspace workspace = std::move(*fetched.workspace);
        // Sorted, indexed and counted on the thread pool while the side lists load.
        QFuture<PreparedWorkspace> prepared =
            QtConcurrent::run(prepareWorkspace, std::move(workspace), m_preparer);
        // Both requests are in flight together; a failure of either, whatever it is, is an
        // empty answer.
        auto appointmentsTask = [](QPointer<CrmApi> api) -> QCoro::Task<QList<json::Object>> {
            try {
                if (api)
                    co_return co_await api->loadAppointments();
            } catch (...) {
            }
            co_return QList<json::Object>{};
        }(api);
        auto teamTask = [](QPointer<CrmApi> api) -> QCoro::Task<json::Object> {
            try {
                if (api)
                    co_return co_await api->loadTeam();
            } catch (...) {
            }
            co_return json::Object{};
        }(api);
        QList<json::Object> appointments = co_await std::move(appointmentsTask);
        json::Object team = co_await std::move(teamTask);
        PreparedWorkspace ready = co_await prepared;
        if (!self)
            co_return;
        m_appointments = std::move(appointments);
        m_team = std::move(team);
        emit sideListsChanged();
        // Last to finish wins, except over a save confirmed meanwhile: the server may have read
        // the workspace before that save landed, and putting it back would undo the save on
        // screen and make the next save conflict.
        if (m_savesConfirmed != savesBefore)
            co_return;
        if (co_await present(std::move(ready), &WorkspaceSession::m_savesConfirmed, savesBefore) && self) {
            ++m_loadsShown;
            m_etag = fetched.etag;
        }
    } catch (const ApiException &error) {
        if (!self)
            co_return;
        if (error.statusCode() == 401) {
            // Back to the sign-in page, without a message.
            emit signedOut(QString());
            if (!self)
                co_return;
        } else {
            setError(error.message());
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setError(textOf(error));
    }
}

namespace {

struct SnapshotCheck {
    std::optional<PreparedWorkspace> ready;
    QString error;
};

// What the reader refuses would make the workspace unreadable on every machine: it is never
// sent. The workspace read here is the one the screen adopts when the save is accepted, made
// ready for the screen while the snapshot travels.
SnapshotCheck checkSnapshot(json::Object snapshot, qint64 version, bool readOnly, WorkspacePreparer preparer)
{
    try {
        const json::Object document{{u"snapshot", snapshot}, {u"version", version}, {u"readOnly", readOnly}};
        return {prepareWorkspace(Workspace::fromJson(document), preparer), {}};
    } catch (const std::exception &error) {
        return {std::nullopt, textOf(error)};
    }
}

} // namespace

QCoro::Task<bool> WorkspaceSession::saveSnapshot(Workspace base, json::Object snapshot,
                                                 QString successMessage)
{
    if (!m_workspace || m_workspace->readOnly() || m_saving || m_turnTaken || !m_api)
        co_return false;
    QPointer<WorkspaceSession> self = this;
    QPointer<CrmApi> api = m_api;
    m_turnTaken = true;
    const auto turn = qScopeGuard([self] {
        if (self)
            self->passTurn();
    });
    const qint64 version = base.version();
    const bool readOnly = m_workspace->readOnly();
    // Saving from here on: the check runs on the thread pool, and no second save may start
    // meanwhile.
    setSaving(true);
    SnapshotCheck check = co_await QtConcurrent::run(checkSnapshot, snapshot, version, readOnly, m_preparer);
    if (!self)
        co_return false;
    if (!check.ready) {
        showActionMessage(check.error);
        setSaving(false);
        co_return false;
    }
    bool adopted = false;
    try {
        const CrmApi::SavedWorkspace saved = co_await api->saveWorkspaceTagged(snapshot, version);
        // The server answers only the version: the screen keeps the snapshot it sent.
        if (!self)
            co_return false;
        // Confirmed: a load that began before now may hold what this save replaced.
        ++m_savesConfirmed;
        m_etag = saved.etag;
        PreparedWorkspace ready = std::move(*check.ready);
        ready.workspace = ready.workspace.withVersion(saved.version);
        // A load begun after the confirmation that is shown first is newer still, and stays.
        co_await present(std::move(ready), &WorkspaceSession::m_loadsShown, m_loadsShown);
        if (!self)
            co_return false;
        showActionMessage(successMessage);
        adopted = true;
    } catch (const ApiException &error) {
        if (self)
            showActionMessage(error.message());
    } catch (const std::exception &error) {
        if (self)
            showActionMessage(textOf(error));
    }
    if (self)
        setSaving(false);
    co_return adopted &&self;
}

namespace {

// A change applied to one workspace and made ready to send and to show.
struct PreparedChange {
    std::optional<PreparedWorkspace> ready;
    json::Object snapshot;
    QString notice;
    QList<change::Written> written;
    // Why not: a refusal, a conflict sentence or the reader's complaint.
    QString message;
    bool conflict = false;
    json::Value current;
};

// Runs on the thread pool.
PreparedChange prepareChange(const change::WorkspaceChange &change, const Workspace &current,
                             const QHash<QString, json::Value> &ownWrites, WorkspacePreparer preparer)
{
    PreparedChange prepared;
    if (change.guard) {
        const change::Guard &guard = *change.guard;
        const json::Value now = change::findRecord(current.snapshot(), guard.ref);
        if (!(now == guard.seen)) {
            // Changed since the dialog showed it; by this page's own save it is no conflict.
            const auto own = ownWrites.constFind(guard.ref.tag());
            if (own == ownWrites.cend() || !(*own == now)) {
                prepared.conflict = true;
                prepared.current = now;
                prepared.message = guard.conflictText ? guard.conflictText(guard.seen, now) : QString();
                return prepared;
            }
        }
    }
    change::Applied applied = change.apply(current);
    if (!applied.snapshot) {
        prepared.message = applied.refusal;
        return prepared;
    }
    SnapshotCheck check = checkSnapshot(*applied.snapshot, current.version(), current.readOnly(), preparer);
    if (!check.ready) {
        prepared.message = check.error;
        return prepared;
    }
    if (change.guard)
        applied.written.append({change.guard->ref, change::findRecord(*applied.snapshot, change.guard->ref)});
    prepared.ready = std::move(check.ready);
    prepared.snapshot = std::move(*applied.snapshot);
    prepared.notice = std::move(applied.notice);
    prepared.written = std::move(applied.written);
    return prepared;
}

// How often a save refused because a colleague saved first is applied again to the newer
// workspace before the user hears about it.
constexpr int saveAttempts = 4;

} // namespace

class WorkspaceSession::SaveTurn {
public:
    explicit SaveTurn(WorkspaceSession *page)
        : m_page(page)
    {}
    bool await_ready() const
    {
        if (m_page->m_turnTaken)
            return false;
        m_page->m_turnTaken = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { m_page->m_saveQueue.push_back(waiter); }
    void await_resume() const {}

private:
    WorkspaceSession *m_page;
};

QCoro::Task<bool> WorkspaceSession::waitForTurn()
{
    QPointer<WorkspaceSession> self = this;
    co_await SaveTurn(this);
    co_return bool(self);
}

void WorkspaceSession::passTurn()
{
    if (m_saveQueue.empty()) {
        m_turnTaken = false;
        return;
    }
    // The turn goes to the next save directly, so nothing can slip in between.
    const std::coroutine_handle<> next = m_saveQueue.front();
    m_saveQueue.pop_front();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}

QCoro::Task<change::SaveResult> WorkspaceSession::saveChange(change::WorkspaceChange change)
{
    using change::SaveResult;
    using Status = SaveResult::Status;
    QPointer<WorkspaceSession> self = this;
    if (!co_await waitForTurn())
        co_return SaveResult{};
    setSaving(true);
    const auto turn = qScopeGuard([self] {
        if (!self)
            return;
        self->setSaving(false);
        self->passTurn();
    });
    for (int attempt = 1;; ++attempt) {
        QPointer<CrmApi> api = m_api;
        if (!m_workspace || m_workspace->readOnly() || !api)
            co_return SaveResult{Status::Failed, QString(), {}};
        const Workspace current = *m_workspace;
        PreparedChange prepared =
            co_await QtConcurrent::run(prepareChange, change, current, m_ownWrites, m_preparer);
        if (!self)
            co_return SaveResult{};
        if (prepared.conflict)
            co_return SaveResult{Status::Conflict, prepared.message, prepared.current};
        if (!prepared.ready)
            co_return SaveResult{Status::Refused, prepared.message, {}};
        QString failure;
        bool newerOnServer = false;
        // Remembered before it goes: a save that lands although its answer is lost is still this
        // page's own, and a retry must not take it for a colleague's change.
        for (const change::Written &written : std::as_const(prepared.written))
            m_ownWrites.insert(written.ref.tag(), written.value);
        try {
            const CrmApi::SavedWorkspace saved =
                co_await api->saveWorkspaceTagged(prepared.snapshot, current.version());
            if (!self)
                co_return SaveResult{};
            // Confirmed: a load that began before now may hold what this save replaced.
            ++m_savesConfirmed;
            m_etag = saved.etag;
            PreparedWorkspace ready = std::move(*prepared.ready);
            ready.workspace = ready.workspace.withVersion(saved.version);
            // A load begun after the confirmation that is shown first is newer still, and stays.
            co_await present(std::move(ready), &WorkspaceSession::m_loadsShown, m_loadsShown);
            if (!self)
                co_return SaveResult{};
            showActionMessage(prepared.notice);
            co_return SaveResult{Status::Saved, QString(), {}};
        } catch (const ApiException &error) {
            failure = error.message();
            newerOnServer = error.statusCode() == 409 && attempt < saveAttempts;
        } catch (const std::exception &error) {
            failure = textOf(error);
        }
        if (!self)
            co_return SaveResult{};
        if (!newerOnServer)
            co_return SaveResult{Status::Failed, failure, {}};
        // A colleague saved first: the same change goes again onto the workspace as it is now.
        if (!co_await catchUp() || !self)
            co_return self ? SaveResult{Status::Failed, failure, {}} : SaveResult{};
    }
}

QCoro::Task<bool> WorkspaceSession::catchUp()
{
    QPointer<WorkspaceSession> self = this;
    QPointer<CrmApi> api = m_api;
    if (!api)
        co_return false;
    try {
        CrmApi::WorkspaceFetch fetched = co_await api->fetchWorkspace(QByteArray());
        if (!self)
            co_return false;
        PreparedWorkspace ready =
            co_await QtConcurrent::run(prepareWorkspace, std::move(*fetched.workspace), m_preparer);
        if (!self)
            co_return false;
        if (co_await present(std::move(ready), &WorkspaceSession::m_savesConfirmed, m_savesConfirmed) &&
            self) {
            ++m_loadsShown;
            m_etag = fetched.etag;
            m_sinceFullLoad.restart();
        }
        co_return bool(self);
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<> WorkspaceSession::refresh()
{
    if (m_refreshing || m_saving || m_turnTaken || m_loadsRunning > 0 || !m_workspace || !m_api)
        co_return;
    const bool tagged = !m_etag.isEmpty();
    // Without a tag every look is a full load: a large workspace is not fetched that often.
    if (!tagged && m_sinceFullLoad.isValid() && m_sinceFullLoad.elapsed() < m_fullReloadInterval.count())
        co_return;
    QPointer<WorkspaceSession> self = this;
    QPointer<CrmApi> api = m_api;
    m_refreshing = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_refreshing = false;
    });
    if (!tagged)
        m_sinceFullLoad.restart();
    const quint64 savesBefore = m_savesConfirmed;
    bool signedOutNow = false;
    try {
        CrmApi::WorkspaceFetch fetched = co_await api->fetchWorkspace(m_etag);
        if (!self || !fetched.workspace)
            co_return;
        PreparedWorkspace ready =
            co_await QtConcurrent::run(prepareWorkspace, std::move(*fetched.workspace), m_preparer);
        // A save confirmed meanwhile is newer than what this answer may hold.
        if (!self || m_savesConfirmed != savesBefore)
            co_return;
        if (co_await present(std::move(ready), &WorkspaceSession::m_savesConfirmed, savesBefore) && self) {
            ++m_loadsShown;
            m_etag = fetched.etag;
        }
    } catch (const ApiException &error) {
        signedOutNow = error.statusCode() == 401;
    } catch (const std::exception &) {
        // A look in the background says nothing when it fails; the next one tries again.
    }
    if (self && signedOutNow)
        emit signedOut(QString());
}

void WorkspaceSession::refreshSoon()
{
    runDetached(refresh(), "refresh");
}

QCoro::Task<> WorkspaceSession::signOut()
{
    QPointer<WorkspaceSession> self = this;
    QPointer<CrmApi> api = m_api;
    if (!api)
        co_return;
    // The session ends on this computer whatever the server says or whether it answers at all:
    // the cookie is gone either way, and a reception computer is shared, so the workspace must
    // not stay on screen for whoever sits down next. The sign-in page says when the server could
    // not be told.
    QString notice;
    try {
        co_await api->signOut();
    } catch (...) {
        notice = signOutOfflineNotice;
    }
    if (self)
        emit signedOut(notice);
}

void WorkspaceSession::showActionMessage(const QString &text)
{
    m_notices.show(text);
}

void WorkspaceSession::reload()
{
    runDetached(load(), "load");
}

void WorkspaceSession::requestSignOut()
{
    runDetached(
        [](QPointer<WorkspaceSession> self) -> QCoro::Task<> {
            if (self)
                co_await self->signOut();
        }(this),
        "signOut");
}
