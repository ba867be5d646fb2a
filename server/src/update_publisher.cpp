/*
 * Publishes application releases from a folder as a signed manifest, and makes the key that signs
 * it. generateSigningKey stores a seed in a file and returns the public key; the UpdatePublisher
 * constructor reads that seed back and derives the same pair. On each request manifest() reads
 * releases.json anew, checks every entry, adds hashes and sizes and signs the result, while
 * publishedFile() decides which names may be downloaded. The key pair and folder are set in the
 * constructor and just read afterwards; the digest cache changes between calls and is guarded by
 * m_mutex.
 */
#include "update_publisher.h"

#include "json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crmserver {

namespace {

// The text is stored as UTF-8, which manifest() relies on when it turns what() back into a
// QString.
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// sodium_bin2hex writes two digits per byte and a closing zero, so 32 bytes need room for 65
// characters; the zero is then cut off to leave 64.
QString hex(const unsigned char *bytes, std::size_t size)
{
    QByteArray text(qsizetype(size * 2 + 1), '\0');
    sodium_bin2hex(text.data(), std::size_t(text.size()), bytes, size);
    text.chop(1);
    return QString::fromLatin1(text);
}

// Guarantees its callers an object whose "releases" is an array; what the entries hold is left for
// them to check.
json::Object readReleases(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(path + QStringLiteral(": ") + file.errorString());
    const json::Value parsed = json::parse(file.readAll());
    if (!parsed.isObject() || !parsed.toObject().get(u"releases").isArray())
        throw failure(path + QStringLiteral(" must be an object with a \"releases\" list"));
    return parsed.toObject();
}

// The fallback replaces a null value only. An empty string or a number is an error even where a
// fallback exists, so a mistyped platform is reported and not quietly published as the default.
QString requiredText(const json::Object &entry, QStringView key, const QString &fallback = {})
{
    const json::Value &value = entry.get(key);
    if (value.isNull() && !fallback.isEmpty())
        return fallback;
    if (!value.isString() || value.toStringView().isEmpty())
        throw failure(QStringLiteral("releases.json: \"%1\" must be a non-empty text").arg(key));
    return value.toString();
}

// CON, NUL, COM1 and the like name devices on Windows, whatever extension follows.
bool isReservedDeviceName(QString base)
{
    // Windows drops trailing spaces from a name, so "nul " would still mean the device.
    while (base.endsWith(u' '))
        base.chop(1);
    base = base.toUpper();
    static const QStringList plain{QStringLiteral("CON"),    QStringLiteral("PRN"),
                                   QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (plain.contains(base))
        return true;
    // Just one character may follow COM or LPT: "COM1" is reserved, "COM10" and "COMA" are not.
    // The superscript digits 1, 2 and 3 count as digits here, as they do on Windows.
    if (base.size() == 4 && (base.startsWith(u"COM") || base.startsWith(u"LPT"))) {
        const QChar digit = base.at(3);
        return (digit >= u'0' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' ||
               digit == u'\u00b3';
    }
    return false;
}

} // namespace

// Decides which names may be listed and downloaded. Refusing a leading dot rules out "..", and
// refusing both slashes keeps the name to a single path component.
bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.endsWith(u' ') || name.endsWith(u'.'))
        return false;
    // The app saves the file under this name on Windows and refuses what Windows would not take.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:<>\"|?*").contains(c))
            return false;
    }
    // The address carries the name as UTF-8: a lone surrogate would reach the app as another name.
    if (QString::fromUtf8(name.toUtf8()) != name)
        return false;
    // Only the part before the first dot matters, so "con.tar.gz" is tested as "con" and refused.
    return !isReservedDeviceName(name.section(u'.', 0, 0));
}

QString generateSigningKey(const QString &path)
{
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    randombytes_buf(seed, sizeof seed);
    crypto_sign_seed_keypair(publicKey, secretKey, seed);
    // The file holds the seed and not the longer secret key, which can be derived from it at any
    // time. 32 bytes make 64 digits, plus the line end.
    QByteArray text = hex(seed, sizeof seed).toLatin1() + '\n';
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(secretKey, sizeof secretKey);

    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail if the path exists, so a key already in use is not overwritten;
    // losing it would leave apps built with its public key unable to accept new manifests.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw failure(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    // The umask may only take bits away; make sure nobody else can read the key whatever it is.
    ::fchmod(fd, 0600);
    // A short write counts as failure: the file is complete only if all 65 bytes went out in this
    // one call.
    const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    sodium_memzero(text.data(), std::size_t(text.size()));
    // Closed whether or not the write succeeded, and the result counts because some file systems
    // report a failed write only here.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(native.constData());
        throw failure(path + QStringLiteral(": the key could not be written"));
    }
    return hex(publicKey, sizeof publicKey);
}

