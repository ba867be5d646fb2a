// Qt Quick tests of the section "Таблицы", its name dialog and its editor, on the real workspace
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

class SpreadsheetsFixture : public QObject {
    Q_OBJECT

public:
    // A workspace with two spreadsheets: "Пустая" without cells, then "Большая" with
    // `bigCells` filled cells on a sheet of 10000 × 12. Saves answer with the next version.
    Q_INVOKABLE CrmApi *serve(int bigCells)
    {
        auto server = std::make_unique<loopback::Server>();
        // Built with json values: moc reads this file, and raw strings full of quotes confuse it.
        json::ObjectBuilder cells;
        for (int i = 0; i < bigCells; ++i)
            cells.insert(QStringLiteral("%1:%2").arg(i / 12).arg(i % 12),
                         QStringLiteral("значение %1").arg(i));
        const auto sheet = [](json::Object cellsOfSheet, int rows) {
            return json::Object{{u"id", u"sheet-1"},       {u"name", u"Лист 1"},
                                {u"rowCount", rows},       {u"columnCount", 12},
                                {u"cells", cellsOfSheet},  {u"styles", json::Object()},
                                {u"merges", json::Array()}};
        };
        const json::Array spreadsheets{json::Object{{u"id", u"spreadsheet-1"},
                                                    {u"title", u"Пустая"},
                                                    {u"sheets", json::Array{sheet({}, 30)}}},
                                       json::Object{{u"id", u"spreadsheet-2"},
                                                    {u"title", u"Большая"},
                                                    {u"sheets", json::Array{sheet(cells.build(), 10000)}}}};
        const json::Object snapshot{{u"orders", json::Array()}, {u"spreadsheets", spreadsheets}};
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
    SpreadsheetsFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(spreadsheets_views, Setup)
#include "tst_spreadsheets_views.moc"
