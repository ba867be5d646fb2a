/*
 * Signs update manifests with a test key, serves them from a loopback server and checks which
 * release UpdateService::check() offers, or how it fails. The helpers build payloads and envelopes
 * that are wrong in one chosen way, and most bad payloads are signed correctly so that the
 * signature cannot hide the check under test. check() reduces each outcome to one line of text,
 * which the table compares. Further tests call the signature verifier, the key reader and the
 * manifest parser directly. m_keys is shared by all of them: its private half signs and its public
 * half goes to the services.
 */
#include "build_config.h"
#include "loopback_server.h"
#include "update_fixture.h"

#include <QtTest>

using loopback::Response;
using loopback::Server;
using namespace updatetest;

namespace {

// One text for every defect of a manifest, from a bad signature to a wrong field, so the rows
// cannot tell by the message which check refused.
const QString corrupted = QStringLiteral("UpdateException: Манифест обновлений повреждён");

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The body with one byte of the signed payload changed after signing; the JSON stays valid.
QByteArray tamperedPayload(const KeyPair &keys)
{
    // The payload is built once and signed before the change, so the signature belongs to the
    // original bytes. If the replacement ever matched nothing, the manifest would verify and the
    // row would fail, so the test cannot lose its point silently.
    const QByteArray signedBytes = payload({release()});
    QByteArray changed = signedBytes;
    changed.replace("\"build\":7", "\"build\":8");
    return envelope(changed, keys.sign(signedBytes));
}

// Takes the signature as finished Base64 text, so that rows can pass one that is too short, too
// long or empty beside an intact payload.
QByteArray withSignature(const QByteArray &payloadBytes, const QByteArray &signatureBase64)
{
    return json::serialize(json::Object{{u"payload", QString::fromLatin1(payloadBytes.toBase64())},
                                        {u"signature", QString::fromLatin1(signatureBase64)}});
}

// The counterpart of withSignature: here the payload text is taken as it is, to carry malformed
// Base64 beside a signature that is right for the real bytes.
QByteArray withPayloadText(const QString &payloadBase64, const QByteArray &signature)
{
    return json::serialize(
        json::Object{{u"payload", payloadBase64}, {u"signature", QString::fromLatin1(signature.toBase64())}});
}

// S + L: the same signature with a non-canonical S, which a strict verifier must refuse.
QByteArray withNonCanonicalS(QByteArray signature)
{
    // The group order L of Ed25519, least significant byte first, the same order in which S is
    // stored.
    static const QByteArray order =
        QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    // Schoolbook addition over bytes 32 to 63 of the signature, which hold S; the first half, R,
    // is left alone. For example 0x20 + 0xed is 0x10d: 0x0d is stored and 1 carried. S is below L,
    // so the sum is below 2^254 and fits in 32 bytes with no carry lost. Adding L does not change
    // the result of the curve equation, so only a range check on S can tell the two signatures
    // apart.
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        const unsigned sum = quint8(signature[32 + i]) + quint8(order[i]) + carry;
        signature[32 + i] = char(sum & 0xff);
        carry = sum >> 8;
    }
    return signature;
}

} // namespace

class TestUpdateManifest : public QObject {
    Q_OBJECT

    KeyPair m_keys;

private slots:
    // Each row is the manifest response; the outcome is the chosen release's version and notes,
    // "none" for no update, or the failure.
    void check_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // An alias that the lambda below can capture without capturing `this`.
        const KeyPair &keys = m_keys;
        auto row = [](const char *name, int status, const QByteArray &body, const QString &expected) {
            QTest::newRow(name) << status << body << expected;
        };
        auto manifest = [&keys](const QList<json::Value> &releases) {
            return signedManifest(keys, releases);
        };
        // What check() prints for an unchanged release() entry: its version and its notes, without
        // the mandatory mark.
        const QString chosen = QStringLiteral("0.3.4 | Исправления");

