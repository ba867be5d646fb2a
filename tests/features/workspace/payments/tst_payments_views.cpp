// Qt Quick tests of the section "Кассы и платежи" and its two dialogs, on the real workspace
// screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "payment_fixtures.h"
#include "views_fixture.h"
#include "views_test.h"
#include "workspace_fixture.h"

#include <QtQuickTest>

#include <memory>
#include <vector>

class PaymentsFixture : public views::Fixture {
    Q_OBJECT

public:
    // A workspace with orders 12 (older) and 7, and no cashbox. Saves answer with the next
    // version.
    Q_INVOKABLE CrmApi *serve() { return clientOf(views::workspaceServer(snapshot())); }

    // The same workspace from a server that keeps versions like the real one; its next save is
    // answered 500 with `message` and not kept.
    Q_INVOKABLE CrmApi *serveFailingOnce(const QString &message)
    {
        auto server = std::make_unique<fixture::WorkspaceServer>(snapshot());
        server->failNextSaves(
            {loopback::Response::json(500, json::serialize(json::Object{{u"message", message}}))});
        return clientOf(std::move(server));
    }

private:
    static json::Object snapshot()
    {
        const QByteArray orders = "[" + payments_fixture::orderJson(12, "2025-01-01T10:00:00Z", "Anna", 0) +
                                  "," + payments_fixture::orderJson(7, "2025-02-01T10:00:00Z", "Petr", 1000) +
                                  "]";
        return json::Object{{u"orders", json::parse(orders)}};
    }
};

VELMORA_VIEWS_TEST_MAIN(payments_views, PaymentsFixture)
#include "tst_payments_views.moc"
