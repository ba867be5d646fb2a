#pragma once

// The loopback servers of the workspace views' Quick tests: each serves one workspace to the
// client the page under test reads through, and records what that client sends.

#include "core/api/crm_api.h"
#include "json.h"
#include "loopback_server.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

namespace views {

// GET /api/v1/workspace answers `snapshot` at version 1; the booking requests answer
// `appointments` and the team `team`; every save is accepted with the next version.
inline std::unique_ptr<loopback::Server> workspaceServer(const json::Object &snapshot, bool readOnly = false,
                                                         const json::Array &appointments = json::Array(),
                                                         const json::Object &team = json::Object())
{
    auto server = std::make_unique<loopback::Server>();
    const json::Object workspace{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", readOnly}};
    server->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(workspace)));
    server->on("GET", "/api/appointments",
               loopback::Response::json(json::serialize(json::Object{{u"appointments", appointments}})));
    server->on("GET", "/api/team", loopback::Response::json(json::serialize(team)));
    // Answered on the server's thread.
    auto version = std::make_shared<std::atomic<int>>(1);
    server->on("PUT", "/api/v1/workspace", [version](const loopback::Request &) {
        return loopback::Response::json(json::serialize(json::Object{{u"version", ++*version}}));
    });
    return server;
}

// The servers of one test run, each with its client; they live as long as the fixture.
class ServedWorkspaces {
public:
    CrmApi *add(std::unique_ptr<loopback::Server> server, QObject *owner)
    {
        auto *api = new CrmApi(server->baseUrl(), owner);
        m_served.push_back({std::move(server), api});
        return api;
    }

    // The bodies of the workspace saves sent through `api`, as text.
    QStringList saves(CrmApi *api) const
    {
        QStringList bodies;
        for (const loopback::Request &request : requestsOf(api)) {
            if (request.method == "PUT")
                bodies << QString::fromUtf8(request.body);
        }
        return bodies;
    }

    // "METHOD target body" of every request but a GET sent through `api`.
    QStringList changes(CrmApi *api) const
    {
        QStringList found;
        for (const loopback::Request &request : requestsOf(api)) {
            if (request.method != "GET")
                found << QString::fromUtf8(request.method + ' ' + request.target + ' ' + request.body);
        }
        return found;
    }

private:
    QList<loopback::Request> requestsOf(CrmApi *api) const
    {
        for (const Served &served : m_served) {
            if (served.api == api)
                return served.server->requests();
        }
        return {};
    }

    struct Served {
        std::unique_ptr<loopback::Server> server;
        CrmApi *api;
    };
    std::vector<Served> m_served;
};

} // namespace views
