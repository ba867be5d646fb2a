// Qt Quick tests of the section "Склад" and its two dialogs, typed key by key on the real
// workspace screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "quick_engine.h"
#include "views_fixture.h"

#include <QQmlEngine>
#include <QtQuickTest>

class StockFixture : public QObject {
    Q_OBJECT

public:
    // A workspace whose catalog holds "Клей" (1 on hand) and "Дисплей" (10 on hand, 3 reserved).
    // Saves answer with the next version.
    Q_INVOKABLE CrmApi *serve()
    {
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
    StockFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(stock_views, Setup)
#include "tst_stock_views.moc"
