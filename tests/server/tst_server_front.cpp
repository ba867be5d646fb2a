// The server's HTTP front, attacked as a client on the network would: idle and dribbling
// connections do not keep a signed-in user waiting, an endless head is refused without the
// server holding it, and no body is ever read as a request of its own. Also what every answer
// carries, when answers are compressed, and whose address the rate limits count behind a proxy.

#include "demo_data.h"
#include "server_process.h"
#include "test_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// The tests reach the server in two ways: TestClient makes ordinary API calls, while raw loopback
// sockets carry requests spelled out byte by byte and collect the answer until the server closes.
// One server and one signed-in owner, set up by initTestCase(), are shared by the cases that need
// no special state. Cases that depend on a large workspace, other options or unused rate limits
// start a ServerProcess of their own. Several data functions put the shared owner's cookie into
// their requests, so they rely on that set-up having run.
const QString password = u"надёжный пароль"_s;

// Returns a connected loopback socket that the caller must close, or -1, in which case nothing is
// left open.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Sends the request from a thread (the server may answer before it has all been sent) and reads
// until the server closes the connection.
QByteArray exchangeUntilClosed(int port, const QByteArray &request)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return {};
    // The thread works on its own copies of the descriptor and the request.
    std::thread sender([fd, request] {
        qsizetype sent = 0;
        while (sent < request.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE would end the test program. send() may take only part of the data, hence the
            // running offset.
            const ssize_t written =
                ::send(fd, request.constData() + sent, std::size_t(request.size() - sent), MSG_NOSIGNAL);
            // A failed send ends the thread quietly, since a server that refuses a request halfway
            // through is an expected outcome here.
            if (written <= 0)
                return;
            sent += written;
        }
    });
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    char buffer[64 * 1024];
    // Bounds the wait at about 30 seconds. A server that never closes makes the call slow, but
    // what has been read so far is still returned.
    while (timer.elapsed() < 30000) {
        pollfd ready{fd, POLLIN, 0};
        // A timeout and a poll error both lead back to the clock check.
        if (::poll(&ready, 1, 500) <= 0)
            continue;
        const ssize_t read = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error such as a reset. Bytes that
        // arrived earlier stay in the answer either way.
        if (read <= 0)
            break;
        answer.append(buffer, read);
    }
    ::shutdown(fd, SHUT_RDWR); // wakes the sender if the server stopped reading
    // The join comes before the close, so the sender can't write to a descriptor number that has
    // since been given to another socket.
    sender.join();
    ::close(fd);
    return answer;
}

