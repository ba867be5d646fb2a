/*
 * Turns the program's arguments into either a filled ServerOptions or a text to print with an exit
 * code; nothing here prints or exits, the caller acts on the result. The arguments are read once
 * from left to right, and the first one that cannot be accepted ends the parse. Checks that need
 * the whole line, and the default data folder, wait until the loop is done. The help text and the
 * parser take that folder from the same function, so the default shown to the user is the one
 * used.
 */
#include "server_options.h"

#include <QDir>
#include <QStandardPaths>

#include <arpa/inet.h>

namespace crmserver {

// GenericDataLocation is the user's shared data folder without an application name, so the server
// adds its own subfolder, for example ~/.local/share/crm_server on a typical Linux system. Only
// the path is built here; the folder is not created.
QString defaultDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("crm_server"));
}

namespace {

bool isIpAddress(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    // Sized for IPv6, the longer of the two forms; an IPv4 address fills just the first 4 bytes.
    // The parsed bytes are dropped, as the return value is all that counts.
    unsigned char address[16];
    return inet_pton(AF_INET, latin.constData(), address) == 1 ||
           inet_pton(AF_INET6, latin.constData(), address) == 1;
}

} // namespace

// The %1 in the text is filled with the default data folder at the end, so any other percent sign
// followed by a digit added here would be taken as a placeholder too.
QString helpText()
{
    return QStringLiteral(
               "Usage: crm_server [--listen HOST:PORT] [--data DIR] [--demo] [--max-snapshot-mb N]\n"
               "                  [--trusted-proxy ADDR] [--signing-key FILE --updates DIR]\n"
               "       crm_server keygen FILE\n"
               "\n"
               "The workspace server of CRM Velmora: accounts and sessions, the workspace document,\n"
               "team and branches, online booking requests and password reset, over HTTP.\n"
               "\n"
               "  --listen HOST:PORT    address to listen on (default 127.0.0.1:8787; port 0 picks a\n"
               "                        free port and prints it). Plain HTTP: keep it on loopback or\n"
               "                        behind a TLS proxy.\n"
               "  --data DIR            data folder holding crm_server.sqlite (default %1)\n"
               "  --demo                create once the demo organisation \"Сервис Velmora (демо)\" and "
               "print\n"
               "                        its accounts and passwords (also kept in DIR/demo-accounts.txt)\n"
               "  --max-snapshot-mb N   largest workspace snapshot accepted, in MiB (default 256);\n"
               "                        a larger one is refused with 413\n"
               "  --trusted-proxy ADDR  the IP address of a proxy in front of this server: only for\n"
               "                        connections from it is the client's address taken from the\n"
               "                        last entry of X-Forwarded-For (rate limits, log)\n"
               "  --signing-key FILE    the update-signing key made by \"crm_server keygen\"; with\n"
               "  --updates DIR         publishes the releases that DIR/releases.json lists (files in\n"
               "                        DIR) as a signed manifest at /api/v1/updates/manifest.json and\n"
               "                        the files at /api/v1/updates/files/NAME\n"
               "  keygen FILE           writes a new key pair's secret to FILE (owner only, never\n"
               "                        overwritten) and prints its public key: the app's build setting\n"
               "                        VELMORA_MANIFEST_PUBLIC_KEY\n"
               "  --help                show this text\n"
               "\n"
               "Roles: owner and admin manage the team (invitations, roles, access, branches); manager\n"
               "and cashier work in the workspace; technician is read-only: the workspace is served with\n"
               "\"readOnly\": true and every change (workspace save, booking requests, team) is refused\n"
               "with 403.\n")
        .arg(defaultDataDir());
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    ServerOptions options;
    // Every refusal goes through here: the reason, an empty line, the full help and exit code 2,
    // which sets it apart from --help with its 0.
    auto failure = [](const QString &text) {
        return ParsedCommandLine{std::nullopt, text + QStringLiteral("\n\n") + helpText(), 2};
    };
    // Starts at 1 because argument 0 is the program's own name. An option given twice keeps its
    // last value.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Takes the argument after the current one and moves i onto it, so the loop's own ++i then
        // steps past the value. Call it once per option: a second call would swallow the next
        // argument.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Help wins as soon as it is reached and the rest of the line is not looked at, but a bad
        // argument before it has already ended the parse with code 2.
        if (argument == u"--help" || argument == u"-h") {
            return ParsedCommandLine{std::nullopt, helpText(), 0};
        } else if (argument == u"--demo") {
            options.demo = true;
        } else if (argument == u"--listen") {
            const auto text = value();
            if (!text)
                return failure(QStringLiteral("--listen needs HOST:PORT"));
            // The last colon splits host from port, so that IPv6 text keeps its own colons:
            // "[::1]:8787" gives the host "[::1]" and the port 8787. A colon at position 0 means
            // an empty host and is refused, as is a port that is empty or not a number.
            const qsizetype colon = text->lastIndexOf(u':');
            bool ok = false;
            const int port = colon > 0 ? text->mid(colon + 1).toInt(&ok) : 0;
            if (colon <= 0 || !ok || port < 0 || port > 65535)
                return failure(QStringLiteral("--listen needs HOST:PORT, for example 127.0.0.1:8787"));
            options.host = text->left(colon);
            // The brackets only mark off the address on the command line; "[::1]" is stored as
            // "::1".
            if (options.host.startsWith(u'[') && options.host.endsWith(u']'))
                options.host = options.host.mid(1, options.host.size() - 2);
            options.port = port;
        } else if (argument == u"--data") {
            const auto text = value();
            if (!text || text->isEmpty())
                return failure(QStringLiteral("--data needs a folder"));
            options.dataDir = *text;
        } else if (argument == u"--max-snapshot-mb") {
            const auto text = value();
            bool ok = false;
            // A missing value leaves ok false, so one test covers absent, non-numeric and
            // out-of-range input.
            const int megabytes = text ? text->toInt(&ok) : 0;
            if (!ok || megabytes < 1 || megabytes > 1024)
                return failure(QStringLiteral("--max-snapshot-mb needs a whole number from 1 to 1024"));
            // Stored in bytes: 256 becomes 268435456.
            options.snapshotLimitBytes = std::int64_t(megabytes) * 1024 * 1024;
        } else if (argument == u"--trusted-proxy") {
            const auto text = value();
            if (!text || !isIpAddress(*text))
                return failure(QStringLiteral("--trusted-proxy needs an IP address, for example 127.0.0.1"));
            options.trustedProxy = *text;
        } else if (argument == u"--signing-key" || argument == u"--updates") {
            const auto text = value();
            if (!text || text->isEmpty())
                return failure(argument + QStringLiteral(" needs a path"));
            (argument == u"--updates" ? options.updatesDir : options.signingKeyPath) = *text;
        } else {
            return failure(QStringLiteral("unknown argument: ") + argument);
        }
    }
    // Both must be set or both left out. The test comes after the loop because the two may be
    // given in either order, and since empty values were refused above, an empty string here means
    // the option was not given.
    if (options.signingKeyPath.isEmpty() != options.updatesDir.isEmpty())
        return failure(QStringLiteral("--signing-key and --updates go together"));
    if (options.dataDir.isEmpty())
        options.dataDir = defaultDataDir();
    return ParsedCommandLine{options, {}, 0};
}

} // namespace crmserver
