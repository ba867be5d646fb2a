// Qt Quick tests of the section "Кассы и платежи" and its two dialogs, on the real workspace
// screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "payment_fixtures.h"
#include "quick_engine.h"
#include "views_fixture.h"

#include <QtQuickTest>

class PaymentsFixture : public QObject {
    Q_OBJECT

public:
    // A workspace with orders 12 (older) and 7, and no cashbox. Saves answer with the next
    // version.
    Q_INVOKABLE CrmApi *serve()
    {
        const QByteArray orders = "[" + payments_fixture::orderJson(12, "2025-01-01T10:00:00Z", "Anna", 0) +
                                  "," + payments_fixture::orderJson(7, "2025-02-01T10:00:00Z", "Petr", 1000) +
                                  "]";
        const json::Object snapshot{{u"orders", json::parse(orders)}};
        return m_served.add(views::workspaceServer(snapshot), this);
    }

    // The bodies of the workspace saves sent through `api`, as text.
    Q_INVOKABLE QStringList saves(CrmApi *api) const { return m_served.saves(api); }

private:
    views::ServedWorkspaces m_served;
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
