/*
 * Runs the shell's QML tests, choosing the Material style before an engine exists and giving each
 * engine the import path from the environment.
 */
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

class ShellSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(shell_quick, ShellSetup)

#include "tst_shell_quick.moc"
