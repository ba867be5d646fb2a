// The whole update on this machine: crm_server publishes build 7 as a ".zip" of a stand-in
// program folder; the portable host runs the app (build 6), which offers the release, downloads
// and verifies it and hands it over the channel; the host ends, and its updater replaces the
// program folder and starts the program again.

#include "../server/server_process.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestE2eUpdate : public QObject {
    Q_OBJECT

private slots:
    void publishedReleaseReplacesTheProgramAndRestartsIt()
    {
        for (const char *tool : {"zip", "unzip"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing; scripts/deps installs it").arg(tool)));
        QTemporaryDir root;
        QVERIFY(root.isValid());

        // The signing key, made by the server program itself.
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("keys"))));
        const QString key = root.filePath(QStringLiteral("keys/signing.key"));
        QProcess keygen;
        keygen.start(QStringLiteral(CRM_SERVER_PATH), {QStringLiteral("keygen"), key});
        QVERIFY(keygen.waitForFinished(60000));
        QCOMPARE(keygen.exitCode(), 0);
        const QString publicKey = QString::fromLatin1(keygen.readAllStandardOutput().trimmed());
        QCOMPARE(publicKey.size(), 64);

        // The release: a stand-in program that records its restart, and its data.
        const QString marker = root.filePath(QStringLiteral("restarted.txt"));
        const QString release = root.filePath(QStringLiteral("release"));
        QVERIFY(writeFile(release + QStringLiteral("/crm_velmora"),
                          "#!/bin/sh\necho \"restarted $(cat \"$(dirname \"$0\")/data/version.txt\")\" > \"" +
                              QFile::encodeName(marker) + "\"\n",
                          true));
        QVERIFY(writeFile(release + QStringLiteral("/data/version.txt"), "7"));
        const QString updates = root.filePath(QStringLiteral("updates"));
        QVERIFY(QDir().mkpath(updates));
        QProcess zip;
        zip.setWorkingDirectory(release);
        zip.start(QStringLiteral("zip"),
                  {QStringLiteral("-q"), QStringLiteral("-r"),
                   updates + QStringLiteral("/crm-velmora-0.3.4.zip"), QStringLiteral(".")});
        QVERIFY(zip.waitForFinished(60000));
        QCOMPARE(zip.exitCode(), 0);
        QVERIFY(writeFile(updates + QStringLiteral("/releases.json"),
                          R"({"releases":[{"file":"crm-velmora-0.3.4.zip","version":"0.3.4","build":7,)"
                          R"("mandatory":false,"notes":"Обновление для проверки"}]})"));

        ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--signing-key"), key, QStringLiteral("--updates"), updates}),
                 qPrintable(server.error()));

        // The installed program: the portable host, build 6, in a folder of its own.
        const QString program = root.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/data")));
        QVERIFY(QFile::copy(QStringLiteral(E2E_UPDATE_HOST_PATH), program + QStringLiteral("/crm_velmora")));
        QVERIFY(writeFile(program + QStringLiteral("/data/version.txt"), "6"));

        const QString temp = root.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp);
        host.setProcessEnvironment(environment);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(program + QStringLiteral("/crm_velmora"), {server.baseUrl(), publicKey});
        QVERIFY(host.waitForStarted(30000));
        QVERIFY2(host.waitForFinished(180000), "the host did not end after the hand-off");
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);

        // The updater waits for the host to exit, then replaces the folder and restarts it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("restarted 7\n"), 10000);
        QCOMPARE(readFile(program + QStringLiteral("/data/version.txt")), QByteArray("7"));
        QCOMPARE(readFile(program + QStringLiteral("/crm_velmora")),
                 readFile(release + QStringLiteral("/crm_velmora")));

        // What was downloaded is the published archive, in a "crm-update-" folder of its own.
        const QStringList folders = QDir(temp).entryList({QStringLiteral("crm-update-*")}, QDir::Dirs);
        QVERIFY(!folders.isEmpty());
        bool found = false;
        for (const QString &folder : folders) {
            const QString downloaded = temp + u'/' + folder + QStringLiteral("/crm-velmora-0.3.4.zip");
            if (QFile::exists(downloaded)) {
                QCOMPARE(readFile(downloaded), readFile(updates + QStringLiteral("/crm-velmora-0.3.4.zip")));
                found = true;
            }
        }
        QVERIFY(found);
        const QString log = server.log();
        QVERIFY2(log.contains(u"GET /api/v1/updates/manifest.json 200"), qPrintable(log));
        QVERIFY2(log.contains(u"GET /api/v1/updates/files/crm-velmora-0.3.4.zip 200"), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestE2eUpdate)
#include "tst_e2e_update.moc"
