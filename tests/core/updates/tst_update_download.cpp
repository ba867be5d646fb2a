#include "core/platform/platform_channel.h"
#include "loopback_server.h"
#include "update_fixture.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using loopback::Response;
using loopback::Server;
using namespace updatetest;

// Lets a whole server answer be a table cell in download_data.
Q_DECLARE_METATYPE(loopback::Response)

namespace {

// 300 KiB, so the file arrives in many chunks.
QByteArray releaseContent()
{
    // The content is "0 1 2 3 ..." and so hardly repeats itself: a chunk that is lost, doubled or
    // written in the wrong place changes the checksum.
    QByteArray content;
    content.reserve(300 * 1024);
    for (int i = 0; content.size() < 300 * 1024; ++i)
        content += QByteArray::number(i) + ' ';
    // The last number may run past the mark, so the text is cut to exactly 307200 bytes.
    return content.left(300 * 1024);
}

// Written to the wire as it stands and followed by a close, so a body may end where the test wants.
Response rawAnswer(const QByteArray &head, const QByteArray &body)
{
    // `head` goes between fixed header lines as it is, so each header in it must bring its own
    // line end; an empty `head` states no length at all.
    Response response;
    response.raw =
        "HTTP/1.1 200 OK\r\ncontent-type: application/zip\r\n" + head + "connection: close\r\n\r\n" + body;
    // Set on the object as well as in the raw text. Where no length is stated, the close of the
    // connection is the only thing that ends the body.
    response.header("connection", "close");
    return response;
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    // Hidden files are included so that a leftover partial file with a dot name would be noticed.
    // Folders are not listed, so an empty download folder does not count as something left behind.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the lists are compared as a whole.
    files.sort();
    return files;
}

// Returns folder names without their path, empty folders included, which filesUnder cannot show.
QStringList downloadFolders(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("crm-update-*")}, QDir::Dirs);
}

} // namespace

class TestUpdateDownload : public QObject {
    Q_OBJECT

    QByteArray m_content = releaseContent();
    // Optional because one test object serves all the slots: init() builds a new folder for each
    // run and cleanup() deletes it with its contents.
    std::optional<QTemporaryDir> m_temp;
    std::optional<PlatformMessenger> m_messenger;
    QStringList m_handedOver;
    PlatformReply m_hostReply = PlatformReply::success();

    // Size and checksum are those of m_content, so the release is acceptable whenever the server
    // delivers that content. `url` is relative to the service's updates address. Build 7 is one
    // above the build 6 that the services here are created with.
    AppRelease release(const QString &url) const
    {
        AppRelease result;
        result.platform = QStringLiteral("windows");
        result.arch = QStringLiteral("x64");
        result.channel = QStringLiteral("stable");
        result.version = QStringLiteral("0.3.4");
        result.build = 7;
        result.url = url;
        result.sha256 = QString::fromLatin1(sha256Hex(m_content));
        result.sizeBytes = m_content.size();
        return result;
    }

    // The channel object is a temporary, but its handler stays registered with the messenger. It
    // reads m_hostReply when it is called, so a test may change the reply after init().
    void serveHost()
    {
        PlatformChannel(*m_messenger, QStringLiteral("ru.quarnelo.crm/update"))
            .setMethodCallHandler([this](const QString &method, const QVariant &arguments) {
                // Any other method is answered as not implemented, so a wrong method name shows up
                // as a failed download instead of passing unnoticed.
                if (method != u"openInstaller")
                    return PlatformReply::notImplemented();
                m_handedOver.append(arguments.toMap().value(QStringLiteral("path")).toString());
                return m_hostReply;
            });
    }

private slots:
    void init()
    {
        // Downloads land in the temporary folder, which is this test's own.
        m_temp.emplace();
        QVERIFY(m_temp->isValid());
        // On Unix, QDir::tempPath() follows TMPDIR. The variable belongs to the whole process, and
        // encodeName gives the path in the bytes the file system uses.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        // Guards the tests that expect no files: if downloads went to another folder, those checks
        // would look into an unused one and pass. The canonical form is compared because a
        // temporary folder may be reached through a symbolic link.
        QCOMPARE(QDir::tempPath(), QDir(m_temp->path()).canonicalPath());
        m_messenger.emplace();
        m_handedOver.clear();
        // Tests overwrite the reply, and the object is shared, so a refusal set by one would
        // otherwise carry over to the next.
        m_hostReply = PlatformReply::success();
        serveHost();
    }

    // QTest calls this after a failed test as well, so the folder disappears in either case.
    void cleanup()
    {
        m_messenger.reset();
        m_temp.reset();
    }

