/*
 * Drives the API client against a loopback HTTP server and checks both directions: the exact
 * request put on the wire, and what the caller gets for each answer. Each test sets up the answers
 * first, as a one-time queue, as handlers for a method and path, or as a catch-all, and then runs
 * the call to its end and looks at the outcome and the recorded requests. Calls are coroutines, so
 * their results and exceptions are first turned into plain data that the test macros can examine.
 * Client and server are new for each data row, since the client holds the session cookie.
 */
#include "core/api/crm_api.h"
#include "loopback_server.h"

#include <QCoroTask>
#include <QStringEncoder>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

using loopback::HeaderList;
using loopback::Response;
using loopback::Server;

namespace {

// Stands in for the result of a call that returns nothing, as std::optional cannot hold void.
struct Done {};

// After capture, one of the two is set: value when the call finished, error when it threw.
template<typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, Done, T>> value;
    std::exception_ptr error;
};

// Catches inside the coroutine, so an exception comes out as data instead of leaving the event
// loop as a throw. The task is taken by value and therefore lives in this coroutine's frame until
// it has finished.
template<typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        // A void call has no result to assign, so the two kinds need separate branches, chosen at
        // compile time.
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value = Done{};
        } else {
            outcome.value = co_await task;
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Runs a call to its end on a local event loop; the server answers from its own thread.
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    // QCoro tasks start as soon as they are called and cannot be copied, only moved. A task handed
    // in here may therefore already be in flight, which the tests with several calls at once rely
    // on.
    return QCoro::waitFor(capture(std::move(task)));
}

