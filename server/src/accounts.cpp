/*
 * Registers accounts, checks passwords and turns a sign-in into a session that later requests
 * present as a token. signUp() and signIn() both pass the address limit, then write through
 * openSession(), which stores a digest of the token and hands the token itself back;
 * actorForToken() digests an incoming token to find the same row. Wrong passwords are counted per
 * e-mail in one limiter shared by signIn() and confirmPassword(). The slow password work is done
 * outside write transactions, and the free functions at the end run on a connection passed in by
 * their caller.
 */
#include "accounts.h"

#include "api_error.h"
#include "clock.h"
#include "roles.h"
#include "secrets.h"
#include "validation.h"
#include "workspace_store.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace crmserver {

namespace {

// Session lifetimes, used both for the row's expires_at and for maxAgeSeconds: 30 * 24 * 3600 =
// 2,592,000 seconds with rememberMe, 86,400 without.
constexpr int rememberedSeconds = 30 * 24 * 3600;
constexpr int browserSessionSeconds = 24 * 3600;

// One text for an unknown e-mail and for a wrong password, so the answer does not tell whether the
// address has an account.
const QString wrongCredentials = QStringLiteral("Неверный email или пароль");
const QString accessDisabled = QStringLiteral("Доступ к организации отключён. Обратитесь к администратору");
const QString currentPasswordMissing = QStringLiteral("Чтобы сменить email, введите текущий пароль");
const QString currentPasswordWrong = QStringLiteral("Текущий пароль указан неверно");
const QString tooManyAttempts =
    QStringLiteral("Слишком много попыток входа. Подождите несколько минут и попробуйте снова");

// The passwords of eight characters or more that lead every published list of leaked ones, and
// the Russian keyboard's own favourites. Compared without case.
const QSet<QString> &commonPasswords()
{
    // Entries must be in lower case: validatePassword() lowers its input before the lookup, so an
    // entry with a capital letter would never match.
    static const QSet<QString> passwords{
        u"12345678"_s,  u"123456789"_s,   u"1234567890"_s, u"0123456789"_s,    u"87654321"_s,
        u"11111111"_s,  u"00000000"_s,    u"88888888"_s,   u"12121212"_s,      u"11223344"_s,
        u"123123123"_s, u"12344321"_s,    u"1q2w3e4r"_s,   u"1q2w3e4r5t"_s,    u"q1w2e3r4"_s,
        u"1qaz2wsx"_s,  u"zaq12wsx"_s,    u"qwertyui"_s,   u"qwertyuiop"_s,    u"qwerty12"_s,
        u"qwerty123"_s, u"qwer1234"_s,    u"1234qwer"_s,   u"asdfghjk"_s,      u"asdfghjkl"_s,
        u"zxcvbnm1"_s,  u"abcd1234"_s,    u"abc12345"_s,   u"a1b2c3d4"_s,      u"password"_s,
        u"password1"_s, u"password123"_s, u"passw0rd"_s,   u"p@ssw0rd"_s,      u"iloveyou"_s,
        u"sunshine"_s,  u"princess"_s,    u"football"_s,   u"baseball"_s,      u"welcome1"_s,
        u"superman"_s,  u"trustno1"_s,    u"admin123"_s,   u"administrator"_s, u"letmein1"_s,
        u"gfhjkm123"_s, u"йцукенгш"_s,    u"йцукенгшщз"_s, u"пароль123"_s,     u"пароль12"_s,
    };
    return passwords;
}

// Checks the password against the stored hash (no hash: an unknown account, which takes as long)
// and counts the attempt; `refusal` is thrown for a wrong one.
void settle(AttemptLimiter::Attempt &attempt, const QString &hash, const QString &password,
            const ApiError &refusal)
{
    // The comma expression spends the time of a check and then yields false, so an empty hash can
    // never match.
    const bool matches =
        hash.isEmpty() ? (spendVerificationTime(password), false) : verifyPassword(hash, password);
    if (!matches) {
        attempt.failed();
        throw refusal;
    }
    attempt.succeeded();
}

} // namespace

bool Actor::readOnly() const
{
    return isReadOnlyRole(role);
}

void Accounts::validatePassword(const QString &password)
{
    // Counts code points, not UTF-16 units, so a character stored as a surrogate pair counts once.
    // The upper limit below counts UTF-8 bytes: 512 Cyrillic letters at two bytes each just fit.
    if (password.toUcs4().size() < 8)
        throw ApiError(400, QStringLiteral("Пароль должен содержать не менее 8 символов"));
    // Bounds the work of one hash; nobody types more.
    if (password.toUtf8().size() > 1024)
        throw ApiError(400, QStringLiteral("Пароль слишком длинный"));
    // Trimmed and lowered for this lookup alone: " Password1 " is refused as password1, but
    // signUp() hashes the password with its spaces and case intact.
    if (commonPasswords().contains(password.trimmed().toLower()))
        throw ApiError(400, QStringLiteral("Пароль слишком простой"));
}

