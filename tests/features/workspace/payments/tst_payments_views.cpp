// Qt Quick tests of the section "Кассы и платежи" and its two dialogs, on the real workspace
// screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "loopback_server.h"
#include "payment_fixtures.h"
#include "quick_engine.h"

#include <QtQuickTest>

#include <atomic>
#include <memory>
#include <vector>

class PaymentsFixture : public QObject {
    Q_OBJECT

public:
    // A workspace with orders 12 (older) and 7, and no cashbox. Saves answer with the next
    // version.
    Q_INVOKABLE CrmApi *serve()
    {
        auto server = std::make_unique<loopback::Server>();
        const QByteArray orders = "[" + payments_fixture::orderJson(12, "2025-01-01T10:00:00Z", "Anna", 0) +
                                  "," + payments_fixture::orderJson(7, "2025-02-01T10:00:00Z", "Petr", 1000) +
                                  "]";
        const json::Object snapshot{{u"orders", json::parse(orders)}};
        const json::Object workspace{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", false}};
        server->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(workspace)));
        server->on("GET", "/api/appointments",
                   loopback::Response::json(json::serialize(json::Object{{u"appointments", json::Array()}})));
        server->on("GET", "/api/team", loopback::Response::json(json::serialize(json::Object())));
        // Answered on the server's thread.
        auto version = std::make_shared<std::atomic<int>>(1);
        server->on("PUT", "/api/v1/workspace", [version](const loopback::Request &) {
            const int next = ++*version;
            return loopback::Response::json(json::serialize(json::Object{{u"version", next}}));
        });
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
    PaymentsFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(payments_views, Setup)
#include "tst_payments_views.moc"
