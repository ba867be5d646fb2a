// How fast the app downloads and verifies a release, next to sha256sum reading the same file.
// crm_server publishes a file of N MiB (200 by default) of random bytes from a temporary folder;
// UpdateService fetches the signed manifest (untimed), then streams the file to disk while
// hashing it, and hands it to a host stub. Each side runs R times (3 by default) in this run; the best of each
// is compared. The target: the download reaches at least 80% of sha256sum's throughput.

#include "core/platform/platform_channel.h"
#include "core/updates/update_service.h"
#include "update_publisher.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QCoro::Task<QString> checkOnce(UpdateService *service, AppRelease *offered)
{
    try {
        const std::optional<AppRelease> release = co_await service->check();
        if (!release)
            co_return QStringLiteral("no release offered");
        *offered = *release;
    } catch (const UpdateException &error) {
        co_return error.message();
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

QCoro::Task<QString> downloadOnce(UpdateService *service, AppRelease release)
{
    try {
        co_await service->downloadAndOpen(release);
    } catch (const UpdateException &error) {
        co_return error.message();
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

int fail(const QString &text)
{
    std::fprintf(stderr, "bench_update_download: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int megabytes = 200;
    int runs = 3;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--megabytes")
            megabytes = arguments[i + 1].toInt();
        else if (arguments[i] == u"--runs")
            runs = arguments[i + 1].toInt();
    }
    if (megabytes < 1 || runs < 1)
        return fail(QStringLiteral("usage: bench_update_download [--megabytes N] [--runs R]"));

    QTemporaryDir root;
    const QString updates = root.filePath(QStringLiteral("updates"));
    const QString downloads = root.filePath(QStringLiteral("downloads"));
    QDir().mkpath(updates);
    QDir().mkpath(downloads);
    qputenv("TMPDIR", QFile::encodeName(downloads));

    const QString release = updates + QStringLiteral("/crm-velmora-0.3.4.zip");
    {
        QFile file(release);
        if (!file.open(QIODevice::WriteOnly))
            return fail(file.errorString());
        QByteArray chunk(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < megabytes; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                                  chunk.size() / 4);
            file.write(chunk);
        }
    }
    QFile list(updates + QStringLiteral("/releases.json"));
    list.open(QIODevice::WriteOnly);
    list.write(R"({"releases":[{"file":"crm-velmora-0.3.4.zip","version":"0.3.4","build":7}]})");
    list.close();

    const QString key = root.filePath(QStringLiteral("signing.key"));
    const QByteArray publicKey = QByteArray::fromHex(crmserver::generateSigningKey(key).toLatin1());

    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral(CRM_SERVER_PATH),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"),
                  root.filePath(QStringLiteral("data")), QStringLiteral("--signing-key"), key,
                  QStringLiteral("--updates"), updates});
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray printed;
    int port = 0;
    const QDeadlineTimer deadline(60000);
    while (!port && !deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(200);
        printed += server.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(printed));
        if (match.hasMatch())
            port = match.captured(1).toInt();
    }
    if (!port)
        return fail(QStringLiteral("crm_server did not start: ") +
                    QString::fromUtf8(server.readAllStandardError()));

    const double size = double(megabytes);
    double bestSum = 1e300;
    double bestApp = 1e300;
    QByteArray sum;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess sha256sum;
        sha256sum.start(QStringLiteral("sha256sum"), {release});
        sha256sum.waitForFinished(-1);
        bestSum = std::min(bestSum, double(timer.nsecsElapsed()) / 1e9);
        sum = sha256sum.readAllStandardOutput().left(64);
    }

    PlatformMessenger messenger;
    PlatformChannel(messenger, QStringLiteral("ru.quarnelo.crm/update"))
        .setMethodCallHandler([](const QString &, const QVariant &) { return PlatformReply::success(); });
    for (int run = 0; run < runs; ++run) {
        UpdateService service(QStringLiteral("http://127.0.0.1:%1").arg(port), publicKey, 6);
        service.setMessenger(&messenger);
        // The manifest first (the server hashes the file for it once): what is timed is the
        // download, written to disk and hashed as it streams in, and the hand-off.
        AppRelease release;
        const QString checked = QCoro::waitFor(checkOnce(&service, &release));
        if (!checked.isEmpty())
            return fail(checked);
        QElapsedTimer timer;
        timer.start();
        const QString failure = QCoro::waitFor(downloadOnce(&service, release));
        if (!failure.isEmpty())
            return fail(failure);
        bestApp = std::min(bestApp, double(timer.nsecsElapsed()) / 1e9);
        // Each run leaves its folder; the disk should not fill up across runs.
        for (const QString &folder : QDir(downloads).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(downloads + u'/' + folder).removeRecursively();
    }
    server.terminate();
    server.waitForFinished(30000);

    std::printf("release: %d MiB, sha256 %s\n", megabytes, sum.constData());
    std::printf("sha256sum (read + hash):                   %8.1f MiB/s  (%.2f s, best of %d)\n",
                size / bestSum, bestSum, runs);
    std::printf("app (download + write + hash + hand-off):  %8.1f MiB/s  (%.2f s, best of %d)\n",
                size / bestApp, bestApp, runs);
    std::printf("ratio: %.0f%% of sha256sum (target: at least 80%%)\n", 100.0 * bestSum / bestApp);
    return 0;
}
