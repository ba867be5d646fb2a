// The form of a Russian noun after a count, by the count's last two digits.

#include "domain/russian_plural.h"

#include <QtTest>

#include <limits>

class TestRussianPlural : public QObject {
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("counted");
        const auto row = [](qint64 count, const char *counted) {
            QTest::addRow("%lld", count) << count << QString::fromUtf8(counted);
        };
        row(0, "0 заказов");
        row(1, "1 заказ");
        row(2, "2 заказа");
        row(4, "4 заказа");
        row(5, "5 заказов");
        row(9, "9 заказов");
        row(10, "10 заказов");
        // The teens take the third form whatever their last digit.
        row(11, "11 заказов");
        row(12, "12 заказов");
        row(14, "14 заказов");
        row(15, "15 заказов");
        row(20, "20 заказов");
        row(21, "21 заказ");
        row(22, "22 заказа");
        row(25, "25 заказов");
        row(100, "100 заказов");
        row(101, "101 заказ");
        row(111, "111 заказов");
        row(112, "112 заказов");
        row(121, "121 заказ");
        row(1004, "1004 заказа");
        row(1011, "1011 заказов");
        row(-1, "-1 заказ");
        row(-3, "-3 заказа");
        row(-11, "-11 заказов");
        // Last digits 08: the third form, without overflowing on the way.
        row(std::numeric_limits<qint64>::min(), "-9223372036854775808 заказов");
        // Last digits 07.
        row(std::numeric_limits<qint64>::max(), "9223372036854775807 заказов");
    }
    void forms()
    {
        QFETCH(qint64, count);
        QFETCH(QString, counted);
        QCOMPARE(countedRu(count, u"заказ", u"заказа", u"заказов"), counted);
    }

    // The forms are passed in, so any noun and any case works: the instrumental has one form for
    // "few" and "many".
    void otherNouns_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("form");
        QTest::newRow("1") << qint64(1) << "заказом";
        QTest::newRow("3") << qint64(3) << "заказами";
        QTest::newRow("11") << qint64(11) << "заказами";
        QTest::newRow("31") << qint64(31) << "заказом";
    }
    void otherNouns()
    {
        QFETCH(qint64, count);
        QFETCH(QString, form);
        QCOMPARE(pluralRu(count, u"заказом", u"заказами", u"заказами"), form);
    }
};

QTEST_GUILESS_MAIN(TestRussianPlural)
#include "tst_russian_plural.moc"
