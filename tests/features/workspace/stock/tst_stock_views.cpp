// Qt Quick tests of the section "Склад" and its two dialogs, typed key by key on the real
// workspace screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "quick_engine.h"
#include "views_fixture.h"
#include "workspace_fixture.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

class StockFixture : public QObject {
    Q_OBJECT

public:
    // A workspace whose catalog holds "Клей" (1 on hand) and "Дисплей" (10 on hand, 3 reserved).
    // Saves answer with the next version.
    Q_INVOKABLE CrmApi *serve() { return m_served.add(views::workspaceServer(snapshot()), this); }

    // The same workspace from a server that keeps versions like the real one, so that a colleague
    // can save to it (colleagueWritesOff).
    Q_INVOKABLE CrmApi *serveKept()
    {
        auto server = std::make_unique<fixture::WorkspaceServer>(snapshot());
        auto *api = new CrmApi(server->baseUrl(), this);
        m_kept.push_back({std::move(server), api});
        return api;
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

    // The bodies of the workspace saves sent through `api`, as text.
    Q_INVOKABLE QStringList saves(CrmApi *api) const
    {
        if (const fixture::WorkspaceServer *server = keptFor(api)) {
            QStringList bodies;
            for (const json::Object &put : server->puts())
                bodies << QString::fromUtf8(json::serialize(put));
            return bodies;
        }
        return m_served.saves(api);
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

    fixture::WorkspaceServer *keptFor(CrmApi *api) const
    {
        for (const Kept &kept : m_kept) {
            if (kept.api == api)
                return kept.server.get();
        }
        return nullptr;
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
    StockFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(stock_views, Setup)
#include "tst_stock_views.moc"
