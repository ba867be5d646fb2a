// Qt Quick tests of the section frame and the organization profile dialog, on the real workspace
// screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "loopback_server.h"
#include "quick_engine.h"
#include "ui/crm_theme.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <memory>
#include <vector>

class SectionsFixture : public QObject {
    Q_OBJECT

public:
    // A server with a small workspace whose profile is named `organization`, a team of `members`
    // members, and a save that answers with the next version.
    Q_INVOKABLE CrmApi *serve(const QString &organization, int members, bool readOnly)
    {
        auto server = std::make_unique<loopback::Server>();
        // Built with json values: moc reads this file, and raw strings full of quotes confuse it.
        const json::Object profile{{u"name", organization}, {u"legacy", true}};
        const json::Object snapshot{
            {u"orders", json::Array()}, {u"organizationProfile", profile}, {u"custom", json::Array{1}}};
        const json::Object workspace{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", readOnly}};
        server->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(workspace)));
        server->on("GET", "/api/appointments",
                   loopback::Response::json(json::serialize(json::Object{{u"appointments", json::Array()}})));
        json::ArrayBuilder team;
        for (int i = 0; i < members; ++i)
            team.append(json::Object{{u"id", QStringLiteral("m%1").arg(i)},
                                     {u"name", QStringLiteral("Сотрудник %1").arg(i)},
                                     {u"role", "technician"},
                                     {u"active", true}});
        server->on("GET", "/api/team",
                   loopback::Response::json(json::serialize(json::Object{{u"members", team.build()}})));
        server->on("PUT", "/api/v1/workspace",
                   loopback::Response::json(json::serialize(json::Object{{u"version", 2}})));
        auto *api = new CrmApi(server->baseUrl(), this);
        m_servers.push_back({std::move(server), api});
        return api;
    }

    // The bodies of the workspace saves sent through `api`, as text.
    Q_INVOKABLE QStringList saves(CrmApi *api) const
    {
        QStringList bodies;
        for (const Served &served : m_servers) {
            if (served.api != api)
                continue;
            for (const loopback::Request &request : served.server->requests()) {
                if (request.method == "PUT")
                    bodies << QString::fromUtf8(request.body);
            }
        }
        return bodies;
    }

private:
    struct Served {
        std::unique_ptr<loopback::Server> server;
        CrmApi *api;
    };
    std::vector<Served> m_servers;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { prepareQuickEngine(engine, &m_fixture); }

private:
    SectionsFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(overview_views, Setup)
#include "tst_overview_views.moc"
