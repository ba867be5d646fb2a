// The update gate and its dialog through their real views: a loopback server publishes a
// manifest signed with the test's own key and the file it names; the host's side of the update
// channel is a recorder.

#include "../core/updates/update_fixture.h"
#include "core/platform/platform_channel.h"
#include "loopback_server.h"
#include "ui/crm_theme.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace updatetest;

class UpdateFixture : public QObject {
    Q_OBJECT

public:
    explicit UpdateFixture(QObject *parent = nullptr)
        : QObject(parent)
    {
        PlatformChannel(m_messenger, QStringLiteral("ru.quarnelo.crm/update"))
            .setMethodCallHandler([this](const QString &, const QVariant &arguments) {
                m_handedOver.append(arguments.toMap().value(QStringLiteral("path")).toString());
                return m_hostMessage.isEmpty()
                           ? PlatformReply::success()
                           : PlatformReply::error(QStringLiteral("open_failed"), m_hostMessage);
            });
    }

    // A service whose server offers build 7 (a 2 MiB file), held back while `holdFile`, answered
    // with `fileStatus`.
    Q_INVOKABLE UpdateService *offering(bool mandatory, const QString &notes, int fileStatus = 200,
                                        bool holdFile = false)
    {
        // Servers of earlier tests stay up: their clients may still hold connections to them.
        m_servers.push_back(std::make_unique<loopback::Server>());
        loopback::Server *server = m_servers.back().get();
        const QByteArray content(2 * 1024 * 1024, 'u');
        const json::Object entry = release({{u"mandatory", mandatory},
                                            {u"notes", notes},
                                            {u"sha256", QString::fromLatin1(sha256Hex(content))},
                                            {u"sizeBytes", content.size()},
                                            {u"url", u"files/setup.exe"}});
        server->on("GET", "/api/v1/updates/manifest.json",
                   loopback::Response::json(signedManifest(m_keys, {entry})));
        loopback::Response file = fileStatus == 200
                                      ? loopback::Response::text(200, "application/octet-stream", content)
                                      : loopback::Response::json(fileStatus, "{}");
        if (holdFile)
            file.hold();
        server->on("GET", "/api/v1/updates/files/setup.exe", file);
        return service(server->baseUrl());
    }

    // A service whose server refuses every connection.
    Q_INVOKABLE UpdateService *unreachable()
    {
        quint16 port;
        {
            loopback::Server gone;
            port = gone.port();
        }
        return service(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }

    Q_INVOKABLE void releaseFile() { m_servers.back()->release(); }
    Q_INVOKABLE void setHostMessage(const QString &message) { m_hostMessage = message; }
    Q_INVOKABLE int handedOver() const { return int(m_handedOver.size()); }
    Q_INVOKABLE void reset()
    {
        m_handedOver.clear();
        m_hostMessage.clear();
    }

private:
    UpdateService *service(const QString &baseUrl)
    {
        auto *created = new UpdateService(baseUrl, m_keys.publicKey, 6, this);
        QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
        created->setMessenger(&m_messenger);
        return created;
    }

    KeyPair m_keys;
    PlatformMessenger m_messenger;
    std::vector<std::unique_ptr<loopback::Server>> m_servers;
    QStringList m_handedOver;
    QString m_hostMessage;
};

class QuickSetup : public QObject {
    Q_OBJECT

public slots:
    // Before any thread runs: the downloads land in a folder of this run.
    void applicationAvailable() { qputenv("TMPDIR", QFile::encodeName(m_temp.path())); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        CrmTheme::registerFonts();
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), new UpdateFixture(engine));
    }

private:
    QTemporaryDir m_temp;
};

QUICK_TEST_MAIN_WITH_SETUP(update_dialog_quick, QuickSetup)
#include "tst_update_dialog_quick.moc"
