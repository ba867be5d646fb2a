#pragma once

#include <QByteArray>
#include <QString>

namespace crmserver {

// Throws when libsodium cannot start; call once before serving.
void initialiseSecrets();

// 256 random bits as 64 lower-case hex digits: session and password-reset tokens.
QString randomToken();
// Whether a text has the form randomToken() gives; anything else is refused before any lookup.
bool isTokenShaped(const QString &token);
// What the database keeps of a token: its BLAKE2b-256 digest, never the token itself.
QByteArray tokenDigest(const QString &token);
// A record identifier: the prefix, "-", and 96 random bits in hex.
QString newId(const QString &prefix);
// A password for generated accounts: letters and digits without look-alikes.
QString randomPassword(int length);

// argon2id through crypto_pwhash_str. At most two hashes run at once, since each needs 64 MiB.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &storedHash, const QString &password);
// Spends the time of one verification, so an unknown e-mail answers as slowly as a known one.
void spendVerificationTime(const QString &password);

} // namespace crmserver