    // Each row is the server's answer for the file; a refused download leaves no file behind and
    // sends nothing to the host.
    void download_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("expected"); // the handed-over file's name, or the failure

        const QByteArray content = m_content;
        const QByteArray length = QByteArray::number(content.size());
        // A regular 200 answer; the rows that need a wrong or missing length use rawAnswer
        // instead.
        auto file = [](QByteArray body) {
            return Response::text(200, "application/zip", std::move(body));
        };
        const QString zip = QStringLiteral("files/crm-velmora-0.3.4.zip");

        QTest::newRow("verified") << zip << file(content) << QStringLiteral("crm-velmora-0.3.4.zip");
        // Chunk sizes are hexadecimal: 307200 is written as 4b000, followed by the data and the
        // closing chunk of size 0. With no total length stated, completeness can be judged only
        // against the release's size.
        QTest::newRow("chunked, no length")
            << zip
            << rawAnswer("transfer-encoding: chunked\r\n",
                         QByteArray::number(content.size(), 16) + "\r\n" + content + "\r\n0\r\n\r\n")
            << QStringLiteral("crm-velmora-0.3.4.zip");
        // The file name is the decoded last part of the url, while the request keeps the
        // percent-encoding; download() checks both.
        QTest::newRow("decoded name") << QStringLiteral("files/CRM%20Velmora%20%D0%BE%D0%B1%D0%BD.exe")
                                      << file(content) << QStringLiteral("CRM Velmora обн.exe");
        QTest::newRow("status 404") << zip << Response::json(404, R"({"message":"нет"})")
                                    << QStringLiteral("UpdateException: Не удалось скачать обновление");
        // The body is the right file, so the refusal has to come from the status and not from size
        // or checksum.
        QTest::newRow("status 500 with the file")
            << zip << Response::text(500, "application/zip", content)
            << QStringLiteral("UpdateException: Не удалось скачать обновление");
        // The header says 307201 where the release says 307200. That contradiction is reported as
        // a wrong size, not as an incomplete download.
        QTest::newRow("stated length one more")
            << zip << rawAnswer("content-length: " + QByteArray::number(content.size() + 1) + "\r\n", content)
            << QStringLiteral("UpdateException: Размер обновления не совпадает");
        // Header and body agree on 307199 bytes, so the answer is sound as HTTP and only the
        // release's size exposes it.
        QTest::newRow("stated length one less")
            << zip
            << rawAnswer("content-length: " + QByteArray::number(content.size() - 1) + "\r\n",
                         content.chopped(1))
            << QStringLiteral("UpdateException: Размер обновления не совпадает");
        // Nothing but the close marks the end here, so the missing byte shows only when the
        // received bytes are counted, and the text is the one for an incomplete download.
        QTest::newRow("one byte short, no length")
            << zip << rawAnswer("", content.chopped(1))
            << QStringLiteral("UpdateException: Обновление скачалось не полностью");
        // 64 KiB too many, again without a stated length: the excess has to be noticed from the
        // bytes as they arrive.
        QTest::newRow("more bytes than declared, no length")
            << zip << rawAnswer("", content + QByteArray(64 * 1024, 'x'))
            << QStringLiteral("UpdateException: Размер обновления не совпадает");
        QByteArray changed = content;
        // Flipping one bit keeps the length at 307200, so the size checks pass and only the
        // checksum can refuse the file.
        changed[content.size() / 2] = char(changed[content.size() / 2] ^ 0x20);
        QTest::newRow("one byte changed")
            << zip << file(changed)
            << QStringLiteral("UpdateException: Контрольная сумма обновления не совпадает");
        QTest::newRow("empty body") << zip << rawAnswer("", "")
                                    << QStringLiteral("UpdateException: Обновление скачалось не полностью");