// "HTTP/1.1 " is nine characters, so "HTTP/1.1 431 ..." gives 431. An empty or foreign answer
// gives 0, which no test expects.
int statusOf(const QByteArray &answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

// Keeps the line break of the last header, so a search for a header together with its "\r\n" also
// finds the last one. Callers check the status first, as this needs a complete head.
QByteArray headOf(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n\r\n") + 2);
}

// Skips the four bytes of the blank-line separator; what remains is the body as it was sent, still
// compressed if the server compressed it.
QByteArray bodyOf(const QByteArray &answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

// Unpacks a complete gzip body in 64 KB steps. Input that is damaged, cut short or not gzip gives
// an empty array, so a comparison with the expected text fails.
QByteArray gunzipped(const QByteArray &packed)
{
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it expect a gzip header and trailer instead
    // of its own format.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray output;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    char buffer[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the unused part of the buffer: with 60000 of 65536 bytes left, 5536 were
        // produced in this step.
        output.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    // Input that ends early stops the loop with an error code instead of Z_STREAM_END, so a
    // partial result is never handed out.
    return result == Z_STREAM_END ? output : QByteArray();
}

// The server's resident memory, from /proc.
qint64 residentKilobytes(qint64 pid)
{
    // Gives -1 if the process has no readable status file or the file has no VmRSS line; a
    // baseline of -1 fails the check for a positive value in the head test.
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmRSS:    5120 kB" the label is cut, the blanks are trimmed and the first word,
        // 5120, is taken.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A complete sign-up that would create an account if the server ever took it for a request. The
// length counts bytes, not characters, which matters because the name is Cyrillic.
QByteArray signUpRequest(const QByteArray &email)
{
    const QByteArray body =
        "{\"name\":\"Контрабанда\",\"email\":\"" + email + "\",\"password\":\"smuggled password\"}";
    return "POST /api/v1/auth/sign-up HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The account doesn't exist, so 401 is the answer to a request that was read and judged. The
// caller supplies the Content-Type, and each extra header must bring its own line break.
// Connection: close lets exchangeUntilClosed() finish with the answer.
QByteArray signInRequest(const QByteArray &extraHeaders, const QByteArray &email = "nobody@example.ru")
{
    const QByteArray body = R"({"email":")" + email + R"(","password":"wrong password"})";
    return "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// Holds the server shared by the lighter cases. Tests that use it must leave the owner's session
// working and may register only addresses that no other case uses.
class TestServerFront : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    // Created after the server has started, because the client needs its port. Its cookie is also
    // copied into raw requests.
    std::unique_ptr<TestClient> m_owner;

private slots:
    void initTestCase()
    {
        // The 1 MB snapshot limit is what the oversized save below runs into. Tests that store
        // larger workspaces use a server without this option.
        QVERIFY2(m_server.start({u"--max-snapshot-mb"_s, u"1"_s}), qPrintable(m_server.error()));
        m_owner = std::make_unique<TestClient>(m_server.port());
        QCOMPARE(m_owner->signUp(u"owner@example.ru"_s, u"Сервис"_s, password).status, 201);
    }

    // Opens 1000 silent connections and 40 very slow ones, then times five loads of a workspace
    // with 1000 orders. Each must finish within a second while all those connections are still
    // held.
    void signedInLoadAnswersWhileSlowClientsHang()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"busy@example.ru"_s, u"Сервис"_s, password).status, 201);
        const json::Object snapshot = crmserver::demoSnapshot(1000, QDateTime::currentDateTimeUtc(), 3);
        QCOMPARE(owner.saveWorkspace(snapshot, 1).status, 200);

        std::vector<int> sockets;
        // Guards run in reverse order of declaration, also when a check fails and returns early.
        // This one is declared before the guard that stops the thread, so the sockets are closed
        // only after the thread has ended.
        auto closeAll = qScopeGuard([&] {
            for (int fd : sockets)
                ::close(fd);
        });
        for (int i = 0; i < 1000; ++i) {
            const int fd = connectTo(server.port());
            QVERIFY2(fd >= 0, "the server stopped taking connections");
            sockets.push_back(fd);
        }
        // 40 clients each send one byte every 2 s: half of them through a head, half through the
        // body of a complete head.
        struct Dribbler {
            // Tracks how much of its text one connection has sent. The descriptor is owned by the
            // sockets list, not by this struct.
            int fd;
            QByteArray text;
            qsizetype sent = 0;
        };
        std::vector<Dribbler> dribblers;
        for (int i = 0; i < 40; ++i) {
            const int fd = connectTo(server.port());
            QVERIFY(fd >= 0);
            sockets.push_back(fd);
            if (i % 2 == 0) {
                // An even-numbered client sends a valid head with a real session, but needs two
                // seconds for each byte of it.
                dribblers.push_back({fd, "GET /api/v1/workspace HTTP/1.1\r\nHost: x\r\nCookie: " +
                                             owner.cookie + "\r\nAccept: application/json\r\n\r\n"});
                continue;
            }
            // The whole head goes out at once and promises 1000 bytes. The text that follows has
            // 10 + 980 = 990, so this body would stay incomplete even after the 33 minutes it
            // takes to send.
            const QByteArray head = "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                    "application/json\r\nContent-Length: 1000\r\n\r\n";
            QCOMPARE(::send(fd, head.constData(), std::size_t(head.size()), MSG_NOSIGNAL),
                     ssize_t(head.size()));
            dribblers.push_back({fd, "{\"email\":\"" + QByteArray(980, 'a')});
        }
        std::atomic<bool> running = true;
        std::thread dribble([&] {
            while (running) {
                for (Dribbler &dribbler : dribblers) {
                    // send() returns -1 on a connection the server has dropped. Clamping it to 0
                    // keeps the offset from moving backwards.
                    if (dribbler.sent < dribbler.text.size())
                        dribbler.sent += std::max<ssize_t>(
                            0,
                            ::send(dribbler.fd, dribbler.text.constData() + dribbler.sent, 1, MSG_NOSIGNAL));
                }
                // The two seconds are split into 20 naps of 100 ms, so a cleared flag ends the
                // thread within about one nap.
                for (int step = 0; step < 20 && running; ++step)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        auto stopDribbling = qScopeGuard([&] {
            running = false;
            dribble.join();
        });
        // Long enough for the slow clients to have sent their first bytes, so the loads are timed
        // with those requests already begun.
        QThread::msleep(2500);

        // Each load on a new connection, as a user coming back would open one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            TestClient user(server.port());
            // Borrowing the session leaves only the load inside the timed part, without a sign-in.
            user.cookie = owner.cookie;
            QElapsedTimer timer;
            timer.start();
            const Reply reply = user.get(u"/api/v1/workspace"_s);
            const qint64 elapsed = timer.elapsed();
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.object().get(u"version").toInt(), 2);
            QVERIFY2(elapsed < 1000, qPrintable(u"the load took %1 ms"_s.arg(elapsed)));
            QThread::msleep(300);
        }
    }

    void oversizedHeadsAreRefusedCheaply_data()
    {
        QTest::addColumn<QByteArray>("request");
        QByteArray headers = "GET /api/v1/workspace HTTP/1.1\r\nHost: x\r\n";
        // Each header is short and ordinary; only their total, 8 MB, is excessive. A limit on
        // single lines would not catch this row.
        for (int i = 0; headers.size() < 8 * 1024 * 1024; ++i)
            headers += "X-Filler-" + QByteArray::number(i) + ": 0123456789abcdef0123456789abcdef\r\n";
        QTest::newRow("8 MB of small headers") << headers + "\r\n";
        // With no line break at all, a server that waits for the end of the line would go on
        // collecting. 40 MB is well above the 16 MB of growth allowed below, so holding it would
        // show.
        QTest::newRow("40 MB request line without an end") << "GET /" + QByteArray(40 * 1024 * 1024, 'a');
    }
    void oversizedHeadsAreRefusedCheaply()
    {
        QFETCH(QByteArray, request);
        // The server is shared between rows, so the baseline is taken anew for each one.
        const qint64 before = residentKilobytes(m_server.pid());
        QVERIFY(before > 0);
        const QByteArray answer = exchangeUntilClosed(m_server.port(), request);
        // 431 is the status for header fields that are too large. The server has to send it while
        // the client may still be writing, which is why the request goes out from a thread of its
        // own.
        QCOMPARE(statusOf(answer), 431);
        QVERIFY(headOf(answer).contains("X-Content-Type-Options: nosniff"));
        QVERIFY(!json::parse(bodyOf(answer)).toObject().get(u"message").toString().isEmpty());
        const qint64 growth = residentKilobytes(m_server.pid()) - before;
        QVERIFY2(growth < 16 * 1024, qPrintable(u"the server grew by %1 KB"_s.arg(growth)));
        // Refusing one connection must not harm the others: the owner's session still works on the
        // same server.
        QCOMPARE(m_owner->get(u"/api/v1/workspace"_s).status, 200);
    }

    void bigExchangesGiveMemoryBack()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"big@example.ru"_s, u"Сервис"_s, password).status, 201);
        // A first small load runs before the baseline, so memory that the server takes up once for
        // serving a workspace isn't counted as growth.
        QCOMPARE(owner.get(u"/api/v1/workspace"_s).status, 200);
        const qint64 before = residentKilobytes(server.pid());
        // About 27 MB of JSON, saved and loaded back a few times.
        const json::Object snapshot = crmserver::demoSnapshot(25000, QDateTime::currentDateTimeUtc(), 9);
        // The loop counter is also the version each save builds on: sign-up leaves 1, and the
        // three saves move it to 2, 3 and 4.
        for (int version = 1; version <= 3; ++version) {
            QCOMPARE(owner.saveWorkspace(snapshot, version).status, 200);
            QCOMPARE(owner.get(u"/api/v1/workspace"_s).status, 200);
        }
        // The memory goes back as it is freed, or within a second or so after the answer.
        qint64 growth = 0;
        // Polls for up to three seconds and stops as soon as growth is under 64 MB, so memory that
        // is released with a delay doesn't fail the test.
        for (int wait = 0; wait < 30; ++wait) {
            growth = residentKilobytes(server.pid()) - before;
            if (growth < 64 * 1024)
                break;
            QThread::msleep(100);
        }
        QVERIFY2(growth < 64 * 1024, qPrintable(u"the server kept %1 KB"_s.arg(growth)));
    }

    void bodiesNeverRunAsRequests_data()
    {
        // Each request hides a sign-up in a place a request body would be, or would be if a
        // server misread the head; the server must answer once and create no account.
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // This is a real session, so rows that carry it can't be turned away merely for lack of
        // one.
        const QByteArray cookie = "Cookie: " + m_owner->cookie + "\r\n";
        // Appends the hidden sign-up right after the given head. Each row needs its own e-mail,
        // because the test registers that address at the end to prove it is free, and all rows
        // share one server.
        auto row = [](const char *name, const QByteArray &email, const QByteArray &head, int status) {
            QTest::newRow(name) << email << head + signUpRequest(email) << status;
        };
        const int smuggled = int(signUpRequest("get@example.ru").size());
        row("GET with a body", "get@example.ru",
            "GET /api/v1/workspace HTTP/1.1\r\nHost: x\r\n" + cookie +
                "Content-Length: " + QByteArray::number(smuggled) + "\r\n\r\n",
            400);
        row("DELETE with a body", "delete@example.ru",
            "DELETE /api/v1/workspace HTTP/1.1\r\nHost: x\r\n" + cookie +
                "Content-Length: " + QByteArray::number(smuggled + 3) + "\r\n\r\n",
            400);
        // Chunk sizes are hexadecimal, so 1000 announces 4096 bytes. The sign-up is much shorter
        // and sits inside a chunk that never ends.
        row("GET with a chunked body", "chunked@example.ru",
            "GET /api/v1/workspace HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            "1000\r\n",
            400);
        // Read with length 2, the body ends at {} and the sign-up looks like the next request;
        // read with 400, it belongs to the body. Since the two can't both hold, the whole request
        // is refused.
        row("conflicting lengths", "conflict@example.ru",
            "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: 2\r\nContent-Length: 400\r\n\r\n{}",
            400);
        // The same trap with two ways of framing: by length the body ends at {}, while as chunks
        // {} isn't a valid size line. Neither reading may be chosen.
        row("a length and chunks", "both@example.ru",
            "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n{}",
            400);
        // Far fewer than the promised 30000000 bytes ever arrive, so the refusal has to come from
        // the declared length, without waiting for the rest.
        row("a save far over the limit", "oversized@example.ru",
            "PUT /api/v1/workspace HTTP/1.1\r\nHost: x\r\n" + cookie +
                "Content-Type: application/json\r\nContent-Length: 30000000\r\n\r\n",
            413);
        // 100000 bytes would fit under the 1 MB snapshot limit, so the 413 here shows that this
        // endpoint has a lower limit of its own.
        row("a small endpoint over its limit", "invitation@example.ru",
            "POST /api/team/invitations HTTP/1.1\r\nHost: x\r\n" + cookie +
                "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n",
            413);
        // Here the length is correct and the request well formed; it is refused only for the
        // missing session. The body still has to be consumed or dropped with the connection, not
        // read as a new request.
        row("a save without a session", "anonymous@example.ru",
            "PUT /api/v1/workspace HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            "Content-Type: application/json\r\nContent-Length: " +
                QByteArray::number(int(signUpRequest("anonymous@example.ru").size())) + "\r\n\r\n",
            401);
    }
    void bodiesNeverRunAsRequests()
    {
        QFETCH(QByteArray, email);
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const QByteArray answer = exchangeUntilClosed(m_server.port(), request);
        QCOMPARE(statusOf(answer), status);
        QVERIFY(headOf(answer).contains("X-Content-Type-Options: nosniff"));
        // A second status line would mean that the server had gone on to answer the hidden bytes
        // too.
        QCOMPARE(answer.count("HTTP/1.1 "), 1);
        // The hidden sign-up never ran: the address is still free.
        TestClient probe(m_server.port());
        QCOMPARE(probe.signUp(QString::fromLatin1(email), u"Проверка"_s, password).status, 201);
    }

    void requestBodiesAreJsonOnly_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        // 401 is the good outcome in this table: the type was accepted and the unknown account
        // turned down. 415 means that the request was refused for its type.
        QTest::newRow("JSON") << QByteArray("Content-Type: application/json\r\n") << 401;
        // Media types ignore case and may carry parameters, so this spelling counts as JSON as
        // well.
        QTest::newRow("JSON with a charset")
            << QByteArray("Content-Type: Application/JSON; charset=utf-8\r\n") << 401;
        QTest::newRow("a form") << QByteArray("Content-Type: application/x-www-form-urlencoded\r\n") << 415;
        QTest::newRow("plain text") << QByteArray("Content-Type: text/plain\r\n") << 415;
        QTest::newRow("no type") << QByteArray() << 415;
    }
    void requestBodiesAreJsonOnly()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        const QByteArray answer = exchangeUntilClosed(m_server.port(), signInRequest(contentType));
        QCOMPARE(statusOf(answer), status);
        QVERIFY(!json::parse(bodyOf(answer)).toObject().get(u"message").toString().isEmpty());
    }

    void everyAnswerSaysNosniff_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray cookie = "Cookie: " + m_owner->cookie + "\r\n";
        QTest::newRow("workspace") << "GET /api/v1/workspace HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                                          cookie + "\r\n"
                                   << 200;
        QTest::newRow("no session") << QByteArray(
                                           "GET /api/team HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                                    << 401;
        QTest::newRow("unknown path")
            << QByteArray("GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << 404;
        QTest::newRow("reset page") << QByteArray("GET /reset-password?token=abc HTTP/1.1\r\nHost: x\r\n"
                                                  "Connection: close\r\n\r\n")
                                    << 400;
        // A line without a colon isn't a header. This row doesn't ask for a close, so the exchange
        // ends promptly only if the server closes by itself after the error.
        QTest::newRow("malformed head") << QByteArray("GET / HTTP/1.1\r\nno colon here\r\n\r\n") << 400;
    }
    void everyAnswerSaysNosniff()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const QByteArray answer = exchangeUntilClosed(m_server.port(), request);
        QCOMPARE(statusOf(answer), status);
        QVERIFY2(headOf(answer).contains("X-Content-Type-Options: nosniff"), headOf(answer).constData());
    }

    void answersCompressWhereItPays_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("gzip");
        const QByteArray app = "Accept-Encoding: gzip, deflate, br\r\n";
        const QByteArray remote = "X-Forwarded-For: 192.0.2.7\r\n";
        QTest::newRow("remote client") << QByteArray("/api/v1/workspace") << app + remote << true;
        QTest::newRow("client on this machine") << QByteArray("/api/v1/workspace") << app << false;
        // A quality of 0 means that the encoding is not acceptable, so finding the word gzip in
        // the header is not enough to compress.
        QTest::newRow("gzip declined")
            << QByteArray("/api/v1/workspace") << "Accept-Encoding: gzip;q=0, br\r\n" + remote << false;
        // The client is remote and accepts gzip, which leaves the small size of the team's answer
        // as the reason not to compress.
        QTest::newRow("small answer") << QByteArray("/api/team") << app + remote << false;
    }
    void answersCompressWhereItPays()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, headers);
        QFETCH(bool, gzip);
        ServerProcess server;
        QVERIFY2(server.start({u"--trusted-proxy"_s, u"127.0.0.1"_s}), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"gzip@example.ru"_s, u"Сервис"_s, password).status, 201);
        const json::Object snapshot = crmserver::demoSnapshot(200, QDateTime::currentDateTimeUtc(), 5);
        QCOMPARE(owner.saveWorkspace(snapshot, 1).status, 200);
        // The expected body, fetched by an ordinary client from the same server with the same
        // session, so both answers describe the same saved state.
        const QByteArray plain = owner.get(QString::fromLatin1(path)).body;

        const QByteArray answer = exchangeUntilClosed(
            server.port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                               "Cookie: " + owner.cookie + "\r\n" + headers + "\r\n");
        QCOMPARE(statusOf(answer), 200);
        const QByteArray head = headOf(answer);
        QCOMPARE(head.contains("Content-Encoding: gzip"), gzip);
        // The length must be that of the bytes actually sent, so the compressed size when gzip is
        // used. The line break at the end keeps 12 from matching 123.
        QVERIFY(head.contains("Content-Length: " + QByteArray::number(bodyOf(answer).size()) + "\r\n"));
        QCOMPARE(gzip ? gunzipped(bodyOf(answer)) : bodyOf(answer), plain);
        // A repetitive workspace should shrink to less than a quarter; a gzip header around barely
        // compressed data would fail here.
        if (gzip)
            QVERIFY(bodyOf(answer).size() * 4 < plain.size());
    }

    void clientAddressFromTrustedProxyOnly_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<int>("status");
        // 30 attempts from 192.0.2.1 use up that address's sign-in limit; then one more:
        QTest::newRow("trusted, another client") << true << QByteArray("192.0.2.2") << 401;
        // The 31st attempt from one forwarded address meets the limit, even though its e-mail has
        // not been tried before.
        QTest::newRow("trusted, the same client") << true << QByteArray("192.0.2.1") << 429;
        QTest::newRow("trusted, a forged first entry") << true << QByteArray("192.0.2.2, 192.0.2.1") << 429;
        QTest::newRow("no proxy trusted") << false << QByteArray("192.0.2.2") << 429;
    }
    void clientAddressFromTrustedProxyOnly()
    {
        QFETCH(bool, trusted);
        QFETCH(QByteArray, next);
        QFETCH(int, status);
        // A new server for each row starts with empty counters; attempts left over from another
        // row would shift the point where the limit is reached.
        ServerProcess server;
        QVERIFY2(server.start(trusted ? QStringList{u"--trusted-proxy"_s, u"127.0.0.1"_s} : QStringList{}),
                 qPrintable(server.error()));
        const QByteArray json = "Content-Type: application/json\r\n";
        // Another e-mail each time: only the address ties the attempts together.
        for (int attempt = 0; attempt < 30; ++attempt) {
            const QByteArray answer = exchangeUntilClosed(
                server.port(), signInRequest(json + "X-Forwarded-For: 192.0.2.1\r\n",
                                             "nobody" + QByteArray::number(attempt) + "@example.ru"));
            // All 30 attempts must still be judged on their credentials, which fixes the limit's
            // edge: a 429 in this loop would mean that it had come too early.
            QCOMPARE(statusOf(answer), 401);
        }
        const QByteArray answer =
            exchangeUntilClosed(server.port(), signInRequest(json + "X-Forwarded-For: " + next + "\r\n"));
        // Only this last answer differs between rows: 401 if the server counts it for a new
        // address, 429 if it counts it for the one already used up.
        QCOMPARE(statusOf(answer), status);
    }
};

QTEST_GUILESS_MAIN(TestServerFront)
#include "tst_server_front.moc"
