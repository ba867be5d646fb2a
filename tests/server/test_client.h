#pragma once

#include "json.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace httplib {
class Client;
}

// What a test needs of one HTTP answer.
struct Reply {
    int status = 0; // 0: no answer at all
    QByteArray body;
    QByteArray contentType;
    QByteArray setCookie;
    QByteArray etag;
    json::Value json() const;
    json::Object object() const { return json().toObject(); }
    QString message() const { return object().get(u"message").toString(); }
};

// The token of the newest invitation link the server logged for the e-mail; empty when none.
QString invitationToken(const QString &log, const QString &email);

// A plain HTTP client for the server's API, holding a session cookie like the app does.
class TestClient {
public:
    explicit TestClient(int port);
    ~TestClient();

    Reply get(const QString &path);
    // A GET with If-None-Match, as the app asks whether the workspace changed.
    Reply getIfNoneMatch(const QString &path, const QByteArray &etag);
    Reply send(const char *method, const QString &path, const json::Object &body);
    Reply sendRaw(const char *method, const QString &path, const QByteArray &body,
                  const char *contentType = "application/json");

    Reply signUp(const QString &email, const QString &name, const QString &password);
    Reply signIn(const QString &email, const QString &password, bool rememberMe = true);
    // PUT /api/v1/workspace with {"snapshot", "version"}, as the app saves.
    Reply saveWorkspace(const json::Object &snapshot, qint64 version);
    // Submits the form of an invitation link, as a browser does.
    Reply acceptInvitation(const QString &token, const QString &name, const QString &password);

    // name=value, as the app sends it back; empty when signed out.
    QByteArray cookie;

private:
    std::unique_ptr<httplib::Client> m_http;
};
