/*
 * Wraps libsodium for tokens, identifiers and passwords. Random bytes become hex text, tokens are
 * reduced to digests for lookup, and password hashing and verification share a gate with two
 * slots. initialiseSecrets() has to run before the rest.
 */
#include "secrets.h"

#include <sodium.h>

#include <mutex>
#include <semaphore>
#include <stdexcept>

namespace crmserver {

namespace {

std::counting_semaphore<2> &hashingGate()
{
    static std::counting_semaphore<2> gate(2);
    return gate;
}

// Gives the slot back even when hashing throws; otherwise two failures would block every later
// hash.
struct GateHold {
    GateHold() { hashingGate().acquire(); }
    ~GateHold() { hashingGate().release(); }
};

QString hex(const unsigned char *bytes, std::size_t size)
{
    // One byte extra for the NUL that sodium_bin2hex writes: 32 bytes need 65, and chop() leaves
    // 64 digits.
    QByteArray text(qsizetype(size * 2 + 1), '\0');
    sodium_bin2hex(text.data(), std::size_t(text.size()), bytes, size);
    text.chop(1);
    return QString::fromLatin1(text);
}

// The caller must hold a gate slot. The result contains its own salt and cost settings, so
// verification needs only this string.
QString hashWithoutGate(const QByteArray &utf8)
{
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, utf8.constData(), std::size_t(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(stored);
}

} // namespace

void initialiseSecrets()
{
    // A repeated call returns 1, which is no failure; only negative values are.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QString randomToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

bool isTokenShaped(const QString &token)
{
    if (token.size() != 64)
        return false;
    for (QChar c : token) {
        // Upper-case digits are refused, since hex() writes lower case only.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QByteArray tokenDigest(const QString &token)
{
    const QByteArray utf8 = token.toUtf8();
    QByteArray digest(crypto_generichash_BYTES, '\0');
    // Without a key or salt, equal tokens give equal digests, so a digest can be matched in SQL.
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), std::size_t(digest.size()),
                       reinterpret_cast<const unsigned char *>(utf8.constData()), std::size_t(utf8.size()),
                       nullptr, 0);
    return digest;
}

QString newId(const QString &prefix)
{
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    return prefix + u'-' + hex(bytes, sizeof bytes);
}

QString randomPassword(int length)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return password;
}

QString hashPassword(const QString &password)
{
    GateHold hold;
    return hashWithoutGate(password.toUtf8());
}

bool verifyPassword(const QString &storedHash, const QString &password)
{
    const QByteArray stored = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    GateHold hold;
    // A malformed stored hash also gives false.
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), std::size_t(utf8.size())) == 0;
}

void spendVerificationTime(const QString &password)
{
    static QString dummy;
    static std::once_flag once;
    // The dummy hash is made once, on first use; later calls cost one verification.
    std::call_once(once, [] { dummy = hashPassword(randomToken()); });
    verifyPassword(dummy, password);
}

} // namespace crmserver
