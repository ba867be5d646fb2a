#include "update_service.h"

#include "build_config.h"
#include "core/api/network_error.h"
#include "core/platform/platform_channel.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <sodium.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

const char *const updateChannel = "ru.quarnelo.crm/update";

QString manifestCorrupted()
{
    return QStringLiteral("Манифест обновлений повреждён");
}

QString downloadFailed()
{
    return QStringLiteral("Не удалось скачать обновление");
}

QString sizeMismatch()
{
    return QStringLiteral("Размер обновления не совпадает");
}

// Updates go to one server and never carry its session: a jar that keeps nothing.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QByteArray decodeKey(const char *hex)
{
    QByteArray key(crypto_sign_PUBLICKEYBYTES, '\0');
    std::size_t length = 0;
    const std::size_t hexLength = std::strlen(hex);
    if (sodium_hex2bin(reinterpret_cast<unsigned char *>(key.data()), std::size_t(key.size()), hex, hexLength,
                       nullptr, &length, nullptr) != 0 ||
        length != std::size_t(key.size()))
        return {};
    return key;
}

// True when the reply's error is the transport's own rather than a restatement of the status.
bool transportFailed(const QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied &&
           error != QNetworkReply::ProxyAuthenticationRequiredError;
}

// Aborting from a signal handler would finish the reply, and so resume the coroutine waiting for
// it, from inside that handler.
void abortLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (reply->isRunning())
                reply->abort();
        },
        Qt::QueuedConnection);
}

[[noreturn]] void throwTransport(const QNetworkReply *reply)
{
    throw NetworkError(reply->error(), reply->errorString());
}

// ---- manifest ----

QString nonEmptyString(const json::Object &object, QStringView key)
{
    const json::Value &value = object.get(key);
    if (!value.isString() || value.toStringView().isEmpty())
        throw FormatError(key.toString() + QStringLiteral(" must be a non-empty string"));
    return value.toString();
}

// An integral number from 1 to the 64-bit limit: 7 and 7.0 read as 7, 7.5, 0 and 2^63 fail.
qint64 positiveInteger(const json::Value &value, QStringView name)
{
    if (value.isInt() && value.toInt() >= 1)
        return value.toInt();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= 1 && number < 0x1p63 && std::trunc(number) == number)
            return qint64(number);
    }
    throw FormatError(name.toString() + QStringLiteral(" must be a positive integer"));
}

// Standard Base64 with its padding, nothing ignored: any other character, a missing "=" or
// stray bits in the last character fail.
QByteArray decodeBase64(const json::Object &envelope, QStringView key)
{
    const QString text = nonEmptyString(envelope, key);
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            throw FormatError(key.toString() + QStringLiteral(" is not Base64"));
        ascii.append(char(c.unicode()));
    }
    QByteArray bytes(ascii.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), std::size_t(bytes.size()),
                          ascii.constData(), std::size_t(ascii.size()), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        throw FormatError(key.toString() + QStringLiteral(" is not Base64"));
    bytes.resize(qsizetype(length));
    return bytes;
}

json::Object parseObject(QByteArrayView bytes, const char *name)
{
    const json::Value value = json::parse(bytes); // strict UTF-8; throws json::ParseError
    if (!value.isObject())
        throw FormatError(QString::fromLatin1(name) + QStringLiteral(" must be an object"));
    return value.toObject();
}

SignedUpdateManifest parseManifest(const QByteArray &bytes, const QByteArray &publicKey)
{
    const json::Object envelope = parseObject(bytes, "envelope");
    const QByteArray payload = decodeBase64(envelope, u"payload");
    const QByteArray signature = decodeBase64(envelope, u"signature");
    if (signature.size() != crypto_sign_BYTES)
        throw FormatError("signature must be 64 bytes");
    // Without a built-in key nothing verifies.
    if (!SignedUpdateManifest::verifySignature(payload, signature, publicKey))
        throw FormatError("invalid signature");

    const json::Object manifest = parseObject(payload, "manifest");
    if (positiveInteger(manifest.get(u"schema"), u"schema") != 1)
        throw FormatError("unsupported schema");
    const json::Value &list = manifest.get(u"releases");
    if (!list.isArray())
        throw FormatError("releases must be a list");
    SignedUpdateManifest result;
    result.releases.reserve(list.toArray().size());
    for (const json::Value &entry : list.toArray()) {
        if (!entry.isObject())
            throw FormatError("release must be an object");
        result.releases.append(AppRelease::fromJson(entry.toObject()));
    }
    return result;
}

