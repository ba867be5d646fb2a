#pragma once

#include "core/http/http_client.h"
#include "json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

class PlatformMessenger;

// An update failure with a Russian message ready to show.
class UpdateException : public std::exception {
public:
    explicit UpdateException(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// One release entry of a verified manifest.
struct AppRelease {
    QString platform; // "android", "macos" or "windows"
    QString arch;     // "arm", "arm64" or "x64"
    QString channel;  // always "stable"
    QString version;  // shown to the user
    qint64 build = 0; // the only value compared when choosing
    QString url;      // below the updates base, starts with "files/"
    QString sha256;   // 64 lower-case hex digits
    qint64 sizeBytes = 0;
    bool mandatory = false;
    QString notes;

    // Throws FormatError naming the first value that breaks the rules.
    static AppRelease fromJson(const json::Object &object);

    friend bool operator==(const AppRelease &, const AppRelease &) = default;
};

// The release list of a manifest whose signature has been checked.
class SignedUpdateManifest {
public:
    QList<AppRelease> releases;

    // Takes the raw response body and the 32-byte Ed25519 public key. Nothing of the payload is
    // read before its signature verifies; any flaw anywhere raises
    // UpdateException("Манифест обновлений повреждён").
    static SignedUpdateManifest parse(const QByteArray &bytes, const QByteArray &publicKey);

    // Ed25519 (RFC 8032) over exactly these bytes; false for a signature or key of the wrong size
    // and for a non-canonical S.
    static bool verifySignature(QByteArrayView message, QByteArrayView signature, QByteArrayView publicKey);
};

// Finds, downloads and verifies releases of the app, over an HTTP client of its own that sends
// no cookie and no header but the ones named here.
class UpdateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created once by the app's entry")

public:
    // The public key and the running build of this build of the app. Without a valid key (the
    // build setting empty or malformed) it warns once per process that updates are off.
    explicit UpdateService(const QString &baseUrl, QObject *parent = nullptr);
    // For a server signing with another key, or a client pretending to be another build.
    UpdateService(const QString &baseUrl, const QByteArray &publicKey, qint64 runningBuild,
                  QObject *parent = nullptr);

    // One trailing "/" of the base URL is removed.
    QString baseUrl() const { return m_baseUrl; }
    // The base URL, then "/api/v1/updates/".
    QUrl updatesBase() const { return m_updatesBase; }
    qint64 runningBuild() const { return m_runningBuild; }
    // The HTTP client, for its time limits.
    http::Client *transport() const { return m_http; }

    // Where "openInstaller" is called; without one the hand-off fails like a missing handler.
    void setMessenger(PlatformMessenger *messenger) { m_messenger = messenger; }

    // The release to offer, or nothing when no newer one is published (also on 404 and 503).
    // Raises UpdateException for another status or a manifest that fails verification; a
    // transport failure passes through as NetworkError.
    QCoro::Task<std::optional<AppRelease>> check();

    // Downloads the release into a new "crm-update-" folder in the temporary folder, checks its
    // size and SHA-256 while it streams in and hands the file to the host. onProgress hears the
    // bytes received so far. Raises UpdateException with the user's message; transport and file
    // failures pass through with their own text. A refused download leaves no partial file.
    QCoro::Task<> downloadAndOpen(AppRelease release, std::function<void(qint64)> onProgress = {});

    // The running target: windows, x64.
    static QString currentPlatform();
    static QString currentArch();

    // The newest release for the target that is newer than the running build; the last of equal
    // builds wins. Nothing when none qualifies.
    static std::optional<AppRelease> select(const QList<AppRelease> &releases, qint64 runningBuild);

    // The local name for a download address: its last path segment, decoded, when that is a
    // plain file name (nothing that leaves the folder or names a device); else nothing.
    static std::optional<QString> downloadFileName(const QUrl &address);

    // The 32-byte key written as 64 hexadecimal digits, nothing else; empty for any other text.
    static QByteArray publicKeyFromHex(QByteArrayView hex);

    // Largest manifest body read; a larger one is refused unparsed.
    static constexpr qint64 manifestLimitBytes = 1024 * 1024;

private:
    QString m_baseUrl;
    QUrl m_updatesBase;
    QByteArray m_publicKey;
    qint64 m_runningBuild;
    http::Client *m_http;
    PlatformMessenger *m_messenger = nullptr;
};
