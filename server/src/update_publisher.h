#pragma once

#include "json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace crmserver {

// Writes a new Ed25519 signing key to `path` (hex of its 32-byte seed), readable and writable by
// its owner only; an existing file is never overwritten. Returns the public key as 64 hex digits,
// the form the app's VELMORA_MANIFEST_PUBLIC_KEY build setting takes. Throws std::runtime_error.
QString generateSigningKey(const QString &path);

// Publishes the releases described by "releases.json" in the updates folder:
//
//     {"releases": [{"file": "crm-velmora-0.3.4.zip", "version": "0.3.4", "build": 7,
//                    "mandatory": false, "notes": "…", "platform": "windows", "arch": "x64"}]}
//
// ("platform" and "arch" default to windows and x64). The manifest carries each file's size and
// SHA-256, worked out from the file itself, and is signed with the key. Only files named there,
// lying directly in the folder, are ever served.
class UpdatePublisher {
public:
    // Loads the signing key and checks "releases.json" when there is one; throws
    // std::runtime_error when the key is missing, malformed or readable by anyone but its owner,
    // or when a release is one the app would refuse.
    UpdatePublisher(const QString &signingKeyPath, const QString &updatesDir);

    struct Answer {
        int status = 200;
        QByteArray body; // the envelope on 200
        QString problem; // for the log on 500
    };
    // 404 while nothing is published (no "releases.json"); 500 when it is malformed, names a file
    // that is not there or is empty, or a name the app would refuse.
    Answer manifest();

    // The full path of a published file, nothing for any other name.
    std::optional<QString> publishedFile(const QString &name);

    QString publicKeyHex() const;

private:
    struct Entry {
        QString file;
        QByteArray json; // the manifest entry
    };
    struct Listed {
        json::Object entry;
        QString name;
        QString path;
    };
    // The entries of "releases.json", each naming a non-empty published file under a name the app
    // accepts; throws std::runtime_error naming the first that does not.
    QList<Listed> listedReleases();

    struct Digest {
        qint64 size = -1;
        qint64 modified = 0;
        QString sha256;
    };

    QString sha256Of(const QString &path, qint64 size, qint64 modified);

    QByteArray m_secretKey;
    QByteArray m_publicKey;
    QString m_folder;
    std::mutex m_mutex;
    QHash<QString, Digest> m_digests; // by path; recomputed when the size or time changes
};

// Whether a name is one plain file directly inside a folder that the app can save on Windows: not
// empty, none of / \ : < > " | ? * or control characters, not hidden, no trailing dot or space,
// not a device name (CON, NUL, COM1, ...).
bool isPlainFileName(const QString &name);

} // namespace crmserver
