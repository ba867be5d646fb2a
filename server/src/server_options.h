#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace crmserver {

struct ServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 8787; // 0 picks a free port; the chosen one is printed
    QString dataDir; // empty: the user's data folder
    bool demo = false;
    std::int64_t snapshotLimitBytes = std::int64_t(256) * 1024 * 1024; // 100,000 orders take about 106 MB
    QString signingKeyPath; // with updatesDir: publish the releases there, signed with this key
    QString updatesDir;
    QString trustedProxy; // empty: X-Forwarded-For is never believed
};

struct ParsedCommandLine {
    std::optional<ServerOptions> options; // absent: print `text` and exit with `exitCode`
    QString text;
    int exitCode = 0;
};

ParsedCommandLine parseCommandLine(const QStringList &arguments);
QString helpText();
QString defaultDataDir();

} // namespace crmserver
