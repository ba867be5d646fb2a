// Load on the real crm_server program: N clients on loopback (16 by default), each loading the
// workspace and saving it back, again and again for S seconds (30 by default), on a workspace
// of 1,000 orders. Prints requests per second and latencies, and checks what optimistic
// versioning promises: acknowledged versions strictly increase, none is acknowledged twice, and
// none is lost (every load shows exactly the snapshot acknowledged under its version, and the
// last acknowledged save is what remains).

#include "demo_data.h"
#include "json.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
    std::mutex mutex;
    std::map<std::int64_t, QString> acknowledged; // version → marker of the save the server acknowledged
    std::vector<std::pair<std::int64_t, QString>> observed; // what loads saw
    std::vector<double> loadMillis;
    std::vector<double> saveMillis;
    int conflicts = 0;
    QStringList failures;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        std::size_t(std::min<double>(double(values.size() - 1), fraction * double(values.size())));
    return values[index];
}

QByteArray saveBody(const QByteArray &snapshotTail, const QString &marker, std::int64_t version)
{
    // The snapshot's first key is the marker; the rest is the serialized workspace after its "{".
    return "{\"snapshot\":{\"benchMarker\":" + json::serialize(json::Value(marker)) + "," + snapshotTail +
           ",\"version\":" + QByteArray::number(version) + "}";
}

// The clients share the machine with the server, so they do not parse the whole workspace: the
// document ends with "version" and the marker is the snapshot's first key. The final check below
// parses the document in full.
std::pair<std::int64_t, QString> versionAndMarker(const std::string &body)
{
    const std::size_t at = body.rfind("\"version\":");
    if (at == std::string::npos)
        return {0, {}};
    const std::int64_t version = std::strtoll(body.c_str() + at + 10, nullptr, 10);
    const std::string prefix = "{\"snapshot\":{\"benchMarker\":\"";
    if (body.compare(0, prefix.size(), prefix) != 0)
        return {version, {}};
    const std::size_t end = body.find('"', prefix.size());
    return {version, QString::fromUtf8(body.data() + prefix.size(), qsizetype(end - prefix.size()))};
}

