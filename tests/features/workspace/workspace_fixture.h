#pragma once

// Fixtures of the workspace handler tests: a workspace served over loopback HTTP that loads and
// saves like the real server, and dialogs answered through the real QmlDialogHost.

#include "core/api/crm_api.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders/orders_page_state.h"
#include "features/workspace/workspace_change.h"
#include "json.h"
#include "loopback_server.h"

#include <QCoroTask>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fixture {

inline const QString conflictMessage =
    QStringLiteral("Данные на сервере изменились, пока вы работали. Обновите данные и повторите изменения.");

// GET and PUT /api/v1/workspace with the server's version rule: a save under any version but the
// current one is refused with 409; an accepted one stores the snapshot and counts the version up.
// Like the real server it tags each answer with its version and answers 304 to If-None-Match of
// the current one, unless tags are switched off. The booking requests and the team answer empty.
class WorkspaceServer {
public:
    explicit WorkspaceServer(json::Object snapshot, qint64 version = 1, bool readOnly = false)
        : m_state(std::make_shared<State>())
    {
        m_state->snapshot = std::move(snapshot);
        m_state->version = version;
        m_state->readOnly = readOnly;
        std::shared_ptr<State> state = m_state;
        m_http.on("GET", "/api/v1/workspace", [state](const loopback::Request &request) {
            QMutexLocker lock(&state->mutex);
            const QByteArray tag = '"' + QByteArray::number(state->version) + '"';
            if (state->tagged && request.header("if-none-match") == tag) {
                ++state->notModified;
                return loopback::Response::text(304, "application/json", QByteArray()).header("etag", tag);
            }
            ++state->fullLoads;
            const json::Object document{
                {u"snapshot", state->snapshot}, {u"version", state->version}, {u"readOnly", state->readOnly}};
            loopback::Response response = loopback::Response::json(json::serialize(document));
            if (state->tagged)
                response.header("etag", tag);
            return response;
        });
        m_http.on("PUT", "/api/v1/workspace", [state](const loopback::Request &request) {
            QMutexLocker lock(&state->mutex);
            const json::Object body = json::parse(request.body).toObject();
            state->puts.append(body);
            if (!state->failures.isEmpty())
                return state->failures.takeFirst();
            const bool cut = std::exchange(state->cutAfterStoring, false);
            if (body.get(u"version").toInt(-1) != state->version) {
                const json::Object error{{u"message", conflictMessage}};
                return loopback::Response::json(409, json::serialize(error));
            }
            state->snapshot = body.get(u"snapshot").toObject();
            state->version += 1;
            loopback::Response response =
                loopback::Response::json(json::serialize(json::Object{{u"version", state->version}}));
            if (state->tagged)
                response.header("etag", '"' + QByteArray::number(state->version) + '"');
            response.dropConnection = cut;
            if (state->holdSaves)
                response.hold();
            return response;
        });
        m_http.on("GET", "/api/appointments", loopback::Response::json("{\"appointments\":[]}"));
        m_http.on("GET", "/api/team",
                  loopback::Response::json("{\"members\":[],\"branches\":[],\"invitations\":[]}"));
    }

    loopback::Server &http() { return m_http; }
    QString baseUrl() const { return m_http.baseUrl(); }

    // Another user's save lands on the server.
    void replace(json::Object snapshot)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->snapshot = std::move(snapshot);
        m_state->version += 1;
    }
    json::Object snapshot() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->snapshot;
    }
    qint64 version() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->version;
    }
    // Accepted saves are answered only after http().release().
    void holdSaves()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->holdSaves = true;
    }
    // The bodies of every PUT, accepted or not.
    QList<json::Object> puts() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->puts;
    }
    // The next saves are answered with these, whatever they carry; nothing is stored.
    void failNextSaves(QList<loopback::Response> answers)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->failures = std::move(answers);
    }
    // The next accepted save is stored, and then its connection is closed before the answer.
    void cutAfterStoringNextSave()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->cutAfterStoring = true;
    }
    // Answers without tags, like a server that knows none.
    void sendTags(bool tagged)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->tagged = tagged;
    }
    // Whole workspace answers, and answers that it was unchanged.
    int fullLoads() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->fullLoads;
    }
    int notModified() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->notModified;
    }

