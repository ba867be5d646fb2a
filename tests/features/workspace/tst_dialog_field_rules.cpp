// The check of the labelled dialog fields: required lengths and amounts.

#include "features/workspace/dialog_field_rules.h"

#include <QtTest>

// Pins the two functions behind the labelled dialog fields: dialogFieldError, which gives the
// message to show or an empty string, and dialogAmountKopecks, which turns typed text into whole
// kopecks or no value. Every row of the first table runs the message check, and rows marked as
// amounts go on to the conversion, so both functions must agree on which texts are amounts. The
// second table repeats the message check with a fourth argument that lets an amount stay blank.
class TestDialogFieldRules : public QObject {
    Q_OBJECT

private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minimumLength");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("kopecks"); // -1: no kopecks
        const QString required = QStringLiteral("Обязательное поле");
        const QString badAmount = QStringLiteral("Укажите корректную сумму");
        QTest::newRow("two letters") << "Ан" << 2 << false << "" << qint64(-1);
        QTest::newRow("one letter") << "А" << 2 << false << required << qint64(-1);
        // Spaces at the ends do not count towards the length: these five characters hold one
        // letter, which is short of 2.
        QTest::newRow("one letter in spaces") << "  А  " << 2 << false << required << qint64(-1);
        QTest::newRow("no minimum, empty") << "" << 0 << false << "" << qint64(-1);
        QTest::newRow("phone of five") << "12345" << 6 << false << required << qint64(-1);
        QTest::newRow("phone of six") << "123456" << 6 << false << "" << qint64(-1);
        QTest::newRow("amount with comma") << "1,5" << 0 << true << "" << qint64(150);
        QTest::newRow("amount 12,5") << "12,5" << 0 << true << "" << qint64(1250);
        // The result follows the double nearest to the typed decimal: 0,005 comes to half a kopeck
        // and rounds up to 1, while 1,005 is stored slightly below its written value, so it comes
        // to just under 100.5 and gives 100.
        QTest::newRow("half a kopeck rounds up") << "0,005" << 0 << true << "" << qint64(1);
        QTest::newRow("1,005 is just below") << "1,005" << 0 << true << "" << qint64(100);
        QTest::newRow("amount in spaces") << " 1500.50 " << 0 << true << "" << qint64(150050);
        QTest::newRow("exponent") << "1e3" << 0 << true << "" << qint64(100000);
        QTest::newRow("zero") << "0" << 0 << true << "" << qint64(0);
        QTest::newRow("empty amount") << "" << 0 << true << badAmount << qint64(-1);
        QTest::newRow("negative") << "-1" << 0 << true << badAmount << qint64(-1);
        QTest::newRow("word") << "слово" << 0 << true << badAmount << qint64(-1);
        QTest::newRow("infinity word") << "inf" << 0 << true << badAmount << qint64(-1);
        QTest::newRow("not a number") << "NaN" << 0 << true << badAmount << qint64(-1);
        QTest::newRow("beyond a double") << "1e400" << 0 << true << badAmount << qint64(-1);
        // Unlike 1e400 this is a finite double, but its 1e32 kopecks exceed the roughly 9.2e18
        // that qint64 can hold.
        QTest::newRow("kopecks beyond 64 bits") << "1e30" << 0 << true << badAmount << qint64(-1);
        QTest::newRow("two separators") << "1,5.5" << 0 << true << badAmount << qint64(-1);
        // An empty text breaks both rules here, and the length message wins.
        QTest::newRow("required before amount") << "" << 2 << true << required << qint64(-1);
    }
    void checks()
    {
        QFETCH(QString, text);
        QFETCH(int, minimumLength);
        QFETCH(bool, amount);
        QFETCH(QString, error);
        QFETCH(qint64, kopecks);
        QCOMPARE(dialogFieldError(text, minimumLength, amount), error);
        if (amount) {
            const std::optional<qint64> value = dialogAmountKopecks(text);
            // -1 can stand for "no value" because negative amounts are refused, so it never equals
            // an expected amount.
            QCOMPARE(value.value_or(-1), kopecks);
        }
    }

    // The new-order dialog's amount: empty means 0, anything typed must still be an amount.
    void amountThatMayBeEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces") << "   " << true;
        QTest::newRow("amount") << "12,5" << true;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("word") << "слово" << false;
        QTest::newRow("infinity") << "1e400" << false;
    }
    void amountThatMayBeEmpty()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Blank text passes only through the last argument: with three arguments, the empty amount
        // in the first table is an error.
        const QString error = dialogFieldError(text, 0, true, true);
        QCOMPARE(error, valid ? QString() : QStringLiteral("Укажите корректную сумму"));
    }
};

QTEST_MAIN(TestDialogFieldRules)
#include "tst_dialog_field_rules.moc"
