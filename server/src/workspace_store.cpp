/*
 * Keeps one JSON snapshot per organisation with a version number that a save must name correctly
 * to succeed. Founding an organisation writes the snapshot at version 1; loading wraps the stored
 * text without parsing it, and saving replaces the whole snapshot and raises the version by one.
 * Whoever writes a snapshot also writes its booking settings to a second, small table, so the two
 * agree. The constructor fills that table for workspaces without a row in it, before the store is
 * used.
 */
#include "workspace_store.h"

#include "api_error.h"
#include "clock.h"
#include "secrets.h"

#include <QStringList>

#include <cmath>

namespace crmserver {

namespace {

json::Object scheduleDay(int weekday, bool enabled, const char *start, const char *end)
{
    return json::Object{{u"weekday", weekday}, {u"enabled", enabled}, {u"start", start}, {u"end", end}};
}

// What the booking form record keeps of a snapshot: its "bookingSettings" as JSON text, or null.
void writeBookingForm(Connection &connection, const QString &organizationId, const json::Object &snapshot)
{
    // Inserts the first record or replaces an existing one, so founding, saving and the
    // constructor's catch-up can share this without asking whether a row is there.
    Statement upsert =
        connection.prepare("INSERT INTO booking_forms (organization_id, settings) VALUES (?, ?) "
                           "ON CONFLICT (organization_id) DO UPDATE SET settings = excluded.settings");
    upsert.bind(organizationId);
    // A snapshot without the key stores NULL instead of leaving the previous settings in place, so
    // removing them from the workspace removes them from the form too.
    if (snapshot.contains(u"bookingSettings"))
        upsert.bindBlob(json::serialize(snapshot.get(u"bookingSettings")));
    else
        upsert.bind(nullptr);
    upsert.run();
}

} // namespace

json::Object defaultBookingSettings(const QString &organizationName)
{
    // The id comes from the clock: 1700000000000 ms gives "service-1700000000000000".
    const QString serviceId = QStringLiteral("service-%1").arg(QDateTime::currentMSecsSinceEpoch() * 1000);
    const json::Object diagnostics{{u"id", serviceId},
                                   {u"name", u"Диагностика"},
                                   {u"durationMinutes", 30},
                                   {u"priceKopecks", 0},
                                   {u"active", true}};
    json::ArrayBuilder schedule;
    // The disabled day still carries hours and its own entry, so the schedule holds all seven
    // weekdays, 0 to 6.
    schedule.append(scheduleDay(0, false, "10:00", "19:00"));
    for (int weekday = 1; weekday <= 5; ++weekday)
        schedule.append(scheduleDay(weekday, true, "10:00", "19:00"));
    schedule.append(scheduleDay(6, true, "11:00", "17:00"));
    return json::Object{{u"enabled", false},
                        {u"title", QStringLiteral("Запись в %1").arg(organizationName)},
                        {u"description", u""},
                        {u"address", u""},
                        {u"phone", u""},
                        {u"slotIntervalMinutes", 30},
                        {u"horizonDays", 30},
                        {u"services", json::Array{diagnostics}},
                        {u"schedule", schedule.build()}};
}

json::Object newWorkspaceSnapshot(const QString &organizationName)
{
    const json::Object profile{{u"name", organizationName},
                               {u"tagline", u""},
                               {u"address", u""},
                               {u"phone", u""},
                               {u"workHours", u""}};
    return json::Object{
        {u"orders", json::Array()},       {u"organizationProfile", profile},
        {u"payments", json::Array()},     {u"cashboxes", json::Array()},
        {u"catalog", json::Array()},      {u"stockMovements", json::Array()},
        {u"spreadsheets", json::Array()}, {u"bookingSettings", defaultBookingSettings(organizationName)}};
}

QString foundOrganization(Connection &connection, const QString &name)
{
    return foundOrganization(connection, name, newWorkspaceSnapshot(name));
}

QString foundOrganization(Connection &connection, const QString &name, const json::Object &snapshot)
{
    // Three inserts on the caller's connection. No transaction is opened here, so they stand or
    // fall together only inside one that the caller holds.
    const QString id = newId(QStringLiteral("org"));
    const QString now = nowIso();
    connection.execute("INSERT INTO organizations (id, name, created_at) VALUES (?, ?, ?)", id, name, now);
    Statement insert = connection.prepare(
        "INSERT INTO workspaces (organization_id, version, snapshot, updated_at) VALUES (?, 1, ?, ?)");
    insert.bind(id).bindBlob(json::serialize(snapshot)).bind(now);
    insert.run();
    writeBookingForm(connection, id, snapshot);
    return id;
}

QString tooLargeMessage(std::int64_t limitBytes)
{
    // Four significant digits without trailing zeros: 20971520 bytes read as "20", 1572864 as
    // "1.5".
    return QStringLiteral("Слишком большой объём данных: рабочее пространство не может превышать %1 МБ")
        .arg(double(limitBytes) / (1024 * 1024), 0, 'g', 4);
}

QByteArray WorkspaceStore::etagOf(std::int64_t version, bool readOnly)
{
    // The quotes belong to the tag: version 7 gives "7" to an editor and "7-r" to a reader, so a
    // change of role alone changes the tag.
    return '"' + QByteArray::number(version) + (readOnly ? "-r\"" : "\"");
}

QByteArray WorkspaceStore::currentEtag(const Actor &actor)
{
    auto connection = m_database.connection();
    auto row =
        connection->query("SELECT version FROM workspaces WHERE organization_id = ?", actor.organizationId);
    if (!row.next())
        throw ApiError(404, QStringLiteral("Рабочее пространство не найдено"));
    return etagOf(row.integer(0), actor.readOnly());
}

WorkspaceStore::Document WorkspaceStore::loadDocument(const Actor &actor)
{
    auto connection = m_database.connection();
    auto row = connection->query("SELECT version, snapshot FROM workspaces WHERE organization_id = ?",
                                 actor.organizationId);
    if (!row.next())
        throw ApiError(404, QStringLiteral("Рабочее пространство не найдено"));
    // The stored bytes are already one serialized JSON object; they are not parsed again.
    QByteArray document = QByteArrayLiteral("{\"snapshot\":");
    document += row.blob(1);
    document += ",\"version\":" + QByteArray::number(row.integer(0));
    document += actor.readOnly() ? ",\"readOnly\":true}" : ",\"readOnly\":false}";
    // Tag and body are built from the same row, so a save running alongside cannot pair the tag of
    // one version with the bytes of another.
    return {document, etagOf(row.integer(0), actor.readOnly())};
}

std::int64_t WorkspaceStore::save(const Actor &actor, const json::Object &body)
{
    if (actor.readOnly())
        throw ApiError(403, QStringLiteral("Ваша роль позволяет только просматривать данные"));
    const json::Value &snapshot = body.get(u"snapshot");
    if (!snapshot.isObject())
        throw ApiError(400, QStringLiteral("Некорректный запрос: нет данных для сохранения"));
    const json::Value &versionValue = body.get(u"version");
    std::int64_t version = 0;
    // A whole number written as a double is accepted too: 7.0 becomes 7, while 7.5 is refused. The
    // 9e15 bound stays below 2^53, where a double still holds each integer exactly; it also keeps
    // infinity away from the cast, and NaN fails the comparison with itself.
    if (versionValue.isInt())
        version = versionValue.toInt();
    else if (versionValue.isDouble() && std::trunc(versionValue.toDouble()) == versionValue.toDouble() &&
             std::abs(versionValue.toDouble()) < 9e15)
        version = std::int64_t(versionValue.toDouble());
    else
        throw ApiError(400, QStringLiteral("Некорректный запрос: не указана версия данных"));

    auto connection = m_database.connection();
    // Used twice in one save: as a cheap look before the work, and again under the write lock,
    // where the answer is binding.
    auto currentVersion = [&] {
        auto row = connection->query("SELECT version FROM workspaces WHERE organization_id = ?",
                                     actor.organizationId);
        if (!row.next())
            throw ApiError(404, QStringLiteral("Рабочее пространство не найдено"));
        return row.integer(0);
    };
    const QString conflict = QStringLiteral(
        "Данные на сервере изменились, пока вы работали. Обновите данные и повторите изменения.");
    // A stale save is refused before the snapshot is serialized or the write lock taken, so
    // concurrent writers that lost the race cost little.
    if (currentVersion() != version)
        throw ApiError(409, conflict);
    const QByteArray bytes = json::serialize(snapshot);
    // A snapshot of exactly the limit still passes. The size is that of the serialized snapshot
    // alone, not of the request body around it.
    if (bytes.size() > m_snapshotLimitBytes)
        throw ApiError(413, tooLargeMessage(m_snapshotLimitBytes));

    WriteTransaction transaction(*connection);
    // Another save may have committed since the first look. If two clients both send version 5,
    // the first commits 6; the second gets the lock, reads 6 and is refused with 409 instead of
    // overwriting the first.
    const std::int64_t current = currentVersion();
    if (current != version)
        throw ApiError(409, conflict);
    Statement update = connection->prepare(
        "UPDATE workspaces SET version = ?, snapshot = ?, updated_at = ? WHERE organization_id = ?");
    update.bind(current + 1).bindBlob(bytes).bind(nowIso()).bind(actor.organizationId);
    update.run();
    // Inside the same transaction as the snapshot, so a reader of the form cannot see settings
    // from a different version.
    writeBookingForm(*connection, actor.organizationId, snapshot.toObject());
    transaction.commit();
    return current + 1;
}

WorkspaceStore::WorkspaceStore(Database &database, std::int64_t snapshotLimitBytes)
    : m_database(database)
    , m_snapshotLimitBytes(snapshotLimitBytes)
{
    auto connection = m_database.connection();
    // The ids are collected and the query closed before the first write, so no read cursor stays
    // open over the table being filled.
    QStringList missing;
    {
        auto row = connection->query("SELECT organization_id FROM workspaces WHERE organization_id NOT IN "
                                     "(SELECT organization_id FROM booking_forms)");
        while (row.next())
            missing.append(row.text(0));
    }
    // One workspace at a time: each is parsed once, here, and never again for the form.
    for (const QString &organizationId : missing) {
        WriteTransaction transaction(*connection);
        auto row =
            connection->query("SELECT snapshot FROM workspaces WHERE organization_id = ?", organizationId);
        // The list was read outside this transaction, so a workspace may be gone by now; there is
        // nothing to record for it then.
        if (!row.next())
            continue;
        const json::Object snapshot = json::parse(row.blob(0)).toObject();
        // A workspace without settings gets a row as well, holding NULL, so the query above does
        // not list it again at the next start.
        writeBookingForm(*connection, organizationId, snapshot);
        transaction.commit();
    }
}

json::Value WorkspaceStore::bookingSettings(Connection &connection, const QString &organizationId)
{
    auto row =
        connection.query("SELECT settings FROM booking_forms WHERE organization_id = ?", organizationId);
    // A missing record and a record holding NULL read the same: a null value.
    if (!row.next() || row.isNull(0))
        return {};
    return json::parse(row.blob(0));
}

} // namespace crmserver