// ---- download ----

// Follows one download as it streams in: checks the status and the stated length before a byte
// is written, writes and hashes each chunk, and stops the transfer the moment it goes wrong.
class Download {
public:
    Download(AppRelease release, QString fileName, std::function<void(qint64)> onProgress)
        : m_release(std::move(release))
        , m_fileName(std::move(fileName))
        , m_onProgress(std::move(onProgress))
        , m_buffer(256 * 1024, Qt::Uninitialized)
    {
        crypto_hash_sha256_init(&m_hash);
    }

    ~Download()
    {
        if (!m_done)
            discard();
    }

    // Called on every readyRead and once more after the reply finished.
    void receive(QNetworkReply *reply)
    {
        if (m_stopped)
            return;
        if (!m_started) {
            if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return;
            begin(reply);
            if (m_stopped)
                return;
        }
        for (;;) {
            const qint64 read = reply->read(m_buffer.data(), m_buffer.size());
            if (read <= 0)
                break;
            if (read > m_release.sizeBytes - m_received) {
                stop(reply, sizeMismatch());
                return;
            }
            if (m_file.write(m_buffer.constData(), read) != read) {
                stop(reply, {}, m_file.errorString());
                return;
            }
            crypto_hash_sha256_update(&m_hash, reinterpret_cast<const unsigned char *>(m_buffer.constData()),
                                      quint64(read));
            m_received += read;
            if (m_onProgress)
                m_onProgress(m_received);
        }
    }

    // After the reply finished: the final file's path, or an exception.
    QString finish(QNetworkReply *reply)
    {
        if (!m_stopped) {
            if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                throwTransport(reply);
            receive(reply);
        }
        if (m_failure) {
            discard();
            throw UpdateException(*m_failure);
        }
        if (m_fileError) {
            discard();
            throw std::runtime_error(m_fileError->toStdString());
        }
        if (transportFailed(reply)) {
            discard();
            throwTransport(reply);
        }
        if (!m_file.flush()) {
            const QString error = m_file.errorString();
            discard();
            throw std::runtime_error(error.toStdString());
        }
        m_file.close();
        if (QFile(m_partialPath).size() != m_release.sizeBytes || m_received != m_release.sizeBytes) {
            discard();
            throw UpdateException(QStringLiteral("Обновление скачалось не полностью"));
        }
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&m_hash, digest);
        char hex[crypto_hash_sha256_BYTES * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        if (QLatin1StringView(hex) != m_release.sha256) {
            discard();
            throw UpdateException(QStringLiteral("Контрольная сумма обновления не совпадает"));
        }
        const QString finalPath = m_folder + u'/' + m_fileName;
        QFile partial(m_partialPath);
        if (!partial.rename(finalPath)) {
            const QString error = partial.errorString();
            discard();
            throw std::runtime_error(error.toStdString());
        }
        m_done = true;
        return finalPath;
    }

private:
    void begin(QNetworkReply *reply)
    {
        m_started = true;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            stop(reply, downloadFailed());
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != m_release.sizeBytes) {
            stop(reply, sizeMismatch());
            return;
        }
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/crm-update-XXXXXX"));
        if (!folder.isValid()) {
            stop(reply, {}, folder.errorString());
            return;
        }
        folder.setAutoRemove(false);
        m_folder = folder.path();
        m_partialPath = m_folder + u'/' + m_fileName + QStringLiteral(".part");
        m_file.setFileName(m_partialPath);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            stop(reply, {}, m_file.errorString());
    }

    void stop(QNetworkReply *reply, std::optional<QString> failure, std::optional<QString> fileError = {})
    {
        m_stopped = true;
        m_failure = std::move(failure);
        m_fileError = std::move(fileError);
        abortLater(reply);
    }

    void discard()
    {
        m_file.close();
        if (!m_partialPath.isEmpty())
            QFile::remove(m_partialPath);
    }

    AppRelease m_release;
    QString m_fileName;
    std::function<void(qint64)> m_onProgress;
    QByteArray m_buffer;
    crypto_hash_sha256_state m_hash;
    bool m_started = false;
    bool m_stopped = false;
    bool m_done = false;
    std::optional<QString> m_failure;
    std::optional<QString> m_fileError;
    QString m_folder;
    QString m_partialPath;
    QFile m_file;
    qint64 m_received = 0;
};

