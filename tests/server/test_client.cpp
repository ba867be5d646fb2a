/*
 * Sends blocking HTTP requests to a server on the loopback address and turns the answers into
 * plain Reply values. Requests take their headers from headersWith(), which adds the cookie field
 * when it is set, and their results pass through toReply(). A successful signUp() or signIn()
 * fills that cookie, so it has to come before calls that need an account. invitationToken() stands
 * apart: it searches log text and sends nothing.
 */
#include "test_client.h"

#include <httplib.h>

#include <QRegularExpression>
#include <QUrl>

#include <csignal>

json::Value Reply::json() const
{
    try {
        return json::parse(body);
    } catch (const json::ParseError &) {
        // A body that is not JSON, such as an HTML page, must not throw out of message() or
        // object() in the middle of a test.
        return {};
    }
}

TestClient::TestClient(int port)
    : m_http(std::make_unique<httplib::Client>("127.0.0.1", port))
{
    // A server may close the connection before a large body is sent; that is an answer, not a crash.
    std::signal(SIGPIPE, SIG_IGN);
    m_http->set_read_timeout(120, 0);
    m_http->set_write_timeout(120, 0);
}

TestClient::~TestClient() = default;

namespace {

httplib::Headers headersWith(const QByteArray &cookie)
{
    httplib::Headers headers{{"Accept", "application/json"}};
    if (!cookie.isEmpty())
        headers.emplace("Cookie", cookie.toStdString());
    return headers;
}

Reply toReply(const httplib::Result &result)
{
    Reply reply;
    // No result means the exchange itself failed, for instance on a refused connection or a
    // timeout. Status stays 0, so a comparison with an expected status fails instead of an empty
    // result being read.
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = QByteArray::fromStdString(result->body);
    reply.contentType = QByteArray::fromStdString(result->get_header_value("Content-Type"));
    reply.setCookie = QByteArray::fromStdString(result->get_header_value("Set-Cookie"));
    reply.etag = QByteArray::fromStdString(result->get_header_value("ETag"));
    return reply;
}

} // namespace

Reply TestClient::get(const QString &path)
{
    return toReply(m_http->Get(path.toStdString(), headersWith(cookie)));
}

Reply TestClient::getIfNoneMatch(const QString &path, const QByteArray &etag)
{
    httplib::Headers headers = headersWith(cookie);
    // The tag goes out exactly as given, so pass Reply::etag unchanged, quotes included.
    headers.emplace("If-None-Match", etag.toStdString());
    return toReply(m_http->Get(path.toStdString(), headers));
}

Reply TestClient::send(const char *method, const QString &path, const json::Object &body)
{
    return sendRaw(method, path, json::serialize(body));
}

Reply TestClient::sendRaw(const char *method, const QString &path, const QByteArray &body,
                          const char *contentType)
{
    const std::string target = path.toStdString();
    const std::string text = body.toStdString();
    const httplib::Headers headers = headersWith(cookie);
    const std::string verb = method;
    // The verb is compared with its case; any other one, "GET" or "post" included, sends nothing
    // and returns status 0.
    if (verb == "POST")
        return toReply(m_http->Post(target, headers, text, contentType));
    if (verb == "PUT")
        return toReply(m_http->Put(target, headers, text, contentType));
    if (verb == "PATCH")
        return toReply(m_http->Patch(target, headers, text, contentType));
    if (verb == "DELETE")
        return toReply(m_http->Delete(target, headers, text, contentType));
    return {};
}

Reply TestClient::signUp(const QString &email, const QString &name, const QString &password)
{
    Reply reply = send("POST", QStringLiteral("/api/v1/auth/sign-up"),
                       json::Object{{u"name", name}, {u"email", email}, {u"password", password}});
    // Integer division accepts the whole 2xx range: 201 / 100 is 2, 409 / 100 is 4. Only the part
    // before the first ';' is sent back, so "sid=abc; Path=/; HttpOnly" is kept as "sid=abc".
    if (reply.status / 100 == 2 && !reply.setCookie.isEmpty())
        cookie = reply.setCookie.left(reply.setCookie.indexOf(';'));
    return reply;
}

Reply TestClient::signIn(const QString &email, const QString &password, bool rememberMe)
{
    Reply reply = send("POST", QStringLiteral("/api/v1/auth/sign-in"),
                       json::Object{{u"email", email}, {u"password", password}, {u"rememberMe", rememberMe}});
    // A refused sign-in leaves the earlier cookie in place, so the client goes on as whoever it
    // was before.
    if (reply.status / 100 == 2 && !reply.setCookie.isEmpty())
        cookie = reply.setCookie.left(reply.setCookie.indexOf(';'));
    return reply;
}

Reply TestClient::saveWorkspace(const json::Object &snapshot, qint64 version)
{
    return send("PUT", QStringLiteral("/api/v1/workspace"),
                json::Object{{u"snapshot", snapshot}, {u"version", version}});
}

Reply TestClient::acceptInvitation(const QString &token, const QString &name, const QString &password)
{
    // Unencoded, a '&' in a value would start a new field and a '+' would be read as a space. The
    // confirmation repeats the password; a test of differing ones has to call sendRaw() itself.
    const QByteArray form = "token=" + QUrl::toPercentEncoding(token) +
                            "&name=" + QUrl::toPercentEncoding(name) +
                            "&password=" + QUrl::toPercentEncoding(password) +
                            "&confirmation=" + QUrl::toPercentEncoding(password);
    return sendRaw("POST", QStringLiteral("/invitation"), form, "application/x-www-form-urlencoded");
}

QString invitationToken(const QString &log, const QString &email)
{
    // The dot does not match a line break, so the address and the token must stand on one log
    // line. Escaping keeps the dots of the address from matching other characters.
    const QRegularExpression link(
        QStringLiteral("invitation link for %1 .*/invitation\\?token=([0-9a-f]{64})")
            .arg(QRegularExpression::escape(email)),
        QRegularExpression::CaseInsensitiveOption);
    QString token;
    // Each match overwrites the one before, so of two links for the same address the later in the
    // log wins.
    for (auto it = link.globalMatch(log); it.hasNext();)
        token = it.next().captured(1);
    return token;
}
