/*
 * Checks the conversion of rouble amounts to whole kopecks, the price of an item line, and the
 * text of identifiers. Amounts typed by hand and amounts from CSV go through separate functions
 * whose rules on spaces differ, so each has its own table. Results pass through shown(), which
 * lets a table hold both numbers and the absence of a value in one text column. The rows stress
 * rounding of halves and the limits of qint64, where the functions must return no value instead of
 * a wrapped one.
 */
#include "domain/identifiers.h"
#include "domain/money.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Lets json::Value be a column type: Qt Test stores and fetches table cells by their meta-type.
Q_DECLARE_METATYPE(json::Value)

namespace {

// "none" when there is no value, else the kopecks in decimal.
QString shown(std::optional<qint64> kopecks)
{
    // Zero kopecks give "0", so a valid zero stays distinct from a refused text.
    return kopecks ? QString::number(*kopecks) : u"none"_s;
}

} // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kopecks");
        auto row = [](const char *name, const QString &text, const char *kopecks) {
            QTest::newRow(name) << text << QString(kopecks);
        };
        row("comma", u"150,50"_s, "15050");
        row("comma, half", u"12,5"_s, "1250");
        // 1.005 is stored just below itself: × 100 gives 100.49999999999999.
        row("1,005 in double precision", u"1,005"_s, "100");
        // Exact halves round away from zero on both sides: 0.5 kopecks give 1 and -0.5 give -1.
        row("half a kopeck away from zero", u"0,005"_s, "1");
        row("negative half a kopeck", u"-0,005"_s, "-1");
        row("point", u"1500.00"_s, "150000");
        row("trimmed", u"  1500 \t"_s, "150000");
        row("plus sign", u"+5"_s, "500");
        row("leading point", u".5"_s, "50");
        row("trailing point", u"5."_s, "500");
        row("exponent", u"1e3"_s, "100000");
        row("exponent with comma", u"1,5E2"_s, "15000");
        // Underflow counts as zero, whereas the overflow of 1e400 further down is refused.
        row("too small to matter", u"1e-400"_s, "0");
        row("zero", u"0"_s, "0");
        row("empty", u""_s, "none");
        row("blank", u"   "_s, "none");
        row("word", u"сто"_s, "none");
        // A space inside the number is refused here, though the CSV reader accepts it as grouping;
        // spaces around the number are trimmed.
        row("grouped by a space", u"1 500"_s, "none");
        row("two separators", u"1,5,0"_s, "none");
        row("currency sign", u"150₽"_s, "none");
        row("sign alone", u"-"_s, "none");
        row("point alone", u"."_s, "none");
        row("exponent without digits", u"1e"_s, "none");
        row("exponent alone", u"e5"_s, "none");
        row("hexadecimal", u"0x10"_s, "none");
        row("infinity word", u"Infinity"_s, "none");
        row("inf", u"inf"_s, "none");
        row("NaN", u"NaN"_s, "none");
        row("beyond a double", u"1e400"_s, "none");
        // 1e17 roubles are 1e19 kopecks, above the qint64 maximum of about 9.22e18. The next row
        // gives 9e18, which still fits.
        row("kopecks beyond 64 bits", u"1e17"_s, "none");
        row("largest that fits", u"90000000000000000"_s, "9000000000000000000");
        row("Arabic-Indic digits", u"١٢"_s, "none");
    }

    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, kopecks);
        QCOMPARE(shown(kopecksFromRoubles(text)), kopecks);
    }

    void csvAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kopecks");
        // Spaces are dropped wherever they stand before the number is read, so "1 500,00" is read
        // as 1500,00.
        QTest::newRow("grouped") << u"1 500,00"_s << u"150000"_s;
        QTest::newRow("grouped with kopecks") << u"1 500,50"_s << u"150050"_s;
        QTest::newRow("point") << u"1500.00"_s << u"150000"_s;
        QTest::newRow("spaces everywhere") << u" 2 000 "_s << u"200000"_s;
        QTest::newRow("1,005") << u"1,005"_s << u"100"_s;
        QTest::newRow("empty") << u""_s << u"none"_s;
        QTest::newRow("currency sign") << u"12 ₽"_s << u"none"_s;
        // Only ordinary spaces group digits.
        QTest::newRow("no-break space") << u"1\u00A0500"_s << u"none"_s;
    }

    void csvAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, kopecks);
        QCOMPARE(shown(kopecksFromCsvRoubles(text)), kopecks);
    }

    void roublesToKopecksRounding_data()
    {
        QTest::addColumn<double>("roubles");
        QTest::addColumn<QString>("kopecks");
        // 0.125 is exact in binary, so × 100 gives exactly 12.5 and the row tests the rounding
        // rule itself, not an error in the stored value.
        QTest::newRow("half up") << 0.125 << u"13"_s;
        QTest::newRow("half down for negatives") << -0.125 << u"-13"_s;
        QTest::newRow("below half") << 0.124 << u"12"_s;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"none"_s;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"none"_s;
        // As a double, this times 100 is exactly 2^63, one more than qint64 can hold. The negative
        // twin is exactly the qint64 minimum and must pass, so the range check is not symmetric.
        QTest::newRow("2^63 kopecks") << 92233720368547758.08 << u"none"_s;
        QTest::newRow("-2^63 kopecks") << -92233720368547758.08 << u"-9223372036854775808"_s;
    }

    void roublesToKopecksRounding()
    {
        QFETCH(double, roubles);
        QFETCH(QString, kopecks);
        QCOMPARE(shown(roublesToKopecks(roubles)), kopecks);
    }

    void itemLines_data()
    {
        QTest::addColumn<json::Value>("quantity");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("kopecks");
        QTest::newRow("whole") << json::Value(2) << qint64(1500) << u"3000"_s;
        // 0.5 × 101 is 50.5, rounded up to 51; the next row rounds 151.5 to 152.
        QTest::newRow("half of an odd price") << json::Value(0.5) << qint64(101) << u"51"_s;
        QTest::newRow("one and a half") << json::Value(1.5) << qint64(101) << u"152"_s;
        QTest::newRow("a third") << json::Value(1.0 / 3) << qint64(100) << u"33"_s;
        QTest::newRow("integral double") << json::Value(2.0) << qint64(333) << u"666"_s;
        // The product needs integer arithmetic: a double has 53 bits of precision and would lose
        // the final 3.
        QTest::newRow("exact beyond doubles")
            << json::Value(3) << qint64(3000000000000000001) << u"9000000000000000003"_s;
        // The price is 2^62, so four of them make 2^64, which would wrap to 0 in 64 bits if the
        // overflow went unnoticed.
        QTest::newRow("whole overflow") << json::Value(4) << qint64(4611686018427387904) << u"none"_s;
        QTest::newRow("fractional overflow") << json::Value(1e300) << qint64(1) << u"none"_s;
        // A quantity held as a JSON string is refused, not converted, even when it spells a
        // number.
        QTest::newRow("not a number") << json::Value("2") << qint64(1) << u"none"_s;
    }

    void itemLines()
    {
        QFETCH(json::Value, quantity);
        QFETCH(qint64, price);
        QFETCH(QString, kopecks);
        QCOMPARE(shown(itemLineKopecks(quantity, price)), kopecks);
    }

    void identifiers()
    {
        const Instant moment{std::chrono::microseconds(1741169700123456)};
        QCOMPARE(idStamp(moment), u"1741169700123456"_s);
        // The number after the dash keeps stamps apart when several are made from the same moment.
        QCOMPARE(csvIdStamp(moment, 3), u"1741169700123456-3"_s);
        QCOMPARE(makeId(IdPrefix::order, idStamp(moment)), u"order-1741169700123456"_s);
        QCOMPARE(makeId(IdPrefix::client, csvIdStamp(moment, 1)), u"client-1741169700123456-1"_s);
        // Whole milliseconds keep their zeros: the stamp is the full microsecond count.
        QCOMPARE(idStamp(Instant(std::chrono::milliseconds(1741169700123))), u"1741169700123000"_s);
        // Each prefix carries its own trailing dash, so makeId() needs no separator. The order
        // here must match the expected list below, since the two are compared position by
        // position.
        const QLatin1StringView prefixes[] = {IdPrefix::order,       IdPrefix::client,  IdPrefix::payment,
                                              IdPrefix::cashbox,     IdPrefix::catalog, IdPrefix::movement,
                                              IdPrefix::spreadsheet, IdPrefix::sheet,   IdPrefix::service};
        QStringList texts;
        for (QLatin1StringView prefix : prefixes)
            texts << prefix.toString();
        QCOMPARE(texts, (QStringList{"order-", "client-", "payment-", "cashbox-", "catalog-", "movement-",
                                     "spreadsheet-", "sheet-", "service-"}));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
