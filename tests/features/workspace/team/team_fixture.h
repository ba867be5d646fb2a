/*
 * Splits one loopback server into two fixed GET answers, which let a page load its workspace, and
 * a catch-all that hands the remaining requests to a shared State. That State keeps the team, the
 * scripted refusals and the request log behind one mutex, so the request handler and the test may
 * use them from different threads. A team request is logged first, then looked up among the
 * refusals, and only then applied, so a refused change is on record but leaves the team alone. A
 * successful change answers with an empty object, so a client sees its effect only by loading the
 * team again.
 */
#pragma once

// A workspace server over loopback HTTP whose team endpoints keep a team the way the real server
// does: an invitation is added, a branch created or changed, a member changed, and the next
// GET /api/team shows it. Any call can be made to refuse, and every team call is recorded.

#include "json.h"
#include "loopback_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QUrl>

#include <memory>

namespace fixture {

class TeamServer {
public:
    struct Call {
        QByteArray method;
        QByteArray target; // as sent, percent-encoding included
        QByteArray body;
    };

    explicit TeamServer(json::Object team, bool readOnly = false)
        : m_state(std::make_shared<State>())
    {
        // No lock is needed yet: the handler that shares this state is registered at the end of
        // the constructor.
        m_state->team = std::move(team);
        const json::Object workspace{{u"snapshot", json::Object{{u"orders", json::Array()}}},
                                     {u"version", 1},
                                     {u"readOnly", readOnly}};
        m_http.on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(workspace)));
        m_http.on("GET", "/api/appointments", loopback::Response::json("{\"appointments\":[]}"));
        // The handler holds its own shared pointer instead of `this`, so the state lives for as
        // long as the server keeps the handler.
        std::shared_ptr<State> state = m_state;
        m_http.otherwise([state](const loopback::Request &request) { return state->answer(request); });
    }

    loopback::Server &http() { return m_http; }
    QString baseUrl() const { return m_http.baseUrl(); }

    // Calls of `method` on `path` (as sent) answer `response` instead, until clearRefusals().
    void refuse(const QByteArray &method, const QByteArray &path, loopback::Response response)
    {
        QMutexLocker lock(&m_state->mutex);
        // The key reads like "PATCH /api/team/locations/b%201%2Fx". A second refusal for the same
        // key replaces the first.
        m_state->refusals.insert(method + ' ' + path, std::move(response));
    }
    void clearRefusals()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->refusals.clear();
    }
    json::Object team() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->team;
    }
    // Every request on a path under /api/team, the loads included.
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->calls;
    }
    // The calls that change something.
    QList<Call> changes() const
    {
        QList<Call> found;
        // calls() takes the lock and returns a copy. Locking here as well would deadlock, because
        // QMutex is not recursive.
        for (const Call &call : calls()) {
            if (call.method != "GET")
                found.append(call);
        }
        return found;
    }

private:
    struct State {
        QMutex mutex;
        json::Object team;
        QHash<QByteArray, loopback::Response> refusals;
        QList<Call> calls;
        int nextBranch = 1;

        static loopback::Response message(int status, const char *text)
        {
            return loopback::Response::json(status, json::serialize(json::Object{{u"message", text}}));
        }

        // The element of the array `key` whose "id" is `id`, changed by `body` key by key.
        loopback::Response patch(QStringView key, const QString &id, const json::Object &body)
        {
            // The list is built anew in the same order, with the other entries copied as they are.
            // The caller must already hold the mutex.
            json::ArrayBuilder list;
            bool found = false;
            for (const json::Value &entry : team.get(key).toArray()) {
                if (entry.toObject().get(u"id").toString() != id) {
                    list.append(entry);
                    continue;
                }
                // Starting from the stored entry keeps the keys that the request does not name,
                // such as "extra" of a member.
                json::ObjectBuilder changed(entry.toObject());
                for (qsizetype i = 0; i < body.size(); ++i)
                    changed.insert(body.keyAt(i), body.valueAt(i));
                list.append(changed.build());
                found = true;
            }
            if (!found)
                return message(404, "Не найдено");
            team = team.inserted(key, list.build());
            return loopback::Response::json("{}");
        }

        loopback::Response answer(const loopback::Request &request)
        {
            QMutexLocker lock(&mutex);
            const QByteArray path = request.path();
            // Paths outside the team are turned away before the log, so tests can compare exact
            // numbers of calls.
            if (!path.startsWith("/api/team"))
                return message(404, "Нет такого пути");
            calls.append({request.method, request.target, request.body});
            const auto refused = refusals.constFind(request.method + ' ' + path);
            if (refused != refusals.constEnd())
                return *refused;
            if (request.method == "GET" && path == "/api/team")
                return loopback::Response::json(json::serialize(team));
            const json::Object body = json::parse(request.body).toObject();
            if (request.method == "POST" && path == "/api/team/invitations") {
                // The invitation is stored just as it was sent, without an id.
                team = team.inserted(u"invitations", team.get(u"invitations").toArray().appended(body));
                return loopback::Response::json(201, "{}");
            }
            if (request.method == "POST" && path == "/api/team/locations") {
                json::ObjectBuilder branch;
                branch.insert(u"id", QStringLiteral("branch-new-%1").arg(nextBranch++));
                for (qsizetype i = 0; i < body.size(); ++i)
                    branch.insert(body.keyAt(i), body.valueAt(i));
                // Set here because the create request carries no "active".
                branch.insert(u"active", true);
                team = team.inserted(u"branches", team.get(u"branches").toArray().appended(branch.build()));
                return loopback::Response::json(201, "{}");
            }
            // The last slash is searched in the encoded path, where a slash inside an id is still
            // %2F. "b%201%2Fx" is cut out whole and only then decoded to "b 1/x".
            const QString id = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
            if (request.method == "PATCH" && path.startsWith("/api/team/locations/"))
                return patch(u"branches", id, body);
            if (request.method == "PATCH" && path.startsWith("/api/team/members/"))
                return patch(u"members", id, body);
            return message(404, "Нет такого пути");
        }
    };

    std::shared_ptr<State> m_state;
    loopback::Server m_http;
};

} // namespace fixture
