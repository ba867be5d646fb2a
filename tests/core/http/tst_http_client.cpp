/*
 * Runs http::Client against a loopback HTTP server and checks both what the caller gets back and
 * which requests the server recorded. The usual path is a routed or queued answer, limits set on
 * the client, a request built by a helper, and a blocking wait that turns the coroutine's result
 * into an Outcome. A call can fail in two places: an error thrown before a response head is there,
 * or a failure stored in a response whose status already arrived. Server and client are shared
 * members, made anew for each test row, so routes and limits must be set before the send they are
 * meant for.
 */
#include "core/http/http_client.h"
#include "loopback_server.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using loopback::gzip;
using loopback::Response;
using loopback::Server;

namespace {

// Once capture() has returned, exactly one of the two is set. A set response can still carry its
// own failure, when the trouble came after the head, so tests look at both places.
struct Outcome {
    std::optional<http::Response> response;
    std::optional<NetworkError> error;
};

// Takes the task by value, so the coroutine frame owns it while suspended. Only NetworkError
// becomes an Outcome; another exception type passes on to whoever waits.
QCoro::Task<Outcome> capture(QCoro::Task<http::Response> task)
{
    Outcome outcome;
    try {
        outcome.response = co_await task;
    } catch (const NetworkError &error) {
        outcome.error = error;
    }
    co_return outcome;
}

// Blocks in a nested event loop until the call ends, so sockets and timers keep working while the
// test function waits.
Outcome run(QCoro::Task<http::Response> task)
{
    return QCoro::waitFor(capture(std::move(task)));
}

// Text for a failed check. It reads the response without testing it, which relies on capture()
// having set one of the two.
QString describe(const Outcome &outcome)
{
    if (outcome.error)
        return QStringLiteral("NetworkError(%1, %2)")
            .arg(int(outcome.error->code()))
            .arg(outcome.error->message());
    if (outcome.response->failure)
        return QStringLiteral("status %1, then NetworkError(%2, %3)")
            .arg(outcome.response->status)
            .arg(int(outcome.response->failure->code()))
            .arg(outcome.response->failure->message());
    return QStringLiteral("status %1").arg(outcome.response->status);
}

// An absent body and an empty one differ here: a present but empty QByteArray still brings the
// content-type header, and only std::nullopt leaves it out.
http::Request request(const QByteArray &method, const QUrl &url, std::optional<QByteArray> body = {})
{
    http::Request result;
    result.method = method;
    result.url = url;
    result.headers = {{"accept", "application/json"}};
    if (body)
        result.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
    result.body = std::move(body);
    return result;
}

// A status line and these header lines, written as they stand; the connection stays open.
Response rawHead(const QList<QByteArray> &lines, bool complete)
{
    Response response;
    response.raw = "HTTP/1.1 200 OK\r\n";
    for (const QByteArray &line : lines)
        response.raw += line + "\r\n";
    // The complete form adds one more field, the blank line that ends the headers, and a two-byte
    // body, so 99 given lines make 100 fields. Without it the blank line is missing and the client
    // goes on waiting for headers.
    if (complete)
        response.raw += "content-length: 2\r\n\r\n{}";
    return response;
}

// The index keeps the names distinct, so the lines cannot count as repeats of one header. Name and
// separator add to the value: fields(1, 60000) gives one line of 11 + 60000 = 60011 bytes.
QList<QByteArray> fields(int count, qsizetype valueBytes = 8)
{
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines.append("x-field-" + QByteArray::number(i) + ": " + QByteArray(valueBytes, 'v'));
    return lines;
}

} // namespace

// Lets a Response be a test data column, as headerLimits_data() needs. It has to stand at global
// scope, before the first use as a column type.
Q_DECLARE_METATYPE(loopback::Response)

class TestHttpClient : public QObject {
    Q_OBJECT

    std::unique_ptr<Server> m_server;
    // Declared after the server, so it is also destroyed first should cleanup() not have run.
    std::unique_ptr<http::Client> m_client;

    // Counts by path, so that warm-up and follow-up requests in the same test do not disturb the
    // number. Each comparison adds 0 or 1.
    qsizetype requestsTo(const QByteArray &path) const
    {
        qsizetype count = 0;
        for (const auto &sent : m_server->requests())
            count += sent.path() == path;
        return count;
    }

private slots:
    // Qt Test calls this before every test function and every data row. The new client brings no
    // limits or open connections over from the row before.
    void init()
    {
        m_server = std::make_unique<Server>();
        m_server->otherwise([](const loopback::Request &) { return Response::json(R"({"ok":true})"); });
        m_client = std::make_unique<http::Client>();
    }

