/*
 * Turns an invitation into a membership: an admin's request stores a row and yields a link, and
 * the link's visitor sees a form and submits it to get an account. The link's token ties the steps
 * together; the table holds only its digest, and each step looks the row up again through it.
 * Showing the form changes nothing, while accepting creates the account and deletes the row in one
 * transaction. Refusals on the visitor's side come back as HTML pages with a status, those on the
 * inviting side as ApiError.
 */
#include "invitations.h"

#include "api_error.h"
#include "clock.h"
#include "log.h"
#include "secrets.h"
#include "validation.h"

#include <optional>

namespace crmserver {

namespace {

// 604800 seconds. The log line in invite() spells out "seven days", so change both together.
constexpr int linkLifetimeSeconds = 7 * 24 * 3600;

const QString pageTitle = QStringLiteral("Приглашение");

// An unknown role is returned as it is, so the result still needs escaping before it goes into
// HTML.
QString roleLabel(const QString &role)
{
    if (role == u"admin")
        return QStringLiteral("администратор");
    if (role == u"manager")
        return QStringLiteral("менеджер");
    if (role == u"technician")
        return QStringLiteral("мастер");
    if (role == u"cashier")
        return QStringLiteral("кассир");
    return role;
}

struct Pending {
    QString id;
    QString organizationId;
    QString organizationName;
    QString email;
    QString role;
};

// Hashes the token and looks for the digest. Malformed, unknown, used and expired tokens all give
// nullopt, so callers cannot tell them apart. The comparison is strict: a row whose expires_at
// equals the current second has already expired.
std::optional<Pending> pendingForToken(Connection &connection, const QString &token)
{
    if (!isTokenShaped(token))
        return std::nullopt;
    auto row = connection.query("SELECT i.id, i.organization_id, o.name, i.email, i.role FROM invitations i "
                                "JOIN organizations o ON o.id = i.organization_id "
                                "WHERE i.token_hash = ? AND i.expires_at > ?",
                                tokenDigest(token), nowSeconds());
    if (!row.next())
        return std::nullopt;
    // Filled by position: the order of the selected columns must match the order of the fields in
    // Pending.
    return Pending{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)};
}

HtmlPage expiredPage()
{
    return {400, messageDocument(pageTitle, QStringLiteral("Приглашение недействительно"),
                                 QStringLiteral("Ссылка-приглашение недействительна или устарела. Попросите "
                                                "администратора вашего сервиса пригласить вас снова."))};
}

// Only the owner of the address gets the link, so only they learn this.
HtmlPage registeredPage(const Pending &pending)
{
    return {409, messageDocument(
                     pageTitle, QStringLiteral("Этот email уже зарегистрирован"),
                     QStringLiteral("У %1 уже есть аккаунт, а аккаунт состоит только в одной организации, "
                                    "поэтому приглашение принять нельзя. Войдите в приложение со своим "
                                    "паролем или попросите пригласить другой email.")
                         .arg(pending.email))};
}

// Serves both the first view and the redisplay after a refused submission. The typed name is put
// back, the passwords are not, so the visitor enters those again.
HtmlPage formPage(int status, const QString &token, const Pending &pending, const QString &name,
                  const QString &error)
{
    // Both values go in through one arg() call, so a "%2" inside an organization's name is not
    // taken for the role's place. Escaping comes after the substitution and so covers the inserted
    // values too.
    QString body = QStringLiteral("<h1>Приглашение в команду</h1><p>") +
                   QStringLiteral("«%1» приглашает вас в команду, роль: %2.")
                       .arg(pending.organizationName, roleLabel(pending.role))
                       .toHtmlEscaped() +
                   QStringLiteral("</p><p class=\"note\">") +
                   QStringLiteral("Email для входа: %1").arg(pending.email).toHtmlEscaped() +
                   QStringLiteral("</p>");
    if (!error.isEmpty())
        body += QStringLiteral("<p class=\"error\">") + error.toHtmlEscaped() + QStringLiteral("</p>");
    // The token was checked to be 64 hex digits before it gets here, so it needs no escaping.
    body +=
        QStringLiteral("<form method=\"post\" action=\"/invitation\">"
                       "<input type=\"hidden\" name=\"token\" value=\"") +
        token +
        QStringLiteral("\"><label for=\"name\">Ваше имя</label>"
                       "<input id=\"name\" name=\"name\" autocomplete=\"name\" required value=\"") +
        name.toHtmlEscaped() +
        QStringLiteral("\"><label for=\"password\">Пароль (не менее 8 символов)</label>"
                       "<input id=\"password\" name=\"password\" type=\"password\" minlength=\"8\" "
                       "autocomplete=\"new-password\" required>"
                       "<label for=\"confirmation\">Повторите пароль</label>"
                       "<input id=\"confirmation\" name=\"confirmation\" type=\"password\" minlength=\"8\" "
                       "autocomplete=\"new-password\" required>"
                       "<button type=\"submit\">Принять приглашение</button></form>");
    return {status, htmlDocument(pageTitle, body)};
}

} // namespace

void Invitations::setLinkBase(const QString &linkBase)
{
    std::lock_guard lock(m_linkBaseMutex);
    m_linkBase = linkBase;
}

