// Qt Quick tests of the section "Кассы и платежи" and its two dialogs, on the real workspace
// screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "payment_fixtures.h"
#include "quick_engine.h"
#include "views_fixture.h"
#include "workspace_fixture.h"

#include <QtQuickTest>

#include <memory>
#include <vector>

class PaymentsFixture : public QObject {
    Q_OBJECT

public:
    // A workspace with orders 12 (older) and 7, and no cashbox. Saves answer with the next
    // version.
    Q_INVOKABLE CrmApi *serve() { return m_served.add(views::workspaceServer(snapshot()), this); }

    // The bodies of the workspace saves sent through `api`, as text.
    Q_INVOKABLE QStringList saves(CrmApi *api) const
    {
        for (const Kept &kept : m_kept) {
            if (kept.api == api) {
                QStringList bodies;
                for (const json::Object &put : kept.server->puts())
                    bodies << QString::fromUtf8(json::serialize(put));
                return bodies;
            }
        }
        return m_served.saves(api);
    }

    // The same workspace from a server that keeps versions like the real one; its next save is
    // answered 500 with `message` and not kept.
    Q_INVOKABLE CrmApi *serveFailingOnce(const QString &message)
    {
        auto server = std::make_unique<fixture::WorkspaceServer>(snapshot());
        server->failNextSaves(
            {loopback::Response::json(500, json::serialize(json::Object{{u"message", message}}))});
        auto *api = new CrmApi(server->baseUrl(), this);
        m_kept.push_back({std::move(server), api});
        return api;
    }

private:
    static json::Object snapshot()
    {
        const QByteArray orders = "[" + payments_fixture::orderJson(12, "2025-01-01T10:00:00Z", "Anna", 0) +
                                  "," + payments_fixture::orderJson(7, "2025-02-01T10:00:00Z", "Petr", 1000) +
                                  "]";
        return json::Object{{u"orders", json::parse(orders)}};
    }

    struct Kept {
        std::unique_ptr<fixture::WorkspaceServer> server;
        CrmApi *api;
    };
    views::ServedWorkspaces m_served;
    std::vector<Kept> m_kept;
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
