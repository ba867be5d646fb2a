/*
 * Routes HTTP requests to the account, workspace, team, booking, invitation, password-reset and
 * update services; all but the last share one SQLite file in the data folder. A request that may
 * carry a body is first screened on its headers. The route then resolves the session cookie where
 * one is needed, parses the body and calls a service. A service refuses by throwing ApiError,
 * which guarded() turns into a JSON message, while an unexpected exception ends as a logged 500.
 * The constructor installs limits, hooks and routes, bind() must succeed before run() serves, and
 * stop() ends serving.
 */
#include "crm_server.h"

#include "accounts.h"
#include "api_error.h"
#include "booking.h"
#include "database.h"
#include "http_front.h"
#include "invitations.h"
#include "log.h"
#include "password_reset.h"
#include "team.h"
#include "update_publisher.h"
#include "validation.h"
#include "workspace_store.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crmserver {

namespace {

using http::Request;
using http::Response;

// Applies to each path except the workspace one, whose bound comes from the snapshot limit.
constexpr std::size_t smallBodyLimit = 64 * 1024;
constexpr std::size_t envelopeAllowance = 64 * 1024; // the PUT body around the snapshot
const char *const sessionCookie = "crm_session";

// Both the front's own body limit and the check in screen() use this value, so the two agree. With
// a snapshot limit of 1,000,000 bytes it gives 2,000,000 + 65,536 = 2,065,536.
std::size_t largestWorkspaceBody(const ServerOptions &options)
{
    return 2 * std::size_t(options.snapshotLimitBytes) + envelopeAllowance;
}

void sendJson(Response &res, int status, const QByteArray &body)
{
    res.status = status;
    res.set_content(body.constData(), std::size_t(body.size()), "application/json");
}

void sendJson(Response &res, int status, const json::Object &body)
{
    sendJson(res, status, json::serialize(body));
}

// Whether an If-None-Match list names `etag`: "*", or one of its tags, weak ones compared weakly.
bool etagMatches(const std::string &header, const QByteArray &etag)
{
    // The "W/" prefix is stripped from the list's items only, and the quotes stay part of the
    // comparison. For the list `W/"7", "8"` the items compared are `"7"` and then `"8"`, so an
    // etag of `"8"` matches on the second pass.
    for (QByteArray item : QByteArray::fromStdString(header).split(',')) {
        item = item.trimmed();
        if (item == "*")
            return true;
        if (item.startsWith("W/"))
            item = item.mid(2);
        if (item == etag)
            return true;
    }
    return false;
}

// Every error body has this one shape, an object with a "message" text.
void sendError(Response &res, int status, const QString &message)
{
    sendJson(res, status, json::Object{{u"message", message}});
}

// Used where no more specific text exists, above all by the error handler for responses that have
// a status but no body. An unlisted status of 500 or more gets the internal-error text, and any
// other unlisted one a general refusal.
QString defaultMessage(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Некорректный запрос");
    case 401:
        return QStringLiteral("Войдите в систему, чтобы продолжить");
    case 403:
        return QStringLiteral("Недостаточно прав");
    case 404:
        return QStringLiteral("Не найдено");
    case 405:
        return QStringLiteral("Метод не поддерживается");
    case 411:
        return QStringLiteral("Некорректный запрос: укажите длину тела запроса");
    case 413:
        return QStringLiteral("Слишком большой запрос");
    case 414:
        return QStringLiteral("Слишком длинный адрес запроса");
    case 415:
        return QStringLiteral("Некорректный запрос: данные принимаются только в формате JSON");
    case 431:
        return QStringLiteral("Слишком большие заголовки запроса");
    case 429:
        return QStringLiteral("Слишком много запросов. Попробуйте позже");
    default:
        return status >= 500 ? QStringLiteral("Внутренняя ошибка сервера. Повторите попытку позже")
                             : QStringLiteral("Запрос не выполнен");
    }
}

