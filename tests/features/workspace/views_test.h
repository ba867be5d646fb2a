#pragma once

// What every workspace views' Quick test shares: a fixture base that serves workspaces over
// loopback and tells the QML what their clients sent, and the test's main, with the engine set up
// as the app sets up its own and the fixture as `fixture`. A test file holds only its fixture
// (what it serves) and ends with
//
//     VELMORA_VIEWS_TEST_MAIN(stock_views, StockFixture)
//
// Its QML calls the fixture's Q_INVOKABLEs by name, inherited ones included.

#include "core/api/crm_api.h"
#include "quick_engine.h"
#include "views_fixture.h"
#include "workspace_fixture.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace views {

class Fixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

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

    // "METHOD target body" of every request but a GET sent through `api`.
    Q_INVOKABLE QStringList changes(CrmApi *api) const { return m_served.changes(api); }

protected:
    // A client of `server`, which lives as long as the fixture.
    CrmApi *clientOf(std::unique_ptr<loopback::Server> server)
    {
        return m_served.add(std::move(server), this);
    }
    // A client of a server that keeps versions like the real one, so that a colleague can save to
    // it; keptFor gives the server back.
    CrmApi *clientOf(std::unique_ptr<fixture::WorkspaceServer> server)
    {
        auto *api = new CrmApi(server->baseUrl(), this);
        m_kept.push_back({std::move(server), api});
        return api;
    }
    fixture::WorkspaceServer *keptFor(CrmApi *api) const
    {
        for (const Kept &kept : m_kept) {
            if (kept.api == api)
                return kept.server.get();
        }
        return nullptr;
    }

private:
    struct Kept {
        std::unique_ptr<fixture::WorkspaceServer> server;
        CrmApi *api;
    };
    ServedWorkspaces m_served;
    std::vector<Kept> m_kept;
};

// Owns the fixture and hands it to each engine of the run.
class TestSetup : public QObject {
    Q_OBJECT

public:
    explicit TestSetup(QObject *fixture)
        : m_fixture(fixture)
    {
        m_fixture->setParent(this);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { prepareQuickEngine(engine, m_fixture); }

private:
    QObject *m_fixture;
};

} // namespace views

// The main of a views test named `name`, with a `FixtureClass` as its fixture.
#define VELMORA_VIEWS_TEST_MAIN(name, FixtureClass)                                                          \
    namespace {                                                                                              \
    struct FixtureClass##Setup : views::TestSetup {                                                          \
        FixtureClass##Setup()                                                                                \
            : views::TestSetup(new FixtureClass)                                                             \
        {}                                                                                                   \
    };                                                                                                       \
    }                                                                                                        \
    QUICK_TEST_MAIN_WITH_SETUP(name, FixtureClass##Setup)
