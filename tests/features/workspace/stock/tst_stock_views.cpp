// Qt Quick tests of the section "Склад" and its two dialogs, typed key by key on the real
// workspace screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "loopback_server.h"
#include "quick_engine.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

class StockFixture : public QObject {
    Q_OBJECT

public:
    // A workspace whose catalog holds "Клей" (1 on hand) and "Дисплей" (10 on hand, 3 reserved).
    // Saves answer with the next version.
    Q_INVOKABLE CrmApi *serve()
    {
        auto server = std::make_unique<loopback::Server>();
        // Built with json values: moc reads this file, and raw strings full of quotes confuse it.
        const json::Array catalog{json::Object{{u"id", u"catalog-1"},
                                               {u"name", u"Клей"},
                                               {u"quantity", 1},
                                               {u"reserved", 0},
                                               {u"reorderPoint", 2},
                                               {u"costKopecks", 300}},
                                  json::Object{{u"id", u"catalog-2"},
                                               {u"name", u"Дисплей"},
                                               {u"quantity", 10},
                                               {u"reserved", 3},
                                               {u"reorderPoint", 2},
                                               {u"costKopecks", 5000}}};
        const json::Object snapshot{{u"orders", json::Array()}, {u"catalog", catalog}};
        const json::Object workspace{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", false}};
        server->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(workspace)));
        server->on("GET", "/api/appointments",
                   loopback::Response::json(json::serialize(json::Object{{u"appointments", json::Array()}})));
        server->on("GET", "/api/team", loopback::Response::json(json::serialize(json::Object())));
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
    StockFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(stock_views, Setup)
#include "tst_stock_views.moc"
