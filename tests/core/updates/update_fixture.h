/*
 * Builds signed update manifests and turns the ending of an asynchronous call into a plain value
 * that a test can compare. Entries from release() go through payload(), which serializes them, to
 * KeyPair::sign() and envelope(), which puts the bytes and their signature into a JSON object as
 * Base64. signedManifest() takes these steps for the matching case; a test that needs a mismatch
 * can call them one by one and alter what passes between them. run() blocks until a task ends and
 * returns its Outcome.
 */
#pragma once

// Signed manifests made by the tests themselves: a key pair of their own, release entries built
// from one good entry with changes, and the calls of UpdateService run to their end.

#include "core/api/network_error.h"
#include "core/updates/update_service.h"
#include "json.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QStringList>

#include <sodium.h>

#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

namespace updatetest {

struct KeyPair {
    // libsodium writes through raw pointers and cannot grow a QByteArray, so both buffers need
    // their full length before the constructor body runs.
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};

    KeyPair()
    {
        // sodium_init() returns 1 when the library is already initialised, so only a negative
        // result is fatal and a test may make several pairs.
        if (sodium_init() < 0)
            qFatal("libsodium");
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
    }

    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        // The length pointer may be null because a detached signature has the fixed size
        // crypto_sign_BYTES.
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(message.constData()),
                             quint64(message.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature;
    }
};

inline QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

using Changes = std::initializer_list<std::pair<QStringView, json::Value>>;

// A good windows/x64 entry of build 7, changed by `changes`, without the keys in `removed`.
inline json::Object release(Changes changes = {}, const QStringList &removed = {})
{
    json::ObjectBuilder entry;
    entry.insert(u"platform", u"windows")
        .insert(u"arch", u"x64")
        .insert(u"channel", u"stable")
        .insert(u"version", u"0.3.4")
        .insert(u"build", 7)
        .insert(u"url", u"files/crm-velmora-0.3.4.zip")
        .insert(u"sha256", QString(64, u'a'))
        .insert(u"sizeBytes", 1000)
        .insert(u"mandatory", false)
        .insert(u"notes", u"Исправления");
    // Changes follow the defaults and removals come last, so a key named in both ends up missing.
    for (const auto &[key, value] : changes)
        entry.insert(key, value);
    for (const QString &key : removed)
        entry.remove(key);
    return entry.build();
}

// The schema is a json::Value, so a test can pass another number or a value of another type, such
// as a string.
inline QByteArray payload(const QList<json::Value> &releases, json::Value schema = 1)
{
    json::ArrayBuilder list;
    for (const json::Value &entry : releases)
        list.append(entry);
    json::ObjectBuilder manifest;
    manifest.insert(u"schema", schema).insert(u"releases", list.build());
    return json::serialize(manifest.build());
}

// The signature is not checked against the payload, so a test may pair bytes with a signature made
// for others.
inline QByteArray envelope(const QByteArray &payloadBytes, const QByteArray &signature)
{
    json::ObjectBuilder body;
    body.insert(u"payload", QString::fromLatin1(payloadBytes.toBase64()))
        .insert(u"signature", QString::fromLatin1(signature.toBase64()));
    return json::serialize(body.build());
}

inline QByteArray signedManifest(const KeyPair &keys, const QList<json::Value> &releases)
{
    // Serialized once, so that the signed bytes and the wrapped bytes are the same.
    const QByteArray bytes = payload(releases);
    return envelope(bytes, keys.sign(bytes));
}

// What a call ended with: its value, or the text of its failure, prefixed by the failure's kind.
template<typename T>
struct Outcome {
    std::optional<T> value;
    QString failure; // "UpdateException: …", "NetworkError: …" or "error: …"
};

// Gives a task without a result something to put in Outcome::value, since std::optional<void> is
// not valid.
struct Done {};

template<typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    // The std::exception handler must stay last, or it would take the more specific failures that
    // derive from it and lose their prefix.
    try {
        outcome.value = co_await task;
    } catch (const UpdateException &error) {
        outcome.failure = QStringLiteral("UpdateException: ") + error.message();
    } catch (const NetworkError &error) {
        outcome.failure = QStringLiteral("NetworkError: ") + error.message();
    } catch (const std::exception &error) {
        outcome.failure = QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<Done>> capture(QCoro::Task<> task)
{
    Outcome<Done> outcome;
    try {
        co_await task;
        outcome.value = Done{};
    } catch (const UpdateException &error) {
        outcome.failure = QStringLiteral("UpdateException: ") + error.message();
    } catch (const NetworkError &error) {
        outcome.failure = QStringLiteral("NetworkError: ") + error.message();
    } catch (const std::exception &error) {
        outcome.failure = QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
    co_return outcome;
}

template<typename Task>
auto run(Task task)
{
    // Overload resolution picks the Done version of capture() for a task without a result.
    // waitFor() runs an event loop meanwhile, so timers and replies are still delivered.
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace updatetest
