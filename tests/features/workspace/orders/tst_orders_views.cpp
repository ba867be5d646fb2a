// Qt Quick tests of the orders views, driven by a real controller that loads from a loopback
// server serving generated workspaces.

#include "core/api/crm_api.h"
#include "domain/order_record.h"
#include "loopback_server.h"
#include "ui/crm_theme.h"
#include "views_test.h"
#include "workspace_fixture.h"
#include "workspace_generator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace {

// An order created now, after every order of a workspace of `count` orders, as another user would
// have saved it.
json::Object newestOrder(const QString &idSuffix, qsizetype count)
{
    NewOrderRecord input;
    input.moment = currentInstant();
    input.idSuffix = idSuffix;
    input.number = 1'000'000 + count;
    input.clientName = QStringLiteral("Новый клиент");
    input.clientPhone = QStringLiteral("+79990000000");
    input.device = QStringLiteral("Pixel");
    input.malfunction = QStringLiteral("Экран");
    return buildOrderRecord(input);
}

} // namespace

class OrdersFixture : public views::Fixture {
    Q_OBJECT

public:
    // A server that answers with a generated workspace of `orders` orders, and a client for it.
    Q_INVOKABLE CrmApi *serve(int orders, bool readOnly)
    {
        testsupport::WorkspaceOptions options;
        options.orders = orders;
        options.readOnly = readOnly;
        auto server = std::make_unique<loopback::Server>();
        const json::Object document = testsupport::generateWorkspaceDocument(options);
        server->on("GET", "/api/v1/workspace", loopback::Response::json(json::serialize(document)));
        server->on("GET", "/api/appointments", loopback::Response::json(R"({"appointments":[]})"));
        server->on("GET", "/api/team", loopback::Response::json("{}"));
        auto *api = new CrmApi(server->baseUrl(), this);
        m_servers.push_back({std::move(server), document, api});
        return api;
    }

    // A generated workspace that also saves, keeping versions like the real server.
    Q_INVOKABLE CrmApi *serveSaving(int orders, bool readOnly)
    {
        testsupport::WorkspaceOptions options;
        options.orders = orders;
        options.readOnly = readOnly;
        const json::Object document = testsupport::generateWorkspaceDocument(options);
        m_saving = std::make_unique<fixture::WorkspaceServer>(document[u"snapshot"].toObject(),
                                                              document[u"version"].toInt(), readOnly);
        return new CrmApi(m_saving->baseUrl(), this);
    }
    Q_INVOKABLE void setClipboardText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    // Accepted saves of serveSaving wait for releaseSaves().
    Q_INVOKABLE void holdSaves() { m_saving->holdSaves(); }
    Q_INVOKABLE void releaseSaves() { m_saving->http().release(); }
    // The next save of serveSaving is refused with `status` and `message`.
    Q_INVOKABLE void failNextSave(int status, const QString &message)
    {
        m_saving->failNextSaves(
            {loopback::Response::json(status, json::serialize(json::Object{{u"message", message}}))});
    }
    // Gives the newest order of serveSaving's workspace this malfunction text, before the page
    // loads it; returns the order's id.
    Q_INVOKABLE QString setNewestMalfunction(const QString &text)
    {
        const json::Object snapshot = m_saving->snapshot();
        const json::Array orders = snapshot[u"orders"].toArray();
        qsizetype newest = 0;
        for (qsizetype i = 1; i < orders.size(); ++i) {
            if (orders[i].toObject()[u"createdAt"].toString() >
                orders[newest].toObject()[u"createdAt"].toString())
                newest = i;
        }
        json::ArrayBuilder changed(orders.size());
        for (qsizetype i = 0; i < orders.size(); ++i)
            changed.append(i == newest ? json::Value(orders[i].toObject().inserted(u"malfunction", text))
                                       : orders[i]);
        m_saving->replace(snapshot.inserted(u"orders", changed.build()));
        return orders[newest].toObject()[u"id"].toString();
    }
    // The order `id` as serveSaving's server holds it now.
    Q_INVOKABLE QVariant storedOrder(const QString &id) const
    {
        for (const json::Value &order : m_saving->snapshot()[u"orders"].toArray()) {
            if (order.toObject()[u"id"].toString() == id)
                return order.toVariant();
        }
        return {};
    }
    // A colleague's save of one order more, created after all the others, on serveSaving's
    // server. Its id is returned.
    Q_INVOKABLE QString colleagueAddsNewestOrder()
    {
        const json::Object snapshot = m_saving->snapshot();
        const json::Array orders = snapshot[u"orders"].toArray();
        const json::Object record =
            newestOrder(QStringLiteral("colleague-%1").arg(orders.size()), orders.size());
        m_saving->replace(snapshot.inserted(u"orders", orders.prepended(record)));
        return record[u"id"].toString();
    }
    // How serveSaving's server answered workspace loads: in full, or that nothing changed.
    Q_INVOKABLE int fullLoads() const { return m_saving->fullLoads(); }
    Q_INVOKABLE int unchangedAnswers() const { return m_saving->notModified(); }
    // The saves that reached the server of serveSaving.
    Q_INVOKABLE int saveCount() const { return m_saving ? int(m_saving->puts().size()) : 0; }
    // The first order of the last saved snapshot.
    Q_INVOKABLE QVariant lastSavedFirstOrder() const
    {
        if (!m_saving || m_saving->puts().isEmpty())
            return {};
        return m_saving->puts().last()[u"snapshot"].toObject()[u"orders"].toArray()[0].toVariant();
    }

    // The next load of `api`'s workspace brings one order more, created after all the others,
    // as if another user had just saved it. Its id is returned.
    Q_INVOKABLE QString addNewestOrder(CrmApi *api)
    {
        for (Served &served : m_servers) {
            if (served.api != api)
                continue;
            const json::Object snapshot = served.document[u"snapshot"].toObject();
            const json::Array orders = snapshot[u"orders"].toArray();
            const json::Object record =
                newestOrder(QStringLiteral("added-%1").arg(orders.size()), orders.size());
            served.document =
                served.document.inserted(u"snapshot", snapshot.inserted(u"orders", orders.prepended(record)));
            served.server->on("GET", "/api/v1/workspace",
                              loopback::Response::json(json::serialize(served.document)));
            return record[u"id"].toString();
        }
        return {};
    }

    // Until releaseLoads, the workspace requests of `api`'s server wait for an answer.
    Q_INVOKABLE void holdLoads(CrmApi *api)
    {
        if (Served *served = servedBy(api)) {
            served->server->holdAgain();
            served->server->on("GET", "/api/v1/workspace",
                               loopback::Response::json(json::serialize(served->document)).hold());
        }
    }
    Q_INVOKABLE void releaseLoads(CrmApi *api)
    {
        if (Served *served = servedBy(api))
            served->server->release();
    }

private:
    struct Served {
        std::unique_ptr<loopback::Server> server;
        json::Object document;
        CrmApi *api;
    };
    Served *servedBy(CrmApi *api)
    {
        for (Served &served : m_servers) {
            if (served.api == api)
                return &served;
        }
        return nullptr;
    }

    std::vector<Served> m_servers;
    std::unique_ptr<fixture::WorkspaceServer> m_saving;
};

VELMORA_VIEWS_TEST_MAIN(orders_views, OrdersFixture)
#include "tst_orders_views.moc"
