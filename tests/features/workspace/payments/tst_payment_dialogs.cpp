// The working states of the dialogs "Новая касса" and "Новый платёж": the money and text rules of
// their fields, the choices of the payment's drop-downs, what counts as an edit, and the records
// they answer with.

#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/payments/cashbox_dialog_state.h"
#include "features/workspace/payments/payment_editor_dialog_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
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

// A dialog state opened on `inputs`, with its fields typed as given.
template<class State>
void openTyped(State &state, const json::Object &inputs, const QList<std::pair<QString, QString>> &typed)
{
    state.setInputs(DialogHost::wrap(inputs));
    for (const auto &[key, text] : typed)
        state.setValue(key, text);
}

} // namespace

class TestPaymentDialogs : public QObject {
    Q_OBJECT

private slots:
    // The money fields of both dialogs, "Сумма, ₽ *" and "Начальный остаток, ₽":
    // what the field says when checked, and the kopecks the record holds. Texts that are numbers only in name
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
        const QString message = kopecks < 0 ? QStringLiteral("Укажите корректную сумму") : QString();
        QCOMPARE(dialogFieldError(typed, 0, true), message);

        PaymentEditorDialogState payment;
        openTyped(
            payment, paymentInputs(),
            {{PaymentEditorDialogState::amountKey, typed}, {PaymentEditorDialogState::basisKey, "Оплата"}});
        QCOMPARE(payment.validate(), kopecks < 0 ? PaymentEditorDialogState::amountKey : QString());
        QCOMPARE(payment.error(PaymentEditorDialogState::amountKey), message);
        const std::optional<json::Object> record = payment.paymentAt(moment);
        QCOMPARE(record.has_value(), kopecks >= 0);
        if (record)
            QCOMPARE(record->get(u"amountKopecks"), json::Value(kopecks));

        CashboxDialogState cashbox;
        openTyped(cashbox, json::Object(),
                  {{CashboxDialogState::nameKey, "Касса"}, {CashboxDialogState::balanceKey, typed}});
        QCOMPARE(cashbox.validate(), kopecks < 0 ? CashboxDialogState::balanceKey : QString());
        QCOMPARE(cashbox.error(CashboxDialogState::balanceKey), message);
        const std::optional<json::Object> box = cashbox.cashboxAt(moment);
        QCOMPARE(box.has_value(), kopecks >= 0);
        if (box)
            QCOMPARE(box->get(u"balanceKopecks"), json::Value(kopecks));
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
        const QString message = stored.isEmpty() ? QStringLiteral("Обязательное поле") : QString();
        QCOMPARE(dialogFieldError(typed, 2, false), message);

        PaymentEditorDialogState payment;
        openTyped(payment, paymentInputs(),
                  {{PaymentEditorDialogState::amountKey, "1"}, {PaymentEditorDialogState::basisKey, typed}});
        QCOMPARE(payment.validate(), stored.isEmpty() ? PaymentEditorDialogState::basisKey : QString());
        QCOMPARE(payment.error(PaymentEditorDialogState::basisKey), message);
        const std::optional<json::Object> record = payment.paymentAt(moment);
        QCOMPARE(record ? record->get(u"basis").toString() : QString(), stored);

