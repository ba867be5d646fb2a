// Load on the real crm_server program, in two parts.
//
// Answers: a workspace of 1,000, 10,000 and 100,000 orders (--answer-orders) loaded alone, timed
// to the first byte and to the whole answer: without compression, with the app's
// Accept-Encoding from this machine, the same as a remote client behind a trusted proxy (where
// the server compresses), and beside curl's plain transfer of the same answer.
//
// Load: N clients on loopback (16 by default), each loading the workspace and saving it back,
// again and again for S seconds (30 by default), on a workspace of 1,000 orders. Prints
// requests per second and latencies, and checks what optimistic versioning promises:
// acknowledged versions strictly increase, none is acknowledged twice, and none is lost (every
// load shows exactly the snapshot acknowledged under its version, and the last acknowledged save
// is what remains).
//
// --server PATH runs another build of crm_server (an older one, for figures before a change).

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
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each worker keeps its figures in locals and merges them here once, when its loop ends, so
// clients do not wait for this mutex between requests. A client that cannot sign in also takes the
// lock. Main reads the fields without it, which is enough because every worker has been joined by
// then.
struct Shared {
    std::mutex mutex;
    // Sorted by version, so the last entry is the newest save. A second insert under the same
    // version is refused, which is how a version acknowledged twice comes to light.
    std::map<std::int64_t, QString> acknowledged; // version → marker of the save the server acknowledged
    std::vector<std::pair<std::int64_t, QString>> observed; // what loads saw
    std::vector<double> loadMillis;
    std::vector<double> saveMillis;
    int conflicts = 0;
    QStringList failures;
};

// Takes the values by copy because it sorts them; the caller's order stays. No values give 0. With
// 200 values, a fraction of 0.5 picks index 100 and 0.99 picks index 198, the second largest.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The cap at size - 1 keeps a fraction of 1 inside the vector; the subtraction cannot wrap
    // because the empty case has returned already.
    const auto index =
        std::size_t(std::min<double>(double(values.size() - 1), fraction * double(values.size())));
    return values[index];
}

// Joins ready text, so a save does not serialize the whole workspace again. The tail brings the
// brace that closes the snapshot, and the last brace here closes the document: tail "a":1} with
// marker m and version 5 gives {"snapshot":{"benchMarker":"m","a":1},"version":5}. The tail must
// hold at least one key, or the comma before it would break the JSON.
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
    // Searched from the end, so a key of the same name inside the snapshot is not taken for the
    // document's own, and the scan is short. The key with its quotes and colon is 10 characters,
    // hence the offset below.
    const std::size_t at = body.rfind("\"version\":");
    // Version 0 stands for "none found"; the worker reports it as a failure.
    if (at == std::string::npos)
        return {0, {}};
    const std::int64_t version = std::strtoll(body.c_str() + at + 10, nullptr, 10);
    const std::string prefix = "{\"snapshot\":{\"benchMarker\":\"";
    // A workspace that no client has saved yet does not begin with the marker. It yields its
    // version with an empty marker, which the final check expects of version 1.
    if (body.compare(0, prefix.size(), prefix) != 0)
        return {version, {}};
    // The next quote ends the marker because the workers' markers, such as "client 3, round 7",
    // contain no quotes or escapes.
    const std::size_t end = body.find('"', prefix.size());
    return {version, QString::fromUtf8(body.data() + prefix.size(), qsizetype(end - prefix.size()))};
}

// Returns the cookie ready to be sent back in a Cookie header, or an empty string when signing in
// failed. The email and password go into the JSON unescaped, so they must not contain quotes or
// backslashes.
std::string signIn(httplib::Client &client, const char *email, const char *password)
{
    const auto result = client.Post("/api/v1/auth/sign-in", httplib::Headers{},
                                    std::string("{\"email\":\"") + email + "\",\"password\":\"" + password +
                                        "\",\"rememberMe\":true}",
                                    "application/json");
    if (!result || result->status != 200)
        return {};
    const std::string cookie = result->get_header_value("Set-Cookie");
    // Drops the cookie's attributes: "a=b; Path=/" becomes "a=b". Without a semicolon the whole
    // value is kept.
    return cookie.substr(0, cookie.find(';'));
}

