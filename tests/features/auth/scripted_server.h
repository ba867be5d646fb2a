#pragma once

#include "core/api/crm_api.h"
#include "loopback_server.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

// The loopback server as the Quick tests see it: scripted answers, held replies, what arrived,
// and fresh CrmApi objects pointed at it (or at a port where nothing listens).
class ScriptedServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedServer(QObject *parent = nullptr);

    // A new client with no session.
    Q_INVOKABLE CrmApi *newApi();
    // A client whose server refuses the connection.
    Q_INVOKABLE CrmApi *unreachableApi();

    // Answers method + path with status and body (JSON text); `held` keeps the answer back until
    // release().
    Q_INVOKABLE void reply(const QString &method, const QString &path, int status, const QString &body,
                           bool held = false);
    // Closes the connection instead of answering method + path, as a server that went away.
    Q_INVOKABLE void drop(const QString &method, const QString &path);
    Q_INVOKABLE void release();
    Q_INVOKABLE void holdAgain();
    Q_INVOKABLE int requestCount() const;
    Q_INVOKABLE bool waitForRequests(int count);
    // {method, path, body} of the last request; body as text.
    Q_INVOKABLE QVariantMap lastRequest() const;
    Q_INVOKABLE void clearRequests();

private:
    loopback::Server m_server;
    quint16 m_closedPort = 0;
};

// Hands the server to every test file's engine and sets the style the app uses.
class QuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);

private:
    ScriptedServer *m_server = nullptr;
};
