#include "portable_host.h"

#include "main.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

namespace host {

int runPortable(QGuiApplication &application, const QStringList &arguments)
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

    QQuickWindow *window = crm::main(engine, arguments);
    if (!window)
        return 1;
    window->resize(1280, 720);
    window->setTitle(QStringLiteral("CRM Velmora"));
    window->show();
    const int code = application.exec();
    delete window;
    return code;
}

} // namespace host
