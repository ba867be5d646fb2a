/*
 * Checks reading and writing of ISO 8601 timestamps, and the conversions between Instant and
 * QDateTime. Accepted texts are parsed and written back, so one expected UTC string covers both
 * the parser and the writer; rejected texts must give an empty optional. Texts without a zone
 * depend on the process-wide TZ variable, which the tests set before parsing and cleanup() resets
 * afterwards. The writer is also tested alone from raw microsecond counts, with a round trip
 * through the parser where the year has four digits.
 */
#include "domain/date_time.h"

#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

Instant micros(qint64 count)
{
    return Instant(std::chrono::microseconds(count));
}

// Changes the zone for the whole process. Without tzset() the C library could go on using the zone
// it had read earlier.
void setLocalZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestDateTime : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, so a zone set by one row cannot leak into the next,
    // even when that row fails.
    void cleanup() { setLocalZone("UTC0"); }

    void acceptsWithZone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        // The input text doubles as the row name, so a failure shows which text was misread.
        auto row = [](const char *text, const char *utc) {
            QTest::newRow(text) << QString(text) << QString(utc);
        };
        // The writer prints three fraction digits for whole milliseconds and six otherwise, so .5
        // comes back as .500 and .123456 stays as it is.
        row("2025-03-05T10:15:00Z", "2025-03-05T10:15:00.000Z");
        row("2025-03-05T10:15:00.123Z", "2025-03-05T10:15:00.123Z");
        row("2025-03-05T10:15:00.123456Z", "2025-03-05T10:15:00.123456Z");
        row("2025-03-05T10:15:00.5Z", "2025-03-05T10:15:00.500Z");
        // Digits past the sixth are cut, not rounded: .1234569 gives .123456, where rounding would
        // give .123457.
        row("2025-03-05T10:15:00.1234569Z", "2025-03-05T10:15:00.123456Z");
        row("2025-03-05T10:15:00,25Z", "2025-03-05T10:15:00.250Z");
        row("2025-03-05 10:15:00Z", "2025-03-05T10:15:00.000Z");
        row("2025-03-05t10:15z", "2025-03-05T10:15:00.000Z");
        row("2025-03-05T10:15Z", "2025-03-05T10:15:00.000Z");
        row("2025-03-05T10:15:00 Z", "2025-03-05T10:15:00.000Z");
        // The offset is subtracted to reach UTC: 10:15 at +03:00 is 07:15Z. The next rows spell
        // the same offset without the colon, without minutes and after a space.
        row("2025-03-05T10:15:00+03:00", "2025-03-05T07:15:00.000Z");
        row("2025-03-05T10:15:00+0300", "2025-03-05T07:15:00.000Z");
        row("2025-03-05T10:15:00+03", "2025-03-05T07:15:00.000Z");
        row("2025-03-05T10:15:00 +03:00", "2025-03-05T07:15:00.000Z");
        // A negative offset is added, minutes included: 10:15 plus 5:30 is 15:45.
        row("2025-03-05T10:15-05:30", "2025-03-05T15:45:00.000Z");
        // Subtracting three hours from 01:15 moves the date back a day, and the single microsecond
        // must survive the shift.
        row("2025-03-05T01:15:00.000001+03:00", "2025-03-04T22:15:00.000001Z");
        row("2025-03-05T10:15:00-00:00", "2025-03-05T10:15:00.000Z");
        row("20250305T101500Z", "2025-03-05T10:15:00.000Z");
        row("20250305T1015+0300", "2025-03-05T07:15:00.000Z");
        row("2024-02-29T23:59:59.999999Z", "2024-02-29T23:59:59.999999Z");
        // A century year is a leap year when 400 divides it, so this day exists while 1900-02-29
        // is among the rejected texts.
        row("2000-02-29T00:00:00Z", "2000-02-29T00:00:00.000Z");
        // One microsecond before the epoch, a negative count, which division that truncates toward
        // zero would put in the wrong second.
        row("1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z");
        row("0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z");
        row("9999-12-31T23:59:59.999999Z", "9999-12-31T23:59:59.999999Z");
        row("2025-03-05T10:15:00.123456789Z", "2025-03-05T10:15:00.123456Z");
        row("2025-03-05T10:15:00.1234567890Z", "2025-03-05T10:15:00.123456Z");
    }

    void acceptsWithZone()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        // The local zone must not matter when the text names its own.
        setLocalZone("MSK-3");
        const std::optional<Instant> moment = parseIsoDateTime(text);
        QVERIFY(moment);
        QCOMPARE(formatIsoTimestamp(*moment), utc);
    }

    void localTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        // POSIX zone strings count hours west of UTC, so "MSK-3" means three hours ahead of it.
        const QByteArray moscow = "MSK-3";
        // Summer time runs from the last Sunday of March, at the default 02:00, to the last Sunday
        // of October at 03:00. The rules are in the string itself, so the rows need no installed
        // zone database.
        const QByteArray berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
        // Midnight at UTC+3 is 21:00Z on the previous day.
        QTest::newRow("date alone is local midnight") << moscow << "2025-03-05"
                                                      << "2025-03-04T21:00:00.000Z";
        QTest::newRow("basic date") << moscow << "20250305"
                                    << "2025-03-04T21:00:00.000Z";
        QTest::newRow("time without zone") << moscow << "2025-03-05T10:15"
                                           << "2025-03-05T07:15:00.000Z";
        QTest::newRow("space and fraction") << moscow << "2025-03-05 10:15:30.25"
                                            << "2025-03-05T07:15:30.250Z";
        QTest::newRow("winter") << berlin << "2025-01-15T12:00:00"
                                << "2025-01-15T11:00:00.000Z";
        // Summer time is two hours ahead, so 12:00 becomes 10:00Z, against 11:00Z in the winter
        // row.
        QTest::newRow("summer") << berlin << "2025-07-15T12:00:00.000001"
                                << "2025-07-15T10:00:00.000001Z";
        // 02:30 never happens on that day in Berlin; read with the winter offset it lands after the
        // gap, at 03:30 summer time.
        QTest::newRow("skipped hour") << berlin << "2025-03-30T02:30:00"
                                      << "2025-03-30T01:30:00.000Z";
        // The last second before the gap and the first one after it, 00:59:59Z and 01:00:00Z, are
        // one second apart although the local clock jumps by an hour.
        QTest::newRow("before the skip") << berlin << "2025-03-30T01:59:59"
                                         << "2025-03-30T00:59:59.000Z";
        QTest::newRow("after the skip") << berlin << "2025-03-30T03:00:00"
                                        << "2025-03-30T01:00:00.000Z";
    }

    void localTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QString, utc);
        setLocalZone(zone);
        const std::optional<Instant> moment = parseIsoDateTime(text);
        QVERIFY(moment);
        QCOMPARE(formatIsoTimestamp(*moment), utc);
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("text");
        // The texts cover missing or short fields, basic and extended forms mixed in one date,
        // stray spaces, bad offsets, and values out of range. Hour 24 and second 60 are refused
        // too.
        const char *const texts[] = {
            "",
            " ",
            "завтра",
            "2025",
            "2025-03",
            "2025-3-5",
            "25-03-05",
            "2025-03-05T",
            "2025-03-05T10",
            "2025-03-05T10:1",
            "2025-03-05T10:15:0",
            "2025-03-05T10:15:00.",
            "2025-03-05T10:15.5Z",
            "2025-03-05X10:15",
            "2025-03-05Z",
            "2025-0305",
            "202503-05",
            " 2025-03-05",
            "2025-03-05 ",
            "2025-03-05T10:15:00 ",
            "2025-03-05T10:15:00Zulu",
            "2025-03-05T10:15:00+3",
            "2025-03-05T10:15:00+03:0",
            "2025-03-05T10:15:00+03:00:00",
            "2025-03-05T10:15:00+24:00",
            "2025-03-05T10:15:00+03:60",
            "2025-03-05T10:15:00UTC",
            "2025-13-01",
            "2025-00-10",
            "2025-01-00",
            "2025-01-32",
            "2025-02-29",
            "1900-02-29",
            "2025-04-31",
            "2025-03-05T24:00",
            "2025-03-05T10:60",
            "2025-03-05T10:15:60",
            // The form the client writes, with one field wrong.
            "2025-02-29T10:15:00.000Z",
            "2025-13-05T10:15:00.000Z",
            "2025-03-05T24:00:00.000Z",
            "2025-03-05T10:15:60.000Z",
            "2025-03-05T1a:15:00.000Z",
            "2025-03-05T10:15:00.12a4Z",
            "2025-03-05T10:15:00.1234567a9Z",
            "2025-03-05T10:15:00.Z",
            "2025-03-05T10:15:00:000Z",
            "+2025-03-05",
            "-0001-01-01",
        };
        for (const char *text : texts)
            QTest::newRow(text) << QString::fromUtf8(text);
        // Unicode counts these characters as decimal digits, so a parser relying on
        // QChar::isDigit() would let them through.
        QTest::newRow("full-width digits") << u"２０２５-03-05"_s;
        QTest::newRow("Arabic-Indic digits") << u"٢٠٢٥-03-05"_s;
    }

    void rejects()
    {
        QFETCH(QString, text);
        QVERIFY(!parseIsoDateTime(text));
    }

    void writer_data()
    {
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        QTest::newRow("milliseconds only") << qint64(1741169700123000) << "2025-03-05T10:15:00.123Z";
        QTest::newRow("microseconds") << qint64(1741169700123456) << "2025-03-05T10:15:00.123456Z";
        QTest::newRow("one microsecond") << qint64(1741169700000001) << "2025-03-05T10:15:00.000001Z";
        QTest::newRow("whole second") << qint64(1741169700000000) << "2025-03-05T10:15:00.000Z";
        // The count must be floored to a second: -1 is second -1 plus 999999 microseconds, hence
        // 23:59:59.999999 and not a negative fraction.
        QTest::newRow("before the epoch") << qint64(-1) << "1969-12-31T23:59:59.999999Z";
        QTest::newRow("before the epoch, whole ms") << qint64(-1000) << "1969-12-31T23:59:59.999Z";
        QTest::newRow("leap day") << qint64(1709251199999999) << "2024-02-29T23:59:59.999999Z";
        QTest::newRow("last of year 9999") << qint64(253402300799999999) << "9999-12-31T23:59:59.999999Z";
        // Past year 9999 the writer switches to a sign and six year digits. The parser refuses a
        // leading plus, so writer() skips the round trip for this row.
        QTest::newRow("year 10000") << qint64(253402300800000000) << "+010000-01-01T00:00:00.000Z";
    }

    void writer()
    {
        QFETCH(qint64, microseconds);
        QFETCH(QString, text);
        QCOMPARE(formatIsoTimestamp(micros(microseconds)), text);
        if (!text.startsWith(u'+')) {
            const std::optional<Instant> back = parseIsoDateTime(text);
            QVERIFY(back);
            QCOMPARE(microsecondsSinceEpoch(*back), microseconds);
        }
    }

    // QDateTime holds milliseconds, so a trip through it loses the last three digits: 123999
    // microseconds become 123 ms and return as 123000.
    void qtConversions()
    {
        const QDateTime dateTime = toDateTime(micros(1741169700123999));
        QCOMPARE(dateTime.timeSpec(), Qt::UTC);
        QCOMPARE(dateTime.toString(Qt::ISODateWithMs), u"2025-03-05T10:15:00.123Z"_s);
        // Milliseconds are floored, also before the epoch.
        QCOMPARE(toDateTime(micros(-1)).toMSecsSinceEpoch(), qint64(-1));
        QCOMPARE(microsecondsSinceEpoch(toInstant(dateTime)), qint64(1741169700123000));
        // Steps back by 1000 microseconds, to leave a millisecond of slack between the two clock
        // readings.
        const qint64 before = microsecondsSinceEpoch(toInstant(QDateTime::currentDateTimeUtc())) - 1000;
        QVERIFY(microsecondsSinceEpoch(currentInstant()) >= before);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
