/*
 * Serves the team screens of one organisation: it lists members, branches and invitations, and
 * changes them on behalf of an Actor. Each change checks the actor's rights first, then the
 * request body, and any refusal is thrown as an ApiError with its HTTP status. Rows are looked up
 * by the actor's organizationId together with their id, so an id from another organisation gets
 * the same 404 as one that does not exist. Edits run in a WriteTransaction and read the row back
 * before the commit, so the reply shows what was stored. Inviting is passed on to Invitations, and
 * the password check to Accounts.
 */
#include "team.h"

#include "api_error.h"
#include "clock.h"
#include "roles.h"
#include "secrets.h"
#include "validation.h"

namespace crmserver {

namespace {

const QString onlyManagers = QStringLiteral("Это могут делать только владелец и администратор");
const QString readOnlyRefusal = QStringLiteral("Ваша роль позволяет только просматривать данные");
const QString badRole = QStringLiteral("Выберите роль: администратор, менеджер, мастер или кассир");
const QString badEmail = QStringLiteral("Укажите корректный email");
const QString emailTaken = QStringLiteral("Пользователь с таким email уже зарегистрирован");

// Called before the body is read, so an actor without the right gets 403 whatever was sent, not a
// 400 about some field.
void requireTeamManager(const Actor &actor)
{
    if (!managesTeam(actor.role))
        throw ApiError(403, onlyManagers);
}

// memberObject reads these columns by position, so a new column belongs at the end, or the numbers
// there must change with it. The e-mail comes from the joined account, not from the member row.
// The trailing space lets callers append their WHERE clause.
const char *const memberColumns =
    "SELECT m.id, m.name, a.email, m.phone, m.role, m.active, m.created_at, m.account_id "
    "FROM members m JOIN accounts a ON a.id = m.account_id ";

json::Object memberObject(const Statement &row)
{
    return json::Object{{u"id", row.text(0)},       {u"name", row.text(1)}, {u"email", row.text(2)},
                        {u"phone", row.text(3)},    {u"role", row.text(4)}, {u"active", row.integer(5) != 0},
                        {u"createdAt", row.text(6)}};
}

// The order is fixed by branchObject, which reads the columns by number.
const char *const branchColumns =
    "SELECT id, name, address, phone, work_hours, active, created_at FROM branches ";

json::Object branchObject(const Statement &row)
{
    return json::Object{{u"id", row.text(0)},        {u"name", row.text(1)},
                        {u"address", row.text(2)},   {u"phone", row.text(3)},
                        {u"workHours", row.text(4)}, {u"active", row.integer(5) != 0},
                        {u"createdAt", row.text(6)}};
}

// Used both to build replies and as a check that the branch belongs to the organisation: it throws
// 404 when no row matches both ids.
json::Object branchById(Connection &connection, const QString &organizationId, const QString &id)
{
    auto row = connection.query(std::string(branchColumns) + "WHERE organization_id = ? AND id = ?",
                                organizationId, id);
    if (!row.next())
        throw ApiError(404, QStringLiteral("Филиал не найден"));
    return branchObject(row);
}

// Takes the caller's connection, so inside a transaction it sees the changes not yet committed.
json::Object memberById(Connection &connection, const QString &organizationId, const QString &id)
{
    auto row = connection.query(std::string(memberColumns) + "WHERE m.organization_id = ? AND m.id = ?",
                                organizationId, id);
    if (!row.next())
        throw ApiError(404, QStringLiteral("Сотрудник не найден"));
    return memberObject(row);
}

} // namespace

// There is no role check: read-only actors get the same lists, and the "actor" part of the reply
// tells the client which role it has and whether it may change anything.
json::Object Team::load(const Actor &actor)
{
    auto connection = m_database.connection();
    json::ArrayBuilder members;
    {
        // The comparison m.role = 'owner' yields 1 or 0, so sorting it descending puts the owner
        // first and the rest by age. The id settles equal times and keeps the order the same
        // between calls. The braces end each statement before the next query begins.
        auto row = connection->query(
            std::string(memberColumns) +
                "WHERE m.organization_id = ? ORDER BY m.role = 'owner' DESC, m.created_at, m.id",
            actor.organizationId);
        while (row.next())
            members.append(memberObject(row));
    }
    json::ArrayBuilder branches;
    {
        auto row = connection->query(std::string(branchColumns) +
                                         "WHERE organization_id = ? ORDER BY created_at, id",
                                     actor.organizationId);
        while (row.next())
            branches.append(branchObject(row));
    }
    json::ArrayBuilder invitations;
    {
        // Newest first, unlike the members and branches, which run from oldest to newest.
        auto row =
            connection->query("SELECT id, email, role, created_at FROM invitations WHERE organization_id = ? "
                              "ORDER BY created_at DESC, id",
                              actor.organizationId);
        while (row.next())
            invitations.append(json::Object{{u"id", row.text(0)},
                                            {u"email", row.text(1)},
                                            {u"role", row.text(2)},
                                            {u"createdAt", row.text(3)}});
    }
    return json::Object{{u"organization", json::Object{{u"id", actor.organizationId}}},
                        {u"members", members.build()},
                        {u"branches", branches.build()},
                        {u"invitations", invitations.build()},
                        {u"actor", json::Object{{u"memberId", actor.memberId},
                                                {u"role", actor.role},
                                                {u"readOnly", actor.readOnly()}}}};
}

json::Object Team::invite(const Actor &actor, const json::Object &body)
{
    requireTeamManager(actor);
    const QString email = requiredText(body, u"email", 254, badEmail);
    if (!isValidEmail(email))
        throw ApiError(400, badEmail);
    // Two steps with the same message: the text must be present and at most 40 long, then it must
    // be one of the roles on offer.
    const QString roleKey = requiredText(body, u"role", 40, badRole);
    if (!isOfferedRole(roleKey))
        throw ApiError(400, badRole);

    return m_invitations.invite(actor, email, roleKey);
}

json::Object Team::createBranch(const Actor &actor, const json::Object &body)
{
    // All fields are validated before a connection is taken, so bad input does not reach the
    // database.
    requireTeamManager(actor);
    const QString name = requiredText(body, u"name", 200, QStringLiteral("Укажите название филиала"));
    const QString address = optionalText(body, u"address", 500, QStringLiteral("Адрес указан неверно"));
    const QString phone = optionalText(body, u"phone", 60, QStringLiteral("Телефон указан неверно"));
    const QString workHours =
        optionalText(body, u"workHours", 200, QStringLiteral("Режим работы указан неверно"));

    const QString id = newId(QStringLiteral("branch"));
    auto connection = m_database.connection();
    // A new branch starts active: the literal 1 is the active column, and a value for it in the
    // body is ignored here.
    connection->execute(
        "INSERT INTO branches (id, organization_id, name, address, phone, work_hours, active, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
        id, actor.organizationId, name, address, phone, workHours, nowIso());
    return json::Object{{u"branch", branchById(*connection, actor.organizationId, id)}};
}

// Changes just the fields the body contains and leaves the others as they are. A bad value in a
// later field throws before the commit, so the updates already made for earlier fields are not
// committed on their own.
json::Object Team::updateBranch(const Actor &actor, const QString &branchId, const json::Object &body)
{
    requireTeamManager(actor);
    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    // The result is dropped; the call is here for its 404. The UPDATE statements below filter by
    // id alone, so this lookup is what ties the branch to the actor's organisation and must stay
    // ahead of them, inside the transaction.
    branchById(*connection, actor.organizationId, branchId);
    struct Field {
        QStringView key;
        const char *column;
        int maxLength;
        QString message;
        bool required;
    };
    // Connects each JSON key to its column, length limit, error text and rule; a further text
    // field needs one more row. The key and the column can differ, as with workHours and
    // work_hours.
    const Field fields[] = {
        {u"name", "name", 200, QStringLiteral("Укажите название филиала"), true},
        {u"address", "address", 500, QStringLiteral("Адрес указан неверно"), false},
        {u"phone", "phone", 60, QStringLiteral("Телефон указан неверно"), false},
        {u"workHours", "work_hours", 200, QStringLiteral("Режим работы указан неверно"), false},
    };
    for (const Field &field : fields) {
        if (!body.contains(field.key))
            continue;
        const QString value = field.required ? requiredText(body, field.key, field.maxLength, field.message)
                                             : optionalText(body, field.key, field.maxLength, field.message);
        // Column names come from the table above, never from the request.
        connection->execute(std::string("UPDATE branches SET ") + field.column + " = ? WHERE id = ?", value,
                            branchId);
    }
    // Tests whether a value was given, not whether it is true: "active": false enters the branch
    // and stores 0.
    if (auto active =
            optionalBool(body, u"active", QStringLiteral("Некорректное значение активности филиала")))
        connection->execute("UPDATE branches SET active = ? WHERE id = ?", *active, branchId);
    json::Object branch = branchById(*connection, actor.organizationId, branchId);
    transaction.commit();
    return json::Object{{u"branch", branch}};
}

// Members may edit their own name, phone and e-mail; those who manage the team may edit others'
// names and phones, and also their role and access. Which rule applies depends on self and on the
// target's stored role, so the target is read first and all checks on it happen inside the
// transaction.
json::Object Team::updateMember(const Actor &actor, const QString &memberId, const json::Object &body)
{
    // Comes before everything else, so a read-only member cannot change even their own name.
    if (actor.readOnly())
        throw ApiError(403, readOnlyRefusal);
    const bool self = memberId == actor.memberId;
    // A session cookie alone must not move the sign-in name (and with it the password resets) to
    // another address. Checked before the write lock: a password hash takes a while to verify.
    const json::Value &newEmail = body.get(u"email");
    // Only a real change of address asks for the password: a form that sends the current e-mail
    // back along with a new phone passes without it. A password that is missing or not a string is
    // checked as an empty one.
    if (self && newEmail.isString() && emailKey(newEmail.toString()) != emailKey(actor.email)) {
        const json::Value &password = body.get(u"currentPassword");
        m_accounts.confirmPassword(actor, password.isString() ? password.toString() : QString());
    }
    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    // Read under the same transaction as the updates, so the role and e-mail the checks rely on
    // are those of the row being changed.
    QString targetRole;
    QString targetAccount;
    QString targetEmailKey;
    {
        auto row = connection->query(
            "SELECT m.role, m.account_id, a.email_key FROM members m "
            "JOIN accounts a ON a.id = m.account_id WHERE m.organization_id = ? AND m.id = ?",
            actor.organizationId, memberId);
        if (!row.next())
            throw ApiError(404, QStringLiteral("Сотрудник не найден"));
        targetRole = row.text(0);
        targetAccount = row.text(1);
        targetEmailKey = row.text(2);
    }
    // Follows the lookup, so an id not found in the organisation gives 404 even to someone who
    // could not have edited it.
    if (!self && !managesTeam(actor.role))
        throw ApiError(403,
                       QStringLiteral("Изменять данные сотрудников могут только владелец и администратор"));

    // The presence of the key is enough, even if the value equals the stored one. The actor must
    // manage the team, the target must not be the owner, and it must not be the actor, so an admin
    // cannot lock themselves out or change their own role.
    const bool changesAccess = body.contains(u"role") || body.contains(u"active");
    if (changesAccess) {
        requireTeamManager(actor);
        if (targetRole == role::owner)
            throw ApiError(403, QStringLiteral("Роль и доступ владельца изменить нельзя"));
        if (self)
            throw ApiError(403, QStringLiteral("Нельзя изменить собственную роль или доступ"));
    }

    if (body.contains(u"name")) {
        const QString name = requiredText(body, u"name", 200, QStringLiteral("Укажите имя сотрудника"));
        connection->execute("UPDATE members SET name = ? WHERE id = ?", name, memberId);
    }
    if (body.contains(u"phone")) {
        const QString phone = optionalText(body, u"phone", 60, QStringLiteral("Телефон указан неверно"));
        connection->execute("UPDATE members SET phone = ? WHERE id = ?", phone, memberId);
    }
    if (body.contains(u"email")) {
        const QString email = requiredText(body, u"email", 254, badEmail);
        if (!isValidEmail(email))
            throw ApiError(400, badEmail);
        // With an unchanged key the uniqueness check is skipped, as it would find the member's own
        // account and answer 409. This also lets a manager send the whole form back with the
        // e-mail as it was.
        if (emailKey(email) != targetEmailKey) {
            // The e-mail is the sign-in name and the address of password resets: letting someone
            // else change it would let them take the account over.
            if (!self)
                throw ApiError(403, QStringLiteral("Email сотрудника может изменить только он сам"));
            // Looks through the accounts of all organisations, since the address is a sign-in name
            // for the whole server.
            auto taken = connection->query("SELECT 1 FROM accounts WHERE email_key = ?", emailKey(email));
            if (taken.next())
                throw ApiError(409, emailTaken);
        }
        // The address and its key are written together, so the lookup above keeps matching what is
        // stored. The row is the account's, not the member's.
        connection->execute("UPDATE accounts SET email = ?, email_key = ? WHERE id = ?", email,
                            emailKey(email), targetAccount);
    }
    if (body.contains(u"role")) {
        const QString roleKey = requiredText(body, u"role", 40, badRole);
        if (!isOfferedRole(roleKey))
            throw ApiError(400, badRole);
        connection->execute("UPDATE members SET role = ? WHERE id = ?", roleKey, memberId);
    }
    if (auto active =
            optionalBool(body, u"active", QStringLiteral("Некорректное значение доступа сотрудника"))) {
        // Turning access off also ends the account's sessions, on the same connection and before
        // the commit, so both belong to one transaction. Turning it on leaves sessions alone.
        connection->execute("UPDATE members SET active = ? WHERE id = ?", *active, memberId);
        if (!*active)
            endSessionsOf(*connection, targetAccount);
    }
    // Read before the commit but after every update, so the reply includes them all.
    json::Object member = memberById(*connection, actor.organizationId, memberId);
    transaction.commit();
    return json::Object{{u"member", member}};
}

} // namespace crmserver
