#pragma once

#include "database.h"
#include "rate_limiter.h"

#include <QString>

namespace crmserver {

// The signed-in member behind a request.
struct Actor {
    QString accountId;
    QString memberId;
    QString organizationId;
    QString role;
    QString name;
    QString email;
    bool readOnly() const;
};

struct Session {
    QString token;
    bool persistent = false; // the cookie gets Max-Age
    int maxAgeSeconds = 0;
    Actor actor;
};

// Accounts, sign-up and sign-in, and sessions.
class Accounts {
public:
    explicit Accounts(Database &database)
        : m_database(database)
    {}

    // A new account, owner of a new organisation with a fresh workspace (a pending invitation for
    // the e-mail changes nothing: it is accepted only through its link).
    Session signUp(const QString &email, const QString &name, const QString &password, bool rememberMe,
                   const QString &clientAddress);
    Session signIn(const QString &email, const QString &password, bool rememberMe,
                   const QString &clientAddress);
    void signOut(const QString &token);
    // The member of a valid session; ApiError 401 for none, 403 for an inactive member.
    Actor actorForToken(const QString &token);

    // At least 8 characters, at most 1 KiB, and not one of the most common passwords.
    static void validatePassword(const QString &password);
    // Counts one account-making attempt of the client address; ApiError 429 past the limit.
    void guardAddress(const QString &clientAddress);
    // Checks the signed-in member's own password before a change that a stolen session cookie must
    // not make (the sign-in e-mail). Wrong guesses count against the same limit as signing in.
    // ApiError 400 without a password, 403 for a wrong one, 429 past the limit.
    void confirmPassword(const Actor &actor, const QString &password);

private:
    Session openSession(Connection &connection, const Actor &actor, bool rememberMe);

    Database &m_database;
    // Wrong passwords per e-mail, and every attempt per client address.
    AttemptLimiter m_failuresByEmail{5, std::chrono::minutes(15)};
    RateLimiter m_attemptsByAddress{30, std::chrono::minutes(5)};
};

bool emailRegistered(Connection &connection, const QString &emailKey);
// A new account with its membership; the caller has checked, in the same transaction, that the
// e-mail is free.
Actor insertAccount(Connection &connection, const QString &email, const QString &name,
                    const QString &passwordHash, const QString &organizationId, const QString &role);
// Ends every session of the account (deactivation, new password).
void endSessionsOf(Connection &connection, const QString &accountId);
// A new password hash (hashed before the transaction began); every session of the account ends.
void replacePasswordHash(Connection &connection, const QString &accountId, const QString &hash);

} // namespace crmserver