// Walks each Cookie header, as a request may hold several, and returns the first session value
// found. For "a=1; crm_session=xyz" the first pair "a=1" fails the prefix test, the space before
// the second is dropped, and "xyz" is returned. Without the cookie the result is empty, and it is
// left to the account service to judge it.
QString sessionToken(const Request &req)
{
    const std::string prefix = std::string(sessionCookie) + "=";
    auto [it, end] = req.headers.equal_range("Cookie");
    for (; it != end; ++it) {
        std::string_view rest = it->second;
        while (!rest.empty()) {
            const std::size_t semicolon = rest.find(';');
            std::string_view pair = rest.substr(0, semicolon);
            // Without a further semicolon the rest becomes empty, which ends the loop; adding 1 to
            // npos would wrap to 0 and scan the same text forever.
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
            while (!pair.empty() && pair.front() == ' ')
                pair.remove_prefix(1);
            if (pair.substr(0, prefix.size()) == prefix)
                return QString::fromLatin1(pair.substr(prefix.size()).data(),
                                           qsizetype(pair.size() - prefix.size()));
        }
    }
    return {};
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// application/x-www-form-urlencoded, as browsers send forms.
QString formField(const std::string &body, const QByteArray &name)
{
    const QByteArray all = QByteArray::fromStdString(body);
    for (const QByteArray &pair : all.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        QByteArray key = pair.left(equals < 0 ? pair.size() : equals);
        // Plus signs become spaces before percent-decoding, because decoding first would also turn
        // an encoded "%2B" into a space. "a%2Bb+c" therefore reads as "a+b c".
        if (QByteArray::fromPercentEncoding(key.replace('+', ' ')) != name)
            continue;
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // The first field of that name wins; a later duplicate is ignored. A field without "="
        // gives an empty value, as does a missing one.
        return QString::fromUtf8(QByteArray::fromPercentEncoding(value.replace('+', ' ')));
    }
    return {};
}

// The media type, whatever its parameters: "application/json; charset=utf-8" is JSON too.
bool isJson(const std::string &contentType)
{
    // Without a semicolon find() gives npos and the whole text is kept. "Application/JSON ;
    // charset=utf-8" is cut to "Application/JSON ", loses its trailing space and is lowered to
    // "application/json".
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.pop_back();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can give for bytes above 127.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return type == "application/json";
}

void sendPage(Response &res, const HtmlPage &page)
{
    res.status = page.status;
    // The reset link carries its token in the address: keep it out of referrers and caches.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    // Nothing loads by default, so scripts do not run on these pages; only inline styles and forms
    // posting back to this server are allowed. A page that needs an image or a script must widen
    // this policy.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    res.set_content(page.html.constData(), std::size_t(page.html.size()), "text/html; charset=utf-8");
}

} // namespace

// Members are built in declaration order and destroyed in reverse. The database must stay ahead of
// the services that hold a reference to it, accounts ahead of invitations, and both ahead of team.
// The HTTP server comes after the services, so it is destroyed before the objects its handlers
// use.
struct CrmServer::Private {
    explicit Private(const ServerOptions &options)
        : options(options)
        , database(QDir(options.dataDir).filePath(QStringLiteral("crm_server.sqlite")).toStdString())
        , accounts(database)
        , workspaces(database, options.snapshotLimitBytes)
        , invitations(database, accounts)
        , team(database, accounts, invitations)
        , booking(database, workspaces)
        , resets(database)
    {
        // Without an updates folder the pointer stays null, and routes() then registers neither
        // update path.
        if (!options.updatesDir.isEmpty())
            updates = std::make_unique<UpdatePublisher>(options.signingKeyPath, options.updatesDir);
    }

    // Builds the address that links in invitations and password resets start with. A wildcard host
    // is one to listen on, not one to open, so it becomes 127.0.0.1.
    QString linkBase() const
    {
        QString host = options.host;
        if (host == u"0.0.0.0" || host == u"::" || host.isEmpty())
            host = QStringLiteral("127.0.0.1");
        if (host.contains(u':'))
            host = u'[' + host + u']';
        return QStringLiteral("http://%1:%2").arg(host).arg(port.load());
    }

    void routes();
    template<typename Handler>
    http::Handler guarded(Handler handler);
    http::HandlerResponse screen(const Request &req, Response &res);
    void signedIn(Response &res, int status, const Session &session);

