#include "crm_api.h"

#include <QCoroFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;
using Response = http::Response;

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Sends one request and waits for the whole response, redirects followed by the client's rules
// (the cookie stays with its origin, a body never leaves it). Every failure of the exchange is
// the transport's, whatever status came before it.
QCoro::Task<Response> send(http::Client *client, QByteArray method, QUrl url, Headers headers,
                           std::optional<QByteArray> body)
{
    http::Request request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    Response response = co_await client->send(std::move(request));
    if (response.failure)
        throw *response.failure;
    co_return response;
}

// The body as UTF-8 for the JSON reader. "application/json" without a charset is UTF-8 as it
// stands; a named charset that the platform knows is decoded; anything else is read as Latin-1.
// A body that is not valid in its charset is reported like one that is not JSON.
QByteArray bodyAsUtf8(const Response &response)
{
    const QList<QByteArray> parts = response.header("content-type").split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || !sameName(parameter.left(equals).trimmed(), "charset"))
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        charset = value;
        break;
    }
    if (charset) {
        QStringDecoder decoder(charset->constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(response.body);
            if (decoder.hasError())
                throw json::ParseError("response body is not valid " + charset->toStdString());
            return text.toUtf8();
        }
    } else if (mediaType == "application/json") {
        return response.body;
    }
    return QString::fromLatin1(response.body).toUtf8();
}

json::Value parseBody(const Response &response)
{
    return json::parse(bodyAsUtf8(response));
}

// The server's own message when its error body offers one in a known form, else the fallback.
QString failureMessage(const Response &response, const QString &fallbackMessage)
{
    json::Value decoded;
    try {
        decoded = parseBody(response);
    } catch (const FormatError &) {
        return fallbackMessage;
    }
    if (!decoded.isObject())
        return fallbackMessage;
    const json::Object body = decoded.toObject();
    const json::Value &message = body[u"message"];
    if (message.isString())
        return message.toString();
    if (!message.isNull())
        return fallbackMessage;
    const json::Value &error = body[u"error"];
    if (error.isObject()) {
        const json::Value &inner = error.toObject()[u"message"];
        return inner.isString() ? inner.toString() : fallbackMessage;
    }
    if (error.isString())
        return error.toString();
    return fallbackMessage;
}

void ensureSuccess(const Response &response, const QString &fallbackMessage)
{
    if (response.status >= 200 && response.status <= 299)
        return;
    throw ApiException(failureMessage(response, fallbackMessage), response.status);
}

json::Object decodeObject(const Response &response)
{
    json::Value decoded;
    try {
        decoded = parseBody(response);
    } catch (const FormatError &) {
        throw ApiException::malformedResponse();
    }
    if (!decoded.isObject())
        throw ApiException::malformedResponse();
    return decoded.toObject();
}

// The name=value of the first cookie the response sets; nothing when it sets none.
std::optional<QString> cookieOf(const Response &response)
{
    const QByteArray first = response.header("set-cookie");
    if (first.isEmpty())
        return std::nullopt;
    const qsizetype semicolon = first.indexOf(';');
    const QByteArray pair = (semicolon < 0 ? first : first.left(semicolon)).trimmed();
    if (pair.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(pair);
}

QByteArray bodyOf(const json::Object &object)
{
    return json::serialize(object);
}

// An id as one path segment: everything but letters, digits and - _ . ! ~ * ' ( ) as %XX of
// its UTF-8 bytes. "." and ".." would be resolved away by the HTTP client (even as %2E) and
// aim the request at another resource, so such an id is refused before anything is sent.
QString encodedId(const QString &id)
{
    if (id == u"." || id == u"..")
        throw ApiException::malformedResponse();
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "!*'()"));
}

QString canceledText()
{
    return QStringLiteral("Operation canceled");
}

const Headers &anonymousHeaders()
{
    static const Headers headers{{"content-type", "application/json"}, {"accept", "application/json"}};
    return headers;
}

} // namespace

CrmApi::CrmApi(const QString &baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl)
    , m_http(new http::Client(this))
{}

QUrl CrmApi::uri(const QString &path) const
{
    return QUrl(m_baseUrl + path);
}

CrmApi::Headers CrmApi::headers(bool json) const
{
    Headers result{{"accept", "application/json"}};
    if (json)
        result.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
    if (m_cookie)
        result.append(std::pair<QByteArray, QByteArray>("cookie", m_cookie->toLatin1()));
    return result;
}