// Port 0 means the server did not announce itself. The process sits behind a pointer because a
// QProcess can be neither copied nor moved, and destroying it kills a server that is still
// running.
struct Started {
    int port = 0;
    std::unique_ptr<QProcess> process;
};

// Listens on port 0, so the system picks a free port, and learns the real one from the line the
// server prints. A program that fails to start, exits early or stays silent for 60 seconds comes
// back with port 0, which the callers must check.
Started startServer(const QString &program, const QString &dataDir, const QStringList &extra)
{
    Started started;
    started.process = std::make_unique<QProcess>();
    QProcess &server = *started.process;
    // Standard error goes to a file beside the data folder, so it does not mix with the output
    // searched below and no pipe has to be drained during the run.
    server.setStandardErrorFile(dataDir + QStringLiteral(".log"));
    server.start(program, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                      QStringLiteral("--data"), dataDir} +
                              extra);
    QByteArray output;
    const QDeadlineTimer startDeadline(60000);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    while (!started.port && !startDeadline.hasExpired() && server.state() != QProcess::NotRunning) {
        // Short waits let the loop notice an exited process or the passed deadline soon.
        server.waitForReadyRead(100);
        output += server.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            started.port = match.captured(1).toInt();
    }
    return started;
}

// A negative time means that moment was not reached. An answer cut short can have a first byte and
// still no whole time, so it is wholeMs that tells whether the exchange succeeded.
struct Timing {
    double firstByteMs = -1;
    double wholeMs = -1;
    std::size_t bytes = 0; // the body as sent
    int status = 0;
};

// One request on a new connection, timed from sending it to its first byte and to the end of
// the body that Content-Length announced.
Timing timedExchange(int port, const std::string &request, int timeoutSeconds)
{
    Timing timing;
    // A plain socket shows the moment the first byte arrives and leaves a compressed body as it
    // is, so the size counted is the size sent.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return timing;
    }
    // The clock starts after connecting, so setting up the connection is not part of the figures.
    const auto started = Clock::now();
    auto millis = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    };
    // The short request is expected to go out in one call; anything less counts as no answer.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        ::close(fd);
        return timing;
    }
    std::string head;
    // This value also marks that the end of the headers has not been found yet.
    std::size_t expected = std::string::npos;
    std::size_t body = 0;
    std::vector<char> buffer(1 << 20);
    while (millis() < timeoutSeconds * 1000.0) {
        pollfd ready{fd, POLLIN, 0};
        // Waiting at most 200 ms at a time brings the loop back to its time limit even when the
        // server sends nothing.
        if (::poll(&ready, 1, 200) <= 0)
            continue;
        const ssize_t read = ::recv(fd, buffer.data(), buffer.size(), 0);
        // A close or an error before the announced length leaves wholeMs at -1.
        if (read <= 0)
            break;
        // This is the first byte of the status line, not of the body.
        if (timing.firstByteMs < 0)
            timing.firstByteMs = millis();
        if (expected == std::string::npos) {
            // The headers may arrive over several reads, so they are gathered until the blank line
            // that ends them.
            head.append(buffer.data(), std::size_t(read));
            const std::size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            // The status code follows "HTTP/1.1 ", which is 9 characters.
            timing.status = std::atoi(head.c_str() + 9);
            // Header names are case-insensitive, so a lowered copy is searched. It stops at the
            // blank line, so text in the body cannot match.
            std::string lower = head.substr(0, end);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            const std::size_t length = lower.find("content-length:");
            expected =
                length == std::string::npos ? 0 : std::strtoull(lower.c_str() + length + 15, nullptr, 10);
            // The read that completes the headers usually carries the start of the body too: 5000
            // bytes gathered with the blank line at 296 leave 5000 - 296 - 4 = 4700 body bytes.
            body = head.size() - end - 4;
        } else {
            body += std::size_t(read);
        }
        // Ends at the announced length and does not wait for the server to close, which would add
        // to the time.
        if (body >= expected) {
            timing.wholeMs = millis();
            timing.bytes = body;
            break;
        }
    }
    ::close(fd);
    return timing;
}

