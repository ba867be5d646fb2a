// crm_server as the publisher of releases: the key pair it makes, the signed manifest it builds
// from releases.json, and the files it streams, checked with the app's own UpdateService.

#include "../core/updates/update_fixture.h"
#include "core/platform/platform_channel.h"
#include "server_process.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>

#include <sys/stat.h>

using namespace updatetest;

namespace {

// Runs the real server binary as a child process and judges it from outside: by exit code, output,
// files on disk and HTTP answers. One temporary folder, filled before the tests, holds the key,
// the update files and a few decoys. The first test has the server make the signing key and keeps
// the public half in a member; later tests start servers with that key file, so the slots depend
// on their declared order. Tests of a running server use ServerProcess, while the table of refused
// releases goes through startServer, which reports the exit code and stderr.
struct Keygen {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Keygen keygen(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral(CRM_SERVER_PATH), {QStringLiteral("keygen"), path});
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The generator writes 32-bit words, so the count passed is size / 4 and not the byte count:
// 3145733 bytes give 786433 words.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A short write counts as failure, because the number of bytes written must equal the size. An
// empty array still succeeds (0 == 0) and leaves a zero-byte file, which the empty file row needs.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// How a start ended: listening (then stopped), or the exit code and what was written to stderr.
struct Start {
    bool listening = false;
    int exitCode = -1;
    QString error;
};

// Port 0 lets the system pick a free port, so runs do not collide. The data folder is declared
// before the process and is therefore destroyed after it, so the folder outlives the child that
// uses it.
Start startServer(const QStringList &arguments)
{
    QTemporaryDir data;
    QProcess process;
    process.start(QStringLiteral(CRM_SERVER_PATH),
                  QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                              QStringLiteral("--data"), data.path()} +
                      arguments);
    if (!process.waitForStarted(30000))
        return {false, -1, process.errorString()};
    QByteArray out;
    const QDeadlineTimer deadline(120000);
    // Polls in slices of 200 ms until the phrase appears, the process ends or two minutes pass.
    // Output is accumulated because the phrase may arrive split over two reads.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
        if (out.contains("listening on")) {
            // The server would run on forever, so it is killed once it has proved that it listens.
            // The exit code of a killed process says nothing, hence the -1.
            process.kill();
            process.waitForFinished(30000);
            return {true, -1, {}};
        }
    }
    process.waitForFinished(30000);
    return {false, process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// The first entry names no platform and has the lower build, 7; the macOS entry has 9. A check
// that ignored the platform and took the highest build would pick the wrong one. The spaces in the
// first name exercise the percent-encoding of addresses.
const char releasesJson[] = R"({"releases": [
  {"file": "crm velmora 0.3.4.zip", "version": "0.3.4", "build": 7, "mandatory": true, "notes": "Быстрее"},
  {"file": "crm-velmora-mac.zip", "version": "0.3.4", "build": 9, "platform": "macos", "arch": "arm64"}
]})";

} // namespace

// Qt Test runs the private slots in the order they are declared. The keygen test must stay ahead
// of the others, since it creates the file at m_keyPath and fills m_publicKey.
class TestServerUpdates : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_keyPath;
    QString m_updates;
    // Raw bytes, decoded from the 64 hex digits that keygen prints, so 32 of them. Empty until the
    // keygen test has run.
    QByteArray m_publicKey;
    QByteArray m_release = randomBytes(3 * 1024 * 1024 + 5);

