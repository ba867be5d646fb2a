#pragma once

#include "database.h"
#include "html_page.h"
#include "json.h"
#include "rate_limiter.h"

#include <QByteArray>
#include <QString>

#include <mutex>

namespace crmserver {

// Password reset by a one-time link. This build sends no mail: the link is written to the log.
class PasswordResets {
public:
    explicit PasswordResets(Database &database)
        : m_database(database)
    {}

    // This server's own address, once it is bound. Links never point anywhere a request names.
    void setLinkBase(const QString &linkBase);

    // Answers nothing either way, so nobody learns from it whether an account exists.
    void request(const json::Object &body, const QString &clientAddress);
    HtmlPage form(const QString &token);
    HtmlPage apply(const QString &token, const QString &password, const QString &confirmation);

private:
    QString accountForToken(Connection &connection, const QString &token);

    Database &m_database;
    std::mutex m_linkBaseMutex;
    QString m_linkBase;
    RateLimiter m_requestsByAddress{10, std::chrono::minutes(15)};
    RateLimiter m_linksByEmail{3, std::chrono::hours(1)};
};

} // namespace crmserver
