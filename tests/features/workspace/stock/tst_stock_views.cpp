// Qt Quick tests of the section "Склад" and its two dialogs, typed key by key on the real
// workspace screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "views_fixture.h"
#include "views_test.h"
#include "workspace_fixture.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

class StockFixture : public views::Fixture {
    Q_OBJECT

public:
    // A workspace whose catalog holds "Клей" (1 on hand) and "Дисплей" (10 on hand, 3 reserved).
    // Saves answer with the next version.
    Q_INVOKABLE CrmApi *serve() { return clientOf(views::workspaceServer(snapshot())); }

    // The same workspace from a server that keeps versions like the real one, so that a colleague
    // can save to it (colleagueWritesOff).
    Q_INVOKABLE CrmApi *serveKept()
    {
        return clientOf(std::make_unique<fixture::WorkspaceServer>(snapshot()));
    }

    // A colleague's save to the server behind `api`: `count` of "Дисплей" written off, with its
    // journal record.
    Q_INVOKABLE void colleagueWritesOff(CrmApi *api, int count)
    {
        fixture::WorkspaceServer *server = keptFor(api);
        if (!server)
            return;
        const json::Object now = server->snapshot();
        const json::Array catalog = now.get(u"catalog").toArray();
        const json::Object display = catalog[1].toObject();
        const qint64 quantity = display.get(u"quantity").toInt() - count;
        const json::Object movement{
            {u"id", u"movement-colleague"}, {u"kind", u"writeoff"}, {u"quantityDelta", -count}};
        const json::Array journal = now.get(u"stockMovements").toArray();
        server->replace(now.inserted(u"catalog", catalog.replaced(1, display.inserted(u"quantity", quantity)))
                            .inserted(u"stockMovements", journal.prepended(movement)));
    }

private:
    static json::Object snapshot()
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
        return json::Object{{u"orders", json::Array()}, {u"catalog", catalog}};
    }
};

VELMORA_VIEWS_TEST_MAIN(stock_views, StockFixture)
#include "tst_stock_views.moc"
