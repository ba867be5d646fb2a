// The portable host's archive route for real: a throw-away program folder is replaced from an
// archive once the running program has exited, and the program starts again.
#include "core/platform/platform_channel.h"
#include "portable_updater.h"

#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

class TestPortableUpdater : public QObject {
    Q_OBJECT

private slots:
    void archiveReplacesTheProgramAndRestartsIt()
    {
        for (const char *tool : {"zip", "unzip"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing; scripts/deps installs it").arg(tool)));

        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The folder name would need quoting in any script that pasted it in.
        const QString folder = root.filePath(u"O’Brien's $HOME `apps`"_qs);
        const QString program = folder + "/crm_velmora";
        const QString marker = root.filePath("restarted.txt");
        writeFile(program, "#!/bin/sh\necho old >> \"" + marker.toUtf8() + "\"\n", true);
        writeFile(folder + "/data/app.txt", "old");
        writeFile(folder + "/data/kept.txt", "kept");

        // The update: a new program that records its restart, a changed and an added file.
        const QString staging = root.filePath("release");
        writeFile(staging + "/crm_velmora",
                  "#!/bin/sh\necho \"new $# $(basename \"$0\")\" >> \"" + marker.toUtf8() + "\"\n", true);
        writeFile(staging + "/data/app.txt", "new");
        writeFile(staging + "/data/added.txt", "added");
        const QString archive = root.filePath("crm-update-1/CRM Velmora 0.3.4.ZIP");
        QDir().mkpath(QFileInfo(archive).absolutePath());
        QProcess zip;
        zip.setWorkingDirectory(staging);
        zip.start("zip", {"-q", "-r", archive, "."});
        QVERIFY(zip.waitForFinished(60000));
        QCOMPARE(zip.exitCode(), 0);

        // Stands in for the running program: lives until its input closes.
        QProcess running;
        running.start("/bin/sh", {"-c", "read line"});
        QVERIFY(running.waitForStarted());

        const QString temporary = root.filePath("tmp");
        QDir().mkpath(temporary);
        qputenv("TMPDIR", temporary.toUtf8());
        bool closeRequested = false;
        PlatformMessenger messenger;
        host::serveUpdateChannel(
            messenger, std::make_shared<host::PortableUpdateInstaller>(running.processId(), program,
                                                                       [&] { closeRequested = true; }));
        const PlatformReply reply = PlatformChannel(messenger, "ru.quarnelo.crm/update")
                                        .invokeMethod("openInstaller", QVariantMap{{"path", archive}});
        qunsetenv("TMPDIR");
        QVERIFY(reply.isSuccess());
        QVERIFY(closeRequested);

        // Nothing is touched while the program runs.
        QTest::qWait(500);
        QCOMPARE(readFile(folder + "/data/app.txt"), QByteArray("old"));
        QVERIFY(!QFile::exists(marker));

        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(30000));

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(marker), QByteArray("new 0 crm_velmora\n"), 10000);
        QCOMPARE(readFile(folder + "/data/app.txt"), QByteArray("new"));
        QCOMPARE(readFile(folder + "/data/added.txt"), QByteArray("added"));
        QCOMPARE(readFile(folder + "/data/kept.txt"), QByteArray("kept"));
        // Unpacked into a fresh staging folder of its own.
        const QStringList stages = QDir(temporary).entryList({"crm-update-*"}, QDir::Dirs);
        QCOMPARE(stages.size(), 1);
        QCOMPARE(readFile(temporary + "/" + stages.first() + "/data/added.txt"), QByteArray("added"));
    }

    void unreadableArchiveLeavesTheProgram()
    {
        // The updater starts; it stops at the unpacking and never runs the program.
        QTemporaryDir root;
        const QString program = root.filePath("app/crm_velmora");
        const QString marker = root.filePath("started.txt");
        writeFile(program, "#!/bin/sh\necho started > \"" + marker.toUtf8() + "\"\n", true);
        writeFile(root.filePath("broken.zip"), "not an archive");

        QProcess running;
        running.start("/bin/sh", {"-c", "read line"});
        QVERIFY(running.waitForStarted());
        host::PortableUpdateInstaller installer(running.processId(), program, {});
        QVERIFY(installer.startUpdater(root.filePath("broken.zip").toStdU16String()));
        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(30000));

        QTest::qWait(2000);
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_GUILESS_MAIN(TestPortableUpdater)
#include "tst_portable_updater.moc"