QVariantMap installerArguments(const QString &path)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("path"), path);
    return arguments;
}

bool isReservedDeviceName(QString base)
{
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    static const QStringList plain{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                   QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    if (base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT"))) {
        const QChar digit = base.at(3);
        return (digit >= u'0' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' ||
               digit == u'\u00b3';
    }
    return false;
}

} // namespace

UpdateException::UpdateException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

AppRelease AppRelease::fromJson(const json::Object &object)
{
    AppRelease release;
    const json::Value &mandatory = object.get(u"mandatory");
    if (!mandatory.isBool())
        throw FormatError("mandatory must be a boolean");
    release.mandatory = mandatory.toBool();
    release.platform = nonEmptyString(object, u"platform");
    release.arch = nonEmptyString(object, u"arch");
    const QString channel = nonEmptyString(object, u"channel");
    release.url = nonEmptyString(object, u"url");
    release.sha256 = nonEmptyString(object, u"sha256");

    static const QStringList platforms{QStringLiteral("android"), QStringLiteral("macos"),
                                       QStringLiteral("windows")};
    static const QStringList archs{QStringLiteral("arm"), QStringLiteral("arm64"), QStringLiteral("x64")};
    static const QRegularExpression sha256(QStringLiteral("^[a-f0-9]{64}$"));
    if (!platforms.contains(release.platform) || !archs.contains(release.arch) || channel != u"stable" ||
        !release.url.startsWith(u"files/") || release.url.contains(u"..") ||
        !sha256.match(release.sha256).hasMatch())
        throw FormatError("release target is invalid");

    release.version = nonEmptyString(object, u"version");
    release.build = positiveInteger(object.get(u"build"), u"build");
    release.sizeBytes = positiveInteger(object.get(u"sizeBytes"), u"sizeBytes");
    const json::Value &notes = object.get(u"notes");
    release.notes = notes.isString() ? notes.toString() : QString();
    release.channel = QStringLiteral("stable");
    return release;
}

bool SignedUpdateManifest::verifySignature(QByteArrayView message, QByteArrayView signature,
                                           QByteArrayView publicKey)
{
    ensureSodium();
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                       reinterpret_cast<const unsigned char *>(message.data()),
                                       std::size_t(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.data())) == 0;
}

SignedUpdateManifest SignedUpdateManifest::parse(const QByteArray &bytes, const QByteArray &publicKey)
{
    ensureSodium();
    try {
        return parseManifest(bytes, publicKey);
    } catch (const FormatError &) {
        throw UpdateException(manifestCorrupted());
    }
}

UpdateService::UpdateService(const QString &baseUrl, QObject *parent)
    : UpdateService(baseUrl, decodeKey(buildconfig::manifestPublicKeyHex), buildconfig::buildNumber, parent)
{}

UpdateService::UpdateService(const QString &baseUrl, const QByteArray &publicKey, qint64 runningBuild,
                             QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl)
    , m_updatesBase(m_baseUrl + QStringLiteral("/api/v1/updates/"))
    , m_publicKey(publicKey)
    , m_runningBuild(runningBuild)
    , m_http(new QNetworkAccessManager(this))
{
    m_http->setCookieJar(new NoCookieJar(m_http));
}

QString UpdateService::currentPlatform()
{
    return QStringLiteral("windows");
}

QString UpdateService::currentArch()
{
    return QStringLiteral("x64");
}