private slots:
    // Runs before the first test. It makes the folder for the key but not the key itself, which
    // keygen has to create.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_keyPath = m_dir.filePath(QStringLiteral("keys/signing.key"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("keys"))));
        m_updates = m_dir.filePath(QStringLiteral("updates"));
        QVERIFY(QDir().mkpath(m_updates));
        QVERIFY(writeFile(m_updates + QStringLiteral("/crm velmora 0.3.4.zip"), m_release));
        QVERIFY(writeFile(m_updates + QStringLiteral("/crm-velmora-mac.zip"), "mac"));
        // Lies in the published folder but is missing from releases.json, so a 404 for it can only
        // come from the list, not from an absent file.
        QVERIFY(writeFile(m_updates + QStringLiteral("/unlisted.zip"), "not published"));
        QVERIFY(writeFile(m_updates + QStringLiteral("/releases.json"), releasesJson));
        // Sits one level above the updates folder, exactly where a path such as ../outside.zip
        // would lead. It has to exist for the traversal rows to mean anything.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("outside.zip")), "outside"));
    }

    // keygen prints the public key and nothing else, leaves the secret for its owner alone and
    // never replaces a key that exists.
    void keygenWritesAnOwnerOnlyKey()
    {
        const Keygen made = keygen(m_keyPath);
        QCOMPARE(made.exitCode, 0);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\n$"))
                     .match(QString::fromLatin1(made.out))
                     .hasMatch(),
                 made.out.constData());
        // fromHex skips characters that are not hex digits without reporting them, so the pattern
        // check above has to come first.
        m_publicKey = QByteArray::fromHex(made.out.trimmed());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(m_keyPath).constData(), &info), 0);
        // The mask drops the file type bits and keeps the permissions; 0600 is read and write for
        // the owner and nothing for group or others.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QFile key(m_keyPath);
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray secret = key.readAll();
        QCOMPARE(secret.trimmed().size(), 64);
        QVERIFY(!made.out.contains(secret.trimmed()));

        const Keygen again = keygen(m_keyPath);
        QVERIFY(again.exitCode != 0);
        QVERIFY(again.out.isEmpty());
        // The first readAll left the position at the end, so without the seek the second read
        // would return nothing and the comparison would fail.
        key.seek(0);
        QCOMPARE(key.readAll(), secret);
    }

    // The app's own service finds the windows release, downloads it by its encoded name and
    // verifies it against the signed size and SHA-256.
    void publishesSignedReleases()
    {
        ServerProcess server;
        QVERIFY2(server.start(
                     {QStringLiteral("--signing-key"), m_keyPath, QStringLiteral("--updates"), m_updates}),
                 qPrintable(server.error()));
        UpdateService service(server.baseUrl(), m_publicKey, 6);
        const auto checked = run(service.check());
        // Two levels are tested: the outer value says that the check itself succeeded, the inner
        // one that it found a release. The double dereference below relies on both.
        QVERIFY2(checked.value && *checked.value, qPrintable(checked.failure));
        const AppRelease release = **checked.value;
        QCOMPARE(release.build, 7);
        QVERIFY(release.mandatory);
        QCOMPARE(release.notes, QStringLiteral("Быстрее"));
        // The address is relative, to be resolved against the address of the updates API, and each
        // space in the file name has become %20.
        QCOMPARE(release.url, QStringLiteral("files/crm%20velmora%200.3.4.zip"));
        QCOMPARE(release.sizeBytes, m_release.size());
        QCOMPARE(release.sha256.toLatin1(), sha256Hex(m_release));

        QTemporaryDir temp;
        // Qt takes the temporary folder from TMPDIR on Unix, so the download lands in a folder
        // that is removed at the end of this test.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        PlatformMessenger messenger;
        QString handedOver;
        // Stands in for the platform side: instead of opening the download, the handler records
        // the path it is given. It has to be registered before downloadAndOpen makes the call.
        PlatformChannel(messenger, QStringLiteral("ru.quarnelo.crm/update"))
            .setMethodCallHandler([&](const QString &, const QVariant &arguments) {
                handedOver = arguments.toMap().value(QStringLiteral("path")).toString();
                return PlatformReply::success();
            });
        service.setMessenger(&messenger);
        const auto downloaded = run(service.downloadAndOpen(release));
        QVERIFY2(downloaded.value, qPrintable(downloaded.failure));
        // The name on disk is the decoded one, with spaces again in place of %20.
        QVERIFY(handedOver.endsWith(u"/crm velmora 0.3.4.zip"));
        QFile file(handedOver);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_release);
        // The folder behind TMPDIR disappears when this test returns, and later tests create
        // temporary folders of their own, which would then have no parent.
        qunsetenv("TMPDIR");

        // A key other than the server's verifies nothing.
        UpdateService stranger(server.baseUrl(), KeyPair().publicKey, 6);
        // The whole message is compared, so a change to its wording in the app has to be made here
        // too.
        QCOMPARE(run(stranger.check()).failure,
                 QStringLiteral("UpdateException: Манифест обновлений повреждён"));
        QFile key(m_keyPath);
        QVERIFY(key.open(QIODevice::ReadOnly));
        // Read after the requests above, so the log covers startup, the manifest and the download.
        QVERIFY(!server.log().contains(QString::fromLatin1(key.readAll().trimmed())));
    }

    // Only the listed files, by their own names, with their length stated.
    void servesOnlyListedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("listed") << QStringLiteral("/api/v1/updates/files/crm-velmora-mac.zip") << 200;
        QTest::newRow("unlisted") << QStringLiteral("/api/v1/updates/files/unlisted.zip") << 404;
        QTest::newRow("the list itself") << QStringLiteral("/api/v1/updates/files/releases.json") << 404;
        // Decoded, %2F is a slash and the name becomes ../outside.zip, which exists beside the
        // updates folder.
        QTest::newRow("encoded ..") << QStringLiteral("/api/v1/updates/files/..%2Foutside.zip") << 404;
        QTest::newRow("dot segments") << QStringLiteral("/api/v1/updates/files/../../outside.zip") << 404;
        QTest::newRow("encoded dots") << QStringLiteral("/api/v1/updates/files/%2e%2e%2foutside.zip") << 404;
        QTest::newRow("backslash") << QStringLiteral("/api/v1/updates/files/..%5Coutside.zip") << 404;
        // Decodes to ../keys/signing.key, which is the real path of the signing key as seen from
        // the updates folder.
        QTest::newRow("the key") << QStringLiteral("/api/v1/updates/files/..%2Fkeys%2Fsigning.key") << 404;
    }

    void servesOnlyListedFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        ServerProcess server;
        QVERIFY2(server.start(
                     {QStringLiteral("--signing-key"), m_keyPath, QStringLiteral("--updates"), m_updates}),
                 qPrintable(server.error()));
        httplib::Client client("127.0.0.1", server.port());
        const auto response = client.Get(path.toStdString());
        // Converts to false when no HTTP answer came at all, so it must be checked before the
        // status is read.
        QVERIFY(response);
        QCOMPARE(response->status, status);
        if (status == 200) {
            QCOMPARE(response->body, std::string("mac"));
            QCOMPARE(response->get_header_value("Content-Length"), std::string("3"));
        } else {
            // The word is the content of outside.zip. An error page that repeated the requested
            // path would fail here as well.
            QVERIFY(response->body.find("outside") == std::string::npos);
        }
    }

    // Without --updates nothing is published: the app hears "no update".
    void notConfiguredIsNotFound()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        UpdateService service(server.baseUrl(), m_publicKey, 6);
        const auto checked = run(service.check());
        // The outer value must be set and the inner one empty: the check succeeds and finds
        // nothing, which differs from a failed check.
        QVERIFY2(checked.value && !*checked.value, qPrintable(checked.failure));
        httplib::Client client("127.0.0.1", server.port());
        // The same address answers 200 when the server is given the updates folder, as the listed
        // row above shows.
        QCOMPARE(client.Get("/api/v1/updates/files/crm-velmora-mac.zip")->status, 404);
    }

    // Each row adds one release beside a good one. A release the app would refuse stops the server
    // at start, with the reason on stderr; a name the app refuses is always refused here.
    void refusesReleasesTheAppWouldRefuse_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // nothing written when null
        QTest::addColumn<QString>("platform");   // absent when empty
        QTest::addColumn<QString>("refusal");    // a part of the message; empty: the server starts

        const QString badName = QStringLiteral("cannot be published under that name");
        // The lambda takes the refusal before the platform so that most rows can leave the
        // platform out, but it streams them in column order. Both are QString, so Qt Test would
        // not notice if the two were swapped.
        auto row = [](const char *name, const QString &file, const QByteArray &content,
                      const QString &refusal, const QString &platform = {}) {
            QTest::newRow(name) << file << content << platform << refusal;
        };
        row("plain name", QStringLiteral("crm-velmora-0.3.5.zip"), "zip", {});
        row("spaces and Cyrillic", QStringLiteral("CRM Velmora обновление.exe"), "exe", {});
        // This row and the next are near misses: the name starts like a reserved one without being
        // one, so a check by prefix alone would wrongly refuse it.
        row("a word that begins like a device", QStringLiteral("console.zip"), "zip", {});
        row("COM10 is no device", QStringLiteral("COM10.zip"), "zip", {});
        row("macos release", QStringLiteral("crm-mac.zip"), "zip", {}, QStringLiteral("macos"));
        // The device rows vary the letter case, the number of extensions, the digit and a space
        // before the dot, so comparing the whole file name with a fixed list would not be enough.
        row("device name", QStringLiteral("con.zip"), "zip", badName);
        row("device name without extension", QStringLiteral("NUL"), "zip", badName);
        row("device name, two extensions", QStringLiteral("Com1.tar.gz"), "zip", badName);
        row("device name with superscript digit", QStringLiteral("lpt¹.zip"), "zip", badName);
        row("device name and a space", QStringLiteral("aux .zip"), "zip", badName);
        row("console device", QStringLiteral("CONOUT$.zip"), "zip", badName);
        // These characters are legal in Unix file names, so the file really is written to disk and
        // the refusal has to come from the name, not from a missing file.
        row("question mark", QStringLiteral("what?.zip"), "zip", badName);
        row("star", QStringLiteral("a*.zip"), "zip", badName);
        row("angle brackets", QStringLiteral("<a>.zip"), "zip", badName);
        row("bar", QStringLiteral("a|b.zip"), "zip", badName);
        row("double quote", QStringLiteral("a\"b.zip"), "zip", badName);
        row("colon", QStringLiteral("c:x.zip"), "zip", badName);
        row("backslash", QStringLiteral("..\\x.zip"), "zip", badName);
        row("tab", QStringLiteral("a\tb.zip"), "zip", badName);
        row("trailing dot", QStringLiteral("setup.exe."), "exe", badName);
        row("trailing space", QStringLiteral("setup.exe "), "exe", badName);
        row("empty file", QStringLiteral("empty.zip"), "", QStringLiteral("empty.zip is empty"));
        row("missing file", QStringLiteral("missing.zip"), QByteArray(), QStringLiteral("is not a file in"));
        // The file exists and its name is acceptable, which leaves the platform as the only ground
        // for refusal.
        row("unknown platform", QStringLiteral("crm-linux.zip"), "zip",
            QStringLiteral("\"platform\" must be android, macos or windows"), QStringLiteral("linux"));
    }

    void refusesReleasesTheAppWouldRefuse()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, platform);
        QFETCH(QString, refusal);

        QTemporaryDir updates;
        QVERIFY(updates.isValid());
        QVERIFY(writeFile(updates.filePath(QStringLiteral("good.zip")), "good"));
        // Tests for null, not for empty: null content leaves the file missing, while empty content
        // still creates a file of zero bytes.
        if (!content.isNull())
            QVERIFY(writeFile(updates.path() + u'/' + file, content));
        json::ObjectBuilder entry;
        entry.insert(u"file", file).insert(u"version", u"0.3.5").insert(u"build", 8);
        // Left out when the row gives none, so those rows also cover an entry without the key.
        if (!platform.isEmpty())
            entry.insert(u"platform", platform);
        const json::Object good{{u"file", u"good.zip"}, {u"version", u"0.3.4"}, {u"build", 7}};
        const QByteArray list = json::serialize(
            json::Object{{u"releases", json::Array{json::Value(good), json::Value(entry.build())}}});
        QVERIFY(writeFile(updates.filePath(QStringLiteral("releases.json")), list));

        // The address the manifest would give, read the way the app reads it.
        const QUrl address = QUrl(QStringLiteral("http://127.0.0.1/api/v1/updates/"))
                                 .resolved(QUrl(QStringLiteral("files/") +
                                                QString::fromLatin1(QUrl::toPercentEncoding(file))));
        // The app accepts a name when it gets the same name back from the address. Encoding
        // matters here: an unescaped question mark in what?.zip would start the query and cut the
        // name short.
        const bool appAccepts = UpdateService::downloadFileName(address) == file;

        const Start start = startServer(
            {QStringLiteral("--signing-key"), m_keyPath, QStringLiteral("--updates"), updates.path()});
        // Rows without a refusal need both sides to agree: the app takes the name and the server
        // starts.
        if (refusal.isEmpty()) {
            QVERIFY(appAccepts);
            QVERIFY2(start.listening, qPrintable(start.error));
            return;
        }
        QVERIFY(!start.listening);
        QVERIFY(start.exitCode != 0);
        QVERIFY2(start.error.contains(refusal), qPrintable(start.error));
        // Ties the two sets of rules together: if the app turns a name down, the server must
        // object to the name itself and not merely fail for another reason. The reverse is not
        // demanded, so the server may be stricter.
        if (!appAccepts)
            QVERIFY2(start.error.contains(u"cannot be published under that name"), qPrintable(start.error));
    }

    // A key that others may read, or a half of the options, stops the server before it listens.
    void refusesUnsafeOrPartialSetup()
    {
        // A copy of the valid key, with read permission for others added (mode 0604). Only the
        // permissions differ from the key that works, so they must be the cause of the refusal.
        const QString open = m_dir.filePath(QStringLiteral("open.key"));
        QVERIFY(QFile::copy(m_keyPath, open));
        QVERIFY(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        ServerProcess server;
        QVERIFY(
            !server.start({QStringLiteral("--signing-key"), open, QStringLiteral("--updates"), m_updates}));
        QVERIFY2(server.error().contains(u"chmod 600"), qPrintable(server.error()));
        // The other half of the setup: a folder to publish from, but no key to sign the manifest
        // with.
        QVERIFY(!server.start({QStringLiteral("--updates"), m_updates}));
    }
};

// Creates a QCoreApplication without any GUI, so the tests run on a machine with no display.
QTEST_GUILESS_MAIN(TestServerUpdates)
#include "tst_server_updates.moc"