// curl's own figures for a plain transfer of the same answer.
Timing curlExchange(int port, const std::string &cookie)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-H"),
                QString::fromStdString("Cookie: " + cookie), QStringLiteral("-H"),
                QStringLiteral("Accept: application/json"), QStringLiteral("-w"),
                QStringLiteral("%{http_code} %{time_starttransfer} %{time_total} %{size_download}"),
                QStringLiteral("http://127.0.0.1:%1/api/v1/workspace").arg(port)});
    Timing timing;
    // When curl cannot be started or runs past ten minutes, the default Timing is returned, which
    // reads as no answer.
    if (!curl.waitForFinished(600000))
        return timing;
    // The body goes to /dev/null, so the output holds just the four figures. "200 0.012 0.034
    // 1048576" becomes status 200, 12 ms, 34 ms and 1048576 bytes.
    const QList<QByteArray> fields = curl.readAllStandardOutput().split(' ');
    if (fields.size() == 4) {
        timing.status = fields[0].toInt();
        // curl counts in seconds from the start of its transfer, connecting included.
        timing.firstByteMs = fields[1].toDouble() * 1000;
        timing.wholeMs = fields[2].toDouble() * 1000;
        timing.bytes = std::size_t(fields[3].toULongLong());
    }
    return timing;
}

// The median of up to three runs; one when a run is slow.
Timing medianOf(const std::function<Timing()> &run)
{
    std::vector<Timing> runs{run()};
    // Another run follows only after an answer that took under 5 seconds. Three runs give the
    // middle one; if the first takes 4 s and the second 6 s, there is no third and index 1 gives
    // the 6 s run.
    while (runs.size() < 3 && runs.back().wholeMs >= 0 && runs.back().wholeMs < 5000)
        runs.push_back(run());
    std::sort(runs.begin(), runs.end(),
              [](const Timing &a, const Timing &b) { return a.wholeMs < b.wholeMs; });
    return runs[runs.size() / 2];
}

// For example, 12.34 ms, 45.61 ms and 1572864 bytes read "12.3 / 45.6 (1.50 MB)", a megabyte being
// 1024 * 1024 bytes.
QString shown(const Timing &timing)
{
    if (timing.wholeMs < 0)
        return QStringLiteral("no answer");
    return QStringLiteral("%1 / %2 (%3 MB)")
        .arg(timing.firstByteMs, 0, 'f', 1)
        .arg(timing.wholeMs, 0, 'f', 1)
        .arg(double(timing.bytes) / (1024 * 1024), 0, 'f', 2);
}