        CashboxDialogState cashbox;
        openTyped(cashbox, json::Object(), {{CashboxDialogState::nameKey, typed}});
        QCOMPARE(cashbox.validate(), stored.isEmpty() ? CashboxDialogState::nameKey : QString());
        QCOMPARE(cashbox.error(CashboxDialogState::nameKey), message);
        const std::optional<json::Object> box = cashbox.cashboxAt(moment);
        QCOMPARE(box ? box->get(u"name").toString() : QString(), stored);
    }

    // The cashbox: an empty name and a balance of "0" at start, nothing changed; its id from the
    // moment, the trimmed name, the balance, keys in this order. An answer is made only while every
    // field passes.
    void cashboxRecord()
    {
        CashboxDialogState state;
        state.setInputs(DialogHost::wrap(json::Object()));
        QCOMPARE(state.text(CashboxDialogState::nameKey), QString());
        QCOMPARE(state.text(CashboxDialogState::balanceKey), QStringLiteral("0"));
        QVERIFY(!state.changed());
        QVERIFY(state.errors().isEmpty());
        QVERIFY(!state.answerValue());

        state.setValue(CashboxDialogState::nameKey, QStringLiteral(" Сейф "));
        state.setValue(CashboxDialogState::balanceKey, QStringLiteral("1500,5"));
        QVERIFY(state.changed());
        QCOMPARE(json::serialize(*state.cashboxAt(moment)),
                 QByteArray(R"({"id":"cashbox-1741169700123456","name":"Сейф","balanceKopecks":150050})"));
        const std::optional<json::Value> answer = state.answerValue();
        QVERIFY(answer && answer->toObject().get(u"id").toString().startsWith(u"cashbox-"));

        // Typed back to what it opened with: no change.
        state.setValue(CashboxDialogState::nameKey, QString());
        state.setValue(CashboxDialogState::balanceKey, QStringLiteral("0"));
        QVERIFY(!state.changed());
    }

    // The drop-downs: the cashboxes by name in their order, "Без привязки к заказу" then "№N: name"
    // per order; the record with the starting choices (income, cash, the first cashbox, no order:
    // no "orderNumber" key at all), then with every choice changed. Each choice is an edit the
    // dialog would ask about before closing; choices outside the lists change nothing.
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
        QVERIFY(!state.changed());

        state.setValue(PaymentEditorDialogState::amountKey, QStringLiteral("10,5"));
        state.setValue(PaymentEditorDialogState::basisKey, QStringLiteral(" Оплата "));
        const char *startKeys =
            R"({"id":"payment-1741169700123456","occurredAt":"2025-03-05T10:15:00.123456Z",)"
            R"("amountKopecks":1050,"direction":"income","method":"cash","cashbox":"Основная",)"
            R"("basis":"Оплата","counterparty":"","employee":"Мария","comment":""})";
        QCOMPARE(json::serialize(*state.paymentAt(moment)), QByteArray(startKeys));
        state.setValue(PaymentEditorDialogState::amountKey, QString());
        state.setValue(PaymentEditorDialogState::basisKey, QString());
        QVERIFY(!state.changed());

        QSignalSpy chosen(&state, &PaymentEditorDialogState::choiceChanged);
        QSignalSpy changed(&state, &FormState::changedChanged);
        for (auto choose :
             {&PaymentEditorDialogState::chooseDirection, &PaymentEditorDialogState::chooseMethod,
              &PaymentEditorDialogState::chooseCashbox, &PaymentEditorDialogState::chooseOrder}) {
            (state.*choose)(-1);
            (state.*choose)(4);
            (state.*choose)(0);
        }
        state.chooseCashbox(2);
        state.chooseOrder(3);
        QCOMPARE(chosen.count(), 0);
        QVERIFY(!state.changed());

        // Any one choice is an edit; chosen back, it is none.
        for (auto choose :
             {&PaymentEditorDialogState::chooseDirection, &PaymentEditorDialogState::chooseMethod,
              &PaymentEditorDialogState::chooseCashbox, &PaymentEditorDialogState::chooseOrder}) {
            (state.*choose)(1);
            QVERIFY(state.changed());
            (state.*choose)(0);
            QVERIFY(!state.changed());
        }
        QCOMPARE(changed.count(), 8);

        state.chooseDirection(1);
        state.chooseMethod(2);
        state.chooseCashbox(1);
        state.chooseOrder(2);
        QCOMPARE(state.orderIndex(), 2);
        state.setValue(PaymentEditorDialogState::amountKey, QStringLiteral("300"));
        state.setValue(PaymentEditorDialogState::basisKey, QStringLiteral("Закупка"));
        // Only a millisecond: no microseconds digits.
        const Instant whole{std::chrono::microseconds(1741169700123000)};
        QCOMPARE(json::serialize(*state.paymentAt(whole)),
                 QByteArray(R"({"id":"payment-1741169700123000","occurredAt":"2025-03-05T10:15:00.123Z",)"
                            R"("amountKopecks":30000,"direction":"expense","method":"bank_transfer",)"
                            R"("cashbox":"Терминал","basis":"Закупка","counterparty":"","orderNumber":7,)"
                            R"("employee":"Мария","comment":""})"));
        state.chooseOrder(0);
        QVERIFY(!state.paymentAt(whole)->contains(u"orderNumber"));
        state.chooseMethod(3);
        QCOMPARE(state.method(), QStringLiteral("qr"));
        state.chooseMethod(1);
        QCOMPARE(state.method(), QStringLiteral("card"));

        QCOMPARE(state.validate(), QString());
        const std::optional<json::Value> answer = state.answerValue();
        QVERIFY(answer && answer->toObject().get(u"id").toString().startsWith(u"payment-"));
        state.setValue(PaymentEditorDialogState::basisKey, QStringLiteral("О"));
        QVERIFY(!state.answerValue());
        QVERIFY(!state.answer().isValid());
    }

    // Confirmed empty, both text fields say why and the amount, first in the view, takes the focus.
    // New inputs start the form afresh.
    void emptyFormAndNewInputs()
    {
        PaymentEditorDialogState state;
        state.setInputs(DialogHost::wrap(paymentInputs()));
        state.chooseCashbox(1);
        QCOMPARE(state.validate(), PaymentEditorDialogState::amountKey);
        QCOMPARE(
            state.errors(),
            (QVariantMap{{PaymentEditorDialogState::amountKey, QStringLiteral("Укажите корректную сумму")},
                         {PaymentEditorDialogState::basisKey, QStringLiteral("Обязательное поле")}}));
        QSignalSpy reset(&state, &FormState::valuesReset);
        state.setInputs(DialogHost::wrap(
            paymentInputs().inserted(u"cashboxes", json::parse(QByteArray(R"([{"name":"Сейф"}])")))));
        QCOMPARE(reset.count(), 1);
        QVERIFY(state.errors().isEmpty());
        QVERIFY(!state.changed());
        QCOMPARE(state.cashboxIndex(), 0);
        QCOMPARE(state.cashbox(), QStringLiteral("Сейф"));

        // Without a cashbox to choose there is nothing to answer.
        state.setInputs(DialogHost::wrap(paymentInputs().inserted(u"cashboxes", json::Array())));
        QCOMPARE(state.cashboxIndex(), -1);
        state.setValue(PaymentEditorDialogState::amountKey, QStringLiteral("1"));
        state.setValue(PaymentEditorDialogState::basisKey, QStringLiteral("Оплата"));
        QVERIFY(!state.paymentAt(moment));
    }
};

QTEST_MAIN(TestPaymentDialogs)
#include "tst_payment_dialogs.moc"