    ServerOptions options;
    Database database;
    Accounts accounts;
    WorkspaceStore workspaces;
    Invitations invitations;
    Team team;
    Booking booking;
    PasswordResets resets;
    std::unique_ptr<UpdatePublisher> updates; // absent: nothing is published, both paths answer 404
    http::Server http;
    // Stays 0 until bind() stores the port; atomic, so port() can be read from another thread
    // meanwhile.
    std::atomic<int> port{0};
    bool bound = false;
};

// Wraps a route so that expected refusals become JSON answers. Exceptions other than these two
// types pass through to the exception handler set in the constructor, which logs them and answers
// 500. The handler is copied into the returned function, so whatever it captures by reference must
// outlive the registered route.
template<typename Handler>
http::Handler CrmServer::Private::guarded(Handler handler)
{
    return [handler](const Request &req, Response &res) {
        try {
            handler(req, res);
        } catch (const ApiError &error) {
            sendError(res, error.status(), error.message());
        } catch (const ConstraintError &) {
            // Two requests raced to create the same thing; the loser hears it exists.
            sendError(res, 409, QStringLiteral("Такая запись уже существует"));
        }
    };
}

// Runs before any body is read, so an oversized or unbounded body is refused unread.
http::HandlerResponse CrmServer::Private::screen(const Request &req, Response &res)
{
    const bool carriesBody =
        req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
    // Unhandled lets the request go on to its route; Handled means the answer is already in the
    // response and no route runs.
    if (!carriesBody)
        return http::HandlerResponse::Unhandled;
    auto refuse = [&](int status, const QString &message) {
        sendError(res, status, message);
        // The refused body may still be on its way on this connection. Closing keeps its bytes
        // from being taken for the start of the next request.
        res.set_header("Connection", "close");
        return http::HandlerResponse::Handled;
    };
    if (req.has_header("Transfer-Encoding"))
        return refuse(411, QStringLiteral("Некорректный запрос: укажите длину тела запроса"));
    const std::string encoding = req.get_header_value("Content-Encoding");
    // Sizes are checked against Content-Length, which counts the bytes as sent; a compressed body
    // could grow far past the limit once unpacked.
    if (!encoding.empty() && encoding != "identity")
        return refuse(415, QStringLiteral("Некорректный запрос: сжатые данные не принимаются"));
    if (!req.has_header("Content-Length")) {
        // Sign-out has no body; every other request without a length is refused rather than read
        // until the peer closes.
        if (req.path == "/api/v1/auth/sign-out") {
            // Answered here because this request would otherwise meet the missing-length refusal
            // below. A sign-out that does send a length goes on to its ordinary route.
            accounts.signOut(sessionToken(req));
            sendJson(res, 200, json::Object{{u"ok", true}});
            return http::HandlerResponse::Handled;
        }
        return refuse(411, QStringLiteral("Некорректный запрос: укажите длину тела запроса"));
    }
    const std::string lengthText = req.get_header_value("Content-Length");
    char *end = nullptr;
    // Parsing stops at the first character that is not a digit, so "12abc" leaves `end` at "a" and
    // is refused with 400. A number too large for the type comes back as its maximum value, which
    // the size checks below refuse.
    const unsigned long long length = std::strtoull(lengthText.c_str(), &end, 10);
    if (lengthText.empty() || *end != '\0')
        return refuse(400, defaultMessage(400));
    // The larger bound belongs to the path, whatever the method; 65,536 bytes is the limit
    // everywhere else.
    if (req.path == "/api/v1/workspace") {
        // A body somewhat over the limit is still read (see the PUT handler), so the app gets the
        // message rather than a broken connection; one far over it is refused unread.
        if (length > largestWorkspaceBody(options))
            return refuse(413, tooLargeMessage(options.snapshotLimitBytes));
    } else if (length > smallBodyLimit) {
        return refuse(413, defaultMessage(413));
    }
    // Only the app's own encoding is taken: a form or text posted across sites is not JSON here.
    if (length > 0 && req.path.rfind("/api/", 0) == 0 && !isJson(req.get_header_value("Content-Type")))
        return refuse(415, defaultMessage(415));
    if (req.method == "PUT" && req.path == "/api/v1/workspace") {
        // Only a signed-in member's snapshot is read into memory; anyone else's is dropped unread
        // as it arrives and answered after it, so the app still gets the message.
        try {
            // Called only for its exception; the actor is dropped here, and the PUT handler looks
            // it up again for itself.
            accounts.actorForToken(sessionToken(req));
        } catch (const ApiError &error) {
            sendError(res, error.status(), error.message());
            return http::HandlerResponse::Handled;
        }
    }
    return http::HandlerResponse::Unhandled;
}

