/*
 * Looks for a newer Windows build of the app, fetches it and hands it to the native host to
 * install. A check streams the signed manifest into a bounded buffer, verifies the signature,
 * parses the releases and selects one for this target. A download derives a local file name from
 * the release's address, then streams the body through a Download object that the HTTP callbacks
 * and the coroutine share. The callbacks record why they stopped a transfer, and the coroutine
 * turns that record into an exception once the client returns. The host is called after the size
 * and hash have matched and the file has its final name.
 */
#include "update_service.h"

#include "build_config.h"
#include "core/api/network_error.h"
#include "core/platform/platform_channel.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <sodium.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(updatesLog, "velmora.updates")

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

// sodium_init may be called repeatedly: it returns 1 when the library is already set up, so a
// negative result alone means failure. That lets each entry point call this without tracking who
// came first.
void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// Text that is not a whole number gives nullopt rather than 0, so callers can tell "not stated"
// from a stated zero. They must then count the bytes themselves as they arrive.
std::optional<qint64> statedLength(const http::Response &head)
{
    bool known = false;
    const qint64 length = head.header("content-length").toLongLong(&known);
    return known ? std::optional<qint64>(length) : std::nullopt;
}

// ---- manifest ----

QString nonEmptyString(const json::Object &object, QStringView key)
{
    const json::Value &value = object.get(key);
    // A value of another type is refused just like an empty string; nothing is converted, so a
    // number where text belongs is an error.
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
        // The upper bound is tested before the cast because converting a double of 2^63 or more to
        // qint64 is undefined. NaN fails the first comparison and ends in the exception too.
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
        // Tested before the narrowing to char, which would otherwise drop the high bits: U+0141
        // would become 0x41, a valid "A".
        if (c.unicode() > 0x7f)
            throw FormatError(key.toString() + QStringLiteral(" is not Base64"));
        ascii.append(char(c.unicode()));
    }
    // Four characters carry three bytes, and the extra 3 covers what the integer division drops.
    // An 88-character signature gets 88 / 4 * 3 + 3 = 69 bytes of room, and the resize below trims
    // it to the 64 decoded.
    QByteArray bytes(ascii.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    // The null ignore list and null end pointer make this strict: with no place to report where
    // decoding stopped, libsodium fails on leftover characters instead of accepting a valid
    // beginning.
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

// The envelope carries the manifest as Base64 text, so the signature covers exact bytes and not a
// re-serialised object. The same decoded bytes are verified and then parsed; keep that order,
// since the envelope's own fields are unsigned.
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
    // A schema written as 1.0 passes as well, because positiveInteger accepts integral doubles.
    if (positiveInteger(manifest.get(u"schema"), u"schema") != 1)
        throw FormatError("unsupported schema");
    const json::Value &list = manifest.get(u"releases");
    if (!list.isArray())
        throw FormatError("releases must be a list");
    SignedUpdateManifest result;
    result.releases.reserve(list.toArray().size());
    // One malformed entry throws and rejects the whole manifest, even when that entry is for
    // another platform and would not be selected here.
    for (const json::Value &entry : list.toArray()) {
        if (!entry.isObject())
            throw FormatError("release must be an object");
        result.releases.append(AppRelease::fromJson(entry.toObject()));
    }
    return result;
}

// ---- download ----

// SHA-256 of a stream, by OpenSSL: it uses the processor's SHA instructions where there are some,
// several times as fast as a portable implementation, and the hash is what bounds a download
// from a near server.
class Sha256 {
public:
    Sha256()
        : m_context(EVP_MD_CTX_new())
    {
        if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    // The object owns a raw context that its destructor frees, so a copy would free it twice.
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes) { EVP_DigestUpdate(m_context, bytes.data(), std::size_t(bytes.size())); }

    // Lower-case hex digits.
    QByteArray finish()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context, digest, &length);
        return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
    }

private:
    EVP_MD_CTX *m_context;
};

// Follows one download as it streams in: checks the status and the stated length before a byte
// is written, writes and hashes each chunk, and stops the transfer the moment it goes wrong.
class Download {
public:
    Download(AppRelease release, QString fileName, std::function<void(qint64)> onProgress)
        : m_release(std::move(release))
        , m_fileName(std::move(fileName))
        , m_onProgress(std::move(onProgress))
    {}

    // Covers the ways out that don't reach the end of finish, such as the task being dropped
    // during the transfer: when the last shared owner goes, the partial file goes too.
    ~Download()
    {
        if (!m_done)
            discard();
    }

