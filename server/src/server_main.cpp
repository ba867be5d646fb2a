#include "crm_server.h"

#include "database.h"
#include "demo_seed.h"
#include "log.h"
#include "secrets.h"
#include "update_publisher.h"

#include <QDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>

namespace crmserver {

namespace {

void printOut(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int runServer(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.size() >= 2 && arguments[1] == u"keygen") {
        if (arguments.size() != 3) {
            std::fputs("usage: crm_server keygen FILE\n", stderr);
            return 2;
        }
        try {
            // Only the public half is printed; the secret stays in the file.
            printOut(generateSigningKey(arguments[2]) + u'\n');
            return 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "crm_server keygen: %s\n", error.what());
            return 1;
        }
    }
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.options) {
        const QByteArray text = parsed.text.toUtf8();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const ServerOptions &options = *parsed.options;

    // Big buffers (request bodies, snapshots, answers of large workspaces) are mapped apart and
    // unmapped when freed, and a thread's arena gives back a free top over 8 MiB. Left to adapt,
    // glibc raises both thresholds after the first big free, and every arena then keeps tens of
    // MB. Below 16 MiB buffers stay in the arenas: mapping each 1 MB answer halved the load rate.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);

    // Everything this process creates (database, demo passwords) is for its owner only.
    ::umask(077);
    if (!QDir().mkpath(options.dataDir)) {
        logLine(QStringLiteral("cannot create the data folder %1").arg(options.dataDir));
        return 1;
    }
    ::chmod(QFile::encodeName(options.dataDir).constData(), 0700);

    // SIGINT and SIGTERM are taken by one thread below; every other thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        initialiseSecrets();
        CrmServer server(options);
        if (options.demo)
            printOut(seedDemo(server.database(), options.dataDir));
        if (!server.bind()) {
            logLine(QStringLiteral("cannot listen on %1:%2").arg(options.host).arg(options.port));
            return 1;
        }
        printOut(QStringLiteral("crm_server listening on http://%1:%2 (data: %3)\n")
                     .arg(options.host.contains(u':') ? u'[' + options.host + u']' : options.host)
                     .arg(server.port())
                     .arg(options.dataDir));

        std::atomic<bool> finished = false;
        std::thread stopper([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            if (finished)
                return;
            logLine(QStringLiteral("stopping on signal %1").arg(received));
            // The server may not have started listening yet; ask until it has stopped.
            while (!finished) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        server.run();
        finished = true;
        // Wakes the stopper if no signal came (the server stopped on its own).
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    } catch (const std::exception &error) {
        logLine(QStringLiteral("crm_server failed: %1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    return 0;
}

} // namespace crmserver
