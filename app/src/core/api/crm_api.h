#pragma once

#include "api_exception.h"
#include "core/http/http_client.h"
#include "domain/workspace.h"
#include "json.h"
#include "network_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// The app's only client of the workspace server.
//
// Every call is a coroutine on the UI thread. Failures arrive as exceptions: ApiException for a
// refused request or a malformed answer, NetworkError when the server could not be reached, and
// json::ParseError where a workspace answer is not JSON at all.
//
// The session cookie lives here, in memory only: the HTTP client keeps no cookies of its own, so
// nothing but this class decides which request carries it.
class CrmApi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created once by the app's entry")

public:
    // One trailing "/" of the base URL is removed; nothing is sent.
    explicit CrmApi(const QString &baseUrl, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }
    // The session cookie as name=value, absent when signed out.
    std::optional<QString> cookie() const { return m_cookie; }
    // The HTTP client, for its time limits.
    http::Client *transport() const { return m_http; }

    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signUp(QString email, QString name, QString password);
    // Ends the session on this client whatever the server answers.
    QCoro::Task<> signOut();
    QCoro::Task<> requestPasswordReset(QString email);

    QCoro::Task<Workspace> loadWorkspace();
    // A workspace answer and the tag the server gave its version (its "ETag"; empty when it
    // sends none). The workspace is absent when `etag` was given and the server answered that
    // nothing changed since (304), which costs no reading at all.
    struct WorkspaceFetch {
        std::optional<Workspace> workspace;
        QByteArray etag;
    };
    QCoro::Task<WorkspaceFetch> fetchWorkspace(QByteArray etag);
    // Returns the version the server gave the saved snapshot.
    QCoro::Task<qint64> saveWorkspace(json::Object snapshot, qint64 version);
    // The same, with the tag of the saved version, so the page need not fetch its own save back.
    struct SavedWorkspace {
        qint64 version = 0;
        QByteArray etag;
    };
    QCoro::Task<SavedWorkspace> saveWorkspaceTagged(json::Object snapshot, qint64 version);

    QCoro::Task<json::Object> loadTeam();
    QCoro::Task<> inviteTeamMember(QString email, QString role);
    QCoro::Task<> createLocation(QString name, QString address, QString phone, QString workHours);
    QCoro::Task<> updateLocation(json::Object changes, QString id);
    QCoro::Task<> updateTeamMember(json::Object changes, QString id);

    QCoro::Task<QList<json::Object>> loadAppointments();
    QCoro::Task<> markAppointmentsRead();
    QCoro::Task<> updateAppointment(QString id, QString status);

private:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    QUrl uri(const QString &path) const;
    Headers headers(bool json = false) const;

    QString m_baseUrl;
    http::Client *m_http;
    std::optional<QString> m_cookie;
};