private:
    struct State {
        mutable QMutex mutex;
        json::Object snapshot;
        qint64 version = 1;
        bool readOnly = false;
        bool holdSaves = false;
        bool tagged = true;
        bool cutAfterStoring = false;
        int fullLoads = 0;
        int notModified = 0;
        QList<json::Object> puts;
        QList<loopback::Response> failures;
    };
    std::shared_ptr<State> m_state;
    loopback::Server m_http;
};

// Answers the dialogs a handler opens the way the router does, through the real QmlDialogHost.
// With no answer function set, a dialog stays open until answer() is called. A dialog whose
// answer was refused stays open like the real one: `onRefused` gives the next answer (nothing
// closes it); without it the user gives up and closes the dialog.
class DialogScript {
public:
    struct Opened {
        DialogKind::Kind kind;
        json::Object inputs;
        int requestId;
    };
    using Answer = std::function<std::optional<json::Value>(DialogKind::Kind, const json::Object &)>;
    using Retry = std::function<std::optional<json::Value>(const QString &message)>;

    DialogScript()
    {
        QObject::connect(&host, &QmlDialogHost::openRequested,
                         [this](int requestId, DialogKind::Kind kind, const QVariant &inputs) {
                             opened.append({kind,
                                            DialogHost::unwrap(inputs).value_or(json::Value()).toObject(),
                                            requestId});
                             if (onOpen)
                                 answer(onOpen(kind, opened.last().inputs));
                         });
        QObject::connect(&host, &QmlDialogHost::settled,
                         [this](int requestId, bool close, const QString &message) {
                             if (close) {
                                 ++closedBySave;
                                 return;
                             }
                             refusals.append(message);
                             if (onRefused)
                                 answerRequest(requestId, onRefused(message));
                             else
                                 host.dismiss(requestId);
                         });
    }

    // Confirms the latest dialog with `result`, or closes it.
    void answer(const std::optional<json::Value> &result) { answerRequest(opened.last().requestId, result); }

    // After the first refusal the user runs `before` and confirms once more with `again`; after
    // any other the user gives up and closes the dialog.
    void retryOnceWith(std::function<std::optional<json::Value>()> again, std::function<void()> before = {})
    {
        auto tries = std::make_shared<int>(0);
        onRefused = [tries, again, before](const QString &) -> std::optional<json::Value> {
            if (++*tries > 1)
                return std::nullopt;
            if (before)
                before();
            return again();
        };
    }

    QmlDialogHost host;
    Answer onOpen;
    Retry onRefused;
    QList<Opened> opened;
    // What the dialogs showed when an answer was not saved, in order.
    QStringList refusals;
    // Dialogs closed because their answer was saved.
    int closedBySave = 0;

private:
    void answerRequest(int requestId, const std::optional<json::Value> &result)
    {
        if (result)
            host.finish(requestId, DialogHost::wrap(*result));
        else
            host.dismiss(requestId);
    }
};

// Another save of the page, of nothing a dialog shows: "custom" set to "другое", with `notice`.
inline change::WorkspaceChange unrelatedChange(const QString &notice)
{
    change::WorkspaceChange made;
    made.apply = [notice](const Workspace &current) {
        change::Applied applied;
        applied.snapshot = current.snapshot().inserted(u"custom", u"другое");
        applied.notice = notice;
        return applied;
    };
    return made;
}

// A section's handlers on a real page of the workspace screen, reading from `server` over HTTP,
// with its dialogs answered by a DialogScript. A test class derives from it (after QObject) and
// sets up `server` before open().
template<class Handlers, class Server = WorkspaceServer>
struct SectionUnderTest {
    std::unique_ptr<Server> server;
    std::unique_ptr<CrmApi> api;
    std::unique_ptr<DialogScript> dialogs;
    std::unique_ptr<OrdersPageState> page;
    std::unique_ptr<Handlers> handlers;

    // A fresh page and handlers on `server`, then the first load; whether a workspace arrived.
    bool open(const QString &userName = QString())
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api = std::make_unique<CrmApi>(server->baseUrl());
        dialogs = std::make_unique<DialogScript>();
        page = std::make_unique<OrdersPageState>();
        page->setApi(api.get());
        page->setDialogs(&dialogs->host);
        if (!userName.isEmpty())
            page->setUserName(userName);
        handlers = std::make_unique<Handlers>();
        handlers->setPage(page.get());
        QCoro::waitFor(page->load());
        return page->hasWorkspace();
    }
};

} // namespace fixture
