// Qt Quick tests of the section "Команда и филиалы" and its three dialogs, typed key by key on the
// real workspace screen (OrdersPage with its DialogRouter) against a loopback server that keeps
// the team.

#include "core/api/crm_api.h"
#include "json.h"
#include "quick_engine.h"
#include "team_fixture.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

class TeamFixture : public QObject {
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
    std::vector<Served> m_servers;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { prepareQuickEngine(engine, &m_fixture); }

private:
    TeamFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(team_views, Setup)
#include "tst_team_views.moc"