// Shared by sign-up and sign-in, which differ only in the status they pass. The token travels in
// the cookie alone and is not part of the JSON body.
void CrmServer::Private::signedIn(Response &res, int status, const Session &session)
{
    // HttpOnly hides the cookie from page scripts, and SameSite=Lax makes browsers leave it off
    // cross-site POSTs. The name and path must match those in the sign-out route, or signing out
    // would not remove it from the browser.
    std::string cookie =
        std::string(sessionCookie) + "=" + session.token.toStdString() + "; HttpOnly; SameSite=Lax; Path=/";
    // Without Max-Age this is a session cookie, which a browser drops when its session ends; a
    // persistent session keeps it for as many seconds as the session gives.
    if (session.persistent)
        cookie += "; Max-Age=" + std::to_string(session.maxAgeSeconds);
    res.set_header("Set-Cookie", cookie);
    sendJson(res, status,
             json::Object{{u"user", json::Object{{u"id", session.actor.memberId},
                                                 {u"email", session.actor.email},
                                                 {u"name", session.actor.name}}},
                          {u"organization", json::Object{{u"id", session.actor.organizationId}}},
                          {u"role", session.actor.role},
                          {u"readOnly", session.actor.readOnly()}});
}

// Called once, from the constructor. The small helpers below are locals, so handlers capture them
// by copy: they run long after this function has returned. The captured `this` is the
// heap-allocated Private, which stays in place for the server's life.
void CrmServer::Private::routes()
{
    // Throws ApiError when the token does not lead to an actor, so a handler that calls it first
    // does no work for a visitor who is not signed in.
    auto actorOf = [this](const Request &req) {
        return accounts.actorForToken(sessionToken(req));
    };
    auto bodyOf = [](const Request &req) {
        return parseObject(req.body);
    };
    auto address = [](const Request &req) {
        return QString::fromStdString(req.remote_addr);
    };
    // Index 0 is the whole matched path, so the first bracketed part of a pattern is index 1.
    auto match = [](const Request &req, int index) {
        return fromUtf8(req.matches[index].str());
    };

    http.Post("/api/v1/auth/sign-up", guarded([=, this](const Request &req, Response &res) {
                  const json::Object body = bodyOf(req);
                  const json::Value &password = body.get(u"password");
                  // The types are checked before any conversion, so a missing field or a number in
                  // place of text gets a clear 400 instead of reaching the account service.
                  if (!body.get(u"email").isString() || !body.get(u"name").isString() || !password.isString())
                      throw ApiError(400, QStringLiteral("Укажите имя, email и пароль"));
                  const Session session =
                      accounts.signUp(body.get(u"email").toString(), body.get(u"name").toString(),
                                      password.toString(), body.get(u"rememberMe").toBool(), address(req));
                  signedIn(res, 201, session);
              }));
    http.Post("/api/v1/auth/sign-in", guarded([=, this](const Request &req, Response &res) {
                  const json::Object body = bodyOf(req);
                  if (!body.get(u"email").isString() || !body.get(u"password").isString())
                      throw ApiError(400, QStringLiteral("Укажите email и пароль"));
                  const Session session =
                      accounts.signIn(body.get(u"email").toString(), body.get(u"password").toString(),
                                      body.get(u"rememberMe").toBool(), address(req));
                  signedIn(res, 200, session);
              }));
    http.Post("/api/v1/auth/sign-out", guarded([this](const Request &req, Response &res) {
                  accounts.signOut(sessionToken(req));
                  // A cookie is removed by setting it again with the same name and path, an empty
                  // value and Max-Age=0.
                  res.set_header("Set-Cookie",
                                 std::string(sessionCookie) + "=; HttpOnly; SameSite=Lax; Path=/; Max-Age=0");
                  sendJson(res, 200, json::Object{{u"ok", true}});
              }));
    // The answer is the same fixed object whenever the request is accepted, and says nothing about
    // what was done with it.
    http.Post("/api/auth/request-password-reset", guarded([=, this](const Request &req, Response &res) {
                  resets.request(bodyOf(req), address(req));
                  sendJson(res, 200, json::Object{{u"ok", true}});
              }));

    // Tagged with its version, so a client that holds it asks with If-None-Match and an unchanged
    // workspace costs one small answer.
    http.Get("/api/v1/workspace", guarded([=, this](const Request &req, Response &res) {
                 const Actor actor = actorOf(req);
                 if (req.has_header("If-None-Match")) {
                     // Asks for the tag alone, so the document is loaded only when the client's
                     // copy turns out to be different.
                     const QByteArray current = workspaces.currentEtag(actor);
                     if (etagMatches(req.get_header_value("If-None-Match"), current)) {
                         res.status = 304;
                         res.set_header("ETag", current.toStdString());
                         return;
                     }
                 }
                 const WorkspaceStore::Document document = workspaces.loadDocument(actor);
                 // The tag comes from the document just loaded, not from the earlier check, so it
                 // describes exactly the bytes sent even if a save fell between the two.
                 res.set_header("ETag", document.etag.toStdString());
                 sendJson(res, 200, document.bytes);
             }));
    // The body is streamed: it is kept only for a signed-in member and otherwise read and
    // dropped, so nobody else makes the server hold megabytes, and every refusal reaches the app
    // as an answer rather than a connection closed on a half-sent body.
    http.Put("/api/v1/workspace",
             [this](const Request &req, Response &res, const http::ContentReader &content) {
                 std::optional<Actor> actor;
                 std::optional<ApiError> refusal;
                 try {
                     actor = accounts.actorForToken(sessionToken(req));
                 } catch (const ApiError &error) {
                     // Kept instead of thrown, because an exception here would leave before the
                     // body has been read.
                     refusal = error;
                 }
                 std::string body;
                 content([&](const char *data, std::size_t size) {
                     if (actor)
                         body.append(data, size);
                     // Returning true asks for the next piece, also when nothing is being kept;
                     // stopping early would leave the rest of the body unread.
                     return true;
                 });
                 // The wrapper is built and called on the spot. The outer handler needs the
                 // content reader, which guarded() does not pass on, yet refusals and save errors
                 // should take the same JSON form as on other routes.
                 guarded([&](const Request &, Response &res) {
                     if (refusal)
                         throw *refusal;
                     const std::int64_t version = workspaces.save(*actor, parseObject(body));
                     // Gives the client the tag of what it has just saved, so its next conditional
                     // read can be answered with 304. The tag depends on the read-only flag as
                     // well as on the version.
                     res.set_header("ETag", WorkspaceStore::etagOf(version, actor->readOnly()).toStdString());
                     sendJson(res, 200, json::Object{{u"version", version}});
                 })(req, res);
             });

    http.Get("/api/team", guarded([=, this](const Request &req, Response &res) {
                 sendJson(res, 200, team.load(actorOf(req)));
             }));
    http.Post("/api/team/invitations", guarded([=, this](const Request &req, Response &res) {
                  // The actor is resolved in a statement of its own because C++ does not fix the
                  // order in which arguments are evaluated. Inside one call, a visitor without a
                  // session who sent a broken body could hear about the body first. The other
                  // changing routes below keep the same order.
                  const Actor actor = actorOf(req);
                  sendJson(res, 201, team.invite(actor, bodyOf(req)));
              }));
    http.Post("/api/team/locations", guarded([=, this](const Request &req, Response &res) {
                  const Actor actor = actorOf(req);
                  sendJson(res, 201, team.createBranch(actor, bodyOf(req)));
              }));
    http.Patch(R"(/api/team/locations/([^/]+))", guarded([=, this](const Request &req, Response &res) {
                   const Actor actor = actorOf(req);
                   sendJson(res, 200, team.updateBranch(actor, match(req, 1), bodyOf(req)));
               }));
    http.Patch(R"(/api/team/members/([^/]+))", guarded([=, this](const Request &req, Response &res) {
                   const Actor actor = actorOf(req);
                   sendJson(res, 200, team.updateMember(actor, match(req, 1), bodyOf(req)));
               }));

    http.Get("/api/appointments", guarded([=, this](const Request &req, Response &res) {
                 sendJson(res, 200, booking.list(actorOf(req)));
             }));
    // The same address without an id acts on the whole list; the pattern below needs at least one
    // character after the slash, so the two cannot both match.
    http.Patch("/api/appointments", guarded([=, this](const Request &req, Response &res) {
                   const Actor actor = actorOf(req);
                   booking.markAllRead(actor, bodyOf(req));
                   sendJson(res, 200, json::Object{{u"ok", true}});
               }));
    http.Patch(R"(/api/appointments/([^/]+))", guarded([=, this](const Request &req, Response &res) {
                   const Actor actor = actorOf(req);
                   sendJson(res, 200, booking.update(actor, match(req, 1), bodyOf(req)));
               }));
    // The public pair of routes takes the organization from the path instead of a session, and
    // passes the client's address on for rate limiting.
    http.Get(R"(/api/public/([^/]+)/booking)", guarded([=, this](const Request &req, Response &res) {
                 sendJson(res, 200, booking.publicForm(match(req, 1), address(req)));
             }));
    http.Post(R"(/api/public/([^/]+)/appointments)", guarded([=, this](const Request &req, Response &res) {
                  sendJson(res, 201, booking.createPublic(match(req, 1), bodyOf(req), address(req)));
              }));

    if (updates) {
        http.Get("/api/v1/updates/manifest.json", [this](const Request &req, Response &res) {
            const UpdatePublisher::Answer answer = updates->manifest();
            // Only a 500 is logged with its cause; the client gets the general text for the
            // status, without the details.
            if (answer.status == 500)
                logLine(QStringLiteral("cannot publish the update manifest: ") + answer.problem);
            if (answer.status != 200) {
                sendError(res, answer.status, defaultMessage(answer.status));
                return;
            }
            res.set_header("Cache-Control", "no-store");
            sendJson(res, 200, answer.body);
        });
        // The front has decoded the path: a name holding "/" never matches, and only files that
        // releases.json names are served.
        http.Get(R"(/api/v1/updates/files/([^/]+))", [this, match](const Request &req, Response &res) {
            const std::optional<QString> path = updates->publishedFile(match(req, 1));
            // An unpublished name leaves the descriptor at -1, so it ends in the same 404 as a
            // file that cannot be opened.
            const int fd = path ? ::open(QFile::encodeName(*path).constData(), O_RDONLY | O_CLOEXEC) : -1;
            struct stat info {};
            if (fd < 0 || ::fstat(fd, &info) != 0) {
                if (fd >= 0)
                    ::close(fd);
                sendError(res, 404, defaultMessage(404));
                return;
            }
            // The provider runs after this handler has returned and may be copied with its
            // std::function, so the descriptor is shared and closed when the last copy goes. An
            // open descriptor also keeps reading the same file if its name is replaced during a
            // download.
            auto file = std::shared_ptr<int>(new int(fd), [](int *descriptor) {
                ::close(*descriptor);
                delete descriptor;
            });
            // Streamed from the file in pieces; the length is the file's at opening.
            res.set_content_provider(std::size_t(info.st_size), "application/octet-stream",
                                     [file](std::size_t offset, std::size_t length, http::DataSink &sink) {
                                         char buffer[256 * 1024];
                                         // pread takes its position from the offset argument and
                                         // needs no seek. Each call sends at most 262,144 bytes: a
                                         // 600,000-byte file takes at least three, the third with
                                         // the last 75,712 when the first two are full.
                                         const ssize_t read = ::pread(
                                             *file, buffer, std::min(length, sizeof buffer), off_t(offset));
                                         // Zero means the file has become shorter than the
                                         // promised length. Returning false ends the transfer, as
                                         // the missing bytes cannot be supplied.
                                         if (read <= 0)
                                             return false;
                                         return sink.write(buffer, std::size_t(read));
                                     });
        });
    }

    http.Get("/reset-password", guarded([this](const Request &req, Response &res) {
                 sendPage(res, resets.form(fromUtf8(req.get_param_value("token"))));
             }));
    http.Post("/reset-password", guarded([this](const Request &req, Response &res) {
                  // These pages post ordinary HTML forms, so the fields are read with formField()
                  // rather than as JSON. Their paths lie outside "/api/", where screen() does not
                  // ask for a JSON content type.
                  sendPage(res, resets.apply(formField(req.body, "token"), formField(req.body, "password"),
                                             formField(req.body, "confirmation")));
              }));
    http.Get("/invitation", guarded([this](const Request &req, Response &res) {
                 sendPage(res, invitations.form(fromUtf8(req.get_param_value("token"))));
             }));
    http.Post("/invitation", guarded([=, this](const Request &req, Response &res) {
                  sendPage(res, invitations.accept(formField(req.body, "token"), formField(req.body, "name"),
                                                   formField(req.body, "password"),
                                                   formField(req.body, "confirmation"), address(req)));
              }));
}