std::string signIn(httplib::Client &client, const char *email, const char *password)
{
    const auto result = client.Post("/api/v1/auth/sign-in", httplib::Headers{},
                                    std::string("{\"email\":\"") + email + "\",\"password\":\"" + password +
                                        "\",\"rememberMe\":true}",
                                    "application/json");
    if (!result || result->status != 200)
        return {};
    const std::string cookie = result->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int clients = 16;
    int seconds = 30;
    int orders = 1000;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--clients")
            clients = arguments[i + 1].toInt();
        else if (arguments[i] == u"--seconds")
            seconds = arguments[i + 1].toInt();
        else if (arguments[i] == u"--orders")
            orders = arguments[i + 1].toInt();
    }

    QTemporaryDir data;
    QProcess server;
    server.setStandardErrorFile(data.filePath(QStringLiteral("crm_server.log")));
    server.start(QStringLiteral(CRM_SERVER_PATH),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"),
                  data.filePath(QStringLiteral("server"))});
    int port = 0;
    QByteArray output;
    const QDeadlineTimer startDeadline(60000);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    while (!port && !startDeadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        output += server.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            port = match.captured(1).toInt();
    }
    if (!port) {
        std::fprintf(stderr, "crm_server did not start\n");
        return 2;
    }

    // One account; the workspace starts with the orders and is then loaded and saved by everyone.
    const json::Object snapshot = crmserver::demoSnapshot(orders, QDateTime::currentDateTimeUtc(), 42);
    const QByteArray serialized = json::serialize(snapshot);
    const QByteArray snapshotTail = serialized.mid(1, serialized.size() - 1); // after "{", through "}"
    {
        httplib::Client setup("127.0.0.1", port);
        const auto signedUp =
            setup.Post("/api/v1/auth/sign-up", httplib::Headers{},
                       R"({"name":"Нагрузка","email":"load@example.ru","password":"load test password"})",
                       "application/json");
        if (!signedUp || signedUp->status != 201) {
            std::fprintf(stderr, "sign-up failed\n");
            return 2;
        }
    }

    Shared shared;
    std::atomic<bool> running = true;
    std::atomic<int> ready = 0;
    auto worker = [&](int index) {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_read_timeout(120, 0);
        client.set_write_timeout(120, 0);
        const std::string cookie = signIn(client, "load@example.ru", "load test password");
        if (cookie.empty()) {
            std::lock_guard lock(shared.mutex);
            shared.failures << QStringLiteral("client %1 could not sign in").arg(index);
            ++ready;
            return;
        }
        const httplib::Headers headers{{"Cookie", cookie}, {"Accept", "application/json"}};
        ++ready;
        while (ready < clients)
            std::this_thread::yield();
        std::int64_t lastSeen = 0;
        std::int64_t lastAcknowledged = 0;
        std::vector<double> loads;
        std::vector<double> saves;
        std::vector<std::pair<std::int64_t, QString>> observed;
        std::vector<std::pair<std::int64_t, QString>> acknowledged;
        int conflicts = 0;
        QStringList failures;
        for (int round = 0; running; ++round) {
            auto started = Clock::now();
            const auto loaded = client.Get("/api/v1/workspace", headers);
            loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            if (!loaded || loaded->status != 200) {
                failures << QStringLiteral("client %1: load failed").arg(index);
                break;
            }
            const auto [version, seenMarker] = versionAndMarker(loaded->body);
            if (version == 0) {
                failures << QStringLiteral("client %1: a load without a version").arg(index);
                break;
            }
            if (version < lastSeen)
                failures << QStringLiteral("client %1 saw version %2 after %3")
                                .arg(index)
                                .arg(version)
                                .arg(lastSeen);
            lastSeen = version;
            observed.emplace_back(version, seenMarker);

            const QString marker = QStringLiteral("client %1, round %2").arg(index).arg(round);
            started = Clock::now();
            const auto saved =
                client.Put("/api/v1/workspace", headers,
                           saveBody(snapshotTail, marker, version).toStdString(), "application/json");
            saves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            if (!saved) {
                failures << QStringLiteral("client %1: save failed").arg(index);
                break;
            }
            if (saved->status == 409) {
                ++conflicts;
                continue;
            }
            if (saved->status != 200) {
                failures << QStringLiteral("client %1: save answered %2").arg(index).arg(saved->status);
                break;
            }
            const std::int64_t newVersion =
                json::parse(QByteArray::fromStdString(saved->body)).toObject().get(u"version").toInt();
            if (newVersion != version + 1 || newVersion <= lastAcknowledged)
                failures << QStringLiteral("client %1: save of version %2 acknowledged as %3")
                                .arg(index)
                                .arg(version)
                                .arg(newVersion);
            lastAcknowledged = newVersion;
            lastSeen = newVersion;
            acknowledged.emplace_back(newVersion, marker);
        }
        std::lock_guard lock(shared.mutex);
        shared.loadMillis.insert(shared.loadMillis.end(), loads.begin(), loads.end());
        shared.saveMillis.insert(shared.saveMillis.end(), saves.begin(), saves.end());
        shared.observed.insert(shared.observed.end(), observed.begin(), observed.end());
        for (const auto &[version, marker] : acknowledged) {
            if (!shared.acknowledged.emplace(version, marker).second)
                shared.failures << QStringLiteral("version %1 acknowledged twice").arg(version);
        }
        shared.conflicts += conflicts;
        shared.failures += failures;
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(worker, i);
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (std::thread &thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    // Every load showed exactly what was acknowledged under its version (the first, unsaved
    // version excepted), and the last acknowledged save is what remains.
    int mismatched = 0;
    for (const auto &[version, marker] : shared.observed) {
        const auto it = shared.acknowledged.find(version);
        if (version == 1 ? !marker.isEmpty() : (it == shared.acknowledged.end() || it->second != marker))
            ++mismatched;
    }
    if (mismatched)
        shared.failures
            << QStringLiteral("%1 loads showed a snapshot other than the one acknowledged").arg(mismatched);
    {
        httplib::Client client("127.0.0.1", port);
        const std::string cookie = signIn(client, "load@example.ru", "load test password");
        const auto last = client.Get("/api/v1/workspace", httplib::Headers{{"Cookie", cookie}});
        const json::Object document =
            last ? json::parse(QByteArray::fromStdString(last->body)).toObject() : json::Object();
        const std::int64_t finalVersion = document.get(u"version").toInt();
        const QString finalMarker = document.get(u"snapshot").toObject().get(u"benchMarker").toString();
        std::pair<std::int64_t, QString> newest{1, QString()};
        if (!shared.acknowledged.empty())
            newest = *shared.acknowledged.rbegin();
        if (finalVersion != newest.first || finalMarker != newest.second)
            shared.failures << QStringLiteral("the server holds version %1, the last acknowledged was %2")
                                   .arg(finalVersion)
                                   .arg(newest.first);
        // Versions go up one at a time, so every version up to the last was acknowledged once.
        if (std::int64_t(shared.acknowledged.size()) != newest.first - 1)
            shared.failures << QStringLiteral("%1 versions acknowledged up to version %2")
                                   .arg(shared.acknowledged.size())
                                   .arg(newest.first);
    }
    server.terminate();
    server.waitForFinished(30000);

    std::vector<double> all = shared.loadMillis;
    all.insert(all.end(), shared.saveMillis.begin(), shared.saveMillis.end());
    std::printf("crm_server load: %d clients, %.1f s, workspace of %d orders (%.2f MB)\n", clients, elapsed,
                orders, double(serialized.size()) / (1024 * 1024));
    std::printf("requests:   %zu, %.1f per second\n", all.size(), double(all.size()) / elapsed);
    std::printf("loads:      %zu, p50 %.1f ms, p99 %.1f ms\n", shared.loadMillis.size(),
                percentile(shared.loadMillis, 0.5), percentile(shared.loadMillis, 0.99));
    std::printf("saves:      %zu, p50 %.1f ms, p99 %.1f ms (%zu acknowledged, %d refused as conflicts)\n",
                shared.saveMillis.size(), percentile(shared.saveMillis, 0.5),
                percentile(shared.saveMillis, 0.99), shared.acknowledged.size(), shared.conflicts);
    std::printf("all:        p50 %.1f ms, p99 %.1f ms\n", percentile(all, 0.5), percentile(all, 0.99));
    if (!shared.failures.isEmpty()) {
        for (const QString &failure : shared.failures)
            std::printf("FAILED: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("checks:     acknowledged versions strictly increasing and unique, none lost: passed\n");
    return 0;
}
