// The working states of the dialogs "Новая касса" and "Новый платёж": the money and text rules of
// their fields, the choices of the payment's drop-downs, and the records they close with.

#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/payments/cashbox_dialog_state.h"
#include "features/workspace/payments/payment_editor_dialog_state.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// 2025-03-05T10:15:00.123456Z
const Instant moment{std::chrono::microseconds(1741169700123456)};

json::Object paymentInputs()
{
    return json::parse(
               QByteArray(R"({"cashboxes":[{"id":"c1","name":"Основная","balanceKopecks":100},)"
                          R"({"name":"Терминал","extra":true}],)"
                          R"("orders":[{"number":12,"clientName":"Анна"},{"number":7,"clientName":"Пётр"}],)"
                          R"("userName":"Мария"})"))
        .toObject();
}

QStringList labelsOf(const PaymentChoicesModel *model)
{
    QStringList labels;
    for (int row = 0; row < model->rowCount(); ++row)
        labels << model->data(model->index(row), PaymentChoicesModel::LabelRole).toString();
    return labels;
}

} // namespace

class TestPaymentDialogs : public QObject {
    Q_OBJECT

private slots:
    // The money fields of both dialogs, "Сумма, ₽ *" and "Начальный остаток, ₽": what the
    // field says when checked, and the kopecks the record holds. Texts that are numbers only in name
    // (infinity, not-a-number) and amounts whose kopecks do not fit 64 bits are refused with the
    // amount message rather than stored as a wrong figure.
    void moneyFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("kopecks"); // -1: refused with "Укажите корректную сумму"
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("decimal comma") << "10,5" << qint64(1050);
        QTest::newRow("decimal point") << "10.5" << qint64(1050);
        QTest::newRow("half a kopeck rounds away from zero") << "0.005" << qint64(1);
        QTest::newRow("in spaces") << "  1500,50 " << qint64(150050);
        QTest::newRow("exponent") << "1e3" << qint64(100000);
        QTest::newRow("near the 64-bit limit") << "92233720368547" << qint64(9223372036854700);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("negative") << "-0,01" << qint64(-1);
        QTest::newRow("word") << "сто" << qint64(-1);
        QTest::newRow("two separators") << "1,5.0" << qint64(-1);
        QTest::newRow("infinity") << "inf" << qint64(-1);
        QTest::newRow("Infinity") << "Infinity" << qint64(-1);
        QTest::newRow("not a number") << "nan" << qint64(-1);
        QTest::newRow("beyond a double") << "1e400" << qint64(-1);
        QTest::newRow("kopecks beyond 64 bits") << "1e17" << qint64(-1);
        QTest::newRow("just past the 64-bit kopecks") << "92233720368547758.08" << qint64(-1);
    }
    void moneyFields()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, kopecks);
        QCOMPARE(dialogFieldError(typed, 0, true), kopecks < 0 ? invalidAmountMessage : QString());

        PaymentEditorDialogState payment;
        payment.setInputs(DialogHost::wrap(paymentInputs()));
        const std::optional<json::Object> record = payment.record(typed, QStringLiteral("Оплата"), moment);
        QCOMPARE(record.has_value(), kopecks >= 0);
        if (record)
            QCOMPARE(record->get(u"amountKopecks"), json::Value(kopecks));

        const std::optional<json::Object> cashbox =
            CashboxDialogState::record(QStringLiteral("Касса"), typed, moment);
        QCOMPARE(cashbox.has_value(), kopecks >= 0);
        if (cashbox)
            QCOMPARE(cashbox->get(u"balanceKopecks"), json::Value(kopecks));
    }

    // "Название *" and "Основание *": at least two characters once trimmed, stored trimmed.
    void textFields_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused with "Обязательное поле"
        QTest::newRow("two letters") << "Ок"
                                     << "Ок";
        QTest::newRow("trimmed") << "  Оплата заказа  "
                                 << "Оплата заказа";
        QTest::newRow("one letter in spaces") << "  Я  "
                                              << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void textFields()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(dialogFieldError(typed, 2, false), stored.isEmpty() ? requiredFieldMessage : QString());

        PaymentEditorDialogState payment;
        payment.setInputs(DialogHost::wrap(paymentInputs()));
        const std::optional<json::Object> record = payment.record(QStringLiteral("1"), typed, moment);
        QCOMPARE(record ? record->get(u"basis").toString() : QString(), stored);

        const std::optional<json::Object> cashbox =
            CashboxDialogState::record(typed, QStringLiteral("0"), moment);
        QCOMPARE(cashbox ? cashbox->get(u"name").toString() : QString(), stored);
    }

    // The cashbox: its id from the moment, the trimmed name, the balance; keys in this order.
    void cashboxRecord()
    {
        QCOMPARE(CashboxDialogState::initialBalance(), QStringLiteral("0"));
        const std::optional<json::Object> cashbox =
            CashboxDialogState::record(QStringLiteral(" Сейф "), QStringLiteral("1500,5"), moment);
        QVERIFY(cashbox);
        QCOMPARE(json::serialize(*cashbox),
                 QByteArray(R"({"id":"cashbox-1741169700123456","name":"Сейф","balanceKopecks":150050})"));
        QVERIFY(!DialogHost::unwrap(CashboxDialogState::result(QStringLiteral("Я"), QStringLiteral("0"))));
    }

    // The drop-downs: the cashboxes by name in their order, "Без привязки к заказу" then "№N: name"
    // per order; the record with the starting choices (income, cash, the first cashbox, no order:
    // no "orderNumber" key at all), then with every choice changed. Choices outside the lists
    // change nothing.
    void choicesAndRecord()
    {
        PaymentEditorDialogState state;
        QAbstractItemModelTester cashboxTester(state.cashboxes(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester orderTester(state.orders(),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.setInputs(DialogHost::wrap(paymentInputs()));
        QCOMPARE(state.directionLabels(), (QStringList{"Приход", "Расход"}));
        QCOMPARE(state.methodLabels(), (QStringList{"Наличные", "Карта", "Банковский перевод", "QR-код"}));
        QCOMPARE(labelsOf(state.cashboxes()), (QStringList{"Основная", "Терминал"}));
        QCOMPARE(labelsOf(state.orders()), (QStringList{"Без привязки к заказу", "№12: Анна", "№7: Пётр"}));

        const char *startKeys =
            R"({"id":"payment-1741169700123456","occurredAt":"2025-03-05T10:15:00.123456Z",)"
            R"("amountKopecks":1050,"direction":"income","method":"cash","cashbox":"Основная",)"
            R"("basis":"Оплата","counterparty":"","employee":"Мария","comment":""})";
        QCOMPARE(json::serialize(*state.record(QStringLiteral("10,5"), QStringLiteral(" Оплата "), moment)),
                 QByteArray(startKeys));

        QSignalSpy changed(&state, &PaymentEditorDialogState::choiceChanged);
        for (auto choose :
             {&PaymentEditorDialogState::chooseDirection, &PaymentEditorDialogState::chooseMethod,
              &PaymentEditorDialogState::chooseCashbox, &PaymentEditorDialogState::chooseOrder}) {
            (state.*choose)(-1);
            (state.*choose)(4);
        }
        state.chooseCashbox(2);
        state.chooseOrder(3);
        QCOMPARE(changed.count(), 0);

        state.chooseDirection(1);
        state.chooseMethod(2);
        state.chooseCashbox(1);
        state.chooseOrder(2);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(state.orderIndex(), 2);
        // Only a millisecond: no microseconds digits.
        const Instant whole{std::chrono::microseconds(1741169700123000)};
        QCOMPARE(json::serialize(*state.record(QStringLiteral("300"), QStringLiteral("Закупка"), whole)),
                 QByteArray(R"({"id":"payment-1741169700123000","occurredAt":"2025-03-05T10:15:00.123Z",)"
                            R"("amountKopecks":30000,"direction":"expense","method":"bank_transfer",)"
                            R"("cashbox":"Терминал","basis":"Закупка","counterparty":"","orderNumber":7,)"
                            R"("employee":"Мария","comment":""})"));
        state.chooseOrder(0);
        QVERIFY(
            !state.record(QStringLiteral("300"), QStringLiteral("Закупка"), whole)->contains(u"orderNumber"));
        state.chooseMethod(3);
        QCOMPARE(state.method(), QStringLiteral("qr"));
        state.chooseMethod(1);
        QCOMPARE(state.method(), QStringLiteral("card"));

        const std::optional<json::Value> result =
            DialogHost::unwrap(state.result(QStringLiteral("1"), QStringLiteral("Оплата")));
        QVERIFY(result && result->toObject().get(u"id").toString().startsWith(u"payment-"));
        QVERIFY(!state.result(QStringLiteral("1"), QStringLiteral("О")).isValid());
    }
};

QTEST_MAIN(TestPaymentDialogs)
#include "tst_payment_dialogs.moc"