// The hooks are set and the routes registered before bind() can be called, so no request arrives
// at a half-configured server.
CrmServer::CrmServer(const ServerOptions &options)
    : d(std::make_unique<Private>(options))
{
    http::FrontLimits limits;
    limits.bodyBytes = largestWorkspaceBody(options);
    d->http.set_limits(limits);
    d->http.set_trusted_proxy(options.trustedProxy.toStdString());
    d->http.set_pre_routing_handler(
        [this](const Request &req, Response &res) { return d->screen(req, res); });
    d->http.set_error_handler([](const Request &, Response &res) {
        // A body already present is a specific message from a handler or from screen() and must
        // not be replaced by the general one.
        if (res.body.empty())
            sendError(res, res.status, defaultMessage(res.status));
    });
    d->http.set_exception_handler([](const Request &req, Response &res, std::exception_ptr thrown) {
        QString what = QStringLiteral("unknown exception");
        try {
            // Rethrowing is the way to look inside an exception_ptr. The text goes to the log
            // only; the client gets the general 500 message.
            std::rethrow_exception(thrown);
        } catch (const std::exception &error) {
            what = QString::fromUtf8(error.what());
        } catch (...) {
        }
        logLine(QStringLiteral("internal error in %1 %2: %3")
                    .arg(QString::fromStdString(req.method), fromUtf8(req.path), what));
        sendError(res, 500, defaultMessage(500));
    });
    d->http.set_logger([](const Request &req, const Response &res) {
        // The path only: a query may carry a reset token.
        logLine(QStringLiteral("%1 %2 %3 %4")
                    .arg(QString::fromStdString(req.remote_addr), QString::fromStdString(req.method),
                         fromUtf8(req.path))
                    .arg(res.status));
    });
    d->routes();
}

// Serving is told to stop before the members that handlers use are destroyed.
CrmServer::~CrmServer()
{
    stop();
}

// The port must be stored before the link bases are set, since linkBase() reads it. It is the one
// the front reports, and a result of zero or less counts as failure.
bool CrmServer::bind()
{
    const int port = d->http.bind(d->options.host.toStdString(), d->options.port);
    d->bound = port > 0;
    d->port = port;
    d->resets.setLinkBase(d->linkBase());
    d->invitations.setLinkBase(d->linkBase());
    return d->bound;
}

int CrmServer::port() const
{
    return d->port;
}

void CrmServer::run()
{
    if (d->bound)
        d->http.run();
}

void CrmServer::stop()
{
    d->http.stop();
}

// The reference is valid only as long as this server object exists.
Database &CrmServer::database()
{
    return d->database;
}

} // namespace crmserver
