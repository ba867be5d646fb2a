#pragma once

#include <QStringList>

#include <functional>

class QGuiApplication;
class QQmlEngine;
class QQuickWindow;

namespace host {

// Builds the app's root window in the engine; null when it could not be built.
using RootFactory = std::function<QQuickWindow *(QQmlEngine &engine)>;

// Runs the app in a 1280×720 top-level window titled "CRM Velmora" until the window closes, and
// serves the update channel meanwhile (see portable_updater.h). Returns the process exit code:
// 0 after a normal close, 1 when the app could not start.
// The root comes from the app's entry, or from `createRoot` when one is given (a test's own server).
int runPortable(QGuiApplication &application, const QStringList &arguments,
                const RootFactory &createRoot = {});

} // namespace host