    // The status and headers, before any byte of the file; false stops the transfer.
    bool begin(const http::Response &head)
    {
        if (head.status != 200)
            return stop(downloadFailed());
        const std::optional<qint64> length = statedLength(head);
        // A missing length is accepted here, because receive and finish compare the actual byte
        // count with the release anyway.
        if (length && *length != m_release.sizeBytes)
            return stop(sizeMismatch());
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/crm-update-XXXXXX"));
        if (!folder.isValid())
            return stop({}, folder.errorString());
        // The QTemporaryDir is a local, so with automatic removal on it would delete the folder as
        // soon as this method returned.
        folder.setAutoRemove(false);
        m_folder = folder.path();
        m_partialPath = m_folder + u'/' + m_fileName + QStringLiteral(".part");
        m_file.setFileName(m_partialPath);
        // NewOnly makes the open fail when the file already exists, so existing content is not
        // overwritten.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return stop({}, m_file.errorString());
        return true;
    }

    // One chunk of the file; false stops the transfer.
    bool receive(QByteArrayView chunk)
    {
        // Comparing with the room left keeps m_received from passing sizeBytes and avoids an
        // overflowing sum. With sizeBytes 100 and 90 received, a chunk of 11 exceeds the remaining
        // 10 and is refused before any of it is written.
        if (chunk.size() > m_release.sizeBytes - m_received)
            return stop(sizeMismatch());
        if (m_file.write(chunk.data(), chunk.size()) != chunk.size())
            return stop({}, m_file.errorString());
        // Hashed and counted after the write succeeded, so the hash, the count and the reported
        // progress all describe bytes handed to the file.
        m_hash.add(chunk);
        m_received += chunk.size();
        if (m_onProgress)
            m_onProgress(m_received);
        return true;
    }

    // After the transfer ended: the final file's path, or an exception.
    QString finish(const http::Response &response)
    {
        // The reasons recorded by begin and receive come before the client's failure, so whatever
        // the client reports for a transfer stopped on purpose cannot hide the real cause.
        if (m_failure) {
            discard();
            throw UpdateException(*m_failure);
        }
        if (m_fileError) {
            discard();
            throw std::runtime_error(m_fileError->toStdString());
        }
        if (response.failure) {
            discard();
            throw *response.failure;
        }
        if (!m_file.flush()) {
            // Copied before discard, because closing the file resets its error string.
            const QString error = m_file.errorString();
            discard();
            throw std::runtime_error(error.toStdString());
        }
        // Closed before the size is read back and before the rename, since Windows does not
        // normally rename a file that is still open.
        m_file.close();
        if (QFile(m_partialPath).size() != m_release.sizeBytes || m_received != m_release.sizeBytes) {
            discard();
            throw UpdateException(QStringLiteral("Обновление скачалось не полностью"));
        }
        // Both sides are lower-case hex, so a plain text comparison is enough.
        if (QLatin1StringView(m_hash.finish()) != m_release.sha256) {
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
        // Set last: until the rename has succeeded, the destructor still treats the download as
        // abandoned.
        m_done = true;
        return finalPath;
    }

private:
    // Exactly one of the two is set by each caller: failure is a message for the user and becomes
    // an UpdateException, fileError is the system's text and becomes a runtime_error. Returning
    // false lets callers pass the result straight on to stop the transfer.
    bool stop(std::optional<QString> failure, std::optional<QString> fileError = {})
    {
        m_failure = std::move(failure);
        m_fileError = std::move(fileError);
        return false;
    }

    // May run twice, from finish and again from the destructor; closing a closed file and removing
    // a missing one do no harm. The path is still empty when begin refused the response before
    // choosing a folder.
    void discard()
    {
        m_file.close();
        if (!m_partialPath.isEmpty())
            QFile::remove(m_partialPath);
    }

    AppRelease m_release;
    QString m_fileName;
    std::function<void(qint64)> m_onProgress;
    Sha256 m_hash;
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

// Expects the part of the name before the first dot, as Windows reserves device names whatever the
// extension. Trailing spaces and case are ignored, so "con " matches CON. COM and LPT count with a
// digit or a superscript 1, 2 or 3: "lpt1" is reserved, "com10" is not, having five characters.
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

// m_what is built from m_message, not from the moved-from parameter, which relies on m_message
// being declared first. Storing the UTF-8 bytes keeps the pointer returned by what() valid as long
// as the exception lives.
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
    // The whole text: "$" alone would also take 64 digits followed by a line break.
    static const QRegularExpression sha256(QRegularExpression::anchoredPattern(u"[a-f0-9]{64}"));
    // Platforms and architectures other than the running one are accepted here and filtered later
    // by select. A value outside these lists fails the whole manifest, so extend them before a
    // manifest names a new target. The url must be relative: an absolute address fails the
    // "files/" test.
    if (!platforms.contains(release.platform) || !archs.contains(release.arch) || channel != u"stable" ||
        !release.url.startsWith(u"files/") || release.url.contains(u"..") ||
        !sha256.match(release.sha256).hasMatch())
        throw FormatError("release target is invalid");

    release.version = nonEmptyString(object, u"version");
    release.build = positiveInteger(object.get(u"build"), u"build");
    release.sizeBytes = positiveInteger(object.get(u"sizeBytes"), u"sizeBytes");
    const json::Value &notes = object.get(u"notes");
    // The one optional field: missing or non-text notes become an empty string instead of an
    // error.
    release.notes = notes.isString() ? notes.toString() : QString();
    release.channel = QStringLiteral("stable");
    return release;
}

bool SignedUpdateManifest::verifySignature(QByteArrayView message, QByteArrayView signature,
                                           QByteArrayView publicKey)
{
    ensureSodium();
    // libsodium takes both as bare pointers and reads 64 and 32 bytes, so shorter input would be
    // read past its end. An empty key, as publicKeyFromHex returns for malformed text, is refused
    // here.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                       reinterpret_cast<const unsigned char *>(message.data()),
                                       std::size_t(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.data())) == 0;
}