// Throws on any problem, so a publisher that exists has a usable key and had a folder at the
// start. The key buffers get their full size first because libsodium writes straight into them,
// and the folder is made absolute so that a later change of working directory does not move it.
UpdatePublisher::UpdatePublisher(const QString &signingKeyPath, const QString &updatesDir)
    : m_secretKey(crypto_sign_SECRETKEYBYTES, '\0')
    , m_publicKey(crypto_sign_PUBLICKEYBYTES, '\0')
    , m_folder(QDir(updatesDir).absolutePath())
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray native = QFile::encodeName(signingKeyPath);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        throw failure(signingKeyPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    // Any permission bit for group or others is refused, not just reading: 0640 and 0610 fail,
    // 0600 and 0400 pass.
    if ((info.st_mode & 077) != 0)
        throw failure(signingKeyPath +
                      QStringLiteral(" may be read by others; allow its owner only (chmod 600)"));
    QFile file(signingKeyPath);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(signingKeyPath + QStringLiteral(": ") + file.errorString());
    // A valid key is 64 digits and a line end, so 256 bytes are enough and a wrong, huge file is
    // not read whole.
    QByteArray text = file.read(256).trimmed();
    unsigned char seed[crypto_sign_SEEDBYTES];
    std::size_t length = 0;
    // The digits must decode, give a full seed and make up the entire text. 62 digits decode
    // without error, for example, but yield 31 bytes and are refused.
    const bool valid = sodium_hex2bin(seed, sizeof seed, text.constData(), std::size_t(text.size()), nullptr,
                                      &length, nullptr) == 0 &&
                       length == sizeof seed && text.size() == 2 * qsizetype(sizeof seed);
    sodium_memzero(text.data(), std::size_t(text.size()));
    if (!valid)
        throw failure(signingKeyPath + QStringLiteral(" is not a key made by \"crm_server keygen\""));
    // The derivation is deterministic: the same seed gives the public key that was printed when
    // the file was made.
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(m_publicKey.data()),
                             reinterpret_cast<unsigned char *>(m_secretKey.data()), seed);
    sodium_memzero(seed, sizeof seed);
    if (!QFileInfo(m_folder).isDir())
        throw failure(updatesDir + QStringLiteral(" is not a folder"));
    // A list the app would refuse stops the start, where whoever published it sees why; one
    // written later is checked on each manifest request instead.
    if (QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("releases.json"))))
        listedReleases();
}

QString UpdatePublisher::publicKeyHex() const
{
    return hex(reinterpret_cast<const unsigned char *>(m_publicKey.constData()),
               std::size_t(m_publicKey.size()));
}

// Hashes a file once and then answers from memory for as long as its size and modification time
// stay the same. A change in either leads to a new hash, which replaces the old entry for that
// path.
QString UpdatePublisher::sha256Of(const QString &path, qint64 size, qint64 modified)
{
    {
        std::lock_guard lock(m_mutex);
        const auto known = m_digests.constFind(path);
        if (known != m_digests.cend() && known->size == size && known->modified == modified)
            return known->sha256;
    }
    // The lock is not held while reading, so a big installer does not hold up requests for other
    // files. Two threads may then hash the same file at once; the later insert replaces the
    // earlier one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(path + QStringLiteral(": ") + file.errorString());
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // Read in pieces of up to 1 MiB, so memory use does not grow with the file.
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(buffer.data(), buffer.size())) > 0)
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(buffer.constData()),
                                  quint64(read));
    // The loop ends on 0 at the end of the file and on -1 after an error; without this test a
    // failed read would produce the hash of half a file.
    if (read < 0)
        throw failure(path + QStringLiteral(": ") + file.errorString());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    const QString text = hex(digest, sizeof digest);
    std::lock_guard lock(m_mutex);
    m_digests.insert(path, Digest{size, modified, text});
    return text;
}

// Checks the list as a whole: one bad entry throws and nothing is published, so the app does not
// see a list with silent gaps. The error names the entry or the rule it broke.
QList<UpdatePublisher::Listed> UpdatePublisher::listedReleases()
{
    const json::Object releases = readReleases(QDir(m_folder).filePath(QStringLiteral("releases.json")));
    static const QStringList platforms{QStringLiteral("android"), QStringLiteral("macos"),
                                       QStringLiteral("windows")};
    static const QStringList archs{QStringLiteral("arm"), QStringLiteral("arm64"), QStringLiteral("x64")};
    QList<Listed> listed;
    for (const json::Value &value : releases.get(u"releases").toArray()) {
        if (!value.isObject())
            throw failure(QStringLiteral("releases.json: every release must be an object"));
        Listed release{value.toObject(), {}, {}};
        release.name = requiredText(release.entry, u"file");
        if (!isPlainFileName(release.name))
            throw failure(
                QStringLiteral("releases.json: \"%1\" cannot be published under that name: it must "
                               "not contain / \\ : < > \" | ? * or control characters, begin with a "
                               "dot, end with a dot or a space, or be a Windows device name such as "
                               "CON, NUL or COM1")
                    .arg(release.name));
        // Uses the same test as a download, so a file the server would not hand out fails here and
        // does not become a dead link in the manifest.
        const std::optional<QString> path = publishedFile(release.name);
        if (!path)
            throw failure(
                QStringLiteral("releases.json: %1 is not a file in %2").arg(release.name, m_folder));
        release.path = *path;
        if (QFileInfo(release.path).size() == 0)
            throw failure(QStringLiteral("releases.json: %1 is empty").arg(release.path));
        const json::Value &build = release.entry.get(u"build");
        if (!build.isInt() || build.toInt() < 1)
            throw failure(QStringLiteral("releases.json: \"build\" must be a whole number from 1"));
        // Called only to throw on a missing version. The defaults "windows" and "x64" below are
        // repeated in manifest(), which reads the entries again; change them in both places.
        requiredText(release.entry, u"version");
        if (!platforms.contains(requiredText(release.entry, u"platform", QStringLiteral("windows"))))
            throw failure(QStringLiteral("releases.json: \"platform\" must be android, macos or windows"));
        if (!archs.contains(requiredText(release.entry, u"arch", QStringLiteral("x64"))))
            throw failure(QStringLiteral("releases.json: \"arch\" must be arm, arm64 or x64"));
        listed.append(release);
    }
    return listed;
}