void Accounts::guardAddress(const QString &clientAddress)
{
    // signUp() and signIn() draw on this same budget of 30 attempts per address in 5 minutes, and
    // successful ones count too.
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
    // The form is checked before the guard, so a mistyped one uses up none of the address's
    // attempts; the guard precedes hashPassword(), so an address past its limit causes no more
    // hashing.
    validatePassword(password);
    guardAddress(clientAddress);

    const QString key = emailKey(email);
    // Hashing is slow; it runs before the write lock is taken.
    const QString hash = hashPassword(password);

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    // Checked inside the write transaction, since two sign-ups for one address could otherwise
    // both find it free. A taken address leaves before commit().
    if (emailRegistered(*connection, key))
        throw ApiError(409, QStringLiteral("Пользователь с таким email уже зарегистрирован"));
    // Always an organisation of one's own: an invitation for the address is accepted only through
    // its link, which proves the address is the invited person's.
    const QString organizationId = foundOrganization(*connection, name);
    const Actor actor = insertAccount(*connection, email, name, hash, organizationId, role::owner);
    // Written in the same transaction, so the account and its first session are committed
    // together.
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
    // The slot is taken before anything is checked, so parallel guesses share the same five.
    std::optional<AttemptLimiter::Attempt> attempt = m_failuresByEmail.begin(key);
    if (!attempt)
        throw ApiError(429, tooManyAttempts);
    guardAddress(clientAddress);

    Actor actor;
    QString hash;
    bool active = false;
    {
        // The connection and the query end with this block, so neither is held during the slow
        // password check in settle().
        auto connection = m_database.connection();
        auto row =
            connection->query("SELECT a.id, a.email, a.password_hash, m.id, m.organization_id, m.role, "
                              "m.name, m.active FROM accounts a JOIN members m ON m.account_id = a.id "
                              "WHERE a.email_key = ?",
                              key);
        if (row.next()) {
            // Filled by position in the order of Actor's fields, not of the SELECT: the e-mail is
            // column 1 but comes last.
            actor = {row.text(0), row.text(3), row.text(4), row.text(5), row.text(6), row.text(1)};
            hash = row.text(2);
            active = row.integer(7) != 0;
        }
    }
    settle(*attempt, hash, password, ApiError(401, wrongCredentials));
    // Tested after settle(), so only someone with the right password learns that access is
    // disabled.
    if (!active)
        throw ApiError(403, accessDisabled);

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    // Housekeeping only: actorForToken() already ignores rows whose expires_at is not in the
    // future.
    connection->execute("DELETE FROM sessions WHERE expires_at <= ?", nowSeconds());
    Session session = openSession(*connection, actor, rememberMe);
    transaction.commit();
    return session;
}

void Accounts::confirmPassword(const Actor &actor, const QString &password)
{
    if (password.isEmpty())
        throw ApiError(400, currentPasswordMissing);
    // The key is built as in signIn(), so wrong guesses in both places add up against one limit of
    // five in 15 minutes.
    const QString key = emailKey(actor.email);
    std::optional<AttemptLimiter::Attempt> attempt = m_failuresByEmail.begin(key);
    if (!attempt)
        throw ApiError(429, tooManyAttempts);
    // Stays empty if the account no longer exists; settle() then refuses as for a wrong password.
    QString hash;
    {
        auto connection = m_database.connection();
        auto row = connection->query("SELECT password_hash FROM accounts WHERE id = ?", actor.accountId);
        if (row.next())
            hash = row.text(0);
    }
    settle(*attempt, hash, password, ApiError(403, currentPasswordWrong));
}

Session Accounts::openSession(Connection &connection, const Actor &actor, bool rememberMe)
{
    Session session;
    session.token = randomToken();
    session.persistent = rememberMe;
    session.maxAgeSeconds = rememberMe ? rememberedSeconds : browserSessionSeconds;
    session.actor = actor;
    // The table gets only the digest, so the token cannot be read back from it later. Using the
    // caller's connection makes the row part of the caller's transaction.
    connection.execute("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)",
                       tokenDigest(session.token), actor.accountId, nowSeconds() + session.maxAgeSeconds);
    return session;
}

void Accounts::signOut(const QString &token)
{
    // A malformed token is ignored and an unknown one matches no row, so signing out twice is not
    // refused.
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
    // Role and active flag are read from members on each call, so a changed role or a deactivation
    // applies to sessions already open.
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

bool emailRegistered(Connection &connection, const QString &emailKey)
{
    auto existing = connection.query("SELECT 1 FROM accounts WHERE email_key = ?", emailKey);
    return existing.next();
}

Actor insertAccount(Connection &connection, const QString &email, const QString &name,
                    const QString &passwordHash, const QString &organizationId, const QString &role)
{
    Actor actor;
    actor.accountId = newId(QStringLiteral("account"));
    actor.memberId = newId(QStringLiteral("member"));
    actor.organizationId = organizationId;
    actor.role = role;
    actor.name = name;
    actor.email = email;
    const QString now = nowIso();
    // The address is stored as given and again as emailKey(), the form signIn() looks up. The
    // account goes in before the membership that refers to it.
    connection.execute(
        "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES (?, ?, ?, ?, ?)",
        actor.accountId, email, emailKey(email), passwordHash, now);
    connection.execute(
        "INSERT INTO members (id, organization_id, account_id, name, phone, role, active, created_at) "
        "VALUES (?, ?, ?, ?, '', ?, 1, ?)",
        actor.memberId, organizationId, actor.accountId, name, role, now);
    return actor;
}

void replacePasswordHash(Connection &connection, const QString &accountId, const QString &hash)
{
    connection.execute("UPDATE accounts SET password_hash = ? WHERE id = ?", hash, accountId);
    // A token issued under the old password stops working along with it.
    endSessionsOf(connection, accountId);
}

void endSessionsOf(Connection &connection, const QString &accountId)
{
    // Includes the session behind the current request; a caller that wants to keep the member
    // signed in must open a new one afterwards.
    connection.execute("DELETE FROM sessions WHERE account_id = ?", accountId);
}

} // namespace crmserver