SignedUpdateManifest SignedUpdateManifest::parse(const QByteArray &bytes, const QByteArray &publicKey)
{
    // Called outside the try block, so a library that cannot start surfaces as a runtime_error and
    // is not reported as a damaged manifest.
    ensureSodium();
    try {
        return parseManifest(bytes, publicKey);
    } catch (const FormatError &) {
        throw UpdateException(manifestCorrupted());
    }
}

UpdateService::UpdateService(const QString &baseUrl, QObject *parent)
    : UpdateService(baseUrl, publicKeyFromHex(buildconfig::manifestPublicKeyHex), buildconfig::buildNumber,
                    parent)
{
    // Without the key no manifest verifies, so no update is ever offered: say so once, or a
    // misconfigured build would look like one that simply has no update.
    static bool told = false;
    // The exchange runs only when the key is empty, so a service with a valid key does not use up
    // the single warning.
    if (m_publicKey.isEmpty() && !std::exchange(told, true))
        qCWarning(updatesLog,
                  "Updates are off: this build has no valid manifest public key (VELMORA_MANIFEST_PUBLIC_KEY "
                  "must be 64 hexadecimal digits)");
}

QByteArray UpdateService::publicKeyFromHex(QByteArrayView hex)
{
    // Two digits per byte, so 64 are required. With the length fixed and no ignored characters,
    // separators or spaces make the decoding fail.
    if (hex.size() != 2 * crypto_sign_PUBLICKEYBYTES)
        return {};
    QByteArray key(crypto_sign_PUBLICKEYBYTES, '\0');
    std::size_t length = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char *>(key.data()), std::size_t(key.size()), hex.data(),
                       std::size_t(hex.size()), nullptr, &length, nullptr) != 0 ||
        length != std::size_t(key.size()))
        return {};
    return key;
}

// m_updatesBase is built from the trimmed m_baseUrl, so the order of the members matters. Its
// final "/" matters as well: resolving "manifest.json" replaces whatever follows the last slash,
// and without it the result would be /api/v1/manifest.json. The client is a child object and is
// destroyed with the service.
UpdateService::UpdateService(const QString &baseUrl, const QByteArray &publicKey, qint64 runningBuild,
                             QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl)
    , m_updatesBase(m_baseUrl + QStringLiteral("/api/v1/updates/"))
    , m_publicKey(publicKey)
    , m_runningBuild(runningBuild)
    , m_http(new http::Client(this))
{}

// Must be spelled like one of the platforms fromJson accepts, as select compares the texts
// exactly; the same goes for currentArch.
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
        // With build 12 running and builds 12, 15 and 15 listed, the 12 is skipped, the first 15
        // is taken and the second replaces it because of the "<=".
        if (!best || best->build <= release.build)
            best = release;
    }
    return best;
}

std::optional<QString> UpdateService::downloadFileName(const QUrl &address)
{
    // The path is split while still encoded, so an encoded slash cannot pass for a separator:
    // "files/a%2Fb.exe" gives the segment "a%2Fb.exe", which decodes to "a/b.exe" and is refused
    // by the character test below.
    const QString path = address.path(QUrl::FullyEncoded);
    const QByteArray segment = path.mid(path.lastIndexOf(u'/') + 1).toLatin1();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(QByteArray::fromPercentEncoding(segment));
    // The final-dot test also refuses "." and "..". Windows drops trailing dots and spaces, so
    // such a name would not be the one stored on disk.
    if (utf8.hasError() || name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return std::nullopt;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:<>\"|?*").contains(c))
            return std::nullopt;
    }
    // Takes the text before the first dot, so "nul.tar.gz" is tested as "nul".
    if (isReservedDeviceName(name.section(u'.', 0, 0)))
        return std::nullopt;
    return name;
}