// Answers 404 while there is no list, 200 with the signed envelope, or 500 with the reason in the
// third member. Exceptions from the checks, the hashing and the JSON stop here and do not reach
// the caller.
UpdatePublisher::Answer UpdatePublisher::manifest()
{
    const QString releasesPath = QDir(m_folder).filePath(QStringLiteral("releases.json"));
    if (!QFileInfo::exists(releasesPath))
        return {404, {}, {}};
    try {
        json::ArrayBuilder entries;
        for (const Listed &release : listedReleases()) {
            const json::Object &entry = release.entry;
            const QFileInfo info(release.path);
            json::ObjectBuilder published;
            // The url is relative to the manifest's own address and percent-encoded: "App 1.2.exe"
            // becomes "files/App%201.2.exe". The file's size and time are passed to sha256Of so
            // that an unchanged file is not read again.
            published.insert(u"platform", requiredText(entry, u"platform", QStringLiteral("windows")))
                .insert(u"arch", requiredText(entry, u"arch", QStringLiteral("x64")))
                .insert(u"channel", u"stable")
                .insert(u"version", requiredText(entry, u"version"))
                .insert(u"build", entry.get(u"build").toInt())
                .insert(u"url",
                        QStringLiteral("files/") + QString::fromLatin1(QUrl::toPercentEncoding(release.name)))
                .insert(u"sha256",
                        sha256Of(release.path, info.size(), info.lastModified().toMSecsSinceEpoch()))
                .insert(u"sizeBytes", info.size())
                .insert(u"mandatory", entry.get(u"mandatory").toBool())
                .insert(u"notes", entry.get(u"notes").toString());
            entries.append(published.build());
        }
        json::ObjectBuilder manifest;
        manifest.insert(u"schema", 1).insert(u"releases", entries.build());
        // Serialised once, and these exact bytes are both signed and sent. They travel as base64
        // inside the envelope because writing the JSON out again could change its spacing or key
        // order and break the signature.
        const QByteArray payload = json::serialize(manifest.build());
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(payload.constData()),
                             quint64(payload.size()),
                             reinterpret_cast<const unsigned char *>(m_secretKey.constData()));
        json::ObjectBuilder envelope;
        envelope.insert(u"payload", QString::fromLatin1(payload.toBase64()))
            .insert(u"signature", QString::fromLatin1(signature.toBase64()));
        return {200, json::serialize(envelope.build()), {}};
    } catch (const std::exception &error) {
        return {500, {}, QString::fromUtf8(error.what())};
    }
}

// Turns a requested name into a path, or nothing if it may not be served. The name is checked
// before the disk is touched, and releases.json itself is not handed out. The list is read on
// every call, so taking an entry out withdraws its file without a restart.
std::optional<QString> UpdatePublisher::publishedFile(const QString &name)
{
    if (!isPlainFileName(name) || name == u"releases.json")
        return std::nullopt;
    const QString releasesPath = QDir(m_folder).filePath(QStringLiteral("releases.json"));
    bool listed = false;
    try {
        for (const json::Value &value : readReleases(releasesPath).get(u"releases").toArray())
            listed = listed || value.toObject().get(u"file").toString() == name;
    } catch (const std::exception &) {
        // A list that is missing or cannot be read means nothing is published, so the request is
        // treated like one for an unknown name.
        return std::nullopt;
    }
    // Both sides of the folder comparison are resolved, because the updates folder may itself be
    // reached through a link: if /srv/updates points to /data/releases, both come out as
    // /data/releases and the file is accepted.
    const QFileInfo info(QDir(m_folder).filePath(name));
    // A link could lead out of the folder: only regular files that really lie in it.
    if (!listed || !info.isFile() || info.isSymLink() ||
        QFileInfo(info.canonicalPath()).canonicalFilePath() != QFileInfo(m_folder).canonicalFilePath())
        return std::nullopt;
    return info.absoluteFilePath();
}

} // namespace crmserver
