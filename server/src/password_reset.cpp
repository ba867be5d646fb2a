/*
 * Resets a password in two halves joined by a row in password_resets. A request stores the digest
 * of a fresh token and logs a link holding the token itself; opening the link shows a form, and
 * submitting it replaces the account's password hash and deletes the row. Both later steps find
 * the account through the same token lookup. The link base has to be set before the first request,
 * or the logged link has no host.
 */
#include "password_reset.h"

#include "accounts.h"
#include "api_error.h"
#include "clock.h"
#include "log.h"
#include "secrets.h"
#include "validation.h"

namespace crmserver {

namespace {

constexpr int linkLifetimeSeconds = 3600;

const QString expiredLink = QStringLiteral(
    "Ссылка для смены пароля недействительна или устарела. Запросите новую ссылку в приложении.");

const QString pageTitle = QStringLiteral("Смена пароля");

// The hidden field carries the token from the link into the POST. apply() checks the password
// itself and does not rely on minlength.
QByteArray formPage(const QString &token, const QString &error)
{
    // The token was checked to be 64 hex digits before it gets here, so it needs no escaping.
    QString body = QStringLiteral("<h1>Новый пароль</h1>");
    if (!error.isEmpty())
        body += QStringLiteral("<p class=\"error\">") + error.toHtmlEscaped() + QStringLiteral("</p>");
    body +=
        QStringLiteral("<form method=\"post\" action=\"/reset-password\">"
                       "<input type=\"hidden\" name=\"token\" value=\"") +
        token +
        QStringLiteral("\"><label for=\"password\">Новый пароль (не менее 8 символов)</label>"
                       "<input id=\"password\" name=\"password\" type=\"password\" minlength=\"8\" "
                       "autocomplete=\"new-password\" required>"
                       "<label for=\"confirmation\">Повторите пароль</label>"
                       "<input id=\"confirmation\" name=\"confirmation\" type=\"password\" minlength=\"8\" "
                       "autocomplete=\"new-password\" required>"
                       "<button type=\"submit\">Сохранить пароль</button></form>");
    return htmlDocument(pageTitle, body);
}

QByteArray messagePage(const QString &heading, const QString &text)
{
    return messageDocument(pageTitle, heading, text);
}

} // namespace

void PasswordResets::setLinkBase(const QString &linkBase)
{
    std::lock_guard lock(m_linkBaseMutex);
    m_linkBase = linkBase;
}

// The address limit is tried first and || stops there, so a client over its limit uses up none of
// the e-mail's allowance. Both limits count before the account lookup, so unknown e-mails spend
// them too.
void PasswordResets::request(const json::Object &body, const QString &clientAddress)
{
    const json::Value &emailValue = body.get(u"email");
    if (!emailValue.isString())
        throw ApiError(400, QStringLiteral("Укажите email"));
    const QString key = emailKey(emailValue.toString());
    if (key.isEmpty())
        throw ApiError(400, QStringLiteral("Укажите email"));
    // A flood of requests would only fill the log. The answer stays the same, so it tells
    // nobody anything either.
    if (!m_requestsByAddress.tryAcquire(clientAddress) || !m_linksByEmail.tryAcquire(key))
        return;

    auto connection = m_database.connection();
    QString accountId;
    QString email;
    {
        // The braces end this result before the same connection runs the INSERT.
        auto row = connection->query("SELECT id, email FROM accounts WHERE email_key = ?", key);
        if (!row.next())
            return;
        accountId = row.text(0);
        email = row.text(1);
    }
    const QString token = randomToken();
    // Adds a row and leaves the account's earlier links valid; a successful reset deletes them
    // all.
    connection->execute("INSERT INTO password_resets (token_hash, account_id, expires_at) VALUES (?, ?, ?)",
                        tokenDigest(token), accountId, nowSeconds() + linkLifetimeSeconds);
    QString linkBase;
    {
        std::lock_guard lock(m_linkBaseMutex);
        linkBase = m_linkBase;
    }
    logLine(QStringLiteral("password reset link for %1 (development convenience: this build sends no mail; "
                           "the link works once, for one hour): %2/reset-password?token=%3")
                .arg(email, linkBase, token));
}

// Empty for a malformed, unknown, used or expired token alike. The expiry test is strict: a link
// made at second 1000 expires at 4600, so it works at 4599 and not at 4600.
QString PasswordResets::accountForToken(Connection &connection, const QString &token)
{
    if (!isTokenShaped(token))
        return {};
    auto row = connection.query(
        "SELECT account_id FROM password_resets WHERE token_hash = ? AND used = 0 AND expires_at > ?",
        tokenDigest(token), nowSeconds());
    return row.next() ? row.text(0) : QString();
}

// Showing the form spends nothing, so the link can be opened again until a submission succeeds.
HtmlPage PasswordResets::form(const QString &token)
{
    auto connection = m_database.connection();
    if (accountForToken(*connection, token).isEmpty())
        return {400, messagePage(QStringLiteral("Ссылка устарела"), expiredLink)};
    return {200, formPage(token, {})};
}

HtmlPage PasswordResets::apply(const QString &token, const QString &password, const QString &confirmation)
{
    {
        // This early lookup also guarantees that formPage() below gets a token of checked shape,
        // which it inserts unescaped.
        auto connection = m_database.connection();
        if (accountForToken(*connection, token).isEmpty())
            return {400, messagePage(QStringLiteral("Ссылка устарела"), expiredLink)};
    }
    // A mismatch or a refused password returns the form with the same token, still unspent, for
    // another try.
    if (password != confirmation)
        return {400, formPage(token, QStringLiteral("Пароли не совпадают"))};
    try {
        Accounts::validatePassword(password);
    } catch (const ApiError &error) {
        return {400, formPage(token, error.message())};
    }
    // Hashed before the transaction opens: argon2id is slow and may wait for a slot, and the write
    // lock would be held all that time.
    const QString hash = hashPassword(password);

    auto connection = m_database.connection();
    WriteTransaction transaction(*connection);
    // Checked again under the write lock: two submissions of one link cannot both succeed.
    const QString accountId = accountForToken(*connection, token);
    if (accountId.isEmpty())
        return {400, messagePage(QStringLiteral("Ссылка устарела"), expiredLink)};
    // Removes every link of the account, not just this one, in the same transaction as the new
    // hash, so neither change lands alone.
    connection->execute("DELETE FROM password_resets WHERE account_id = ?", accountId);
    replacePasswordHash(*connection, accountId, hash);
    transaction.commit();
    logLine(QStringLiteral("password changed through a reset link for account %1").arg(accountId));
    return {200, messagePage(QStringLiteral("Пароль изменён"),
                             QStringLiteral("Вернитесь в приложение и войдите с новым паролем."))};
}

} // namespace crmserver
