#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace crm {

// The app's entry, called by the host once the engine exists. Sets the process's allocator up for
// workspaces first (applyProcessMemorySettings), then builds the one CrmApi and the one
// UpdateService from the configured server base URL, hands both to the root CrmApp and returns
// the root window, which the host places (a native child on Windows, a top-level window
// elsewhere). The host's command-line arguments are accepted and ignored. Returns null when the
// root could not be built; the engine's warnings say why.
QQuickWindow *main(QQmlEngine &engine, const QStringList &arguments = {});

// What main does, for a server at another address: end-to-end tests point the real root at a
// server of their own, and, when that server signs its releases with a key of its own, give the
// key's 32 bytes.
QQuickWindow *createRootWindow(QQmlEngine &engine, const QString &apiBaseUrl,
                               const std::optional<QByteArray> &manifestPublicKey = std::nullopt);

} // namespace crm
