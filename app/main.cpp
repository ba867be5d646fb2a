#include "main.h"

#include "app/crm_app.h"
#include "build_config.h"
#include "core/api/crm_api.h"
#include "core/memory_settings.h"
#include "core/platform/platform_channel.h"
#include "core/updates/update_service.h"
#include "ui/crm_theme.h"

#include <QCoroQml>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

namespace crm {

QQuickWindow *main(QQmlEngine &engine, const QStringList &arguments)
{
    Q_UNUSED(arguments)
    return createRootWindow(engine, QString::fromUtf8(buildconfig::apiBaseUrl));
}

QQuickWindow *createRootWindow(QQmlEngine &engine, const QString &apiBaseUrl,
                               const std::optional<QByteArray> &manifestPublicKey)
{
    // Process-wide, and before the root can load a workspace.
    applyProcessMemorySettings();
    // The binding comes first: QML awaits tasks through it.
    QCoro::Qml::registerTypes();
    // Before any view is built: the controls take their style on first import, and the first
    // frame already draws with the bundled fonts.
    if (QQuickStyle::name() != QStringLiteral("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    CrmTheme::registerFonts();

    auto *api = new CrmApi(apiBaseUrl);
    auto *updateService = manifestPublicKey
                              ? new UpdateService(apiBaseUrl, *manifestPublicKey, buildconfig::buildNumber)
                              : new UpdateService(apiBaseUrl);
    // The host serves the update channel on the engine's messenger.
    updateService->setMessenger(&PlatformMessenger::of(engine));
    auto *root = new CrmApp(api, updateService, &engine);

    QQmlComponent component(&engine);
    component.setData("import Velmora\nMain {}\n", QUrl(QStringLiteral("qrc:/Velmora/main.qml")));
    QObject *created =
        component.createWithInitialProperties({{QStringLiteral("app"), QVariant::fromValue(root)}});
    auto *window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        const auto errors = component.errors();
        for (const auto &error : errors)
            qWarning().noquote() << error.toString();
        delete created;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

} // namespace crm
