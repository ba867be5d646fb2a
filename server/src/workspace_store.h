#pragma once

#include "accounts.h"
#include "database.h"
#include "json.h"

#include <QByteArray>
#include <cstdint>

namespace crmserver {

// The snapshot of a new organisation: no orders yet, the profile named after its founder's
// choice, and booking settings that keep the public form closed until the owner opens it.
json::Object newWorkspaceSnapshot(const QString &organizationName);
json::Object defaultBookingSettings(const QString &organizationName);

// Creates the organisation and its workspace at version 1; returns the organisation's id.
QString foundOrganization(Connection &connection, const QString &name);
QString foundOrganization(Connection &connection, const QString &name, const json::Object &snapshot);

// The workspace document of each organisation under optimistic versioning.
class WorkspaceStore {
public:
    // Makes the booking form records that a database from before them lacks.
    WorkspaceStore(Database &database, std::int64_t snapshotLimitBytes);

    std::int64_t snapshotLimitBytes() const { return m_snapshotLimitBytes; }

    // {"snapshot", "version", "readOnly"} as JSON text, assembled around the stored bytes, and
    // the tag of what it holds (see etagOf).
    struct Document {
        QByteArray bytes;
        QByteArray etag;
    };
    Document loadDocument(const Actor &actor);
    // The tag the workspace answer of `actor` has now, read without the snapshot.
    QByteArray currentEtag(const Actor &actor);
    // The answer's "ETag": its version, and whether it is read-only for the one who asks, since
    // that is part of the answer too.
    static QByteArray etagOf(std::int64_t version, bool readOnly);
    // Stores the body's snapshot when its "version" is the current one; returns the new version.
    std::int64_t save(const Actor &actor, const json::Object &body);
    // The snapshot's "bookingSettings" as last saved, from its own small record, so the public
    // form never reads the whole workspace; null when the snapshot has none.
    json::Value bookingSettings(Connection &connection, const QString &organizationId);

private:
    Database &m_database;
    const std::int64_t m_snapshotLimitBytes;
};

QString tooLargeMessage(std::int64_t limitBytes);

} // namespace crmserver
