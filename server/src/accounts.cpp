#include "accounts.h"

#include "api_error.h"
#include "clock.h"
#include "roles.h"
#include "secrets.h"
#include "validation.h"
#include "workspace_store.h"

namespace crmserver {

namespace {

constexpr int rememberedSeconds = 30 * 24 * 3600;
constexpr int browserSessionSeconds = 24 * 3600;

const QString wrongCredentials = QStringLiteral("Неверный email или пароль");
const QString accessDisabled = QStringLiteral("Доступ к организации отключён. Обратитесь к администратору");
const QString tooManyAttempts =
    QStringLiteral("Слишком много попыток входа. Подождите несколько минут и попробуйте снова");

} // namespace

bool Actor::readOnly() const
{
    return isReadOnlyRole(role);
}

void Accounts::validatePassword(const QString &password)
{
    if (password.toUcs4().size() < 8)
        throw ApiError(400, QStringLiteral("Пароль должен содержать не менее 8 символов"));
    // Bounds the work of one hash; nobody types more.
    if (password.toUtf8().size() > 1024)
        throw ApiError(400, QStringLiteral("Пароль слишком длинный"));
}

void Accounts::guardAddress(const QString &clientAddress)
{
    if (!m_attemptsByAddress.tryAcquire(clientAddress))
        throw ApiError(429, tooManyAttempts);
}

Session Accounts::signUp(const QString &rawEmail, const QString &rawName, const QString &password,
                         bool rememberMe, const QString &clientAddress)
{
    const QString email = rawEmail.trimmed();
    const QString name = rawName.trimmed();
    if (!isValidEmail(email))
        throw ApiError(400, QStringLiteral("Укажите корректный email"));
    if (name.isEmpty() || name.size() > 200)
        throw ApiError(400, QStringLiteral("Укажите ваше имя"));
    validatePassword(password);
    guardAddress(clientAddress);

    const QString key = emailKey(email);
    // Hashing is slow; it runs before the write lock is taken.
    const QString hash = hashPassword(password);

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    {
        auto existing = connection->query("SELECT 1 FROM accounts WHERE email_key = ?", key);
        if (existing.next())
            throw ApiError(409, QStringLiteral("Пользователь с таким email уже зарегистрирован"));
    }

    Actor actor;
    actor.accountId = newId(QStringLiteral("account"));
    actor.memberId = newId(QStringLiteral("member"));
    actor.name = name;
    actor.email = email;
    const QString now = nowIso();
    connection->execute(
        "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES (?, ?, ?, ?, ?)",
        actor.accountId, email, key, hash, now);

    auto invitation = connection->query(
        "SELECT organization_id, role FROM invitations WHERE email_key = ? ORDER BY created_at DESC LIMIT 1",
        key);
    if (invitation.next()) {
        actor.organizationId = invitation.text(0);
        actor.role = invitation.text(1);
        // One account belongs to one organisation, so no other invitation can be accepted later.
        connection->execute("DELETE FROM invitations WHERE email_key = ?", key);
    } else {
        actor.organizationId = foundOrganization(*connection, name);
        actor.role = role::owner;
    }
    connection->execute(
        "INSERT INTO members (id, organization_id, account_id, name, phone, role, active, created_at) "
        "VALUES (?, ?, ?, ?, '', ?, 1, ?)",
        actor.memberId, actor.organizationId, actor.accountId, name, actor.role, now);
    Session session = openSession(*connection, actor, rememberMe);
    transaction.commit();
    return session;
}

Session Accounts::signIn(const QString &rawEmail, const QString &password, bool rememberMe,
                         const QString &clientAddress)
{
    const QString key = emailKey(rawEmail);
    if (key.isEmpty() || password.isEmpty())
        throw ApiError(400, QStringLiteral("Укажите email и пароль"));
    if (m_failuresByEmail.exhausted(key))
        throw ApiError(429, tooManyAttempts);
    guardAddress(clientAddress);

    Actor actor;
    QString hash;
    bool active = false;
    {
        auto connection = m_database.connection();
        auto row =
            connection->query("SELECT a.id, a.email, a.password_hash, m.id, m.organization_id, m.role, "
                              "m.name, m.active FROM accounts a JOIN members m ON m.account_id = a.id "
                              "WHERE a.email_key = ?",
                              key);
        if (row.next()) {
            actor = {row.text(0), row.text(3), row.text(4), row.text(5), row.text(6), row.text(1)};
            hash = row.text(2);
            active = row.integer(7) != 0;
        }
    }
    const bool matches =
        hash.isEmpty() ? (spendVerificationTime(password), false) : verifyPassword(hash, password);
    if (!matches) {
        m_failuresByEmail.record(key);
        throw ApiError(401, wrongCredentials);
    }
    m_failuresByEmail.clear(key);
    if (!active)
        throw ApiError(403, accessDisabled);

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    connection->execute("DELETE FROM sessions WHERE expires_at <= ?", nowSeconds());
    Session session = openSession(*connection, actor, rememberMe);
    transaction.commit();
    return session;
}

Session Accounts::openSession(Connection &connection, const Actor &actor, bool rememberMe)
{
    Session session;
    session.token = randomToken();
    session.persistent = rememberMe;
    session.maxAgeSeconds = rememberMe ? rememberedSeconds : browserSessionSeconds;
    session.actor = actor;
    connection.execute("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)",
                       tokenDigest(session.token), actor.accountId, nowSeconds() + session.maxAgeSeconds);
    return session;
}

void Accounts::signOut(const QString &token)
{
    if (!isTokenShaped(token))
        return;
    auto connection = m_database.connection();
    connection->execute("DELETE FROM sessions WHERE token_hash = ?", tokenDigest(token));
}

Actor Accounts::actorForToken(const QString &token)
{
    if (!isTokenShaped(token))
        throw ApiError(401, QStringLiteral("Войдите в систему, чтобы продолжить"));
    auto connection = m_database.connection();
    auto row = connection->query("SELECT a.id, m.id, m.organization_id, m.role, m.name, a.email, m.active "
                                 "FROM sessions s JOIN accounts a ON a.id = s.account_id "
                                 "JOIN members m ON m.account_id = a.id "
                                 "WHERE s.token_hash = ? AND s.expires_at > ?",
                                 tokenDigest(token), nowSeconds());
    if (!row.next())
        throw ApiError(401, QStringLiteral("Сессия истекла. Войдите снова"));
    if (row.integer(6) == 0)
        throw ApiError(403, accessDisabled);
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
}

void replacePasswordHash(Connection &connection, const QString &accountId, const QString &hash)
{
    connection.execute("UPDATE accounts SET password_hash = ? WHERE id = ?", hash, accountId);
    endSessionsOf(connection, accountId);
}

void endSessionsOf(Connection &connection, const QString &accountId)
{
    connection.execute("DELETE FROM sessions WHERE account_id = ?", accountId);
}

} // namespace crmserver
