#pragma once

#include "accounts.h"
#include "database.h"
#include "invitations.h"
#include "json.h"

namespace crmserver {

// Members, branches and invitations of the actor's organisation.
class Team {
public:
    Team(Database &database, Accounts &accounts, Invitations &invitations)
        : m_database(database)
        , m_accounts(accounts)
        , m_invitations(invitations)
    {}

    // {"organization", "members", "branches", "invitations", "actor"}.
    json::Object load(const Actor &actor);
    json::Object invite(const Actor &actor, const json::Object &body);
    json::Object createBranch(const Actor &actor, const json::Object &body);
    json::Object updateBranch(const Actor &actor, const QString &branchId, const json::Object &body);
    // A member changing their own sign-in e-mail sends "currentPassword" with it.
    json::Object updateMember(const Actor &actor, const QString &memberId, const json::Object &body);

private:
    Database &m_database;
    Accounts &m_accounts;
    Invitations &m_invitations;
};

} // namespace crmserver
