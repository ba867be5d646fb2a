// The server's refusals: error bodies and statuses, request limits, rate limits, and the
// password reset with its one-time link. Nothing secret reaches the log.

#include "server_process.h"
#include "test_client.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Cyrillic with a space, so the sign-up and sign-in requests carry multi-byte text. The last check
// of passwordResetByOneTimeLink searches the log for this very string.
const QString password = u"первый пароль"_s;

// Sends the bytes exactly as given, for requests that are incomplete or lack a length. The result
// is the raw answer, headers included, or empty if no connection was made; callers test how it
// starts, so an empty answer fails them.
QByteArray rawExchange(int port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(30000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(30000);
    QByteArray answer;
    // The server answers at once and closes; no read timeout of its own is waited out.
    while (!answer.contains("\r\n\r\n") || !answer.contains("}")) {
        // Reading stops once the end of the headers and a closing brace have arrived, the brace
        // being the end of the JSON body. If the connection closes or 30 seconds pass first, what
        // has come so far is returned.
        if (!socket.waitForReadyRead(30000))
            break;
        answer += socket.readAll();
    }
    return answer;
}

// Makes a valid JSON object of exactly the given length. The prefix takes 23 bytes and the suffix
// 2, so a size of 1048476 holds 1048451 filler letters; the size must not be below 25.
QByteArray snapshotOfSize(int bytes)
{
    const QByteArray prefix = "{\"orders\":[],\"filler\":\"";
    const QByteArray suffix = "\"}";
    return prefix + QByteArray(bytes - prefix.size() - suffix.size(), 'x') + suffix;
}

} // namespace

// Most slots share one server and the owner's account. The tests that use up a sign-in limit start
// a server of their own, since all clients here connect from one address and the spent limit would
// otherwise refuse later sign-ins.
class TestServerRules : public QObject {
    Q_OBJECT

    ServerProcess m_server;
    // Signed in for the whole run. It is created in initTestCase because the port is not known
    // until the server has started.
    std::unique_ptr<TestClient> m_owner;

private slots:
    void initTestCase()
    {
        // The limit is lowered to 1 MB so that the size tests can cross it with bodies of a
        // megabyte or two.
        QVERIFY2(m_server.start({u"--max-snapshot-mb"_s, u"1"_s}), qPrintable(m_server.error()));
        m_owner = std::make_unique<TestClient>(m_server.port());
        QCOMPARE(m_owner->signUp(u"owner@example.ru"_s, u"Сервис"_s, password).status, 201);
    }

    void sessionCookie()
    {
        TestClient client(m_server.port());
        const Reply signedUp = client.signUp(u"cookie@example.ru"_s, u"Печенье"_s, password);
        QCOMPARE(signedUp.status, 201);
        // The pattern is anchored at both ends, so the cookie of a fresh sign-up must stop after
        // Path=/ and carry no Max-Age: a browser then drops it when it closes.
        QVERIFY(QRegularExpression(u"^crm_session=[0-9a-f]{64}; HttpOnly; SameSite=Lax; Path=/$"_s)
                    .match(QString::fromLatin1(signedUp.setCookie))
                    .hasMatch());
        // The last argument asks to be remembered. 2592000 seconds are 30 days of 86400 seconds.
        const Reply remembered = client.signIn(u"cookie@example.ru"_s, password, true);
        QVERIFY(remembered.setCookie.endsWith("; Path=/; Max-Age=2592000"));
        const Reply forgotten = client.signIn(u"cookie@example.ru"_s, password, false);
        QVERIFY(!forgotten.setCookie.contains("Max-Age"));
        QVERIFY(remembered.setCookie != forgotten.setCookie);
    }