// One server answers for all the sizes, with an account per size so that each has a workspace of
// its own. Returns 2 when the setup fails, 1 when a plain or local answer was not a 200, and
// otherwise 0.
int measureAnswers(const QString &program, const QList<int> &sizes, int timeoutSeconds)
{
    // The help text tells whether this build knows the proxy setting. It is passed only to a build
    // that lists it; for others the remote column says there is no such setting.
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    help.waitForFinished(30000);
    const bool proxied = help.readAllStandardOutput().contains("--trusted-proxy");
    // Declared before the server, so the folder is deleted only after the process using it is
    // gone.
    QTemporaryDir data;
    QStringList extra{QStringLiteral("--max-snapshot-mb"), QStringLiteral("256")};
    if (proxied)
        extra << QStringLiteral("--trusted-proxy") << QStringLiteral("127.0.0.1");
    Started server = startServer(program, data.filePath(QStringLiteral("answers")), extra);
    if (!server.port) {
        std::fprintf(stderr, "crm_server did not start\n");
        return 2;
    }
    std::printf(
        "workspace answers: ms to the first byte / to the whole answer (size sent), median of up to 3\n");
    std::printf("%8s  %-28s  %-28s  %-28s  %-28s\n", "orders", "plain", "app's encodings, local",
                "app's encodings, remote", "curl, plain");
    int failures = 0;
    for (int orders : sizes) {
        httplib::Client setup("127.0.0.1", server.port);
        // Generous limits, because the largest workspaces travel in a single request.
        setup.set_read_timeout(600, 0);
        setup.set_write_timeout(600, 0);
        const std::string email = "answers" + std::to_string(orders) + "@example.ru";
        const auto signedUp = setup.Post("/api/v1/auth/sign-up", httplib::Headers{},
                                         "{\"name\":\"Ответы\",\"email\":\"" + email +
                                             "\",\"password\":\"answer test password\"}",
                                         "application/json");
        if (!signedUp || signedUp->status != 201) {
            std::fprintf(stderr, "sign-up failed\n");
            return 2;
        }
        const std::string setCookie = signedUp->get_header_value("Set-Cookie");
        const std::string cookie = setCookie.substr(0, setCookie.find(';'));
        const json::Object snapshot = crmserver::demoSnapshot(orders, QDateTime::currentDateTimeUtc(), 42);
        // Version 1 is where a new account's workspace starts, as the checks in main also assume.
        const QByteArray body = "{\"snapshot\":" + json::serialize(snapshot) + ",\"version\":1}";
        const auto saved = setup.Put("/api/v1/workspace", httplib::Headers{{"Cookie", cookie}},
                                     body.toStdString(), "application/json");
        if (!saved || saved->status != 200) {
            std::fprintf(stderr, "saving %d orders failed\n", orders);
            return 2;
        }
        // The closing blank line is left out, so that each variant can add its own headers before
        // ending the request.
        const std::string request = "GET /api/v1/workspace HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
                                    "\r\nAccept: application/json\r\nConnection: close\r\n";
        const std::string appEncodings = "Accept-Encoding: gzip, deflate, br\r\n";
        const Timing plain =
            medianOf([&] { return timedExchange(server.port, request + "\r\n", timeoutSeconds); });
        const Timing local = medianOf(
            [&] { return timedExchange(server.port, request + appEncodings + "\r\n", timeoutSeconds); });
        // The bench itself plays the trusted proxy here: X-Forwarded-For names another address as
        // the client, so the loopback connection is treated as a remote one.
        const Timing remote = proxied ? medianOf([&] {
            return timedExchange(server.port, request + appEncodings + "X-Forwarded-For: 192.0.2.10\r\n\r\n",
                                 timeoutSeconds);
        })
                                      : Timing{};
        const Timing curl = medianOf([&] { return curlExchange(server.port, cookie); });
        std::printf("%8d  %-28s  %-28s  %-28s  %-28s\n", orders, qPrintable(shown(plain)),
                    qPrintable(shown(local)),
                    qPrintable(proxied ? shown(remote) : QStringLiteral("(no such setting)")),
                    qPrintable(shown(curl)));
        // The remote and curl columns are printed but do not affect the exit code.
        for (const Timing *timing : {&plain, &local})
            failures += timing->status != 200;
        // Skipped when curl gave no usable time, since 0 or -1 would make the ratios meaningless.
        if (curl.wholeMs > 0)
            std::printf("%8s  whole answer against curl's: plain %.2fx, local %.2fx, remote %.2fx\n", "",
                        plain.wholeMs / curl.wholeMs, local.wholeMs / curl.wholeMs,
                        proxied ? remote.wholeMs / curl.wholeMs : 0.0);
        // Large sizes can take minutes, so each row is pushed out as soon as it is known, even
        // into a pipe or a file.
        std::fflush(stdout);
    }
    server.process->terminate();
    server.process->waitForFinished(30000);
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int clients = 16;
    int seconds = 30;
    int orders = 1000;
    QString program = QStringLiteral(CRM_SERVER_PATH);
    QList<int> answerSizes{1000, 10000, 100000};
    int answerTimeout = 600;
    const QStringList arguments = app.arguments();
    // Options are read as pairs of name and value: a last name without a value is ignored, and so
    // is a pair with an unknown name.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == u"--clients")
            clients = arguments[i + 1].toInt();
        else if (arguments[i] == u"--seconds")
            seconds = arguments[i + 1].toInt();
        else if (arguments[i] == u"--orders")
            orders = arguments[i + 1].toInt();
        else if (arguments[i] == u"--server")
            program = arguments[i + 1];
        else if (arguments[i] == u"--answer-timeout")
            answerTimeout = arguments[i + 1].toInt();
        else if (arguments[i] == u"--answer-orders") {
            answerSizes.clear();
            // Empty parts are skipped, so an empty value leaves no sizes and turns the first part
            // off.
            for (const QString &size : arguments[i + 1].split(u',', Qt::SkipEmptyParts))
                answerSizes << size.toInt();
        }
    }

    // Writing to a connection the server has closed would otherwise end the process; with the
    // signal ignored the write fails and can be reported.
    std::signal(SIGPIPE, SIG_IGN);
    // The first part stops its server before returning, so in a normal run the two parts do not
    // compete for the machine.
    const int answers = answerSizes.isEmpty() ? 0 : measureAnswers(program, answerSizes, answerTimeout);
    if (seconds <= 0)
        return answers;

    QTemporaryDir data;
    Started launched = startServer(program, data.filePath(QStringLiteral("server")), {});
    QProcess &server = *launched.process;
    const int port = launched.port;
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
        // Only the account is made here. Its workspace stays at version 1 without a marker until
        // the first save by a client brings the orders.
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
    // Counts clients that have finished signing in, whether or not it worked. It holds the load
    // back until all are there, so sign-ins do not overlap the measured requests.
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
            // Counted despite the failure, or the other clients and main would wait for this one
            // forever.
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
        // The flag is read between rounds, so a round under way is finished. The number also goes
        // up after a conflict, which keeps every marker of a client different.
        for (int round = 0; running; ++round) {
            auto started = Clock::now();
            const auto loaded = client.Get("/api/v1/workspace", headers);
            // Recorded before the answer is looked at, so failed loads count in the latencies too.
            // Saves are treated alike, conflicts included.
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
            // Other clients' saves may raise the version between two loads, but nothing may lower
            // it.
            if (version < lastSeen)
                failures << QStringLiteral("client %1 saw version %2 after %3")
                                .arg(index)
                                .arg(version)
                                .arg(lastSeen);
            lastSeen = version;
            observed.emplace_back(version, seenMarker);

            // Client and round together are unique in the run, so a marker found in a snapshot
            // points to exactly one save.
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
            // Expected under load: two clients load version 7, one save is acknowledged as 8, and
            // the other is refused because it was based on 7. The refused client loads afresh and
            // tries again.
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
            // A save based on version 7 must become exactly 8; a larger step would mean another
            // save slipped in between unnoticed.
            if (newVersion != version + 1 || newVersion <= lastAcknowledged)
                failures << QStringLiteral("client %1: save of version %2 acknowledged as %3")
                                .arg(index)
                                .arg(version)
                                .arg(newVersion);
            lastAcknowledged = newVersion;
            // The client's next load must show its own save or something newer.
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
    // Taken once all clients are ready, so the rate leaves out signing in.
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    running = false;
    for (std::thread &thread : threads)
        thread.join();
    // Measured after the joins, because requests finished after the flag was cleared are counted
    // as well.
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    // Every load showed exactly what was acknowledged under its version (the first, unsaved
    // version excepted), and the last acknowledged save is what remains.
    int mismatched = 0;
    // Compared only now, since a client may load a version before the client that saved it has its
    // acknowledgement. Version 1 must have no marker; a load of version 8 must show the very
    // marker acknowledged as 8.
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
        // With no save acknowledged, the server should still hold version 1 without a marker.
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

    // Percentiles of loads and saves cannot be combined afterwards, so the overall ones need all
    // the values in one list.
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
    // A failed check makes the exit code 1 whatever the first part returned; the figures above are
    // printed either way.
    if (!shared.failures.isEmpty()) {
        for (const QString &failure : shared.failures)
            std::printf("FAILED: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("checks:     acknowledged versions strictly increasing and unique, none lost: passed\n");
    // With the load checks passed, the first part's result decides the exit code.
    return answers;
}