// Inviting the same address again from the same organization renews the existing invitation
// instead of adding a second one.
json::Object Invitations::invite(const Actor &actor, const QString &email, const QString &role)
{
    if (!m_invitationsByOrganization.tryAcquire(actor.organizationId))
        throw ApiError(429, QStringLiteral("Слишком много приглашений. Попробуйте позже"));
    const QString key = emailKey(email);
    // Kept in plain form only for the link below. Since the row gets just the digest, an old link
    // cannot be rebuilt from the database; a new invite makes a new token.
    const QString token = randomToken();
    auto connection = m_database.connection();
    // Opened before the membership check, so the check and the insert belong to one transaction.
    // The throw below leaves without a commit.
    WriteTransaction transaction(*connection);
    {
        // Only the own team is looked at: whether the address has an account anywhere else is
        // nobody's business here, and the answer below does not depend on it.
        auto member = connection->query("SELECT 1 FROM members m JOIN accounts a ON a.id = m.account_id "
                                        "WHERE m.organization_id = ? AND a.email_key = ?",
                                        actor.organizationId, key);
        if (member.next())
            throw ApiError(409, QStringLiteral("Сотрудник с таким email уже есть в команде"));
    }
    // On conflict id and created_at are left out of the update, so a renewed invitation keeps
    // both. The new token_hash makes the earlier link stop matching, and the week starts again:
    // renewed at second 1000000, it expires at 1604800.
    connection->execute(
        "INSERT INTO invitations (id, organization_id, email, email_key, role, created_at, token_hash, "
        "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (organization_id, email_key) "
        "DO UPDATE SET email = excluded.email, role = excluded.role, token_hash = excluded.token_hash, "
        "expires_at = excluded.expires_at",
        newId(QStringLiteral("invitation")), actor.organizationId, email, key, role, nowIso(),
        tokenDigest(token), nowSeconds() + linkLifetimeSeconds);
    // Read back rather than built from the arguments: after a conflict the stored id and
    // created_at are the older ones, not those just generated.
    auto row = connection->query(
        "SELECT id, email, role, created_at FROM invitations WHERE organization_id = ? AND email_key = ?",
        actor.organizationId, key);
    row.next();
    json::Object invitation{
        {u"id", row.text(0)}, {u"email", row.text(1)}, {u"role", row.text(2)}, {u"createdAt", row.text(3)}};
    // Committed before the link is written out, so no link is announced for an invitation that was
    // not stored.
    transaction.commit();

    QString linkBase;
    {
        // Copied under the lock, so the lock is not held while the line is formatted and logged.
        std::lock_guard lock(m_linkBaseMutex);
        linkBase = m_linkBase;
    }
    logLine(QStringLiteral("invitation link for %1 (development convenience: this build sends no mail; "
                           "the link works once, for seven days): %2/invitation?token=%3")
                .arg(email, linkBase, token));
    return json::Object{{u"invitation", invitation}};
}

// Only reads, so the link can be opened repeatedly before it is accepted.
HtmlPage Invitations::form(const QString &token)
{
    auto connection = m_database.connection();
    const std::optional<Pending> pending = pendingForToken(*connection, token);
    if (!pending)
        return expiredPage();
    // Possible although invite() succeeded: it checks only its own team, and the address may also
    // have gained an account since.
    if (emailRegistered(*connection, emailKey(pending->email)))
        return registeredPage(*pending);
    return formPage(200, token, *pending, {}, {});
}

// Works in two passes: a cheap check of the link and the input first, then the same link checks
// again inside the write transaction that creates the account.
HtmlPage Invitations::accept(const QString &token, const QString &rawName, const QString &password,
                             const QString &confirmation, const QString &clientAddress)
{
    // Declared outside the block because the form pages below need it, while the connection is
    // released at the block's end and not held during validation and hashing.
    std::optional<Pending> pending;
    {
        auto connection = m_database.connection();
        pending = pendingForToken(*connection, token);
        if (!pending)
            return expiredPage();
        if (emailRegistered(*connection, emailKey(pending->email)))
            return registeredPage(*pending);
    }
    const QString name = rawName.trimmed();
    // Checked after trimming, so a name of spaces counts as empty. The size is in UTF-16 units:
    // 200 pass, 201 do not.
    if (name.isEmpty() || name.size() > 200)
        return formPage(400, token, *pending, name, QStringLiteral("Укажите ваше имя"));
    if (password != confirmation)
        return formPage(400, token, *pending, name, QStringLiteral("Пароли не совпадают"));
    // An ApiError from either call becomes the form again, with the error's own status and
    // message. A password that fails validation never reaches guardAddress.
    try {
        Accounts::validatePassword(password);
        m_accounts.guardAddress(clientAddress);
    } catch (const ApiError &error) {
        return formPage(error.status(), token, *pending, name, error.message());
    }
    // Computed before the transaction starts, so the write lock is not held meanwhile.
    const QString hash = hashPassword(password);

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    // Checked again under the write lock: two submissions of one link cannot both make an account.
    pending = pendingForToken(*connection, token);
    // The second of two simultaneous submissions ends here: the first has deleted the row, so the
    // token no longer matches.
    if (!pending)
        return expiredPage();
    if (emailRegistered(*connection, emailKey(pending->email)))
        return registeredPage(*pending);
    // Email, organization and role come from the row just read again, not from the submitted form,
    // so the visitor chooses only the name and password.
    const Actor actor =
        insertAccount(*connection, pending->email, name, hash, pending->organizationId, pending->role);
    // In the same transaction as the account, so neither change is kept without the other.
    // Invitations to this address from other organizations stay; their links now lead to
    // registeredPage().
    connection->execute("DELETE FROM invitations WHERE id = ?", pending->id);
    transaction.commit();
    logLine(QStringLiteral("invitation accepted: account %1 joined organisation %2")
                .arg(actor.accountId, actor.organizationId));
    return {200, messageDocument(pageTitle, QStringLiteral("Вы в команде"),
                                 QStringLiteral("Аккаунт создан. Войдите в приложение CRM Velmora с email "
                                                "%1 и этим паролем.")
                                     .arg(pending->email))};
}

} // namespace crmserver
