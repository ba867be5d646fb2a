#pragma once

#include <QStringList>

class QGuiApplication;

namespace host {

// Runs the app in a 1280×720 top-level window titled "CRM Velmora" until the window closes, and
// serves the update channel meanwhile (see portable_updater.h). Returns the process exit code:
// 0 after a normal close, 1 when the app could not start.
int runPortable(QGuiApplication &application, const QStringList &arguments);

} // namespace host
