#pragma once

#include "accounts.h"
#include "database.h"
#include "html_page.h"
#include "json.h"
#include "rate_limiter.h"

#include <QString>

#include <mutex>

namespace crmserver {

// Invitations and the one-time link that accepts one. Signing up never joins an organisation:
// only the link, which reaches the invited address, makes an account in the inviting one. This
// build sends no mail: the link is written to the log.
class Invitations {
public:
    Invitations(Database &database, Accounts &accounts)
        : m_database(database)
        , m_accounts(accounts)
    {}

    // This server's own address, once it is bound.
    void setLinkBase(const QString &linkBase);

    // Invites the checked e-mail with an offered role; inviting it again renews the link and
    // changes the role. The answer is the same whether or not the address has an account
    // elsewhere; only a member of the actor's own organisation is refused (409).
    // {"invitation": {"id", "email", "role", "createdAt"}}.
    json::Object invite(const Actor &actor, const QString &email, const QString &role);

    // The page of the link: a form for the new member's name and password.
    HtmlPage form(const QString &token);
    // Makes the account in the inviting organisation and spends the link.
    HtmlPage accept(const QString &token, const QString &name, const QString &password,
                    const QString &confirmation, const QString &clientAddress);

private:
    Database &m_database;
    Accounts &m_accounts;
    std::mutex m_linkBaseMutex;
    QString m_linkBase;
    // Bounds the log and the mail an organisation can make, and any probing through invitations.
    RateLimiter m_invitationsByOrganization{30, std::chrono::hours(1)};
};

} // namespace crmserver
