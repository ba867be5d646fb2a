// Qt Quick tests of the section "Команда и филиалы" and its three dialogs, typed key by key on the
// real workspace screen (OrdersPage with its DialogRouter) against a loopback server that keeps
// the team.

#include "core/api/crm_api.h"
#include "json.h"
#include "team_fixture.h"
#include "views_test.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

class TeamFixture : public views::Fixture {
    Q_OBJECT

public:
    // A workspace whose team is `team` (JSON text), editable unless `readOnly`.
    Q_INVOKABLE CrmApi *serve(const QString &team, bool readOnly)
    {
        auto server = std::make_unique<fixture::TeamServer>(json::parse(team.toUtf8()).toObject(), readOnly);
        auto *api = new CrmApi(server->baseUrl(), this);
        m_servers.push_back({std::move(server), api});
        return api;
    }

    // Calls of `method` on `path` through `api` answer `status` with `body` until clearRefusals();
    // `held` answers wait for release().
    Q_INVOKABLE void refuse(CrmApi *api, const QString &method, const QString &path, int status,
                            const QString &body, bool held)
    {
        if (fixture::TeamServer *server = serverOf(api)) {
            loopback::Response response = loopback::Response::json(status, body.toUtf8());
            if (held)
                response.hold();
            server->refuse(method.toUtf8(), path.toUtf8(), std::move(response));
        }
    }
    Q_INVOKABLE void clearRefusals(CrmApi *api)
    {
        if (fixture::TeamServer *server = serverOf(api))
            server->clearRefusals();
    }
    // Sends the held answers.
    Q_INVOKABLE void release(CrmApi *api)
    {
        if (fixture::TeamServer *server = serverOf(api))
            server->http().release();
    }

    // The changes sent through `api`, each as "METHOD target body".
    Q_INVOKABLE QStringList changes(CrmApi *api) const
    {
        QStringList lines;
        for (const Served &served : m_servers) {
            if (served.api != api)
                continue;
            for (const fixture::TeamServer::Call &call : served.server->changes())
                lines << QString::fromUtf8(call.method + ' ' + call.target + ' ' + call.body);
        }
        return lines;
    }

private:
    struct Served {
        std::unique_ptr<fixture::TeamServer> server;
        CrmApi *api;
    };

    fixture::TeamServer *serverOf(CrmApi *api) const
    {
        for (const Served &served : m_servers) {
            if (served.api == api)
                return served.server.get();
        }
        return nullptr;
    }

    std::vector<Served> m_servers;
};

VELMORA_VIEWS_TEST_MAIN(team_views, TeamFixture)
#include "tst_team_views.moc"