    void cleanup()
    {
        // The client goes first, so that its connections end while the server still exists.
        m_client.reset();
        m_server.reset();
    }

    void bodiesGoOutExactlyOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"snapshot":{},"version":4})");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"email":"a@b.ru","role":"manager"})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"markAllRead":true})");
        // Large enough that it is still being written when the server hangs up.
        QTest::newRow("PUT of 8 MiB") << QByteArray("PUT") << QByteArray(8 * 1024 * 1024, ' ');
        // The test passes this on as a present, empty body, so the request still has its
        // content-type.
        QTest::newRow("POST without a body") << QByteArray("POST") << QByteArray();
    }

    // The server reads the request and hangs up without an answer. The request may well have
    // been carried out, so sending it again could store a change twice: it must go out once and
    // fail, also when a kept-alive connection was at hand.
    void bodiesGoOutExactlyOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        // Leaves a connection that the next send may reuse. A close on a reused connection can
        // also mean that it had merely gone idle too long, which is where a transport is tempted
        // to send again.
        QVERIFY(run(m_client->send(request("GET", m_server->url("/warm")))).response);
        Response dropped;
        dropped.dropConnection = true;
        m_server->on(method, "/change", dropped);

        const Outcome outcome = run(m_client->send(request(method, m_server->url("/change"), body)));
        QVERIFY2(outcome.error, qPrintable(describe(outcome)));
        QCOMPARE(outcome.error->code(), QNetworkReply::RemoteHostClosedError);
        // Counted at the server, since a silent second attempt could end in the same error for the
        // caller.
        QCOMPARE(requestsTo("/change"), 1);
        // Must come before the next request, which would replace lastRequest(). The 8 MiB body is
        // left out because the connection may close before all of it has arrived.
        if (!body.isEmpty() && body.size() < 1024)
            QCOMPARE(m_server->lastRequest().body, body);

        // The client goes on working.
        const Outcome next = run(m_client->send(request("GET", m_server->url("/after"))));
        QVERIFY2(next.response && next.response->status == 200, qPrintable(describe(next)));
    }

    void headerLimits_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("accepted");
        // The refused ones never end their headers: only the limit can end the wait.
        QTest::newRow("99 fields and the length") << rawHead(fields(99), true) << true;
        // Together with the row above this fixes the count exactly: 99 fields plus content-length
        // are 100 and pass, 101 are refused.
        QTest::newRow("101 fields") << rawHead(fields(101), false) << false;
        QTest::newRow("a field of 60 KB") << rawHead(fields(1, 60 * 1000), true) << true;
        QTest::newRow("a field of 200 KB") << rawHead(fields(1, 200 * 1000), false) << false;
        // With the 60 KB row this brackets the size limit: a line of 60011 bytes passes, one of
        // 70011 does not.
        QTest::newRow("a field of 70 KB") << rawHead(fields(1, 70 * 1000), false) << false;
    }

    // Headers of any size or count either parse or fail at once, never hang.
    void headerLimits()
    {
        QFETCH(Response, answer);
        QFETCH(bool, accepted);
        m_server->enqueue(answer);
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/team"))));
        if (accepted) {
            QVERIFY2(outcome.response && !outcome.response->failure, qPrintable(describe(outcome)));
            QCOMPARE(outcome.response->body, QByteArray("{}"));
            return;
        }
        // The headers never finished, so there is no response to hang the failure on and the error
        // is thrown instead.
        QVERIFY2(outcome.error, qPrintable(describe(outcome)));
        QCOMPARE(outcome.error->code(), QNetworkReply::ProtocolFailure);
    }

    // A server that takes the request and never answers ends the call after the quiet time, as a
    // timeout; the next request goes through.
    void silenceEndsTheCall_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("PUT") << QByteArray("PUT");
    }

    void silenceEndsTheCall()
    {
        QFETCH(QByteArray, method);
        http::Limits limits;
        limits.noProgressTimeout = std::chrono::milliseconds(300);
        m_client->setLimits(limits);
        // The held answer keeps the connection open without a byte coming back, so only the quiet
        // time can end the call.
        m_server->on(method, "/silent", Response::json("{}").hold());
        const Outcome outcome =
            run(m_client->send(request(method, m_server->url("/silent"),
                                       method == "GET" ? std::nullopt : std::optional(QByteArray("{}")))));
        QVERIFY2(outcome.error, qPrintable(describe(outcome)));
        QCOMPARE(outcome.error->code(), QNetworkReply::TimeoutError);
        // A timeout must not lead to a second attempt either, as the server did receive the
        // request.
        QCOMPARE(requestsTo("/silent"), 1);

        const Outcome next = run(m_client->send(request("GET", m_server->url("/after"))));
        QVERIFY2(next.response && next.response->status == 200, qPrintable(describe(next)));
    }

    // A body that stops half-way keeps the wait going only while bytes still arrive.
    void stallAfterTheHeadersEndsTheCall()
    {
        http::Limits limits;
        limits.noProgressTimeout = std::chrono::milliseconds(300);
        m_client->setLimits(limits);
        Response partial;
        // Announces 100 bytes but carries 5, so the client waits for 95 that never come.
        partial.raw =
            "HTTP/1.1 200 OK\r\ncontent-type: application/json\r\ncontent-length: 100\r\n\r\n{\"a\":";
        m_server->enqueue(partial);
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/team"))));
        // The head was complete before the stall, so the caller keeps the status and finds the
        // timeout in the response's failure.
        QVERIFY2(outcome.response && outcome.response->failure, qPrintable(describe(outcome)));
        QCOMPARE(outcome.response->status, 200);
        QCOMPARE(outcome.response->failure->code(), QNetworkReply::TimeoutError);
    }

    // A listening socket with a full backlog drops new connection attempts unanswered.
    void connectTimeout()
    {
        QTcpServer full;
        // Takes effect only when set before listen().
        full.setListenBacklogSize(0);
        QVERIFY(full.listen(QHostAddress::LocalHost));
        // Otherwise Qt would accept the waiting connections from the event loop and free places in
        // the backlog.
        full.pauseAccepting();
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        // Several are needed because a system may still queue a connection or so with a backlog of
        // 0. Later ones are expected not to connect, so the result of the wait is ignored; the
        // loop costs at most 4 × 200 ms. The sockets must live until the send is over, or their
        // places could become free.
        for (int i = 0; i < 4; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
            fillers.back()->waitForConnected(200);
        }
        http::Limits limits;
        limits.connectTimeout = std::chrono::milliseconds(300);
        // Far above the connect limit, so that the 300 ms are what ends the call.
        limits.noProgressTimeout = std::chrono::milliseconds(60000);
        m_client->setLimits(limits);
        const Outcome outcome = run(m_client->send(
            request("GET", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(full.serverPort())))));
        QVERIFY2(outcome.error, qPrintable(describe(outcome)));
        QCOMPARE(outcome.error->code(), QNetworkReply::TimeoutError);
    }

    void compressedBodies_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QByteArray>("expected"); // empty: the transport's unpacking error

        // 11 + 200000 + 2 = 200013 bytes: over the 100000 cap of the last rows, far below the 1
        // GiB of the others. The run of spaces packs down to a small fraction of that.
        const QByteArray text = QByteArray(R"({"orders":[)") + QByteArray(200000, ' ') + "]}";
        QTest::newRow("gzip") << QByteArray("gzip") << gzip(text) << (qint64(1) << 30) << text;
        QByteArray corrupt = gzip(text);
        // XOR with a nonzero value is sure to change the byte. A gzip header without optional
        // fields takes 10 bytes, so index 12 lies past the signature and damages the packed data
        // itself.
        corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
        corrupt[12] = char(corrupt[12] ^ 0x55);
        QTest::newRow("corrupt gzip") << QByteArray("gzip") << corrupt << (qint64(1) << 30) << QByteArray();
        QTest::newRow("not gzip at all") << QByteArray("gzip") << text << (qint64(1) << 30) << QByteArray();
        // The packed form is well under the cap, so this row passes only if the unpacked bytes are
        // counted.
        QTest::newRow("unpacks beyond the cap")
            << QByteArray("gzip") << gzip(text) << qint64(100000) << QByteArray();
        QTest::newRow("plain beyond the cap") << QByteArray() << text << qint64(100000) << QByteArray();
    }

    // Unpacking is the transport's business: its failures are the transport's errors, never
    // bad data; a generous cap stops a body that would fill the memory.
    void compressedBodies()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(qint64, cap);
        QFETCH(QByteArray, expected);
        http::Limits limits;
        limits.maxBodyBytes = cap;
        m_client->setLimits(limits);
        Response answer = Response::json(body);
        if (!encoding.isEmpty())
            answer.header("content-encoding", encoding);
        m_server->enqueue(answer);
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/api/v1/workspace"))));
        QVERIFY2(outcome.response, qPrintable(describe(outcome)));
        QCOMPARE(outcome.response->status, 200);
        // Damaged data and a body over the cap end alike: the status is kept and the failure has
        // the same code.
        if (expected.isEmpty()) {
            QVERIFY2(outcome.response->failure, qPrintable(describe(outcome)));
            QCOMPARE(outcome.response->failure->code(), QNetworkReply::UnknownContentError);
            return;
        }
        QVERIFY2(!outcome.response->failure, qPrintable(describe(outcome)));
        QCOMPARE(outcome.response->body, expected);
    }

    void redirectsWithABody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QByteArray>("followedAs"); // empty: refused, nothing sent there
        QTest::newRow("307 POST, same origin") << 307 << QByteArray("POST") << false << QByteArray("POST");
        QTest::newRow("308 PUT, same origin") << 308 << QByteArray("PUT") << false << QByteArray("PUT");
        QTest::newRow("307 POST elsewhere") << 307 << QByteArray("POST") << true << QByteArray();
        QTest::newRow("308 PUT elsewhere") << 308 << QByteArray("PUT") << true << QByteArray();
        // A 302 turns only a POST into a GET. A PATCH would keep its method and body, so going to
        // another origin is refused.
        QTest::newRow("302 PATCH elsewhere") << 302 << QByteArray("PATCH") << true << QByteArray();
        // These continue as a GET without the body, which may go anywhere.
        QTest::newRow("303 PUT elsewhere") << 303 << QByteArray("PUT") << true << QByteArray("GET");
        QTest::newRow("302 POST elsewhere") << 302 << QByteArray("POST") << true << QByteArray("GET");
    }

    void redirectsWithABody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(bool, elsewhere);
        QFETCH(QByteArray, followedAs);
        // A second server listens on its own port, which already makes it a different origin. The
        // same-origin rows leave it unused.
        Server other;
        Server &target = elsewhere ? other : *m_server;
        target.otherwise([](const loopback::Request &) { return Response::json("{}"); });
        Response redirect;
        redirect.status = status;
        // The relative form is resolved against the request's URL and stays on the first server;
        // the absolute one leads to the other.
        redirect.header("location", elsewhere ? other.baseUrl().toUtf8() + "/moved" : QByteArray("/moved"));
        m_server->on(method, "/start", redirect);
        const QByteArray body = R"({"password":"secret"})";

        const Outcome outcome = run(m_client->send(request(method, m_server->url("/start"), body)));
        if (followedAs.isEmpty()) {
            QVERIFY2(outcome.error, qPrintable(describe(outcome)));
            QCOMPARE(outcome.error->code(), QNetworkReply::ProtocolInvalidOperationError);
            // The refusal has to come before anything is sent, or the body would already have
            // reached the other origin.
            QCOMPARE(other.requestCount(), 0);
            return;
        }
        QVERIFY2(outcome.response && outcome.response->status == 200, qPrintable(describe(outcome)));
        const loopback::Request followed = target.lastRequest();
        QCOMPARE(followed.target, QByteArray("/moved"));
        QCOMPARE(followed.method, followedAs);
        // A redirect that keeps the method must repeat the body unchanged; one that became a GET
        // must have dropped it.
        QCOMPARE(followed.body, followedAs == "GET" ? QByteArray() : body);
    }

    void redirectLoopEnds()
    {
        Response redirect;
        redirect.status = 302;
        // Points back at itself, so only the limit ends the chain.
        redirect.header("location", "/start");
        m_server->on("GET", "/start", redirect);
        http::Limits limits;
        limits.maxRedirects = 5;
        m_client->setLimits(limits);
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/start"))));
        QVERIFY2(outcome.error, qPrintable(describe(outcome)));
        QCOMPARE(outcome.error->code(), QNetworkReply::TooManyRedirectsError);
        // The first request plus 5 followed redirects; the sixth answer is again a redirect and is
        // not followed.
        QCOMPARE(m_server->requestCount(), 6);
    }

    // A streamed body goes chunk by chunk to its handler, which may stop the transfer at once.
    void streamStopsWhenTheHandlerSaysSo()
    {
        const QByteArray big(4 * 1024 * 1024, 'x');
        m_server->enqueue(Response::text(200, "application/zip", big));
        // Shared with the handler, so the counter stays valid for as long as the stream holds its
        // lambda.
        auto received = std::make_shared<qint64>(0);
        auto stream = std::make_shared<http::Stream>();
        stream->onHead = [](const http::Response &head) {
            return head.status == 200;
        };
        stream->onData = [received](QByteArrayView chunk) {
            *received += chunk.size();
            // False asks for the stop, here with the chunk that brings the total to 1 MiB or more.
            return *received < 1024 * 1024;
        };
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/file")), stream));
        QVERIFY2(outcome.response, qPrintable(describe(outcome)));
        // A stop by the handler is no failure, and the chunks it was given are not kept in the
        // body as well.
        QVERIFY(outcome.response->stopped);
        QVERIFY(!outcome.response->failure);
        QVERIFY(outcome.response->body.isEmpty());
        // The upper bound shows that the transfer really ended early and was not just read to its
        // end.
        QVERIFY(*received >= 1024 * 1024 && *received < big.size());
    }

    void bodyCapOnlyForKeptBodies_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("kept") << QByteArray() << false << true;
        QTest::newRow("kept, unpacked") << QByteArray("gzip") << false << true;
        QTest::newRow("streamed") << QByteArray() << true << false;
        QTest::newRow("streamed, unpacked") << QByteArray("gzip") << true << false;
    }

    // The cap protects the memory: a body kept whole is refused beyond it, a streamed one reaches
    // its handler whole, whatever its size.
    void bodyCapOnlyForKeptBodies()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, streamed);
        QFETCH(bool, refused);
        http::Limits limits;
        limits.maxBodyBytes = 64 * 1024;
        m_client->setLimits(limits);
        // Running numbers instead of one repeated byte, so that a lost or swapped chunk shows in
        // the comparison. The body reaches at least 1 MiB, 16 times the cap.
        QByteArray body;
        for (int i = 0; body.size() < 1024 * 1024; ++i)
            body += QByteArray::number(i) + ' ';
        Response answer =
            Response::text(200, "application/octet-stream", encoding.isEmpty() ? body : gzip(body));
        if (!encoding.isEmpty())
            answer.header("content-encoding", encoding);
        m_server->enqueue(answer);
        auto received = std::make_shared<QByteArray>();
        // Left null for the kept rows, which makes the client collect the body in the response.
        std::shared_ptr<http::Stream> stream;
        if (streamed) {
            stream = std::make_shared<http::Stream>();
            stream->onData = [received](QByteArrayView chunk) {
                // The chunk is only a view, so its bytes are copied here.
                received->append(chunk);
                return true;
            };
        }
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/file")), stream));
        QVERIFY2(outcome.response, qPrintable(describe(outcome)));
        QCOMPARE(outcome.response->status, 200);
        if (refused) {
            QVERIFY2(outcome.response->failure, qPrintable(describe(outcome)));
            QCOMPARE(outcome.response->failure->code(), QNetworkReply::UnknownContentError);
            // What was gathered before the refusal may remain, but never more than the cap.
            QVERIFY(outcome.response->body.size() <= limits.maxBodyBytes);
            return;
        }
        QVERIFY2(!outcome.response->failure, qPrintable(describe(outcome)));
        QVERIFY(!outcome.response->stopped);
        // Comparing the sizes first keeps the report of a short body down to two numbers.
        QCOMPARE(received->size(), body.size());
        QVERIFY(*received == body);
    }

    // Names arrive in lower case and in order; a repeated header keeps every value.
    void responseHeaders()
    {
        Response answer = Response::json("{}");
        // The two cookie headers differ in case and have another header between them, yet must end
        // up under one name.
        answer.header("Set-Cookie", "a=1; Path=/").header("X-Folded", "one").header("set-cookie", "b=2");
        m_server->enqueue(answer);
        const Outcome outcome = run(m_client->send(request("GET", m_server->url("/team"))));
        QVERIFY2(outcome.response, qPrintable(describe(outcome)));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(outcome.response->headerValues("set-cookie"), (QList<QByteArray>{"a=1; Path=/", "b=2"}));
        QCOMPARE(outcome.response->header("x-folded"), QByteArray("one"));
        QCOMPARE(outcome.response->header("content-type"), QByteArray("application/json"));
    }

    // Dropping the client ends what is in flight: the caller hears it was canceled.
    void clientGoneCancelsTheCall()
    {
        m_server->on("GET", "/held", Response::json("{}").hold());
        // Not run(), which would block until the end: the client has to be dropped while the call
        // is pending. A QCoro task starts at once, so the request is already on its way.
        auto task = capture(m_client->send(request("GET", m_server->url("/held"))));
        // Without this wait the client could be gone before the request reached the server, and
        // the test would not cover a call in flight.
        QVERIFY(m_server->waitForRequests(1));
        m_client.reset();
        const Outcome outcome = QCoro::waitFor(std::move(task));
        QVERIFY2(outcome.error, qPrintable(describe(outcome)));
        QCOMPARE(outcome.error->code(), QNetworkReply::OperationCanceledError);
    }
};

// Sets up a QCoreApplication, enough for sockets and timers without a display. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