std::optional<AppRelease> UpdateService::select(const QList<AppRelease> &releases, qint64 runningBuild)
{
    std::optional<AppRelease> best;
    for (const AppRelease &release : releases) {
        if (release.platform != currentPlatform() || release.arch != currentArch() ||
            release.build <= runningBuild)
            continue;
        if (!best || best->build <= release.build)
            best = release;
    }
    return best;
}

std::optional<QString> UpdateService::downloadFileName(const QUrl &address)
{
    const QString path = address.path(QUrl::FullyEncoded);
    const QByteArray segment = path.mid(path.lastIndexOf(u'/') + 1).toLatin1();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(QByteArray::fromPercentEncoding(segment));
    if (utf8.hasError() || name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return std::nullopt;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:<>\"|?*").contains(c))
            return std::nullopt;
    }
    if (isReservedDeviceName(name.section(u'.', 0, 0)))
        return std::nullopt;
    return name;
}

QCoro::Task<std::optional<AppRelease>> UpdateService::check()
{
    QNetworkRequest request(m_updatesBase.resolved(QUrl(QStringLiteral("manifest.json"))));
    request.setRawHeader("accept", "application/json");
    ReplyPointer reply(m_http->get(request));

    struct Body {
        QByteArray bytes;
        bool tooLarge = false;
    };
    auto body = std::make_shared<Body>();
    // Only a 200 body is kept, and only up to the limit: a bigger one is dropped unread.
    auto take = [body](QNetworkReply *source) {
        if (body->tooLarge)
            return;
        if (source->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            source->readAll();
            return;
        }
        const QVariant stated = source->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray chunk = source->readAll();
        if ((stated.isValid() && stated.toLongLong() > manifestLimitBytes) ||
            body->bytes.size() + chunk.size() > manifestLimitBytes) {
            body->tooLarge = true;
            body->bytes.clear();
            abortLater(source);
            return;
        }
        body->bytes += chunk;
    };
    QNetworkReply *source = reply.get();
    connect(source, &QNetworkReply::readyRead, source, [take, source] { take(source); });
    co_await source;

    const QVariant status = source->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throwTransport(source);
    if (status.toInt() == 404 || status.toInt() == 503)
        co_return std::nullopt;
    if (status.toInt() != 200)
        throw UpdateException(QStringLiteral("Не удалось проверить обновления"));
    if (body->tooLarge)
        throw UpdateException(manifestCorrupted());
    if (transportFailed(source))
        throwTransport(source);
    take(source);
    if (body->tooLarge)
        throw UpdateException(manifestCorrupted());

    const SignedUpdateManifest manifest = SignedUpdateManifest::parse(body->bytes, m_publicKey);
    co_return select(manifest.releases, m_runningBuild);
}

QCoro::Task<> UpdateService::downloadAndOpen(AppRelease release, std::function<void(qint64)> onProgress)
{
    ensureSodium();
    const QUrl address = m_updatesBase.resolved(QUrl(release.url));
    const std::optional<QString> fileName = downloadFileName(address);
    if (!fileName)
        throw UpdateException(downloadFailed());

    auto download = std::make_shared<Download>(release, *fileName, std::move(onProgress));
    ReplyPointer reply(m_http->get(QNetworkRequest(address)));
    QNetworkReply *source = reply.get();
    connect(source, &QNetworkReply::readyRead, source, [download, source] { download->receive(source); });
    co_await source;
    const QString path = download->finish(source);

    if (!m_messenger)
        throw std::runtime_error("No handler for openInstaller on ru.quarnelo.crm/update");
    const PlatformChannel channel(*m_messenger, QString::fromLatin1(updateChannel));
    const PlatformReply answer =
        channel.invokeMethod(QStringLiteral("openInstaller"), installerArguments(path));
    if (answer.isError()) {
        throw UpdateException(answer.errorMessage().isEmpty()
                                  ? QStringLiteral("Не удалось открыть установщик")
                                  : answer.errorMessage());
    }
    if (answer.isNotImplemented())
        throw std::runtime_error("No handler for openInstaller on ru.quarnelo.crm/update");
}