        row("one newer release", 200, manifest({release()}), chosen);
        // The version is text for display and need not look like a number, since builds decide
        // what is newer. The spaces around the notes have to arrive untrimmed.
        row("mandatory, version and notes as sent", 200,
            manifest({release({{u"mandatory", true}, {u"version", u"0.4 beta"}, {u"notes", u"  Новое  "}})}),
            QStringLiteral("0.4 beta | mandatory |   Новое  "));
        row("payload changed by one byte after signing", 200, tamperedPayload(keys), corrupted);
        {
            // Signed properly, so the schema number alone causes the refusal.
            const QByteArray bytes = payload({release()}, 2);
            row("schema 2", 200, envelope(bytes, keys.sign(bytes)), corrupted);
        }
        {
            // Numbers are judged by value: 1.0 counts as schema 1, just as build 7.0 counts as 7
            // further down.
            const QByteArray bytes = payload({release()}, 1.0);
            row("schema 1.0", 200, envelope(bytes, keys.sign(bytes)), chosen);
        }
        // KeyPair() makes a new pair, so the signature is sound in itself but does not belong to
        // the key the service was given.
        row("signed with another key", 200, signedManifest(KeyPair(), {release()}), corrupted);
        // This row and the next three are valid manifests with nothing to offer: an empty list,
        // another platform, another architecture, or a build no higher than the running 6. They
        // must end as "none" and not as a failure.
        row("no releases", 200, manifest({}), QStringLiteral("none"));
        row("only macos", 200, manifest({release({{u"platform", u"macos"}})}), QStringLiteral("none"));
        row("only arm64", 200, manifest({release({{u"arch", u"arm64"}})}), QStringLiteral("none"));
        row("only the running build 6", 200, manifest({release({{u"build", 6}})}), QStringLiteral("none"));
        // The highest build wins, not the last in the list.
        row("builds 9 then 8", 200,
            manifest({release({{u"build", 9}, {u"version", u"nine"}}),
                      release({{u"build", 8}, {u"version", u"eight"}})}),
            QStringLiteral("nine | Исправления"));
        // With equal builds the later entry replaces the earlier one, so the comparison against
        // the best so far must let equal builds through; the 7 between them must not disturb it.
        row("two builds 9: the second", 200,
            manifest({release({{u"build", 9}, {u"version", u"first"}}), release({{u"build", 7}}),
                      release({{u"build", 9}, {u"version", u"second"}})}),
            QStringLiteral("second | Исправления"));
        // The entry with build 9 is valid and would win by itself, yet one bad entry refuses the
        // whole manifest. Entries must therefore all be checked before one is chosen.
        row("upper-case sha256 beside a good entry", 200,
            manifest({release({{u"build", 9}}), release({{u"sha256", QString(64, u'A')}})}), corrupted);
        row("sha256 of 63 digits", 200, manifest({release({{u"sha256", QString(63, u'a')}})}), corrupted);
        // In many regular expression dialects `$` also matches before a final line break, so a
        // pattern ending that way would accept this text; the match has to cover the entire
        // string.
        row("sha256 followed by a line break", 200,
            manifest({release({{u"sha256", QString(64, u'a') + QStringLiteral("\n")}})}), corrupted);
        row("sha256 after a line break", 200,
            manifest({release({{u"sha256", QStringLiteral("\n") + QString(64, u'a')}})}), corrupted);
        // The address begins with the permitted folder and leaves it only later, so a check of the
        // prefix is not enough.
        row("url with .. further on", 200, manifest({release({{u"url", u"files/../secret.zip"}})}),
            corrupted);
        row("url in another folder", 200, manifest({release({{u"url", u"other/crm.zip"}})}), corrupted);
        row("build 7.0 reads as 7", 200, manifest({release({{u"build", 7.0}})}), chosen);
        row("build 0", 200, manifest({release({{u"build", 0}})}), corrupted);
        row("build 7.5", 200, manifest({release({{u"build", 7.5}})}), corrupted);
        row("build -7", 200, manifest({release({{u"build", -7}})}), corrupted);
        // 2^64 as a double. Converting a value outside the target range to an integer is undefined
        // in C++, so the range has to be checked before the conversion.
        row("build beyond 64 bits", 200, manifest({release({{u"build", 1.8446744073709552e19}})}), corrupted);
        row("sizeBytes 0", 200, manifest({release({{u"sizeBytes", 0}})}), corrupted);
        // 2^63 is one more than the largest qint64. That maximum itself rounds to 2^63 as a
        // double, so a "not greater than the maximum" test on doubles would wrongly accept this
        // value.
        row("sizeBytes 2^63", 200, manifest({release({{u"sizeBytes", 9.223372036854775808e18}})}), corrupted);
        row("sizeBytes as text", 200, manifest({release({{u"sizeBytes", u"1000"}})}), corrupted);
        // The second argument of release() names the keys to leave out. `mandatory` is required
        // and must be a boolean, whereas `notes` below may be absent or of another type and then
        // reads as empty.
        row("no mandatory", 200, manifest({release({}, {QStringLiteral("mandatory")})}), corrupted);
        row("mandatory as text", 200, manifest({release({{u"mandatory", u"true"}})}), corrupted);
        row("empty version", 200, manifest({release({{u"version", u""}})}), corrupted);
        row("channel beta", 200, manifest({release({{u"channel", u"beta"}})}), corrupted);
        row("no notes", 200, manifest({release({}, {QStringLiteral("notes")})}), QStringLiteral("0.3.4 | "));
        row("notes 5", 200, manifest({release({{u"notes", 5}})}), QStringLiteral("0.3.4 | "));
        // The valid release in front does not save the manifest: an entry of the wrong type is
        // refused, not skipped.
        row("a release that is not an object", 200, manifest({release(), json::Value(7)}), corrupted);
        {
            const QByteArray bytes = json::serialize(json::Object{{u"schema", 1}, {u"releases", u"none"}});
            row("releases not a list", 200, envelope(bytes, keys.sign(bytes)), corrupted);
        }
        {
            const QByteArray bytes = "[1,2]";
            row("payload not an object", 200, envelope(bytes, keys.sign(bytes)), corrupted);
        }
        {
            // Signed bytes that are JSON apart from one byte that is not UTF-8.
            const QByteArray bytes = payload({release({{u"notes", u"X"}})}).replace("\"X\"", "\"\xff\"");
            // The byte is put in after serializing and the result is signed, so the signature is
            // right and the encoding check is the only one left to refuse it.
            row("invalid UTF-8 in the payload", 200, envelope(bytes, keys.sign(bytes)), corrupted);
        }
        // 0xc3 opens a two-byte sequence that never continues. It sits under a key that is
        // otherwise ignored, so the envelope has to be checked as a whole and not just in the
        // fields that are read.
        row("invalid UTF-8 in the envelope", 200,
            QByteArray(manifest({release()})).replace("{\"payload\"", "{\"x\":\"\xc3\",\"payload\""),
            corrupted);
        row("envelope not an object", 200, "[]", corrupted);
        row("not JSON at all", 200, "<html>Service</html>", corrupted);
        {
            const QByteArray bytes = payload({release()});
            const QByteArray signature = keys.sign(bytes);
            // The asterisk is outside the Base64 alphabet. QByteArray::fromBase64 skips such
            // characters unless told to stop on errors, so decoding has to be strict.
            row("invalid Base64 in the payload", 200, withPayloadText(QStringLiteral("e30*"), signature),
                corrupted);
            QString unpadded = QString::fromLatin1(bytes.toBase64());
            while (unpadded.endsWith(u'='))
                unpadded.chop(1);
            // A payload whose size is a multiple of 3 has no padding to remove; its text would be
            // unchanged and valid, and the row would expect a failure that cannot come.
            if (bytes.size() % 3 != 0)
                row("payload without its Base64 padding", 200, withPayloadText(unpadded, signature),
                    corrupted);
            // The break falls between two groups of four characters. A lenient decoder would skip
            // it and get the signed bytes back, so the signature would not catch this.
            row("Base64 with a line break", 200,
                withPayloadText(QString::fromLatin1(bytes.toBase64()).insert(8, u'\n'), signature),
                corrupted);
            row("signature of 63 bytes", 200, withSignature(bytes, signature.left(63).toBase64()), corrupted);
            // The first 64 bytes are the correct signature, so code that reads only those would
            // accept it; the length has to be exact.
            row("signature of 65 bytes", 200, withSignature(bytes, (signature + 'x').toBase64()), corrupted);
            row("signature with a non-canonical S", 200,
                withSignature(bytes, withNonCanonicalS(signature).toBase64()), corrupted);
            row("empty signature", 200, withSignature(bytes, ""), corrupted);
        }
        {
            // Other envelope keys are ignored, so without a limit this body would verify and offer build 7.
            json::ObjectBuilder big(json::parse(manifest({release()})).toObject());
            big.insert(u"padding", QString(2 * 1024 * 1024, u'x'));
            // The padding lies outside the signed payload and so leaves the signature valid; the
            // size limit is what refuses this body.
            row("a 2 MiB body", 200, json::serialize(big.build()), corrupted);
        }
        // 404 and 503 mean that there is no update to be had at the moment and pass quietly. Other
        // statuses are failures, even 500 with a valid manifest as its body and 204, which is a
        // success in HTTP but brings no manifest.
        row("status 404", 404, R"({"message":"Не найдено"})", QStringLiteral("none"));
        row("status 503", 503, "", QStringLiteral("none"));
        row("status 500", 500, manifest({release()}),
            QStringLiteral("UpdateException: Не удалось проверить обновления"));
        row("status 204", 204, "", QStringLiteral("UpdateException: Не удалось проверить обновления"));
    }

    void check()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        Server server;
        server.on("GET", "/api/v1/updates/manifest.json", Response::json(status, body));
        // The running build is 6, so the default release with build 7 counts as newer and the row
        // with build 6 does not.
        UpdateService service(server.baseUrl(), m_keys.publicKey, 6);
        const auto outcome = run(service.check());
        QString actual = outcome.failure;
        // Two layers: outcome.value says that the check finished without an exception, and the
        // optional inside it says whether a release was found. An unchanged release gives "0.3.4 |
        // Исправления"; a finished check without one gives "none".
        if (outcome.value) {
            const std::optional<AppRelease> &release = *outcome.value;
            actual = !release ? QStringLiteral("none")
                              : release->version +
                                    (release->mandatory ? QStringLiteral(" | mandatory | ")
                                                        : QStringLiteral(" | ")) +
                                    release->notes;
        }
        QCOMPARE(actual, expected);
        // Exactly one request for every row, so neither a failure status nor a bad body may lead
        // to a second try.
        QCOMPARE(server.requestCount(), 1);
    }

    // The manifest address keeps a base path, and one trailing slash makes no difference; the
    // request carries "accept" and never a cookie, even one the server set before.
    void manifestAddress_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no slash") << QString() << QByteArray("/api/v1/updates/manifest.json");
        QTest::newRow("trailing slash") << QStringLiteral("/") << QByteArray("/api/v1/updates/manifest.json");
        QTest::newRow("with a path") << QStringLiteral("/crm")
                                     << QByteArray("/crm/api/v1/updates/manifest.json");
        QTest::newRow("a path and a slash")
            << QStringLiteral("/crm/") << QByteArray("/crm/api/v1/updates/manifest.json");
    }

    void manifestAddress()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, target);

        Server server;
        // A 404 lets the check end normally with no update, while its header offers a cookie that
        // a later request could send back.
        server.otherwise([](const loopback::Request &) {
            return Response::json(404, "{}").header("set-cookie", "crm_session=abc; Path=/");
        });
        UpdateService service(server.baseUrl() + suffix, m_keys.publicKey, 6);
        // "manifest.json" has 13 characters; without them the target is the folder to which the
        // addresses of releases are relative.
        QCOMPARE(service.updatesBase().toString(),
                 server.baseUrl() + QString::fromLatin1(target).chopped(13));
        // The second round is the one that counts for the cookie: the first request could not
        // carry one, because the server had not yet set it.
        for (int i = 0; i < 2; ++i) {
            const auto outcome = run(service.check());
            QVERIFY2(outcome.value && !*outcome.value, qPrintable(outcome.failure));
        }
        const loopback::Request request = server.lastRequest();
        QCOMPARE(request.target, target);
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("cookie"));
    }

    void transportFailurePassesThrough()
    {
        quint16 port;
        {
            // The server lives only in this block. Its port was free a moment ago and has no
            // listener afterwards, so connecting to it fails.
            Server gone;
            port = gone.port();
        }
        UpdateService service(QStringLiteral("http://127.0.0.1:%1").arg(port), m_keys.publicKey, 6);
        const auto outcome = run(service.check());
        // The prefix shows that the transport's error arrives under its own type and is not turned
        // into an UpdateException.
        QVERIFY2(outcome.failure.startsWith(u"NetworkError: "), qPrintable(outcome.failure));
    }

    // The verifier against RFC 8032 section 7.1, tests 1 to 3; a changed message, a changed
    // signature and the same signature with S + L must all fail.
    void rfc8032Vectors_data()
    {
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("test 1")
            << fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a") << QByteArray()
            << fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590"
                       "a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QTest::newRow("test 2")
            << fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c") << fromHex("72")
            << fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e"
                       "15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTest::newRow("test 3")
            << fromHex("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025") << fromHex("af82")
            << fromHex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d"
                       "16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
    }

    void rfc8032Vectors()
    {
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);

        // The accepted case comes first: without it, a verifier that refused everything would pass
        // all the lines below.
        QVERIFY(SignedUpdateManifest::verifySignature(message, signature, publicKey));
        QVERIFY(!SignedUpdateManifest::verifySignature(message + 'x', signature, publicKey));
        QByteArray flipped = signature;
        // Byte 10 lies in R, the first half of the signature, while the S + L case below changes
        // the second half, so both halves are covered.
        flipped[10] = char(flipped[10] ^ 1);
        QVERIFY(!SignedUpdateManifest::verifySignature(message, flipped, publicKey));
        QVERIFY(!SignedUpdateManifest::verifySignature(message, withNonCanonicalS(signature), publicKey));
        QVERIFY(!SignedUpdateManifest::verifySignature(message, signature.left(63), publicKey));
    }

    void publicKeyFromHex_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<bool>("valid");
        // 32 key bytes give 64 hexadecimal digits. The rows vary this text in length, case and
        // alphabet.
        const QByteArray good = m_keys.publicKey.toHex();
        QTest::newRow("64 digits") << good << true;
        QTest::newRow("upper case") << good.toUpper() << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("63 digits") << good.left(63) << false;
        QTest::newRow("65 digits") << good + 'a' << false;
        QTest::newRow("a line break after") << good + '\n' << false;
        // One digit is dropped to make room for the space, so the length is still 64 and only a
        // check of the characters can refuse it. QByteArray::fromHex would simply skip the space,
        // as it would the "g" and the line break.
        QTest::newRow("a space before") << ' ' + good.left(63) << false;
        QTest::newRow("not hex") << QByteArray(good).replace(10, 1, "g") << false;
        QTest::newRow("Base64 of the key") << m_keys.publicKey.toBase64() << false;
    }

    void publicKeyFromHex()
    {
        QFETCH(QByteArray, hex);
        QFETCH(bool, valid);
        // An unusable text gives an empty key and no exception; the same emptiness tells the next
        // test whether this build has a key.
        QCOMPARE(UpdateService::publicKeyFromHex(hex), valid ? m_keys.publicKey : QByteArray());
    }

    // A build without a usable key says once that updates are off; a build with one says nothing.
    void buildWithoutKeyWarnsOnce()
    {
        const QRegularExpression warning(QStringLiteral("^Updates are off: "));
        // The key comes from the build configuration, so the test has to suit both kinds of build.
        // The expected message is announced only where the key is unusable, and QTest fails if an
        // announced message does not appear.
        if (UpdateService::publicKeyFromHex(buildconfig::manifestPublicKeyHex).isEmpty())
            QTest::ignoreMessage(QtWarningMsg, warning);
        // The announced message uses up one warning; any further match fails the test. So the
        // second service must stay silent, and with a usable key the first one as well.
        QTest::failOnWarning(warning);
        UpdateService first(QStringLiteral("http://127.0.0.1:1"));
        UpdateService second(QStringLiteral("http://127.0.0.1:1"));
    }

    // A manifest for a wrong or missing built-in key never verifies.
    void builtInKeyMustMatch()
    {
        const QByteArray body = signedManifest(m_keys, {release()});
        // An empty key must refuse everything; it must never mean that verification is switched
        // off.
        QVERIFY_THROWS_EXCEPTION(UpdateException, SignedUpdateManifest::parse(body, QByteArray()));
        QVERIFY_THROWS_EXCEPTION(UpdateException, SignedUpdateManifest::parse(body, KeyPair().publicKey));
        // The same body parses with the right key, which proves that the two refusals above came
        // from the key and not from the manifest.
        QCOMPARE(SignedUpdateManifest::parse(body, m_keys.publicKey).releases.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_update_manifest.moc"
