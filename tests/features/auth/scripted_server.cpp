/*
 * Lets QML tests script a loopback HTTP server. QuickSetup creates one ScriptedServer before the
 * first engine exists and publishes it to each engine as `server`. A test sets answers by method
 * and path, asks for a client, and reads back what arrived. Because one object serves the whole
 * run, its state is shared between test files.
 */
#include "scripted_server.h"

#include <QHostAddress>
#include <QQmlContext>
#include <QQuickStyle>
#include <QTcpServer>

ScriptedServer::ScriptedServer(QObject *parent)
    : QObject(parent)
{
    // A port that was just free and is closed again: connecting there is refused.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The number has to be read before close(), since a
    // server that isn't listening reports port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    m_closedPort = probe.serverPort();
    probe.close();
}

CrmApi *ScriptedServer::newApi()
{
    // Kept by the server, so the engine's collector never takes one from a page mid-test.
    auto *api = new CrmApi(m_server.baseUrl(), this);
    QQmlEngine::setObjectOwnership(api, QQmlEngine::CppOwnership);
    return api;
}

CrmApi *ScriptedServer::unreachableApi()
{
    // The address matches the IPv4 loopback address the constructor probed.
    auto *api = new CrmApi(QStringLiteral("http://127.0.0.1:%1").arg(m_closedPort), this);
    QQmlEngine::setObjectOwnership(api, QQmlEngine::CppOwnership);
    return api;
}

void ScriptedServer::reply(const QString &method, const QString &path, int status, const QString &body,
                           bool held)
{
    auto response = loopback::Response::json(status, body.toUtf8());
    if (held)
        response.hold();
    m_server.on(method.toUtf8(), path.toUtf8(), response);
}

void ScriptedServer::drop(const QString &method, const QString &path)
{
    loopback::Response response;
    response.dropConnection = true;
    m_server.on(method.toUtf8(), path.toUtf8(), response);
}

void ScriptedServer::release()
{
    m_server.release();
}

void ScriptedServer::holdAgain()
{
    m_server.holdAgain();
}

int ScriptedServer::requestCount() const
{
    return int(m_server.requestCount());
}

bool ScriptedServer::waitForRequests(int count)
{
    return m_server.waitForRequests(count);
}

QVariantMap ScriptedServer::lastRequest() const
{
    const loopback::Request request = m_server.lastRequest();
    return {{QStringLiteral("method"), QString::fromUtf8(request.method)},
            {QStringLiteral("path"), QString::fromUtf8(request.path())},
            {QStringLiteral("body"), QString::fromUtf8(request.body)}};
}

void ScriptedServer::clearRequests()
{
    m_server.clearRequests();
}

void QuickSetup::applicationAvailable()
{
    // The style has to be set before any QML that uses Qt Quick Controls loads.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_server = new ScriptedServer(this);
}

void QuickSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
    // Publishing the server does not pass ownership to the engine; QuickSetup remains its parent.
    engine->rootContext()->setContextProperty(QStringLiteral("server"), m_server);
}
