// Runs every input of the fuzzing corpus, and every input that once broke a fuzz target, through
// the same steps as the fuzz targets, so that ordinary test runs keep covering them.

#include "domain/date_time.h"
#include "domain/money.h"
#include "domain/workspace.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

// Turns each file under the corpus directory into a data row and sends its bytes through parsing,
// serializing and parsing again. input_data supplies the paths and input runs once per path, so a
// failure is reported under the file's relative path. Strings and objects go on to the domain
// parsers, while other JSON values stop after the round trip.
class TestWorkspaceCorpus : public QObject {
    Q_OBJECT

private slots:
    void input_data()
    {
        QTest::addColumn<QString>("path");
        const QString root = QStringLiteral(VELMORA_FUZZ_CORPUS);
        QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (files.hasNext())
            paths << files.next();
        paths.sort();
        // Without this floor an absent or nearly empty directory would leave few or no rows, and
        // the run would pass having tested almost nothing.
        QVERIFY2(paths.size() >= 10, "the fuzzing corpus is missing");
        for (const QString &path : paths)
            QTest::newRow(qPrintable(path.mid(root.size() + 1))) << path;
    }

    void input()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        json::Value value;
        try {
            value = json::parse(bytes);
        } catch (const json::ParseError &) {
            // Rejecting malformed input with ParseError is a valid outcome, so the row passes
            // here.
            return;
        }
        const QByteArray written = json::serialize(value);
        // Outside the try on purpose: output of the serializer that fails to parse must fail the
        // test.
        const json::Value reread = json::parse(written);
        QVERIFY(reread == value);
        QCOMPARE(json::serialize(reread), written);

        if (value.isString()) {
            if (const std::optional<Instant> moment = parseIsoDateTime(value.toStringView()))
                QCOMPARE(parseIsoDateTime(formatIsoTimestamp(*moment)), moment);
            kopecksFromRoubles(value.toStringView());
            kopecksFromCsvRoubles(value.toStringView());
        }
        if (value.isObject()) {
            try {
                const Workspace workspace = Workspace::fromJson(value.toObject()).sortedNewestFirst();
                for (const Order &order : workspace.orders())
                    QVERIFY(order.number() > 0 && !order.id().trimmed().isEmpty());
            } catch (const FormatError &) {
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceCorpus)
#include "tst_workspace_corpus.moc"