QCoro::Task<> CrmApi::signIn(QString email, QString password)
{
    const json::Object body{{u"email", email.trimmed()}, {u"password", password}, {u"rememberMe", true}};
    const Response response = co_await send(m_http, "POST", uri(QStringLiteral("/api/v1/auth/sign-in")),
                                            anonymousHeaders(), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось войти"));
    if (auto cookie = cookieOf(response))
        m_cookie = std::move(cookie);
}

QCoro::Task<> CrmApi::signUp(QString email, QString name, QString password)
{
    const json::Object body{{u"name", name.trimmed()}, {u"email", email.trimmed()}, {u"password", password}};
    const Response response = co_await send(m_http, "POST", uri(QStringLiteral("/api/v1/auth/sign-up")),
                                            anonymousHeaders(), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось создать аккаунт"));
    if (auto cookie = cookieOf(response))
        m_cookie = std::move(cookie);
}

QCoro::Task<> CrmApi::signOut()
{
    auto request =
        send(m_http, "POST", uri(QStringLiteral("/api/v1/auth/sign-out")), headers(), QByteArray());
    try {
        co_await request;
    } catch (...) {
        m_cookie.reset();
        throw;
    }
    // The server's answer does not matter: the session ends here either way.
    m_cookie.reset();
}

QCoro::Task<> CrmApi::requestPasswordReset(QString email)
{
    const json::Object body{{u"email", email.trimmed()},
                            {u"redirectTo", m_baseUrl + QStringLiteral("/reset-password")}};
    const Response response =
        co_await send(m_http, "POST", uri(QStringLiteral("/api/auth/request-password-reset")),
                      anonymousHeaders(), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось отправить письмо для восстановления"));
}

namespace {

struct ReadWorkspace {
    std::optional<Workspace> workspace;
    std::exception_ptr failure;
};

// The body of a workspace answer read as JSON and validated: a reader's error as it is, a
// document that is not a workspace as the malformed-response error. Runs on the thread pool, on
// a body no one else reads meanwhile; what it builds crosses back whole.
ReadWorkspace readWorkspace(const Response &response)
{
    try {
        const json::Value decoded = parseBody(response);
        if (!decoded.isObject())
            throw ApiException::malformedResponse();
        try {
            return {Workspace::fromJson(decoded.toObject()), {}};
        } catch (const FormatError &) {
            throw ApiException::malformedResponse();
        }
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

} // namespace

QCoro::Task<Workspace> CrmApi::loadWorkspace()
{
    WorkspaceFetch fetched = co_await fetchWorkspace(QByteArray());
    co_return std::move(*fetched.workspace);
}

QCoro::Task<CrmApi::WorkspaceFetch> CrmApi::fetchWorkspace(QByteArray etag)
{
    Headers requestHeaders = headers();
    if (!etag.isEmpty())
        requestHeaders.append({QByteArrayLiteral("if-none-match"), etag});
    Response response = co_await send(m_http, "GET", uri(QStringLiteral("/api/v1/workspace")),
                                      std::move(requestHeaders), std::nullopt);
    // Unchanged since the tagged version: nothing to read. Only an answer to a tag counts.
    if (response.status == 304 && !etag.isEmpty())
        co_return WorkspaceFetch{std::nullopt, etag};
    ensureSuccess(response, QStringLiteral("Не удалось загрузить заказы"));
    QByteArray answeredTag = response.header("etag");
    // A workspace of many thousand orders takes long to read: read on the thread pool, so that
    // the window keeps drawing meanwhile. Nothing of this object is touched there, and the body
    // goes with the work, to be freed there too.
    ReadWorkspace read = co_await QtConcurrent::run(readWorkspace, std::move(response));
    if (read.failure)
        std::rethrow_exception(read.failure);
    co_return WorkspaceFetch{std::move(*read.workspace), std::move(answeredTag)};
}

QCoro::Task<qint64> CrmApi::saveWorkspace(json::Object snapshot, qint64 version)
{
    const SavedWorkspace saved = co_await saveWorkspaceTagged(std::move(snapshot), version);
    co_return saved.version;
}

QCoro::Task<CrmApi::SavedWorkspace> CrmApi::saveWorkspaceTagged(json::Object snapshot, qint64 version)
{
    const json::Object body{{u"snapshot", snapshot}, {u"version", version}};
    // A workspace of many thousand orders takes long to write: written on the thread pool, so
    // that the window keeps drawing meanwhile.
    QPointer<CrmApi> self = this;
    QByteArray bytes = co_await QtConcurrent::run(bodyOf, body);
    // Freeing a written workspace takes a while too: this reference goes to the thread pool once
    // the request is done, and is the last one by then.
    const auto freeElsewhere = qScopeGuard([&bytes] {
        QThreadPool::globalInstance()->start([written = std::exchange(bytes, QByteArray())] {});
    });
    if (!self)
        throw NetworkError(QNetworkReply::OperationCanceledError, canceledText());
    const Response response =
        co_await send(m_http, "PUT", uri(QStringLiteral("/api/v1/workspace")), headers(true), bytes);
    ensureSuccess(response, QStringLiteral("Не удалось сохранить изменения"));
    const json::Value decoded = parseBody(response);
    const json::Value saved = decoded.toObject()[u"version"];
    if (!decoded.isObject() || !saved.isNumber())
        throw ApiException::malformedResponse();
    const QByteArray etag = response.header("etag");
    // Versions count from 1. A fractional version loses its fraction; what is left below 1, or
    // beyond what an integer holds, is not a version, and the next save must not be based on it.
    if (saved.isInt()) {
        if (saved.toInt() < 1)
            throw ApiException::malformedResponse();
        co_return SavedWorkspace{saved.toInt(), etag};
    }
    const double truncated = std::trunc(saved.toDouble());
    if (!(truncated >= 1 && truncated < 0x1p63))
        throw ApiException::malformedResponse();
    co_return SavedWorkspace{static_cast<qint64>(truncated), etag};
}

QCoro::Task<json::Object> CrmApi::loadTeam()
{
    const Response response =
        co_await send(m_http, "GET", uri(QStringLiteral("/api/team")), headers(), std::nullopt);
    ensureSuccess(response, QStringLiteral("Не удалось загрузить команду"));
    co_return decodeObject(response);
}

QCoro::Task<> CrmApi::inviteTeamMember(QString email, QString role)
{
    const json::Object body{{u"email", email.trimmed()}, {u"role", role}};
    const Response response = co_await send(m_http, "POST", uri(QStringLiteral("/api/team/invitations")),
                                            headers(true), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось отправить приглашение"));
}

QCoro::Task<> CrmApi::createLocation(QString name, QString address, QString phone, QString workHours)
{
    const json::Object body{{u"name", name.trimmed()},
                            {u"address", address.trimmed()},
                            {u"phone", phone.trimmed()},
                            {u"workHours", workHours.trimmed()}};
    const Response response = co_await send(m_http, "POST", uri(QStringLiteral("/api/team/locations")),
                                            headers(true), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось создать филиал"));
}

QCoro::Task<> CrmApi::updateLocation(json::Object changes, QString id)
{
    const Response response =
        co_await send(m_http, "PATCH", uri(QStringLiteral("/api/team/locations/") + encodedId(id)),
                      headers(true), bodyOf(changes));
    ensureSuccess(response, QStringLiteral("Не удалось обновить филиал"));
}

QCoro::Task<> CrmApi::updateTeamMember(json::Object changes, QString id)
{
    const Response response =
        co_await send(m_http, "PATCH", uri(QStringLiteral("/api/team/members/") + encodedId(id)),
                      headers(true), bodyOf(changes));
    ensureSuccess(response, QStringLiteral("Не удалось обновить сотрудника"));
}

QCoro::Task<QList<json::Object>> CrmApi::loadAppointments()
{
    const Response response =
        co_await send(m_http, "GET", uri(QStringLiteral("/api/appointments")), headers(), std::nullopt);
    ensureSuccess(response, QStringLiteral("Не удалось загрузить онлайн-записи"));
    const json::Value appointments = decodeObject(response)[u"appointments"];
    if (!appointments.isArray())
        throw ApiException::malformedResponse();
    QList<json::Object> result;
    result.reserve(appointments.toArray().size());
    for (const json::Value &appointment : appointments.toArray()) {
        if (!appointment.isObject())
            throw ApiException::malformedResponse();
        // Values are immutable, so sharing the element is as good as copying its top level.
        result.append(appointment.toObject());
    }
    co_return result;
}

QCoro::Task<> CrmApi::markAppointmentsRead()
{
    const json::Object body{{u"markAllRead", true}};
    const Response response =
        co_await send(m_http, "PATCH", uri(QStringLiteral("/api/appointments")), headers(true), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось отметить записи"));
}

QCoro::Task<> CrmApi::updateAppointment(QString id, QString status)
{
    const json::Object body{{u"status", status}, {u"isRead", true}};
    const Response response =
        co_await send(m_http, "PATCH", uri(QStringLiteral("/api/appointments/") + encodedId(id)),
                      headers(true), bodyOf(body));
    ensureSuccess(response, QStringLiteral("Не удалось обновить онлайн-запись"));
}