namespace {

http::Request manifestRequest(const QUrl &updatesBase)
{
    http::Request request;
    request.url = updatesBase.resolved(QUrl(QStringLiteral("manifest.json")));
    request.headers.append(std::pair<QByteArray, QByteArray>("accept", "application/json"));
    return request;
}

// Only a 200 body is kept, and only up to the limit: a bigger one stops the transfer unread.
struct ManifestBody {
    QByteArray bytes;
    bool tooLarge = false;
};

std::shared_ptr<http::Stream> manifestStream(std::shared_ptr<ManifestBody> body)
{
    auto stream = std::make_shared<http::Stream>();
    // Shared by both callbacks: onHead records whether the status is 200 and onData reads it.
    // Other bodies are let through but dropped, so the transfer can end normally and check can
    // judge the status.
    auto ok = std::make_shared<bool>(false);
    stream->onHead = [body, ok](const http::Response &head) {
        *ok = head.status == 200;
        const std::optional<qint64> length = statedLength(head);
        if (*ok && length && *length > UpdateService::manifestLimitBytes) {
            body->tooLarge = true;
            return false;
        }
        return true;
    };
    stream->onData = [body, ok](QByteArrayView chunk) {
        if (!*ok)
            return true;
        // Counts real bytes, for a response that states no length or a wrong one. Exactly 1048576
        // bytes still pass; one more clears the buffer and stops.
        if (body->bytes.size() + chunk.size() > UpdateService::manifestLimitBytes) {
            body->tooLarge = true;
            body->bytes.clear();
            return false;
        }
        body->bytes.append(chunk);
        return true;
    };
    return stream;
}

// Each callback holds a share of the Download, so it stays alive while the client can still call
// them, even if the awaiting coroutine is gone.
std::shared_ptr<http::Stream> downloadStream(std::shared_ptr<Download> download)
{
    auto stream = std::make_shared<http::Stream>();
    stream->onHead = [download](const http::Response &head) {
        return download->begin(head);
    };
    stream->onData = [download](QByteArrayView chunk) {
        return download->receive(chunk);
    };
    return stream;
}

http::Request downloadRequest(const QUrl &address)
{
    http::Request request;
    request.url = address;
    // The file is compressed already; an encoding on top would only hide its stated length.
    request.decompress = false;
    return request;
}

} // namespace

// The key and running build are read after the await, so the service must outlive the task.
QCoro::Task<std::optional<AppRelease>> UpdateService::check()
{
    auto body = std::make_shared<ManifestBody>();
    const http::Response response =
        co_await m_http->send(manifestRequest(m_updatesBase), manifestStream(body));
    if (response.status == 404 || response.status == 503)
        co_return std::nullopt;
    if (response.status != 200)
        throw UpdateException(QStringLiteral("Не удалось проверить обновления"));
    // Tested before the client's failure, so an oversized manifest is reported as such, whatever
    // the client says about the stopped transfer.
    if (body->tooLarge)
        throw UpdateException(manifestCorrupted());
    if (response.failure)
        throw *response.failure;

    const SignedUpdateManifest manifest = SignedUpdateManifest::parse(body->bytes, m_publicKey);
    co_return select(manifest.releases, m_runningBuild);
}

QCoro::Task<> UpdateService::downloadAndOpen(AppRelease release, std::function<void(qint64)> onProgress)
{
    ensureSodium();
    const QUrl address = m_updatesBase.resolved(QUrl(release.url));
    // Decided before any request is sent, so an address without a usable file name costs no
    // traffic.
    const std::optional<QString> fileName = downloadFileName(address);
    if (!fileName)
        throw UpdateException(downloadFailed());

    auto download = std::make_shared<Download>(release, *fileName, std::move(onProgress));
    const http::Response response = co_await m_http->send(downloadRequest(address), downloadStream(download));
    // Throws unless the file is complete and its hash matches, so the host is not given a path to
    // anything else.
    const QString path = download->finish(response);

    if (!m_messenger)
        throw std::runtime_error("No handler for openInstaller on ru.quarnelo.crm/update");
    const PlatformChannel channel(*m_messenger, QString::fromLatin1(updateChannel));
    const PlatformReply answer =
        channel.invokeMethod(QStringLiteral("openInstaller"), installerArguments(path));
    // The host's own message is shown when it gives one, with a general text as the fallback. A
    // success reply simply ends the task; its value is not used.
    if (answer.isError()) {
        throw UpdateException(answer.errorMessage().isEmpty()
                                  ? QStringLiteral("Не удалось открыть установщик")
                                  : answer.errorMessage());
    }
    if (answer.isNotImplemented())
        throw std::runtime_error("No handler for openInstaller on ru.quarnelo.crm/update");
}