        // Names that would leave the folder or name a device never reach the file system.
        const QString refused = QStringLiteral("UpdateException: Не удалось скачать обновление");
        // Once decoded, the names include "..\", a path separator inside the name, Windows device
        // names in mixed case or with an extension, a trailing dot or space that Windows drops,
        // control characters, an empty name, "." and bytes that are not UTF-8. The check must
        // therefore work on the decoded name, and for Windows rules on every platform.
        const char *hostile[] = {
            "files/%2e%2e%5c", "files/%2e%2e%5ccrm.exe", "files/a%2Fb.exe", "files/nul.exe", "files/COM1.zip",
            "files/Lpt9",      "files/con .txt",         "files/a:b.exe",   "files/x.exe.",  "files/x.exe%20",
            "files/a%00b.exe", "files/a%0Ab.exe",        "files/",          "files/%2e",     "files/%ff.exe",
            "files/a%3F.exe"};
        // The server offers the correct file for these rows too, so the name is the only reason to
        // refuse.
        for (const char *url : hostile)
            QTest::newRow(url) << QString::fromLatin1(url) << file(content) << refused;
    }

    void download()
    {
        QFETCH(QString, url);
        QFETCH(Response, answer);
        QFETCH(QString, expected);

        Server server;
        // The answer is captured by copy and given to any request, whatever its path, so the test
        // itself has to compare the requested target.
        server.otherwise([answer](const loopback::Request &) { return answer; });
        UpdateService service(server.baseUrl(), QByteArray(), 6);
        // The service gets a pointer to the messenger, which init() made and cleanup() destroys
        // after this local service is gone.
        service.setMessenger(&*m_messenger);
        qint64 lastProgress = 0;
        // Progress must grow strictly and begin above 0: a repeated or empty report fails. QVERIFY
        // inside the lambda leaves just the lambda, so the failure is recorded while the download
        // goes on.
        const auto outcome = run(service.downloadAndOpen(release(url), [&](qint64 received) {
            QVERIFY(received > lastProgress);
            lastProgress = received;
        }));

        if (expected.startsWith(u"UpdateException: ")) {
            QCOMPARE(outcome.failure, expected);
            QCOMPARE(m_handedOver, QStringList());
            QCOMPARE(filesUnder(m_temp->path()), QStringList());
            // A bad status and a refused name share one text. Status 200 tells them apart: the
            // server would have delivered, so the refusal must have come before any request.
            if (expected.endsWith(u"Не удалось скачать обновление") && answer.status == 200)
                QCOMPARE(server.requestCount(), 0); // the name is refused before anything is asked
            return;
        }
        QVERIFY2(outcome.value, qPrintable(outcome.failure));
        // The last report has to be the full size, so a progress display ends at 100 percent.
        QCOMPARE(lastProgress, m_content.size());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.lastRequest().target, url.toLatin1().prepend("/api/v1/updates/"));
        const QStringList folders = downloadFolders(m_temp->path());
        QCOMPARE(folders.size(), 1);
        // Built from the canonical path, the form in which init() found QDir::tempPath() to return
        // the folder.
        const QString path = QDir(m_temp->path()).canonicalPath() + u'/' + folders.first() + u'/' + expected;
        QCOMPARE(m_handedOver, QStringList{path});
        QFile handed(path);
        QVERIFY(handed.open(QIODevice::ReadOnly));
        QCOMPARE(handed.readAll(), m_content);
        // The finished file is the only one left, so a partial file under another name would show
        // up here.
        QCOMPARE(filesUnder(m_temp->path()), QStringList{folders.first() + u'/' + expected});
    }

    // The host's own message is the user's; without one a fixed text stands in. A channel nobody
    // serves is not the host refusing.
    void hostReply_data()
    {
        QTest::addColumn<int>("kind"); // 0 error with message, 1 error without, 2 not implemented
        QTest::addColumn<QString>("expected");
        QTest::newRow("host's message")
            << 0 << QStringLiteral("UpdateException: Unable to start the Windows updater");
        QTest::newRow("no message") << 1 << QStringLiteral("UpdateException: Не удалось открыть установщик");
        QTest::newRow("nobody serves the channel")
            << 2 << QStringLiteral("error: No handler for openInstaller on ru.quarnelo.crm/update");
    }

    void hostReply()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);

        // Kind 2 keeps a success reply on purpose: the handler is removed just below, and if it
        // were still reached the call would succeed and the test would fail.
        m_hostReply = kind == 0   ? PlatformReply::error(QStringLiteral("open_failed"),
                                                         QStringLiteral("Unable to start the Windows updater"))
                      : kind == 1 ? PlatformReply::error(QStringLiteral("open_failed"))
                                  : PlatformReply::success();
        if (kind == 2)
            PlatformChannel(*m_messenger, QStringLiteral("ru.quarnelo.crm/update")).setMethodCallHandler({});
        Server server;
        server.otherwise(
            [this](const loopback::Request &) { return Response::text(200, "application/zip", m_content); });
        UpdateService service(server.baseUrl(), QByteArray(), 6);
        service.setMessenger(&*m_messenger);
        const auto outcome = run(service.downloadAndOpen(release(QStringLiteral("files/setup.exe"))));
        // The expected prefix matters as much as the text: a refusal by the host is an
        // UpdateException, while an unserved channel comes back as a plain error.
        QCOMPARE(outcome.failure, expected);
        // For kinds 0 and 1 the file was downloaded and offered before the host refused, so its
        // path is recorded; for kind 2 there was no handler to record it.
        QCOMPARE(m_handedOver.size(), kind == 2 ? 0 : 1);
    }

    // Every attempt downloads into a folder of its own, after a failure too.
    void newFolderPerAttempt()
    {
        Server server;
        QByteArray changed = m_content;
        // The content begins with "0", so this changes one byte and keeps the size; the first
        // attempt then fails at the checksum, after the whole file has been received.
        changed[0] = 'x';
        server.enqueue(Response::text(200, "application/zip", changed));
        server.enqueue(Response::text(200, "application/zip", m_content));
        UpdateService service(server.baseUrl(), QByteArray(), 6);
        service.setMessenger(&*m_messenger);
        const AppRelease offered = release(QStringLiteral("files/setup.exe"));

        QCOMPARE(run(service.downloadAndOpen(offered)).failure,
                 QStringLiteral("UpdateException: Контрольная сумма обновления не совпадает"));
        // The folder of the failed attempt is still there, though download() shows that its file
        // is not. The second attempt must not use it again.
        const QStringList first = downloadFolders(m_temp->path());
        QCOMPARE(first.size(), 1);
        QVERIFY(run(service.downloadAndOpen(offered)).value);
        const QStringList both = downloadFolders(m_temp->path());
        QCOMPARE(both.size(), 2);
        QCOMPARE(m_handedOver.size(), 1);
        // The path given to the host must lie in the second folder; first.first() is the one left
        // by the failed attempt.
        QVERIFY(!m_handedOver.first().contains(first.first()));
    }

    // A release may be larger than any body the transport keeps in memory: the download streams
    // to disk, bounded by the signed size alone.
    void largerThanTheBodyCap()
    {
        Server server;
        server.otherwise(
            [this](const loopback::Request &) { return Response::text(200, "application/zip", m_content); });
        UpdateService service(server.baseUrl(), QByteArray(), 6);
        service.setMessenger(&*m_messenger);
        // Takes the present limits and changes one of them, so the rest stay as the service set
        // them.
        http::Limits limits = service.transport()->limits();
        limits.maxBodyBytes = 16 * 1024;
        service.transport()->setLimits(limits);
        // Keeps the test meaningful if the content or the cap is ever changed: 307200 bytes
        // against 16384.
        QVERIFY(m_content.size() > limits.maxBodyBytes);

        const auto outcome = run(service.downloadAndOpen(release(QStringLiteral("files/setup.exe"))));
        QVERIFY2(outcome.value, qPrintable(outcome.failure));
        QCOMPARE(m_handedOver.size(), 1);
        QFile handed(m_handedOver.first());
        QVERIFY(handed.open(QIODevice::ReadOnly));
        QCOMPARE(handed.readAll(), m_content);

        // One byte over the signed size is still refused, cap or no cap.
        AppRelease smaller = release(QStringLiteral("files/setup.exe"));
        // The release now claims 307199 bytes and the answer states no length, so the single byte
        // too many has to be found while streaming, with the small body cap still in force.
        smaller.sizeBytes = m_content.size() - 1;
        server.otherwise([this](const loopback::Request &) { return rawAnswer("", m_content); });
        QCOMPARE(run(service.downloadAndOpen(smaller)).failure,
                 QStringLiteral("UpdateException: Размер обновления не совпадает"));
        // Still 1 from the successful download above; the refused one added nothing.
        QCOMPARE(m_handedOver.size(), 1);
    }

    // Connection lost half-way: the transport's own text, and no partial file.
    void connectionLost()
    {
        // The header promises 307200 bytes, but the connection closes after 1000.
        Server server;
        server.otherwise([this](const loopback::Request &) {
            Response response;
            response.raw = "HTTP/1.1 200 OK\r\ncontent-length: " + QByteArray::number(m_content.size()) +
                           "\r\nconnection: close\r\n\r\n" + m_content.left(1000);
            response.header("connection", "close");
            return response;
        });
        UpdateService service(server.baseUrl(), QByteArray(), 6);
        service.setMessenger(&*m_messenger);
        const auto outcome = run(service.downloadAndOpen(release(QStringLiteral("files/setup.exe"))));
        // Both outcomes are right: the transport may report the early close as its own failure, or
        // end the body there and leave it to the service to count the bytes. What must hold either
        // way is checked below: no file and no call to the host.
        QVERIFY2(outcome.failure.startsWith(u"NetworkError: ") ||
                     outcome.failure == u"UpdateException: Обновление скачалось не полностью",
                 qPrintable(outcome.failure));
        QCOMPARE(filesUnder(m_temp->path()), QStringList());
        QCOMPARE(m_handedOver, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "tst_update_download.moc"
