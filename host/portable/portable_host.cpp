/*
 * Builds the app's root window in a QML engine, serves the update channel while the event loop
 * runs, then takes everything down in order. Import paths are added before the root is created,
 * because loading the app's QML module depends on them.
 */
#include "portable_host.h"

#include "core/platform/platform_channel.h"
#include "main.h"
#include "portable_updater.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

namespace host {

int runPortable(QGuiApplication &application, const QStringList &arguments, const RootFactory &createRoot)
{
    QQmlEngine engine;
    // The app's QML module sits beside the program in a build tree and in "data/qml" when installed.
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
         {programFolder + QStringLiteral("/qml"), programFolder + QStringLiteral("/data/qml")}) {
        if (QDir(candidate).exists())
            engine.addImportPath(candidate);
    }
    QObject::connect(&engine, &QQmlEngine::quit, &application, &QCoreApplication::quit);

    QQuickWindow *window = createRoot ? createRoot(engine) : crm::main(engine, arguments);
    if (!window)
        return 1;
    window->resize(1280, 720);
    window->setTitle(QStringLiteral("CRM Velmora"));

    PlatformMessenger &messenger = PlatformMessenger::of(engine);
    serveUpdateChannel(messenger,
                       std::make_shared<PortableUpdateInstaller>(
                           QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath(),
                           [target = QPointer<QQuickWindow>(window)] {
                               // The QPointer becomes null if the window is deleted first. Queuing
                               // the close lets the update call return its reply before the window
                               // starts to close.
                               if (target)
                                   QMetaObject::invokeMethod(target, &QWindow::close, Qt::QueuedConnection);
                           }));

    window->show();
    const int code = application.exec();
    // The channel goes before the engine, as on Windows.
    stopUpdateChannel(messenger);
    // The window is deleted while the engine, a local of this function, still exists.
    delete window;
    return code;
}

} // namespace host
