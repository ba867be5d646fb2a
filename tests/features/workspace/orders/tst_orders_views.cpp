// Qt Quick tests of the orders views, driven by a real controller that loads from a loopback
// server serving generated workspaces.

#include "core/api/crm_api.h"
#include "loopback_server.h"
#include "ui/crm_theme.h"
#include "workspace_generator.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <memory>
#include <vector>

class OrdersFixture : public QObject {
    Q_OBJECT

public:
    // A server that answers with a generated workspace of `orders` orders, and a client for it.
    Q_INVOKABLE CrmApi *serve(int orders, bool readOnly)
    {
        testsupport::WorkspaceOptions options;
        options.orders = orders;
        options.readOnly = readOnly;
        auto server = std::make_unique<loopback::Server>();
        server->on("GET", "/api/v1/workspace",
                   loopback::Response::json(testsupport::generateWorkspaceBytes(options)));
        server->on("GET", "/api/appointments", loopback::Response::json(R"({"appointments":[]})"));
        server->on("GET", "/api/team", loopback::Response::json("{}"));
        auto *api = new CrmApi(server->baseUrl(), this);
        m_servers.push_back(std::move(server));
        return api;
    }

private:
    std::vector<std::unique_ptr<loopback::Server>> m_servers;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        CrmTheme::registerFonts();
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }

private:
    OrdersFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(orders_views, Setup)
#include "tst_orders_views.moc"
