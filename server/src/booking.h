#pragma once

#include "accounts.h"
#include "database.h"
#include "json.h"
#include "rate_limiter.h"
#include "workspace_store.h"

namespace crmserver {

// Online booking requests: the staff's list and changes, and the public form's endpoints.
class Booking {
public:
    Booking(Database &database, WorkspaceStore &workspaces)
        : m_database(database)
        , m_workspaces(workspaces)
    {}

    // {"appointments": [...]}, newest first.
    json::Object list(const Actor &actor);
    void markAllRead(const Actor &actor, const json::Object &body);
    json::Object update(const Actor &actor, const QString &appointmentId, const json::Object &body);

    // Without a session: what the public form shows, and a new request from it.
    json::Object publicForm(const QString &organizationId, const QString &clientAddress);
    json::Object createPublic(const QString &organizationId, const json::Object &body,
                              const QString &clientAddress);

private:
    json::Object openSettings(Connection &connection, const QString &organizationId);

    Database &m_database;
    WorkspaceStore &m_workspaces;
    RateLimiter m_publicByAddress{20, std::chrono::hours(1)};
    // A visitor opens the form a few times per booking; reads are counted apart from requests so
    // that looking does not use up booking.
    RateLimiter m_formReadsByAddress{60, std::chrono::hours(1)};
};

} // namespace crmserver