    void errorAnswers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("cookie"); // "session": the owner's
        QTest::addColumn<int>("status");
        // An unknown path is 404 with and without a session, while a known path without one is
        // 401. The rows keep these two answers apart.
        QTest::newRow("unknown path")
            << QByteArray("GET") << u"/api/v9/nothing"_s << QByteArray() << QByteArray() << 404;
        QTest::newRow("unknown path, signed in") << QByteArray("POST") << u"/api/team/whatever"_s
                                                 << QByteArray("{}") << QByteArray("session") << 404;
        QTest::newRow("no session") << QByteArray("GET") << u"/api/v1/workspace"_s << QByteArray()
                                    << QByteArray() << 401;
        // This cookie has the right form, 64 hexadecimal digits, but was not issued by the server.
        // The next row breaks the form itself, and both must end in the same 401.
        QTest::newRow("forged session") << QByteArray("GET") << u"/api/team"_s << QByteArray()
                                        << QByteArray("crm_session=" + QByteArray(64, 'a')) << 401;
        QTest::newRow("malformed session") << QByteArray("GET") << u"/api/appointments"_s << QByteArray()
                                           << QByteArray("crm_session=' OR 1=1 --") << 401;
        QTest::newRow("body is not JSON") << QByteArray("PUT") << u"/api/v1/workspace"_s
                                          << QByteArray("snapshot=1") << QByteArray("session") << 400;
        QTest::newRow("body is an array") << QByteArray("PUT") << u"/api/v1/workspace"_s << QByteArray("[]")
                                          << QByteArray("session") << 400;
        // The object before the stray letter is complete, so a parser that stopped at its closing
        // brace would let this body through.
        QTest::newRow("trailing garbage")
            << QByteArray("POST") << u"/api/v1/auth/sign-in"_s
            << QByteArray(R"({"email":"a@b.ru","password":"x"} x)") << QByteArray() << 400;
        QTest::newRow("snapshot is not an object")
            << QByteArray("PUT") << u"/api/v1/workspace"_s << QByteArray(R"({"snapshot":[],"version":1})")
            << QByteArray("session") << 400;
        QTest::newRow("version missing") << QByteArray("PUT") << u"/api/v1/workspace"_s
                                         << QByteArray(R"({"snapshot":{}})") << QByteArray("session") << 400;
        QTest::newRow("version as text")
            << QByteArray("PUT") << u"/api/v1/workspace"_s << QByteArray(R"({"snapshot":{},"version":"1"})")
            << QByteArray("session") << 400;
        // 1.5 is a number but not a whole one; it must be refused, not rounded to a version that
        // might match.
        QTest::newRow("fractional version")
            << QByteArray("PUT") << u"/api/v1/workspace"_s << QByteArray(R"({"snapshot":{},"version":1.5})")
            << QByteArray("session") << 400;
        QTest::newRow("sign-in without password")
            << QByteArray("POST") << u"/api/v1/auth/sign-in"_s
            << QByteArray(R"({"email":"owner@example.ru"})") << QByteArray() << 400;
        QTest::newRow("mark read needs true")
            << QByteArray("PATCH") << u"/api/appointments"_s << QByteArray(R"({"markAllRead":false})")
            << QByteArray("session") << 400;
    }
    void errorAnswers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, cookie);
        QFETCH(int, status);
        TestClient client(m_server.port());
        // The word "session" is exchanged for the owner's real cookie, and an empty value sends
        // the request signed out. The other values go out as they are.
        client.cookie = cookie == "session" ? m_owner->cookie : cookie;
        // The body is sent as raw bytes, because several rows hold text that is not valid JSON and
        // could not be built as an object.
        const Reply reply =
            method == "GET" ? client.get(path) : client.sendRaw(method.constData(), path, body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.contentType, QByteArray("application/json"));
        QVERIFY2(!reply.message().isEmpty(), reply.body.constData());
        // No refused request may have changed the owner's workspace. The expected version 1 also
        // means that this slot has to run before snapshotSizeLimit, which makes the first
        // successful save.
        QCOMPARE(m_owner->get(u"/api/v1/workspace"_s).object().get(u"version"), json::Value(1));
    }

    void signUpChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no @") << u"owner.example.ru"_s << u"Имя"_s << password << 400
                              << u"Укажите корректный email"_s;
        QTest::newRow("no domain") << u"owner@"_s << u"Имя"_s << password << 400
                                   << u"Укажите корректный email"_s;
        QTest::newRow("blank name") << u"new1@example.ru"_s << u"   "_s << password << 400
                                    << u"Укажите ваше имя"_s;
        // One character below the minimum of eight, so together with the next row it pins the
        // limit from both sides.
        QTest::newRow("seven characters") << u"new2@example.ru"_s << u"Имя"_s << u"1234567"_s << 400
                                          << u"Пароль должен содержать не менее 8 символов"_s;
        // Counted in characters, not bytes: eight Cyrillic letters are enough.
        QTest::newRow("eight letters")
            << u"new3@example.ru"_s << u"Имя"_s << u"абвгдежз"_s << 201 << QString();
        QTest::newRow("among the most common")
            << u"new4@example.ru"_s << u"Имя"_s << u"12345678"_s << 400 << u"Пароль слишком простой"_s;
        QTest::newRow("common, other case")
            << u"new5@example.ru"_s << u"Имя"_s << u"PassWord"_s << 400 << u"Пароль слишком простой"_s;
        // These are the keys q, w, e, r, t, y, u and i pressed with the Russian layout on, so the
        // word is as easy to guess as "qwertyui".
        QTest::newRow("common on the Russian layout")
            << u"new6@example.ru"_s << u"Имя"_s << u"йцукенгш"_s << 400 << u"Пароль слишком простой"_s;
        // Both the leading space and the capital letters have to be ignored for this to be
        // recognised as the owner's address.
        QTest::newRow("taken, other case") << u" Owner@EXAMPLE.ru"_s << u"Имя"_s << password << 409
                                           << u"Пользователь с таким email уже зарегистрирован"_s;
    }
    void signUpChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        // Hides the file's password constant inside this slot, so the sign-up below uses the row's
        // value.
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestClient client(m_server.port());
        const Reply reply = client.signUp(email, name, password);
        QCOMPARE(reply.status, status);
        // The accepted row has no message to compare. A refused sign-up must not set a cookie
        // either, or it would open a session without an account.
        if (status != 201) {
            QCOMPARE(reply.message(), message);
            QVERIFY(reply.setCookie.isEmpty());
        }
    }

    void snapshotSizeLimit_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("status");
        // The text around the snapshot, with the version, adds about 25 bytes. A margin of 100 on
        // either side of 1048576 therefore gives the same outcome whether or not that text is
        // counted.
        QTest::newRow("just under 1 MiB") << 1024 * 1024 - 100 << 200;
        QTest::newRow("just over 1 MiB") << 1024 * 1024 + 100 << 413;
        QTest::newRow("twice the limit") << 2 * 1024 * 1024 << 413;
    }
    void snapshotSizeLimit()
    {
        QFETCH(int, bytes);
        QFETCH(int, status);
        // The version is read afresh for every row, since the row that succeeds moves it on. A
        // stale number could bring a conflict where the size is what should be tested.
        const json::Object document = m_owner->get(u"/api/v1/workspace"_s).object();
        const std::int64_t version = document.get(u"version").toInt();
        const QByteArray body =
            "{\"snapshot\":" + snapshotOfSize(bytes) + ",\"version\":" + QByteArray::number(version) + "}";
        const Reply reply = m_owner->sendRaw("PUT", u"/api/v1/workspace"_s, body);
        QCOMPARE(reply.status, status);
        // Read back from the server instead of trusting the status: a refused save must leave the
        // version alone, and an accepted one must raise it by exactly one.
        const std::int64_t after = m_owner->get(u"/api/v1/workspace"_s).object().get(u"version").toInt();
        if (status == 413) {
            QCOMPARE(reply.message(),
                     u"Слишком большой объём данных: рабочее пространство не может превышать 1 МБ"_s);
            QCOMPARE(after, version);
        } else {
            QCOMPARE(after, version + 1);
        }
    }

    void hugeBodiesAreRefusedUnread()
    {
        // Only the headers are sent: the answer must not wait for the announced body.
        const QByteArray cookie = "Cookie: " + m_owner->cookie + "\r\n";
        // 8388608 bytes, 8 MiB, are announced and one is sent. A server that waited for the rest
        // would leave rawExchange to run into its timeout.
        const QByteArray huge = rawExchange(m_server.port(), "PUT /api/v1/workspace HTTP/1.1\r\nHost: x\r\n" +
                                                                 cookie + "Content-Length: 8388608\r\n\r\n{");
        QVERIFY2(huge.startsWith("HTTP/1.1 413"), huge.constData());
        QVERIFY(QString::fromUtf8(huge).contains(u"не может превышать 1 МБ"_s));
        // One million bytes would still fit under the workspace limit of 1048576, so this 413
        // shows that sign-in has a smaller limit of its own.
        const QByteArray bigSignIn =
            rawExchange(m_server.port(), "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\n"
                                         "Content-Length: 1000000\r\n\r\n{");
        QVERIFY2(bigSignIn.startsWith("HTTP/1.1 413"), bigSignIn.constData());
    }

    void refusedSavesAreAnsweredWhole_data()
    {
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<int>("status");
        QTest::newRow("no session") << QByteArray() << 401;
        QTest::newRow("ended session") << QByteArray("crm_session=" + QByteArray(64, 'a')) << 401;
        QTest::newRow("too large") << QByteArray("session") << 413;
    }
    void refusedSavesAreAnsweredWhole()
    {
        // A refused save of a big workspace still gets its message, not a connection closed
        // under a half-sent body.
        QFETCH(QByteArray, cookie);
        QFETCH(int, status);
        TestClient client(m_server.port());
        client.cookie = cookie == "session" ? m_owner->cookie : cookie;
        // For the 401 rows the body stays below the limit, 1000000 against 1048576 bytes, so the
        // session is the one thing wrong. The 413 row exceeds it by 4096 bytes and has a valid
        // session.
        const int size = status == 413 ? 1024 * 1024 + 4096 : 1000 * 1000;
        // Read through the owner's client, because two of the rows have no working session to ask
        // with. With the current version in the body, a conflict cannot be the reason for the
        // refusal.
        const std::int64_t version = m_owner->get(u"/api/v1/workspace"_s).object().get(u"version").toInt();
        // Here the whole body is sent, unlike in hugeBodiesAreRefusedUnread, and the client must
        // still be able to read the answer once it has finished writing.
        const Reply reply = client.sendRaw("PUT", u"/api/v1/workspace"_s,
                                           "{\"snapshot\":" + snapshotOfSize(size) +
                                               ",\"version\":" + QByteArray::number(version) + "}");
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.message().isEmpty());
    }

    // The workspace answer carries its version as a tag, and a client that sends the tag back
    // learns in one small answer that nothing changed.
    void unchangedWorkspaceAnswersNotModified()
    {
        // An account of its own keeps the versions in this slot free from the saves that other
        // slots make for the owner.
        TestClient client(m_server.port());
        QCOMPARE(client.signUp(u"etag@example.ru"_s, u"Метки"_s, password).status, 201);
        const Reply first = client.get(u"/api/v1/workspace"_s);
        QCOMPARE(first.status, 200);
        const qint64 version = first.object().get(u"version").toInt();
        // The tag is the version number in double quotes, so version 1 gives a tag of three
        // characters.
        QCOMPARE(first.etag, '"' + QByteArray::number(version) + '"');

        struct Case {
            QByteArray ifNoneMatch;
            int status;
        };
        // A weak tag, a list that contains the tag and a star all count as a match. A different
        // tag or text that is no tag at all brings the full answer, not an error.
        const Case cases[] = {
            {first.etag, 304}, {"W/" + first.etag, 304}, {"\"other\", " + first.etag, 304},
            {"*", 304},        {"\"999\"", 200},         {"garbage", 200},
        };
        for (const Case &each : cases) {
            const Reply reply = client.getIfNoneMatch(u"/api/v1/workspace"_s, each.ifNoneMatch);
            QVERIFY2(reply.status == each.status, each.ifNoneMatch.constData());
            // The tag comes with the short answer too, so a client can keep using it without
            // having the body again.
            QCOMPARE(reply.etag, first.etag);
            if (each.status == 304)
                QVERIFY(reply.body.isEmpty());
            else
                QCOMPARE(reply.body, first.body);
        }

        // A save answers with the tag of the new version, which the old tag no longer matches.
        const Reply saved = client.saveWorkspace(first.object().get(u"snapshot").toObject(), version);
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.etag, '"' + QByteArray::number(version + 1) + '"');
        // The old tag is sent once more after the save. It must now bring the full document with
        // the new version, or the client would keep showing outdated data.
        const Reply changed = client.getIfNoneMatch(u"/api/v1/workspace"_s, first.etag);
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.etag, saved.etag);
        QCOMPARE(changed.object().get(u"version").toInt(), version + 1);
        QCOMPARE(client.getIfNoneMatch(u"/api/v1/workspace"_s, saved.etag).status, 304);

        // The tag says nothing to whoever is not signed in.
        TestClient stranger(m_server.port());
        // The tag sent is the current one, yet the session is checked first: the answer is 401,
        // not 304, and it reveals no tag.
        const Reply refused = stranger.getIfNoneMatch(u"/api/v1/workspace"_s, saved.etag);
        QCOMPARE(refused.status, 401);
        QVERIFY(refused.etag.isEmpty());
    }

    void bodiesOfUnknownLengthAreRefused()
    {
        // A chunked body does not say how long it will be, so it cannot be measured against a
        // limit in advance and is answered with 411.
        const QByteArray chunked =
            rawExchange(m_server.port(), "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\n"
                                         "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n");
        QVERIFY2(chunked.startsWith("HTTP/1.1 411"), chunked.constData());
        // Neither a length nor chunked encoding is given, and the JSON breaks off in the middle.
        // The server must answer at once and not wait for more.
        const QByteArray unbounded = rawExchange(
            m_server.port(), "PATCH /api/appointments HTTP/1.1\r\nHost: x\r\n\r\n{\"markAllRead\":");
        QVERIFY2(unbounded.startsWith("HTTP/1.1 411"), unbounded.constData());
        // The length is known here, so the refusal is about the compression, and the status is 415
        // instead of 411.
        const QByteArray gzip =
            rawExchange(m_server.port(), "POST /api/v1/auth/sign-in HTTP/1.1\r\nHost: x\r\n"
                                         "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd");
        QVERIFY2(gzip.startsWith("HTTP/1.1 415"), gzip.constData());
        // Sign-out carries no body, with or without a length.
        const QByteArray signOut =
            rawExchange(m_server.port(), "POST /api/v1/auth/sign-out HTTP/1.1\r\nHost: x\r\n\r\n");
        // The request has no cookie either, so signing out without a session counts as success.
        QVERIFY2(signOut.startsWith("HTTP/1.1 200"), signOut.constData());
    }

    void signInIsRateLimitedPerEmail()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient client(server.port());
        QCOMPARE(client.signUp(u"victim@example.ru"_s, u"Жертва"_s, password).status, 201);
        QCOMPARE(client.signUp(u"other@example.ru"_s, u"Другой"_s, password).status, 201);
        // The five guesses differ from one another and are each checked and answered with 401. The
        // sixth attempt is the one that meets the limit.
        for (int attempt = 0; attempt < 5; ++attempt)
            QCOMPARE(client.signIn(u"victim@example.ru"_s, u"угадываю%1"_s.arg(attempt)).status, 401);
        // Even the right password waits now; the other account does not.
        const Reply limited = client.signIn(u"VICTIM@example.ru"_s, password);
        // The address is in capitals this time, so the count has to ignore case; otherwise
        // changing the spelling would give five more guesses.
        QCOMPARE(limited.status, 429);
        QVERIFY(!limited.message().isEmpty());
        QVERIFY(limited.setCookie.isEmpty());
        // The second account signs in from the same address at the same moment, so the block
        // belongs to the e-mail and not yet to the address.
        QCOMPARE(client.signIn(u"other@example.ru"_s, password).status, 200);
    }

    // Someone at an unlocked computer cannot move the sign-in e-mail (and the password resets with
    // it) by guessing the owner's password: the guesses count against the sign-in limit.
    void guessingTheCurrentPasswordCountsAgainstSignIn()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient session(server.port());
        QCOMPARE(session.signUp(u"victim@example.ru"_s, u"Жертва"_s, password).status, 201);
        const QString memberId =
            session.get(u"/api/team"_s).object().get(u"actor").toObject().get(u"memberId").toString();
        // An empty id would turn the path below into a different one, and the statuses that follow
        // would say nothing about this rule.
        QVERIFY(!memberId.isEmpty());
        const QString path = u"/api/team/members/"_s + memberId;
        // Asks to move the sign-in e-mail with the given guess as the current password. The
        // session cookie is valid throughout, so the answers depend on the guess and the limit.
        auto change = [&](const QString &guess) {
            return session.send("PATCH", path,
                                json::Object{{u"email", u"thief@example.ru"}, {u"currentPassword", guess}});
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            const Reply refused = change(u"угадываю%1"_s.arg(attempt));
            QCOMPARE(refused.status, 403);
            QCOMPARE(refused.message(), u"Текущий пароль указан неверно"_s);
        }
        // The sixth attempt has the right password and is still refused. The next check shows that
        // the ordinary sign-in has run into the same count.
        QCOMPARE(change(password).status, 429);
        QCOMPARE(TestClient(server.port()).signIn(u"victim@example.ru"_s, password).status, 429);
        // Nothing moved: the address is still the victim's.
        QCOMPARE(TestClient(server.port()).signIn(u"thief@example.ru"_s, password).status, 401);
        // The name and phone still change with the cookie alone.
        QCOMPARE(
            session
                .send("PATCH", path, json::Object{{u"name", u"Новое имя"}, {u"email", u"Victim@example.ru"}})
                .status,
            200);
    }

    // The limit holds for guesses sent all at once: the check and its count are one step.
    void parallelWrongPasswordsCheckAtMostFive()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"victim@example.ru"_s, u"Жертва"_s, password).status, 201);
        // The size is fixed before the threads start and each thread writes its own element, so no
        // lock is needed. The results are read after all threads have been joined.
        std::vector<int> statuses(20);
        std::vector<std::thread> guessers;
        std::atomic<int> ready = 0;
        for (int i = 0; i < 20; ++i)
            guessers.emplace_back([&, i] {
                TestClient guesser(server.port());
                // Each thread reports itself ready and then waits until all 20 are, so the guesses
                // start together. Without this the first ones could be finished before the last
                // began, and the limit would not be tested under pressure.
                ++ready;
                while (ready < 20)
                    std::this_thread::yield();
                statuses[std::size_t(i)] =
                    guesser.signIn(u"victim@example.ru"_s, u"угадываю%1"_s.arg(i)).status;
            });
        for (std::thread &guesser : guessers)
            guesser.join();
        // Of 20 guesses 5 are checked and 15 turned away. Twenty is also below the 30 attempts
        // that one address may make, so the refusals come from the limit on the e-mail.
        QCOMPARE(std::count(statuses.begin(), statuses.end(), 401), 5);
        QCOMPARE(std::count(statuses.begin(), statuses.end(), 429), 15);
        QCOMPARE(TestClient(server.port()).signIn(u"victim@example.ru"_s, password).status, 429);
    }

    // Several devices signing in with the right password at once are not taken for guessing.
    void parallelRightPasswordsAllSignIn()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QCOMPARE(TestClient(server.port()).signUp(u"busy@example.ru"_s, u"Занятой"_s, password).status, 201);
        // Twelve is well above the five wrong guesses one e-mail is allowed, so counting correct
        // sign-ins as guesses would turn some of them into 429.
        std::vector<int> statuses(12);
        std::vector<std::thread> devices;
        for (int i = 0; i < 12; ++i)
            devices.emplace_back([&, i] {
                statuses[std::size_t(i)] =
                    TestClient(server.port()).signIn(u"busy@example.ru"_s, password).status;
            });
        for (std::thread &device : devices)
            device.join();
        QCOMPARE(std::count(statuses.begin(), statuses.end(), 200), 12);
    }

    void signInIsRateLimitedPerAddress()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient client(server.port());
        // Counts the attempts answered with 401. The loop would end at 40 if no limit applied, and
        // the test would then fail instead of running on.
        int answered = 0;
        Reply last;
        // Different e-mails each time: only the address ties the attempts together.
        for (; answered < 40; ++answered) {
            last = client.signIn(u"nobody%1@example.ru"_s.arg(answered), password);
            if (last.status != 401)
                break;
        }
        QCOMPARE(last.status, 429);
        // The addresses nobody0 to nobody29 are answered with 401 and nobody30 gets 429, which
        // leaves the counter at 30.
        QCOMPARE(answered, 30);
        // Signing up from the same address is held back as well, so the limit cannot be avoided by
        // creating an account instead.
        QCOMPARE(client.signUp(u"late@example.ru"_s, u"Поздно"_s, password).status, 429);
    }

    void passwordResetByOneTimeLink()
    {
        TestClient user(m_server.port());
        QCOMPARE(user.signUp(u"forgetful@example.ru"_s, u"Забывчивый"_s, password).status, 201);
        // Kept apart for the search of the log at the end; the client itself stays signed in, to
        // show later that the reset closes its session.
        const QByteArray oldSession = user.cookie;

        TestClient anonymous(m_server.port());
        // Every request names a foreign address for the link, so the check of the link's beginning
        // has something to catch.
        auto requestReset = [&](const QString &email) {
            return anonymous.send(
                "POST", u"/api/auth/request-password-reset"_s,
                json::Object{{u"email", email}, {u"redirectTo", u"http://attacker.example/reset-password"}});
        };
        // An unknown e-mail gets the same 200 as a registered one, so the answer does not tell who
        // has an account.
        QCOMPARE(requestReset(u"nobody@example.ru"_s).status, 200);
        QCOMPARE(requestReset(u" Forgetful@example.ru "_s).status, 200);

        static const QRegularExpression linkForm(u"(http://[^ ]+)/reset-password\\?token=([0-9a-f]{64})"_s);
        // This copy of the log is taken while it holds one link. The token used below therefore
        // belongs to the first link, and it must go on working after newer links have been made.
        const QString log = m_server.log();
        QCOMPARE(log.count(u"/reset-password?token="_s), 1); // only the existing account got one
        // Repeated requests answer alike, but make at most three links an hour.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(requestReset(u"forgetful@example.ru"_s).status, 200);
        // One link was there before the loop, and its first two requests add two more. The third
        // request in the loop is the fourth overall and makes none.
        QCOMPARE(m_server.log().count(u"/reset-password?token="_s), 3);
        const auto link = linkForm.match(log);
        QVERIFY2(link.hasMatch(), qPrintable(log));
        QCOMPARE(link.captured(1), m_server.baseUrl()); // never the address the request named
        const QString token = link.captured(2);

        TestClient browser(m_server.port());
        // Opening the form must not use up the link, since the same token is submitted several
        // times afterwards.
        const Reply form = browser.get(u"/reset-password?token="_s + token);
        QCOMPARE(form.status, 200);
        QVERIFY(form.contentType.startsWith("text/html"));
        QVERIFY(form.body.contains("name=\"password\""));
        QCOMPARE(browser.get(u"/reset-password?token="_s + QString(64, u'0')).status, 400);

        // The fields are percent-encoded by hand. The new password contains spaces and a plus
        // sign, and an unencoded plus would be read as a space in a form body, so a different
        // password would be stored.
        auto submit = [&](const QString &newPassword, const QString &confirmation) {
            const QByteArray body = "token=" + token.toLatin1() +
                                    "&password=" + QUrl::toPercentEncoding(newPassword) +
                                    "&confirmation=" + QUrl::toPercentEncoding(confirmation);
            return browser.sendRaw("POST", u"/reset-password"_s, body, "application/x-www-form-urlencoded");
        };
        const QString newPassword = u"новый пароль + 2"_s;
        // A mismatch, a short password and a common one are refused in turn. None of these may
        // spend the token, because the correct submission that follows still has to succeed.
        const Reply mismatch = submit(newPassword, newPassword + u'!');
        QCOMPARE(mismatch.status, 400);
        QVERIFY(QString::fromUtf8(mismatch.body).contains(u"Пароли не совпадают"_s));
        QCOMPARE(submit(u"short"_s, u"short"_s).status, 400);
        const Reply common = submit(u"password"_s, u"password"_s);
        QCOMPARE(common.status, 400);
        QVERIFY(QString::fromUtf8(common.body).contains(u"Пароль слишком простой"_s));
        QCOMPARE(submit(newPassword, newPassword).status, 200);
        QCOMPARE(submit(u"третий пароль"_s, u"третий пароль"_s).status, 400); // the link worked once

        // The client still holds its old cookie, so the 401 shows that the server itself ended the
        // session.
        QCOMPARE(user.get(u"/api/v1/workspace"_s).status, 401); // sessions ended with the old password
        TestClient again(m_server.port());
        // The old password gives 401 and the new one 200 with the same client, so the reset
        // replaced the password and did not just add a second one.
        QCOMPARE(again.signIn(u"forgetful@example.ru"_s, password).status, 401);
        QCOMPARE(again.signIn(u"forgetful@example.ru"_s, newPassword).status, 200);

        // The log shows the link (this build's stand-in for mail) and nothing else secret.
        const QString fullLog = m_server.log();
        // The first 12 characters of each cookie are "crm_session=", so mid(12) leaves the bare
        // token. Searching for that finds a leaked token even where it is logged without its name.
        for (const QString &secret :
             {password, newPassword, QString::fromLatin1(oldSession.mid(12)),
              QString::fromLatin1(again.cookie.mid(12)), QString::fromLatin1(m_owner->cookie.mid(12))})
            QVERIFY2(!fullLog.contains(secret), qPrintable(secret));
        // Argon2id hashes in their usual text form begin with this marker, so the check covers
        // stored password hashes as well as the passwords themselves.
        QVERIFY(!fullLog.contains(u"$argon2id$"_s));
    }

    void cleanupTestCase() { m_server.stop(); }
};

QTEST_GUILESS_MAIN(TestServerRules)
#include "tst_server_rules.moc"
