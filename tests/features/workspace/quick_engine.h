#pragma once

// The engine of the workspace views' Quick tests, set up as the app sets up its own: the Material
// style, the bundled fonts, the built module, and the test's fixture as `fixture`.

#include "ui/crm_theme.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>

inline void prepareQuickEngine(QQmlEngine *engine, QObject *fixture)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    CrmTheme::registerFonts();
    engine->addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
    engine->rootContext()->setContextProperty(QStringLiteral("fixture"), fixture);
}