// Text for a failed check. Without it a wrong exception type would show up only as "false"; the
// type name printed for other exceptions is the raw one from typeid.
QString describe(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return QStringLiteral("ApiException(%1, %2)")
            .arg(e.message(), e.statusCode() ? QString::number(*e.statusCode()) : QStringLiteral("none"));
    } catch (const std::exception &e) {
        return QStringLiteral("%1: %2").arg(QString::fromLatin1(typeid(e).name()),
                                            QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// An exception_ptr can be examined only by throwing it again. Gives a copy when the error is an E
// or derived from it, and nothing both for no error and for an error of another type, so callers
// print describe() to tell those apart.
template<typename E>
std::optional<E> errorAs(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

// Each macro evaluates its argument once, so it may be given the call itself.
#define EXPECT_OK(outcomeExpression)                                                                         \
    do {                                                                                                     \
        const auto &okOutcome = (outcomeExpression);                                                         \
        QVERIFY2(!okOutcome.error, qPrintable(describe(okOutcome.error)));                                   \
    } while (false)

// The do/while shell makes the macro one statement, so it can stand between if and else. QVERIFY2
// and QCOMPARE return from the enclosing function on failure, so the macro fits only into
// functions returning void.
#define EXPECT_API_ERROR(outcomeExpression, expectedMessage, expectedStatus)                                 \
    do {                                                                                                     \
        const auto &failedOutcome = (outcomeExpression);                                                     \
        const auto apiError = errorAs<ApiException>(failedOutcome.error);                                    \
        QVERIFY2(apiError, qPrintable(describe(failedOutcome.error)));                                       \
        QCOMPARE(apiError->message(), QString(expectedMessage));                                             \
        QCOMPARE(apiError->statusCode(), std::optional<int>(expectedStatus));                                \
    } while (false)

// A malformed answer arrives as an ApiException without a status, even though the server said 200.
// That is how a caller tells it from a refusal, which carries its status.
#define EXPECT_MALFORMED(outcomeExpression)                                                                  \
    EXPECT_API_ERROR(outcomeExpression, QStringLiteral("Сервер вернул некорректные данные"), std::nullopt)

// The headers this client chooses, in the order and spelling they went out; the HTTP client's own
// (host, user agent, content length) are left out.
HeaderList ownHeaders(const loopback::Request &request)
{
    HeaderList own;
    for (const auto &header : request.headers) {
        const QByteArray name = header.first.toLower();
        // Only these three are picked, so another header the client adds, such as If-None-Match,
        // does not show in this comparison and needs a check of its own.
        if (name == "accept" || name == "content-type" || name == "cookie")
            own.append(header);
    }
    return own;
}

QByteArray windows1251(const QString &text)
{
    // This encoding is not among those built into QStringConverter, so finding it by name depends
    // on ICU support in Qt.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Lists are compared element by element, so the order counts: the session calls send content-type
// before accept, while the signed-in calls with a body send accept first.
const HeaderList anonymous{{"content-type", "application/json"}, {"accept", "application/json"}};
const HeaderList plain{{"accept", "application/json"}, {"cookie", "sid=s1"}};
const HeaderList withJson{
    {"accept", "application/json"}, {"content-type", "application/json"}, {"cookie", "sid=s1"}};

using Call = std::function<QCoro::Task<>(CrmApi &)>;

// Version 3 and the note "x" are what loadWorkspaceAnswer expects back; change them together.
const QByteArray validWorkspace = R"({"snapshot":{"orders":[],"notes":"x"},"version":3,"readOnly":false})";

// Successful answers of a server that accepts everything.
Response successFor(const loopback::Request &request)
{
    // The method matters as well as the path: a PUT to the workspace gets just the new version, a
    // GET the whole document. A PATCH to /api/appointments falls through to the empty object at
    // the end.
    if (request.path() == "/api/v1/workspace")
        return Response::json(request.method == "PUT" ? R"({"version":8})" : validWorkspace);
    if (request.path() == "/api/appointments" && request.method == "GET")
        return Response::json(R"({"appointments":[]})");
    return Response::json("{}");
}

// A workspace of at least `size` bytes whose orders differ only in their number.
QByteArray repetitiveWorkspace(qsizetype size)
{
    // Written with single quotes for legibility and swapped to double quotes afterwards, so the
    // text itself must contain no apostrophe. Each "#" becomes the order's number, in the id as
    // well as in "number".
    const QByteArray order =
        QStringLiteral(
            "{'id':'order-#','number':#,'createdAt':'2025-01-01T10:00:00Z','updatedAt':'2025-01-01T10:00:00Z'"
            ","
            "'status':'new','deadlineAt':null,'client':{'id':'c','name':'Анна','phone':'+79000000000','email'"
            ":''},"
            "'device':'iPhone','storageCapacity':'','serialNumber':'','malfunction':'Экран','kind':'paid',"
            "'agreedAmountKopecks':1000,'paidKopecks':0,'manager':'','technician':'','source':'',"
            "'location':'','items':[],'attachments':[]}")
            .toUtf8()
            .replace('\'', '"');
    QByteArray document = QByteArray("{'snapshot':{'orders':[").replace('\'', '"');
    // The length is tested before each order is added, so the document ends at the first whole
    // order that reaches the size, plus the closing text. The comma goes before each order but the
    // first, which keeps the list valid JSON.
    for (int i = 1; document.size() < size; ++i) {
        if (i > 1)
            document += ',';
        document += QByteArray(order).replace("#", QByteArray::number(i));
    }
    document += QByteArray("]},'version':12,'readOnly':false}").replace('\'', '"');
    return document;
}

} // namespace

// QFETCH columns need their types known to Qt's meta-type system. The macro specialises a template
// at global scope, so these stand after the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(HeaderList)
Q_DECLARE_METATYPE(loopback::Response)

class TestCrmApi : public QObject {
    Q_OBJECT

    std::unique_ptr<Server> m_server;
    // Declared after the server, so it is also destroyed before it if cleanup has not run.
    std::unique_ptr<CrmApi> m_api;

    // Gives the client a session through a real sign-in and then forgets that request, so the
    // test's own requests count from zero. A failed check here returns only from this helper: the
    // test is marked as failed, but its remaining lines still run.
    void signInAs(const QByteArray &cookie)
    {
        m_server->enqueue(Response::json("{}").header("set-cookie", cookie + "; Path=/; HttpOnly"));
        const auto outcome = run(m_api->signIn(QStringLiteral("anna@example.ru"), QStringLiteral("secret")));
        QVERIFY2(!outcome.error, qPrintable(describe(outcome.error)));
        m_server->clearRequests();
    }

    // Joining with "|" makes a second Cookie header visible: two headers would read "a=1|b=2" and
    // match no expected value. Without any cookie the result is empty.
    QByteArray sentCookie() const { return m_server->lastRequest().headerValues("cookie").join("|"); }

private slots:
    void init()
    {
        // Runs before each data row. The server comes first because the client needs its base URL,
        // which is known only once it has a port.
        m_server = std::make_unique<Server>();
        m_server->otherwise(successFor);
        m_api = std::make_unique<CrmApi>(m_server->baseUrl());
    }

    void cleanup()
    {
        // The client goes before the server it is connected to.
        m_api.reset();
        m_server.reset();
    }

    void onlyTwoHundredsSucceed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        // 199 and 300 are the neighbours of the accepted range and pin down both of its edges; 299
        // shows that success is not limited to the usual codes.
        QTest::newRow("199") << 199 << false;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("300") << 300 << false;
        // Statuses the HTTP client also reports as errors of its own must still read as refusals.
        QTest::newRow("401") << 401 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("407") << 407 << false;
        QTest::newRow("503") << 503 << false;
    }

    void onlyTwoHundredsSucceed()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        // No body is set, so success has to follow from the status alone, and a refusal has no
        // text to show but the call's own.
        Response answer;
        answer.status = status;
        m_server->enqueue(answer);
        const auto outcome =
            run(m_api->inviteTeamMember(QStringLiteral("m@example.ru"), QStringLiteral("manager")));
        if (success)
            EXPECT_OK(outcome);
        else
            EXPECT_API_ERROR(outcome, QStringLiteral("Не удалось отправить приглашение"), status);
    }

    void failureMessage_data()
    {
        const QString fallback = QStringLiteral("Не удалось отправить приглашение");
        const QByteArray json = "application/json";
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        // A message that is present but empty still counts as the message and is not replaced by
        // the fallback. QString() compares equal to an empty string.
        QTest::newRow("empty message used as is")
            << 500 << json << QByteArray(R"({"message":""})") << QString();
        QTest::newRow("message text") << 409 << json << QByteArray(R"({"message":"Версия устарела"})")
                                      << QStringLiteral("Версия устарела");
        QTest::newRow("message wins over error")
            << 400 << json << QByteArray(R"({"error":"Ошибка","message":"Сообщение"})")
            << QStringLiteral("Сообщение");
        // A message of the wrong type ends the search: the usable "error" text beside it is not
        // consulted. Only a missing or null message, as two rows further down, lets "error" speak.
        QTest::newRow("numeric message, error text")
            << 400 << json << QByteArray(R"({"message":5,"error":"Нет"})") << fallback;
        QTest::newRow("list message") << 400 << json << QByteArray(R"({"message":["a"]})") << fallback;
        QTest::newRow("null message, error text")
            << 400 << json << QByteArray(R"({"message":null,"error":"Нет доступа"})")
            << QStringLiteral("Нет доступа");
        QTest::newRow("error text") << 401 << json << QByteArray(R"({"error":"Требуется вход"})")
                                    << QStringLiteral("Требуется вход");
        // An error object is searched one level deeper for its "message"; the rows after it show
        // that only a text there is used, not null or a number.
        QTest::newRow("error object with message")
            << 422 << json << QByteArray(R"({"error":{"code":"bad","message":"Неверный e-mail"}})")
            << QStringLiteral("Неверный e-mail");
        QTest::newRow("error object without message")
            << 403 << json << QByteArray(R"({"error":{"code":"no"}})") << fallback;
        QTest::newRow("error object, null message")
            << 403 << json << QByteArray(R"({"error":{"message":null}})") << fallback;
        QTest::newRow("error object, numeric message")
            << 403 << json << QByteArray(R"({"error":{"message":1}})") << fallback;
        QTest::newRow("error number") << 400 << json << QByteArray(R"({"error":7})") << fallback;
        QTest::newRow("error list") << 400 << json << QByteArray(R"({"error":["Нет"]})") << fallback;
        QTest::newRow("neither") << 400 << json << QByteArray(R"({"status":"fail"})") << fallback;
        // These bodies are valid JSON but not objects, so there is no key to look up, even when
        // the body is itself a readable text.
        QTest::newRow("array body") << 400 << json << QByteArray(R"(["Нет"])") << fallback;
        QTest::newRow("text body") << 400 << json << QByteArray(R"("Нет")") << fallback;
        QTest::newRow("html page") << 502 << QByteArray("text/html")
                                   << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>")
                                   << fallback;
        QTest::newRow("empty body") << 500 << json << QByteArray() << fallback;
        // The byte FF occurs nowhere in valid UTF-8, so decoding fails; the refusal must still
        // come out as a refusal with its status, not as a decoding error.
        QTest::newRow("invalid utf-8") << 500 << json << QByteArray("{\"message\":\"\xff\"}") << fallback;
        QTest::newRow("windows-1251 charset")
            << 400 << QByteArray("application/json; charset=windows-1251")
            << windows1251(QStringLiteral(R"({"message":"Ошибка входа"})")) << QStringLiteral("Ошибка входа");
        // Without a charset, only JSON is taken as UTF-8. The two letters are four bytes in UTF-8
        // (D0 9E D0 B9), and read as Latin-1 they become four characters; the JSON around them is
        // ASCII and still parses.
        QTest::newRow("no charset, not json: latin-1")
            << 400 << QByteArray("text/plain") << QStringLiteral(R"({"message":"Ой"})").toUtf8()
            << QString::fromLatin1(QStringLiteral("Ой").toUtf8());
    }

    void failureMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_server->enqueue(Response::text(status, contentType, body));
        const auto outcome =
            run(m_api->inviteTeamMember(QStringLiteral("m@example.ru"), QStringLiteral("manager")));
        // The status is compared as well, so text taken from the body must not cost the caller the
        // code.
        EXPECT_API_ERROR(outcome, message, status);
    }

    void bodyCharset_data()
    {
        const QString name = QStringLiteral("Мастерская");
        const QByteArray utf8 = QStringLiteral(R"({"name":"Мастерская"})").toUtf8();
        // What the name looks like when its UTF-8 bytes are read as Latin-1: ten letters become
        // twenty characters.
        const QString asLatin1 = QString::fromLatin1(name.toUtf8());
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // null: the malformed-response error

        QTest::newRow("json, no charset: utf-8") << QByteArray("application/json") << utf8 << name;
        // Media types are compared without regard to case.
        QTest::newRow("json, upper case") << QByteArray("Application/JSON") << utf8 << name;
        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=UTF-8") << utf8 << name;
        QTest::newRow("windows-1251 named")
            << QByteArray("application/json; charset=windows-1251")
            << windows1251(QStringLiteral(R"({"name":"Мастерская"})")) << name;
        QStringEncoder koi8("KOI8-R");
        // The quotes are part of the header syntax, not of the charset's name, and have to be
        // removed before the lookup; there is also no space after the semicolon here.
        QTest::newRow("quoted koi8-r")
            << QByteArray("application/json;charset=\"KOI8-R\"")
            << QByteArray(koi8.encode(QStringLiteral(R"({"name":"Мастерская"})"))) << name;
        QTest::newRow("text/plain: latin-1") << QByteArray("text/plain") << utf8 << asLatin1;
        QTest::newRow("no content type: latin-1") << QByteArray() << utf8 << asLatin1;
        // An unknown name falls back to Latin-1 although the type is JSON: UTF-8 is assumed only
        // when no charset is given at all.
        QTest::newRow("unknown charset: latin-1")
            << QByteArray("application/json; charset=x-unheard-of") << utf8 << asLatin1;
        // C3 opens a two-byte sequence, but the quote after it is no continuation byte. On a
        // successful status this is a malformed answer, as there is no refusal to report.
        QTest::newRow("invalid utf-8")
            << QByteArray("application/json") << QByteArray("{\"name\":\"\xc3\"}") << QString();
    }

    void bodyCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        Response answer;
        // An empty type stands for leaving the header out altogether, not for sending it empty.
        if (!contentType.isEmpty())
            answer.header("content-type", contentType);
        answer.body = body;
        m_server->enqueue(answer);
        const auto outcome = run(m_api->loadTeam());
        // Tested with isNull, not isEmpty: only the null string asks for the error, while an empty
        // one would still be a name to compare.
        if (expected.isNull()) {
            EXPECT_MALFORMED(outcome);
            return;
        }
        EXPECT_OK(outcome);
        QCOMPARE(outcome.value->value(u"name").toString(), expected);
    }

    void cookieFromSignIn_data()
    {
        QTest::addColumn<QList<QByteArray>>("setCookies");
        QTest::addColumn<bool>("viaSignUp");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("attributes dropped")
            << QList<QByteArray>{"sid=new; Path=/; HttpOnly; SameSite=Lax"} << false << QByteArray("sid=new");
        QTest::newRow("bare pair") << QList<QByteArray>{"sid=new"} << false << QByteArray("sid=new");
        // The pair ends at the first ";" and is otherwise left alone, so further "=" signs, common
        // in base64 values, stay in it.
        QTest::newRow("value with =")
            << QList<QByteArray>{"sid=a=b==; Path=/"} << false << QByteArray("sid=a=b==");
        // The rows that keep the old cookie depend on the test signing in with "sid=old" first.
        QTest::newRow("absent keeps old") << QList<QByteArray>{} << false << QByteArray("sid=old");
        QTest::newRow("empty keeps old") << QList<QByteArray>{""} << false << QByteArray("sid=old");
        // The first without attributes: a client that joined the repeated fields before cutting
        // at ";" would keep "sid=new, theme=dark".
        QTest::newRow("repeated: first wins")
            << QList<QByteArray>{"sid=new", "theme=dark; Path=/"} << false << QByteArray("sid=new");
        QTest::newRow("sign-up") << QList<QByteArray>{"sid=new; Secure"} << true << QByteArray("sid=new");
    }

    void cookieFromSignIn()
    {
        QFETCH(QList<QByteArray>, setCookies);
        QFETCH(bool, viaSignUp);
        QFETCH(QByteArray, expected);
        // Puts a cookie in place, so that a replaced one can be told from a kept one.
        signInAs("sid=old");
        Response answer = Response::json("{}");
        for (const QByteArray &value : setCookies)
            answer.header("Set-Cookie", value);
        m_server->enqueue(answer);
        const auto outcome =
            run(viaSignUp ? m_api->signUp(QStringLiteral("a@example.ru"), QStringLiteral("Анна"),
                                          QStringLiteral("pw"))
                          : m_api->signIn(QStringLiteral("a@example.ru"), QStringLiteral("pw")));
        EXPECT_OK(outcome);
        // The session request itself goes out anonymously, even with a session at hand.
        QVERIFY(!m_server->lastRequest().hasHeader("cookie"));
        // Checked in two places: what the client says it holds, and below what the next call
        // really sends.
        QCOMPARE(m_api->cookie(), std::optional<QString>(QString::fromLatin1(expected)));

        QVERIFY(!run(m_api->loadTeam()).error);
        QCOMPARE(sentCookie(), expected);
    }

    void refusedSignInKeepsCookie()
    {
        signInAs("sid=old");
        // The refusal brings a cookie of its own, which must not be adopted: only a successful
        // sign-in changes the session.
        m_server->enqueue(
            Response::json(401, R"({"message":"Неверный пароль"})").header("set-cookie", "sid=evil"));
        const auto outcome = run(m_api->signIn(QStringLiteral("a@example.ru"), QStringLiteral("wrong")));
        EXPECT_API_ERROR(outcome, QStringLiteral("Неверный пароль"), 401);
        // The queue is empty again, so the catch-all answers this call; its only purpose is to
        // show which cookie goes out.
        QVERIFY(!run(m_api->loadTeam()).error);
        QCOMPARE(sentCookie(), QByteArray("sid=old"));
    }

    // The HTTP client's own jar must neither keep a Set-Cookie nor add a Cookie header.
    void httpClientKeepsNoCookies()
    {
        // A cookie on an ordinary answer, before any sign-in. The first call receives it, and the
        // second would send it back if the HTTP client's jar or the API client had kept it.
        m_server->enqueue(Response::json("{}").header("set-cookie", "tracker=1; Path=/"));
        QVERIFY(!run(m_api->loadTeam()).error);
        QVERIFY(!run(m_api->loadTeam()).error);
        QVERIFY(!m_server->lastRequest().hasHeader("cookie"));
        QVERIFY(!m_api->cookie());

        // With a session, exactly one cookie goes out: an extra one from the jar would appear in
        // sentCookie after a "|".
        signInAs("sid=s1");
        QVERIFY(!run(m_api->loadTeam()).error);
        QCOMPARE(sentCookie(), QByteArray("sid=s1"));

        QVERIFY(!run(m_api->signOut()).error);
        QVERIFY(!run(m_api->loadTeam()).error);
        QVERIFY(!m_server->lastRequest().hasHeader("cookie"));
    }

    void endpoints_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QByteArray>("body"); // "%BASE%" stands for the server's base URL
        // Shared with endpointFailure, which uses only the call and this text. Empty means that a
        // refusal is not reported at all, which holds for sign-out alone.
        QTest::addColumn<QString>("fallback");

        // Each call is wrapped in a coroutine that drops its result, so calls with different
        // return types fit one Call type. The lambdas capture nothing; all they need besides
        // constants is the client passed by reference, which outlives the run. In this row the
        // address loses its surrounding blanks but keeps its capitals, and the password goes out
        // with its spaces.
        QTest::newRow("signIn")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   co_await api.signIn(QStringLiteral("  Anna.Petrova@Example.RU \t"),
                                       QStringLiteral(" pass word "));
               })
            << QByteArray("POST") << QByteArray("/api/v1/auth/sign-in") << anonymous
            << QByteArray(R"({"email":"Anna.Petrova@Example.RU","password":" pass word ","rememberMe":true})")
            << QStringLiteral("Не удалось войти");
        QTest::newRow("signUp")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   co_await api.signUp(QStringLiteral(" boss@example.ru "), QStringLiteral("  Анна Петрова "),
                                       QStringLiteral("  pw  "));
               })
            << QByteArray("POST") << QByteArray("/api/v1/auth/sign-up") << anonymous
            << QStringLiteral(R"({"name":"Анна Петрова","email":"boss@example.ru","password":"  pw  "})")
                   .toUtf8()
            << QStringLiteral("Не удалось создать аккаунт");
        // A POST without a body, so no content-type is sent, but with the cookie: the server has
        // to know which session to end.
        QTest::newRow("signOut") << Call([](CrmApi &api) -> QCoro::Task<> { co_await api.signOut(); })
                                 << QByteArray("POST") << QByteArray("/api/v1/auth/sign-out") << plain
                                 << QByteArray() << QString();
        // Goes out without the cookie although the test is signed in, like the other two account
        // calls. The return address is built from the client's base URL.
        QTest::newRow("requestPasswordReset")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   co_await api.requestPasswordReset(QStringLiteral(" anna@example.ru "));
               })
            << QByteArray("POST") << QByteArray("/api/auth/request-password-reset") << anonymous
            << QByteArray(R"({"email":"anna@example.ru","redirectTo":"%BASE%/reset-password"})")
            << QStringLiteral("Не удалось отправить письмо для восстановления");
        QTest::newRow("loadWorkspace")
            << Call([](CrmApi &api) -> QCoro::Task<> { co_await api.loadWorkspace(); }) << QByteArray("GET")
            << QByteArray("/api/v1/workspace") << plain << QByteArray()
            << QStringLiteral("Не удалось загрузить заказы");
        // "zeta" before "alpha", a null and a fraction: the snapshot has to arrive with its keys
        // in the given order and its values unchanged, neither sorted nor tidied.
        QTest::newRow("saveWorkspace")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   const json::Value snapshot =
                       json::parse(R"({"orders":[{"id":"o1","n":1.5}],"zeta":{"k":null},"alpha":[]})");
                   co_await api.saveWorkspace(snapshot.toObject(), 7);
               })
            << QByteArray("PUT") << QByteArray("/api/v1/workspace") << withJson
            << QByteArray(
                   R"({"snapshot":{"orders":[{"id":"o1","n":1.5}],"zeta":{"k":null},"alpha":[]},"version":7})")
            << QStringLiteral("Не удалось сохранить изменения");
        QTest::newRow("loadTeam") << Call([](CrmApi &api) -> QCoro::Task<> { co_await api.loadTeam(); })
                                  << QByteArray("GET") << QByteArray("/api/team") << plain << QByteArray()
                                  << QStringLiteral("Не удалось загрузить команду");
        // Only the address is trimmed. The role is passed on exactly as given, leading space
        // included.
        QTest::newRow("inviteTeamMember")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   co_await api.inviteTeamMember(QStringLiteral(" Master@Example.ru "),
                                                 QStringLiteral(" technician"));
               })
            << QByteArray("POST") << QByteArray("/api/team/invitations") << withJson
            << QByteArray(R"({"email":"Master@Example.ru","role":" technician"})")
            << QStringLiteral("Не удалось отправить приглашение");
        // All four texts are trimmed, a tab included; the spaces within them stay.
        QTest::newRow("createLocation")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   co_await api.createLocation(QStringLiteral(" Центр "), QStringLiteral(" ул. Ленина, 1 "),
                                               QStringLiteral(" +7 900 000-00-00 "),
                                               QStringLiteral("\t10:00–20:00 "));
               })
            << QByteArray("POST") << QByteArray("/api/team/locations") << withJson
            << QStringLiteral(
                   R"({"name":"Центр","address":"ул. Ленина, 1","phone":"+7 900 000-00-00","workHours":"10:00–20:00"})")
                   .toUtf8()
            << QStringLiteral("Не удалось создать филиал");
        // The changes are sent as they are: blanks, order and unknown keys survive. The id becomes
        // part of the path, so its slash and space are encoded and cannot add a segment.
        QTest::newRow("updateLocation")
            << Call([](CrmApi &api) -> QCoro::Task<> {
                   const json::Value changes =
                       json::parse(R"({"name":" Север ","isActive":false,"extra":{"a":[1]}})");
                   co_await api.updateLocation(changes.toObject(), QStringLiteral("loc/1 2"));
               })
            << QByteArray("PATCH") << QByteArray("/api/team/locations/loc%2F1%202") << withJson
            << QStringLiteral(R"({"name":" Север ","isActive":false,"extra":{"a":[1]}})").toUtf8()
            << QStringLiteral("Не удалось обновить филиал");
        // The null must be sent, not dropped, since "set to nothing" and "leave alone" are
        // different changes.
        QTest::newRow("updateTeamMember") << Call([](CrmApi &api) -> QCoro::Task<> {
            const json::Object changes{{u"role", QStringLiteral("admin")}, {u"locationId", nullptr}};
            co_await api.updateTeamMember(changes, QStringLiteral("user 7"));
        }) << QByteArray("PATCH") << QByteArray("/api/team/members/user%207")
                                          << withJson << QByteArray(R"({"role":"admin","locationId":null})")
                                          << QStringLiteral("Не удалось обновить сотрудника");
        QTest::newRow("loadAppointments")
            << Call([](CrmApi &api) -> QCoro::Task<> { co_await api.loadAppointments(); })
            << QByteArray("GET") << QByteArray("/api/appointments") << plain << QByteArray()
            << QStringLiteral("Не удалось загрузить онлайн-записи");
        QTest::newRow("markAppointmentsRead")
            << Call([](CrmApi &api) -> QCoro::Task<> { co_await api.markAppointmentsRead(); })
            << QByteArray("PATCH") << QByteArray("/api/appointments") << withJson
            << QByteArray(R"({"markAllRead":true})") << QStringLiteral("Не удалось отметить записи");
        // Setting a status also marks the booking as read, without the caller asking for it.
        QTest::newRow("updateAppointment") << Call([](CrmApi &api) -> QCoro::Task<> {
            co_await api.updateAppointment(QStringLiteral("ap/9"), QStringLiteral("confirmed"));
        }) << QByteArray("PATCH") << QByteArray("/api/appointments/ap%2F9")
                                           << withJson
                                           << QByteArray(R"({"status":"confirmed","isRead":true})")
                                           << QStringLiteral("Не удалось обновить онлайн-запись");
    }

    // What each call puts on the wire, signed in.
    void endpoints()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(HeaderList, headers);
        QFETCH(QByteArray, body);
        signInAs("sid=s1");

        const auto outcome = run(call(*m_api));
        EXPECT_OK(outcome);
        // signInAs has cleared its own request, so exactly one means that the call sent nothing
        // extra.
        QCOMPARE(m_server->requestCount(), qsizetype(1));
        const loopback::Request sent = m_server->lastRequest();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.target, target);
        QCOMPARE(ownHeaders(sent), headers);
        // The server's port is known only at run time, so the placeholder is filled in here and
        // not in the table.
        QCOMPARE(sent.body, QByteArray(body).replace("%BASE%", m_server->baseUrl().toUtf8()));
    }

    // The same rows serve both tests; columns that are not fetched are ignored.
    void endpointFailure_data() { endpoints_data(); }

    // A refusal without a usable message shows the call's own text; sign-out shows nothing.
    void endpointFailure()
    {
        QFETCH(Call, call);
        QFETCH(QString, fallback);
        signInAs("sid=s1");
        // Replaces the catch-all set in init, so whichever path the call uses gets this page,
        // which has no JSON message to show.
        m_server->otherwise([](const loopback::Request &) {
            return Response::text(500, "text/html", "<html><body>Internal error</body></html>");
        });
        const auto outcome = run(call(*m_api));
        // Sign-out reports success even after a 500 and drops the cookie all the same.
        if (fallback.isEmpty()) {
            EXPECT_OK(outcome);
            QVERIFY(!m_api->cookie());
            return;
        }
        EXPECT_API_ERROR(outcome, fallback, 500);
    }

    void signOutEndsSessionWhateverHappens_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("networkError");
        QTest::newRow("accepted") << Response::json("{}") << false;
        QTest::newRow("refused") << Response::json(500, R"({"message":"Сбой"})") << false;
        // The server closes the connection instead of answering, so there is no status to judge
        // and the transport's error reaches the caller.
        Response dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped << true;
    }

    void signOutEndsSessionWhateverHappens()
    {
        QFETCH(Response, answer);
        QFETCH(bool, networkError);
        signInAs("sid=s1");
        m_server->on("POST", "/api/v1/auth/sign-out", answer);
        const auto outcome = run(m_api->signOut());
        // The error is still thrown when nothing answered; the point is that the cookie is gone in
        // that case too.
        if (networkError)
            QVERIFY2(errorAs<NetworkError>(outcome.error), qPrintable(describe(outcome.error)));
        else
            EXPECT_OK(outcome);
        // The request itself still carried the cookie: the session is dropped locally, but not
        // before the server was told which one to end.
        QCOMPARE(m_server->requests().first().header("cookie"), QByteArray("sid=s1"));
        QVERIFY(!m_api->cookie());

        QVERIFY(!run(m_api->loadTeam()).error);
        QVERIFY(!m_server->lastRequest().hasHeader("cookie"));
    }

    void saveWorkspaceAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // a version, "malformed" or "not json"
        QTest::newRow("integer") << QByteArray(R"({"version":8})") << QStringLiteral("8");
        // Fractions are cut off, not rounded: 8.9 gives 8, and further down 1.5 gives 1.
        QTest::newRow("fraction dropped") << QByteArray(R"({"version":8.9})") << QStringLiteral("8");
        QTest::newRow("integral double") << QByteArray(R"({"version":8.0})") << QStringLiteral("8");
        QTest::newRow("fraction of 4.7") << QByteArray(R"({"version":4.7})") << QStringLiteral("4");
        QTest::newRow("first version") << QByteArray(R"({"version":1})") << QStringLiteral("1");
        QTest::newRow("fraction above 1") << QByteArray(R"({"version":1.5})") << QStringLiteral("1");
        // Versions count from 1: none of these can be the base of the next save.
        QTest::newRow("negative fraction")
            << QByteArray(R"({"version":-2.5})") << QStringLiteral("malformed");
        QTest::newRow("negative") << QByteArray(R"({"version":-1})") << QStringLiteral("malformed");
        QTest::newRow("zero") << QByteArray(R"({"version":0})") << QStringLiteral("malformed");
        QTest::newRow("zero as a double") << QByteArray(R"({"version":0.0})") << QStringLiteral("malformed");
        // Cutting comes before the range check: 0.9 becomes 0, which is below the first version.
        QTest::newRow("fraction below 1") << QByteArray(R"({"version":0.9})") << QStringLiteral("malformed");
        // The smallest 64-bit integer; it parses as a number but is refused like any other
        // negative version.
        QTest::newRow("most negative")
            << QByteArray(R"({"version":-9223372036854775808})") << QStringLiteral("malformed");
        // Only "version" is read, so other keys may hold values of any type.
        QTest::newRow("other keys ignored")
            << QByteArray(R"({"snapshot":[],"readOnly":"x","version":12})") << QStringLiteral("12");
        QTest::newRow("text version") << QByteArray(R"({"version":"8"})") << QStringLiteral("malformed");
        QTest::newRow("no version") << QByteArray("{}") << QStringLiteral("malformed");
        QTest::newRow("null version") << QByteArray(R"({"version":null})") << QStringLiteral("malformed");
        // Converting 1e300 to a 64-bit integer is undefined in C++, so it has to be refused before
        // any cast.
        QTest::newRow("beyond any integer")
            << QByteArray(R"({"version":1e300})") << QStringLiteral("malformed");
        QTest::newRow("array") << QByteArray("[8]") << QStringLiteral("malformed");
        QTest::newRow("not json") << QByteArray("version=8") << QStringLiteral("not json");
    }

    void saveWorkspaceAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_server->enqueue(Response::json(body));
        const auto result = run(m_api->saveWorkspace(json::Object{{u"orders", json::Array{}}}, 7));
        if (outcome == u"malformed") {
            EXPECT_MALFORMED(result);
        } else if (outcome == u"not json") {
            // Text that is not JSON surfaces as the parser's own error, not as the
            // malformed-answer message. loadTeam and loadAppointments differ here: they report
            // both cases as malformed.
            QVERIFY2(errorAs<json::ParseError>(result.error), qPrintable(describe(result.error)));
        } else {
            EXPECT_OK(result);
            // The remaining rows name the version as text, so "8" is compared as 8.
            QCOMPARE(*result.value, outcome.toLongLong());
        }
    }

    void loadWorkspaceAnswer_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "ok", "malformed" or "not json"
        const QByteArray json = "application/json";
        QTest::newRow("valid") << json << validWorkspace << QStringLiteral("ok");
        // A login page served with status 200, as a proxy might do: the status says success, but
        // the body is no JSON.
        QTest::newRow("html page") << QByteArray("text/html") << QByteArray("<html>Вход</html>")
                                   << QStringLiteral("not json");
        QTest::newRow("invalid utf-8")
            << json << QByteArray("{\"a\":\"\xff\"}") << QStringLiteral("not json");
        QTest::newRow("array") << json << QByteArray("[]") << QStringLiteral("malformed");
        QTest::newRow("text") << json << QByteArray(R"("workspace")") << QStringLiteral("malformed");
        // The orders list is required even when everything else is in order.
        QTest::newRow("no orders") << json << QByteArray(R"({"snapshot":{},"version":3,"readOnly":false})")
                                   << QStringLiteral("malformed");
        // The same lower bound as for the answer to a save: a version below 1 is not accepted.
        QTest::newRow("version 0") << json
                                   << QByteArray(R"({"snapshot":{"orders":[]},"version":0,"readOnly":false})")
                                   << QStringLiteral("malformed");
    }

    void loadWorkspaceAnswer()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_server->enqueue(Response::text(200, contentType, body));
        const auto result = run(m_api->loadWorkspace());
        if (outcome == u"malformed") {
            EXPECT_MALFORMED(result);
        } else if (outcome == u"not json") {
            QVERIFY2(errorAs<json::ParseError>(result.error), qPrintable(describe(result.error)));
            // The parse error must not also count as an ApiException, or callers would show it as
            // an answer from the server.
            QVERIFY(!errorAs<ApiException>(result.error));
        } else {
            EXPECT_OK(result);
            QCOMPARE(result.value->version(), qint64(3));
            QCOMPARE(result.value->snapshot().value(u"notes").toString(), QStringLiteral("x"));
        }
    }

    // A workspace asked for with the tag of the one shown: 304 is "unchanged" and reads nothing;
    // 304 to a plain load is no answer the app asked for; the tag of each answer comes back.
    void fetchWorkspaceByTag_data()
    {
        QTest::addColumn<QByteArray>("sentTag");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answeredTag");
        QTest::addColumn<QString>("outcome"); // "unchanged", "workspace" or "failure"
        QTest::newRow("unchanged") << QByteArray("\"3\"") << 304 << QByteArray("\"3\"")
                                   << QStringLiteral("unchanged");
        QTest::newRow("changed") << QByteArray("\"2\"") << 200 << QByteArray("\"3\"")
                                 << QStringLiteral("workspace");
        QTest::newRow("no tag sent") << QByteArray() << 200 << QByteArray("\"3\"")
                                     << QStringLiteral("workspace");
        QTest::newRow("server without tags")
            << QByteArray("\"2\"") << 200 << QByteArray() << QStringLiteral("workspace");
        QTest::newRow("304 to a plain load")
            << QByteArray() << 304 << QByteArray() << QStringLiteral("failure");
    }
    void fetchWorkspaceByTag()
    {
        QFETCH(QByteArray, sentTag);
        QFETCH(int, status);
        QFETCH(QByteArray, answeredTag);
        QFETCH(QString, outcome);
        // A 304 has no body by the rules of HTTP, so the client has nothing to parse and must
        // decide from the status alone.
        Response response =
            Response::text(status, "application/json", status == 304 ? QByteArray() : validWorkspace);
        if (!answeredTag.isEmpty())
            response.header("etag", answeredTag);
        m_server->enqueue(response);
        const auto result = run(m_api->fetchWorkspace(sentTag));
        // Joined like the cookies: an empty result shows that no tag was sent, and a doubled
        // header would not match.
        QCOMPARE(m_server->lastRequest().headerValues("if-none-match").join("|"), sentTag);
        if (outcome == u"failure") {
            // 304 lies outside the 200 to 299 range, so without a tag to explain it, it counts as
            // a refusal.
            QVERIFY(errorAs<ApiException>(result.error));
            return;
        }
        EXPECT_OK(result);
        QCOMPARE(result.value->workspace.has_value(), outcome == u"workspace");
        // After a 304 the tag sent remains valid and is returned. After a 200 it is the server's
        // new tag, or empty if it gave none, so that the old tag is not reused for new content.
        QCOMPARE(result.value->etag, status == 304 ? sentTag : answeredTag);
    }

    void loadAppointmentsAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("empty") << QByteArray(R"({"appointments":[]})") << QStringList{} << false;
        // "b" before "a" shows that the server's order is kept, and the extra "unread" key does no
        // harm.
        QTest::newRow("in order") << QByteArray(
                                         R"({"unread":1,"appointments":[{"id":"b","x":[1]},{"id":"a"}]})")
                                  << QStringList{u"b"_qs, u"a"_qs} << false;
        QTest::newRow("number element") << QByteArray(R"({"appointments":[1]})") << QStringList() << true;
        // One bad element spoils the whole list; the good one before it is not returned alone.
        QTest::newRow("null element")
            << QByteArray(R"({"appointments":[{"id":"a"},null]})") << QStringList() << true;
        QTest::newRow("other key") << QByteArray(R"({"items":[]})") << QStringList() << true;
        QTest::newRow("object, not list") << QByteArray(R"({"appointments":{}})") << QStringList() << true;
        QTest::newRow("top-level list") << QByteArray(R"([{"id":"a"}])") << QStringList() << true;
        // Unlike loadWorkspace, this call reports text that is not JSON as a malformed answer.
        QTest::newRow("not json") << QByteArray("appointments") << QStringList() << true;
    }

    void loadAppointmentsAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QFETCH(bool, malformed);
        m_server->enqueue(Response::json(body));
        const auto result = run(m_api->loadAppointments());
        if (malformed) {
            EXPECT_MALFORMED(result);
            return;
        }
        EXPECT_OK(result);
        QStringList got;
        for (const json::Object &appointment : *result.value)
            got.append(appointment.value(u"id").toString());
        QCOMPARE(got, ids);
        // Unknown keys of a booking are kept, so nothing is lost when the screen hands the object
        // on.
        if (!ids.isEmpty())
            QCOMPARE(json::serialize(result.value->first()), QByteArray(R"({"id":"b","x":[1]})"));
    }

    void loadTeamAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("malformed");
        // Passed through whole: the serialized result must equal the body byte for byte, unknown
        // "z" and key order included.
        QTest::newRow("object as is")
            << QByteArray(R"({"members":[{"id":"u1"}],"actor":{"role":"owner"},"z":1})") << false;
        QTest::newRow("list") << QByteArray(R"([{"id":"u1"}])") << true;
        QTest::newRow("not json") << QByteArray("<html></html>") << true;
    }

    void loadTeamAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, malformed);
        m_server->enqueue(Response::json(body));
        const auto result = run(m_api->loadTeam());
        if (malformed) {
            EXPECT_MALFORMED(result);
            return;
        }
        EXPECT_OK(result);
        QCOMPARE(json::serialize(*result.value), body);
    }

    void idsStayInOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("segment");
        // A raw slash would start a new path segment and aim the call at another resource.
        QTest::newRow("slash and space") << QStringLiteral("a/b c") << QByteArray("a%2Fb%20c");
        // These are the characters that JavaScript's encodeURIComponent leaves as they are; the
        // rows after it show other delimiters being encoded.
        QTest::newRow("unreserved kept") << QStringLiteral("Az09-_.!~*'()") << QByteArray("Az09-_.!~*'()");
        // Left as they are, "?" would cut the path off at "a" and "#" would drop the rest of the
        // address from the request.
        QTest::newRow("query and fragment")
            << QStringLiteral("a?b#c&d=e+f") << QByteArray("a%3Fb%23c%26d%3De%2Bf");
        QTest::newRow("other delimiters")
            << QStringLiteral("x:y@z;w,v$[]") << QByteArray("x%3Ay%40z%3Bw%2Cv%24%5B%5D");
        // The letter is encoded as its two UTF-8 bytes, D1 91. A percent sign becomes %25, so it
        // cannot be read as the start of an escape.
        QTest::newRow("percent and utf-8") << QStringLiteral("ё 100%") << QByteArray("%D1%91%20100%25");
        // Dots are harmless within a longer id; only an id that is exactly "." or ".." is refused,
        // as dotSegmentIdsAreRefused shows.
        QTest::newRow("dots inside") << QStringLiteral("a..b") << QByteArray("a..b");
    }

    void idsStayInOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, segment);
        EXPECT_OK(run(m_api->updateTeamMember(json::Object{}, id)));
        EXPECT_OK(run(m_api->updateLocation(json::Object{}, id)));
        EXPECT_OK(run(m_api->updateAppointment(id, QStringLiteral("new"))));
        // The calls ran one after another, so the recorded order is the order above and the
        // indexes below depend on it.
        const auto requests = m_server->requests();
        QCOMPARE(requests.size(), qsizetype(3));
        QCOMPARE(requests[0].target, "/api/team/members/" + segment);
        QCOMPARE(requests[1].target, "/api/team/locations/" + segment);
        QCOMPARE(requests[2].target, "/api/appointments/" + segment);
    }

    // The HTTP client resolves "." and ".." segments even when encoded, which would aim the call
    // at another resource.
    void dotSegmentIdsAreRefused()
    {
        EXPECT_MALFORMED(run(m_api->updateTeamMember(json::Object{}, QStringLiteral(".."))));
        EXPECT_MALFORMED(run(m_api->updateLocation(json::Object{}, QStringLiteral("."))));
        EXPECT_MALFORMED(run(m_api->updateAppointment(QStringLiteral(".."), QStringLiteral("new"))));
        // Refused before anything is sent, not by an answer.
        QCOMPARE(m_server->requestCount(), qsizetype(0));
    }

    void baseUrlForms_data()
    {
        QTest::addColumn<QString>("configured"); // "%BASE%" stands for the server's base URL
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("teamTarget");
        QTest::addColumn<QByteArray>("redirectTo");
        QTest::newRow("no slash") << u"%BASE%"_qs << u"%BASE%"_qs << QByteArray("/api/team")
                                  << QByteArray("%BASE%/reset-password");
        QTest::newRow("one slash") << u"%BASE%/"_qs << u"%BASE%"_qs << QByteArray("/api/team")
                                   << QByteArray("%BASE%/reset-password");
        // Only the last character is looked at; the HTTP client itself folds the doubled slash of
        // the request path, but the reset address keeps it.
        QTest::newRow("two slashes") << u"%BASE%//"_qs << u"%BASE%/"_qs << QByteArray("/api/team")
                                     << QByteArray("%BASE%//reset-password");
        // A server may live below a path: "/crm" has to stay in front of each call's path and in
        // the reset address.
        QTest::newRow("with a path") << u"%BASE%/crm/"_qs << u"%BASE%/crm"_qs << QByteArray("/crm/api/team")
                                     << QByteArray("%BASE%/crm/reset-password");
    }

    void baseUrlForms()
    {
        QFETCH(QString, configured);
        QFETCH(QString, stored);
        QFETCH(QByteArray, teamTarget);
        QFETCH(QByteArray, redirectTo);
        const QString base = m_server->baseUrl();
        // A client of its own, since the one from init was built with the plain base URL.
        CrmApi api(QString(configured).replace(u"%BASE%"_qs, base));
        QCOMPARE(api.baseUrl(), QString(stored).replace(u"%BASE%"_qs, base));

        EXPECT_OK(run(api.loadTeam()));
        QCOMPARE(m_server->lastRequest().target, teamTarget);
        EXPECT_OK(run(api.requestPasswordReset(QStringLiteral("a@example.ru"))));
        // The reset address travels in the body, where no HTTP client normalises it, so it shows
        // how the base URL was really joined.
        const json::Value sent = json::parse(m_server->lastRequest().body);
        QCOMPARE(sent.toObject().value(u"redirectTo").toString().toUtf8(),
                 QByteArray(redirectTo).replace("%BASE%", base.toUtf8()));
    }

    // The screen loads booking requests and the team together; neither waits for the other.
    void concurrentCallsBothComplete()
    {
        signInAs("sid=s1");
        // Held answers keep both calls open until release, so neither can finish before the other
        // has started.
        m_server->on("GET", "/api/team", Response::json(R"({"members":[]})").hold());
        m_server->on("GET", "/api/appointments", Response::json(R"({"appointments":[{"id":"a"}]})").hold());
        // Both calls are started before either is awaited.
        auto team = m_api->loadTeam();
        auto appointments = m_api->loadAppointments();
        // Both responses are held back until both requests are in: one call waiting for the
        // other would never get here.
        QVERIFY(m_server->waitForRequests(2));
        m_server->release();
        const auto teamResult = run(std::move(team));
        const auto appointmentsResult = run(std::move(appointments));
        EXPECT_OK(teamResult);
        EXPECT_OK(appointmentsResult);
        QVERIFY(teamResult.value->value(u"members").isArray());
        QCOMPARE(appointmentsResult.value->size(), qsizetype(1));
    }

    // Each call sends the cookie held when it starts, even while an earlier one is in flight.
    void cookieTakenWhenCallStarts()
    {
        signInAs("sid=one");
        // Held so that the first call is still open while the sign-in below replaces the cookie.
        // The sign-in is answered from the queue and is not blocked by it.
        m_server->on("GET", "/api/team", Response::json("{}").hold());
        auto first = m_api->loadTeam();
        QVERIFY(m_server->waitForRequests(1));
        m_server->enqueue(Response::json("{}").header("set-cookie", "sid=two"));
        EXPECT_OK(run(m_api->signIn(QStringLiteral("a@example.ru"), QStringLiteral("pw"))));
        auto second = m_api->loadTeam();
        // By now there are three requests: the first team call, the sign-in and the second team
        // call, at indexes 0, 1 and 2 below.
        QVERIFY(m_server->waitForRequests(3));
        m_server->release();
        EXPECT_OK(run(std::move(first)));
        EXPECT_OK(run(std::move(second)));
        const auto requests = m_server->requests();
        QCOMPARE(requests[0].header("cookie"), QByteArray("sid=one"));
        QCOMPARE(requests[2].header("cookie"), QByteArray("sid=two"));
    }

    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("elsewhere"); // to another port
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("keepsBody");
        // 307 demands the same method and body again, whereas 302 turns a POST into a GET without
        // a body. A 307 to the other port is missing here because such a call fails, as
        // bodyNeverFollowsARedirectElsewhere shows.
        QTest::newRow("same origin 307") << 307 << false << QByteArray("POST") << true;
        QTest::newRow("same origin 302") << 302 << false << QByteArray("GET") << false;
        QTest::newRow("other port 302") << 302 << true << QByteArray("GET") << false;
        QTest::newRow("other port 303") << 303 << true << QByteArray("GET") << false;
    }

    // Redirects are followed, but the session cookie goes only to the server it belongs to.
    void redirects()
    {
        QFETCH(int, status);
        QFETCH(bool, elsewhere);
        QFETCH(QByteArray, method);
        QFETCH(bool, keepsBody);
        signInAs("sid=s1");
        Server other;
        Server &target = elsewhere ? other : *m_server;
        // A relative address stays with the first server, an absolute one leads to the second.
        // Both run on this machine, so only the port makes them different origins.
        const QByteArray location = elsewhere ? other.baseUrl().toUtf8() + "/moved" : QByteArray("/moved");
        Response redirect;
        redirect.status = status;
        redirect.header("location", location);
        m_server->on("POST", "/api/team/invitations", redirect);
        target.otherwise(successFor);

        EXPECT_OK(run(m_api->inviteTeamMember(QStringLiteral("m@example.ru"), QStringLiteral("manager"))));
        // The first request goes to the home server and carries the cookie in either case; the
        // difference shows only in the one that follows.
        QCOMPARE(m_server->requests().first().header("cookie"), QByteArray("sid=s1"));
        const loopback::Request followed = target.lastRequest();
        QCOMPARE(followed.target, QByteArray("/moved"));
        QCOMPARE(followed.method, method);
        QCOMPARE(followed.body,
                 keepsBody ? QByteArray(R"({"email":"m@example.ru","role":"manager"})") : QByteArray());
        // The content-type describes the body, so it has to disappear together with it.
        QCOMPARE(followed.hasHeader("content-type"), keepsBody);
        QCOMPARE(followed.headerValues("cookie"),
                 elsewhere ? QList<QByteArray>{} : QList<QByteArray>{"sid=s1"});
    }

    void bodyNeverFollowsARedirectElsewhere_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        const Call signIn = [](CrmApi &api) -> QCoro::Task<> {
            co_await api.signIn(QStringLiteral("anna@example.ru"), QStringLiteral("secret"));
        };
        const Call save = [](CrmApi &api) -> QCoro::Task<> {
            co_await api.saveWorkspace(json::parse(R"({"orders":[]})").toObject(), 7);
        };
        const Call invite = [](CrmApi &api) -> QCoro::Task<> {
            co_await api.inviteTeamMember(QStringLiteral("m@example.ru"), QStringLiteral("manager"));
        };
        QTest::newRow("sign-in, 307")
            << signIn << QByteArray("POST") << QByteArray("/api/v1/auth/sign-in") << 307;
        QTest::newRow("sign-in, 308")
            << signIn << QByteArray("POST") << QByteArray("/api/v1/auth/sign-in") << 308;
        QTest::newRow("save, 307") << save << QByteArray("PUT") << QByteArray("/api/v1/workspace") << 307;
        // A 302 changes a POST into a GET but leaves a PUT as it is, so the workspace would go
        // along with this redirect too; that is why a save is refused here while an invitation is
        // followed.
        QTest::newRow("save, 302") << save << QByteArray("PUT") << QByteArray("/api/v1/workspace") << 302;
        QTest::newRow("invitation, 308")
            << invite << QByteArray("POST") << QByteArray("/api/team/invitations") << 308;
    }

    // A password or a whole workspace goes only to the server it was meant for: redirected to
    // another origin, the call fails and nothing reaches the other server.
    void bodyNeverFollowsARedirectElsewhere()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        signInAs("sid=s1");
        Server other;
        other.otherwise(successFor);
        Response redirect;
        redirect.status = status;
        // The target uses the same path, and the other server accepts everything, so a client that
        // followed would succeed and the test would notice.
        redirect.header("location", other.baseUrl().toUtf8() + path);
        m_server->on(method, path, redirect);

        const auto outcome = run(call(*m_api));
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY2(error, qPrintable(describe(outcome.error)));
        QCOMPARE(error->code(), QNetworkReply::ProtocolInvalidOperationError);
        // The count matters more than the error: not even a request without its body may arrive
        // there.
        QCOMPARE(other.requestCount(), qsizetype(0));
        QCOMPARE(m_server->requestCount(), qsizetype(1));
        // A refused redirect is no sign-out, and the failed sign-in does not touch the earlier
        // session either.
        QCOMPARE(m_api->cookie(), std::optional<QString>(QStringLiteral("sid=s1")));
    }

    // A large, repetitive workspace compresses a hundredfold; it loads like any other.
    void compressedWorkspaceOfSixtyMegabytes()
    {
        // Far above the 10 MiB at which Qt by default begins to check decompressed answers for
        // suspicious ratios and may fail them, so the load works only if the client allows for it.
        const QByteArray document = repetitiveWorkspace(60 * 1000 * 1000);
        const QByteArray packed = loopback::gzip(document);
        m_server->enqueue(Response::json(packed).header("content-encoding", "gzip"));

        const auto outcome = run(m_api->loadWorkspace());
        EXPECT_OK(outcome);
        QCOMPARE(outcome.value->version(), qint64(12));
        // The text "order-" occurs once in each order, in its id, so counting it gives the number
        // of orders the document holds.
        QCOMPARE(outcome.value->orders().size(), document.count("order-"));
        // Qt unpacks an answer by itself only when it set this header on its own, so the client
        // must not set it.
        QVERIFY(m_server->lastRequest().header("accept-encoding").contains("gzip"));
    }

    void corruptCompressionIsTheTransportsError()
    {
        QByteArray packed = loopback::gzip(validWorkspace);
        // XOR with a non-zero value is certain to change the byte. A plain gzip header is 10 bytes
        // long, so byte 12 lies in the compressed data: the answer is still recognised as gzip,
        // and the damage shows only while unpacking.
        packed[packed.size() / 2] = char(packed[packed.size() / 2] ^ 0x55);
        packed[12] = char(packed[12] ^ 0x55);
        m_server->enqueue(Response::json(packed).header("content-encoding", "gzip"));
        const auto outcome = run(m_api->loadWorkspace());
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY2(error, qPrintable(describe(outcome.error)));
        // Damage in transit is reported as a network failure, not as an answer with malformed
        // content.
        QCOMPARE(error->code(), QNetworkReply::UnknownContentError);
    }

    // Once a chain has left the origin, coming back does not bring the cookie back.
    void redirectChainThatLeavesLosesCookie()
    {
        signInAs("sid=s1");
        Server other;
        // The chain runs from home to the other server's "/hop" and back to "/back" at home. A
        // client that judged each hop only by its target would add the cookie again on the last
        // one.
        m_server->on("GET", "/api/team", [&other](const loopback::Request &) {
            Response redirect;
            redirect.status = 302;
            redirect.header("location", other.baseUrl().toUtf8() + "/hop");
            return redirect;
        });
        other.on("GET", "/hop", [this](const loopback::Request &) {
            Response redirect;
            redirect.status = 302;
            redirect.header("location", m_server->baseUrl().toUtf8() + "/back");
            return redirect;
        });
        m_server->on("GET", "/back", Response::json(R"({"members":[]})"));
        EXPECT_OK(run(m_api->loadTeam()));
        QCOMPARE(other.lastRequest().hasHeader("cookie"), false);
        // Shows that the chain was followed to its end; otherwise the missing cookie would prove
        // nothing.
        QCOMPARE(m_server->lastRequest().target, QByteArray("/back"));
        QCOMPARE(m_server->lastRequest().hasHeader("cookie"), false);
    }

    void networkFailurePassesThrough()
    {
        QString closedBase;
        {
            // Closes at the end of the scope, so its address is left with nobody listening and the
            // connection is refused at once instead of timing out.
            Server gone;
            closedBase = gone.baseUrl();
        }
        CrmApi api(closedBase);
        const auto outcome = run(api.loadTeam());
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY2(error, qPrintable(describe(outcome.error)));
        // Kept apart from ApiException, so a caller can tell "no connection" from "the server said
        // no".
        QVERIFY(!errorAs<ApiException>(outcome.error));
        QCOMPARE(error->code(), QNetworkReply::ConnectionRefusedError);
        QVERIFY(!error->message().isEmpty());
    }
};

// Network calls and the event loop need only a QCoreApplication, so this main creates no GUI and
// the tests run without a display.
QTEST_GUILESS_MAIN(TestCrmApi)
#include "tst_crm_api.moc"
