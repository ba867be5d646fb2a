// Creating cashboxes and recording payments through the handlers, with dialogs answered through
// the real dialog host by the real dialog states, and a workspace served over loopback HTTP that
// keeps versions like the real server: the exact snapshot sent, what the section shows after, and
// what happens when colleagues save meanwhile or the server fails.

#include "core/api/crm_api.h"
#include "features/workspace/orders/orders_display.h"
#include "features/workspace/payments/cashbox_dialog_state.h"
#include "features/workspace/payments/payment_editor_dialog_state.h"
#include "features/workspace/payments/payment_handlers.h"
#include "features/workspace/payments/payments_section.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/workspace_sections.h"
#include "payment_fixtures.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace {

json::Value parsed(const QByteArray &text)
{
    return json::parse(text);
}

// Order 12 is older than order 7, so the page lists 7 first. Two cashboxes share the name
// "Основная"; "Терминал" has no balance; the last two entries cannot be offered. Unknown keys
// sit everywhere.
json::Object fixtureSnapshot(qint64 paidOf12 = 5000, const QByteArray &mainBalance = "10000")
{
    return parsed("{\"orders\":[" +
                  payments_fixture::orderJson(12, "2025-01-01T10:00:00Z", "Анна", paidOf12) + "," +
                  payments_fixture::orderJson(7, "2025-02-01T10:00:00Z", "Пётр", 0) +
                  "],\"custom\":{\"k\":[1,2.5]},"
                  "\"cashboxes\":[{\"id\":\"c1\",\"name\":\"Основная\",\"balanceKopecks\":" +
                  mainBalance +
                  ",\"note\":\"сейф\"},{\"name\":\"Терминал\",\"extra\":[1]},"
                  "{\"id\":\"c3\",\"name\":\"Основная\",\"balanceKopecks\":500},7,{\"id\":\"c4\","
                  "\"balanceKopecks\":1}],"
                  "\"payments\":[{\"id\":\"p0\",\"basis\":\"Старый "
                  "платёж\",\"amountKopecks\":100},\"сломанный\"],"
                  "\"bookingSettings\":{\"enabled\":true}}")
        .toObject();
}

using fixture::keysOf;

// What the user picks in the payment dialog, by the positions of its drop-downs.
struct Picks {
    int direction = 0;
    int cashbox = 0;
    int method = 0;
    int order = 0;
    QString amount;
    QString basis;
};

// The payment dialog opened on `inputs`, filled in as `picks` say and confirmed: its answer when
// every check passed.
std::optional<json::Value> paymentTyped(const json::Object &inputs, const Picks &picks)
{
    PaymentEditorDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    state.chooseDirection(picks.direction);
    state.chooseCashbox(picks.cashbox);
    state.chooseMethod(picks.method);
    state.chooseOrder(picks.order);
    state.setValue(PaymentEditorDialogState::amountKey, picks.amount);
    state.setValue(PaymentEditorDialogState::basisKey, picks.basis);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

std::optional<json::Value> cashboxTyped(const QString &name, const QString &balance)
{
    CashboxDialogState state;
    state.setInputs(DialogHost::wrap(json::Object()));
    state.setValue(CashboxDialogState::nameKey, name);
    state.setValue(CashboxDialogState::balanceKey, balance);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// The entries of `list` whose "id" starts with `prefix`.
json::Array entriesWithIdPrefix(const json::Value &list, QStringView prefix)
{
    json::ArrayBuilder found;
    for (const json::Value &entry : list.toArray()) {
        if (entry.toObject().get(u"id").toString().startsWith(prefix))
            found.append(entry);
    }
    return found.build();
}

qint64 balanceOf(const json::Object &snapshot, int index)
{
    return snapshot[u"cashboxes"].toArray()[index].toObject()[u"balanceKopecks"].toInt();
}

// The paid amount of order 12, the first in the fixture's list.
qint64 paidOf12(const json::Object &snapshot)
{
    return snapshot[u"orders"].toArray()[0].toObject()[u"paidKopecks"].toInt();
}

} // namespace

Q_DECLARE_METATYPE(Picks)
Q_DECLARE_METATYPE(json::Array)

class TestPaymentHandlers : public QObject, fixture::SectionUnderTest<PaymentHandlers> {
    Q_OBJECT

    void start(const json::Object &snapshot, bool readOnly = false)
    {
        server = std::make_unique<fixture::WorkspaceServer>(snapshot, 1, readOnly);
        QVERIFY(open(QStringLiteral("Мария")));
    }

    // The payment dialog answers as its state does for `picks`.
    void payWith(const Picks &picks)
    {
        dialogs->onOpen = [picks](DialogKind::Kind kind,
                                  const json::Object &inputs) -> std::optional<json::Value> {
            if (kind != DialogKind::PaymentEditor)
                return std::nullopt;
            return paymentTyped(inputs, picks);
        };
    }

    json::Object sentSnapshot(int put = 0) const { return server->puts()[put][u"snapshot"].toObject(); }
    QStringList notices() const { return page->notices()->history(); }
    SectionView section() const { return buildSection(*page, payments::sectionTitle).view; }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // One payment changes three lists at once. The payment goes first; every cashbox of the
    // chosen name moves (up on an income, down on an expense, below zero too, from 0 when it had
    // no balance); an income tied to an order raises its paid amount and sets its "updatedAt",
    // an expense never touches the order. Changed records keep their keys in place; every other
    // entry and key, known or not, goes back as it was.
    void recordsAPayment_data()
    {
        QTest::addColumn<Picks>("picks");
        QTest::addColumn<json::Array>("cashboxes"); // as sent
        QTest::addColumn<bool>("orderPaid");        // order 12 raised by the amount
        QTest::addColumn<qint64>("orderNumber");    // in the payment; 0: no key
        const json::Array old = fixtureSnapshot()[u"cashboxes"].toArray();
        const auto withBalance = [&old](qsizetype index, qint64 balance) {
            return old[index].toObject().inserted(u"balanceKopecks", balance);
        };
        QTest::newRow("income tied to an order")
            << Picks{0, 0, 1, 2, QStringLiteral("150,5"), QStringLiteral(" Оплата заказа №12 ")}
            << json::Array{withBalance(0, 25050), old[1], withBalance(2, 15550), old[3], old[4]} << true
            << qint64(12);
        QTest::newRow("expense tied to an order")
            << Picks{1, 0, 2, 2, QStringLiteral("300"), QStringLiteral("Возврат")}
            << json::Array{withBalance(0, -20000), old[1], withBalance(2, -29500), old[3], old[4]} << false
            << qint64(12);
        QTest::newRow("income to a cashbox without a balance")
            << Picks{0, 1, 3, 0, QStringLiteral("0,005"), QStringLiteral("Чаевые")}
            << json::Array{old[0], withBalance(1, 1), old[2], old[3], old[4]} << false << qint64(0);
        QTest::newRow("expense from a cashbox without a balance")
            << Picks{1, 1, 0, 1, QStringLiteral("0"), QStringLiteral("Сверка")}
            << json::Array{old[0], withBalance(1, 0), old[2], old[3], old[4]} << false << qint64(7);
    }
    void recordsAPayment()
    {
        QFETCH(Picks, picks);
        QFETCH(json::Array, cashboxes);
        QFETCH(bool, orderPaid);
        QFETCH(qint64, orderNumber);
        const json::Object before = fixtureSnapshot();
        start(before);
        payWith(picks);
        QCoro::waitFor(handlers->addPayment());

        // Offered: the named cashboxes, and the orders in the page's order, newest first.
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::PaymentEditor);
        const json::Array all = before[u"cashboxes"].toArray();
        QCOMPARE(json::serialize(dialogs->opened[0].inputs),
                 json::serialize(json::Object{
                     {u"cashboxes", json::Array{all[0], all[1], all[2]}},
                     {u"orders",
                      parsed(R"([{"number":7,"clientName":"Пётр"},{"number":12,"clientName":"Анна"}])")},
                     {u"userName", u"Мария"}}));

        QCOMPARE(server->puts().size(), 1);
        QCOMPARE(server->puts()[0][u"version"].toInt(), 1);
        const json::Object sent = sentSnapshot();
        QCOMPARE(keysOf(sent), keysOf(before));
        const json::Object payment = sent[u"payments"].toArray()[0].toObject();
        QCOMPARE(payment.contains(u"orderNumber"), orderNumber != 0);
        if (orderNumber != 0)
            QCOMPARE(payment[u"orderNumber"], json::Value(orderNumber));
        QCOMPARE(payment[u"employee"].toString(), QStringLiteral("Мария"));
        QCOMPARE(payment[u"basis"].toString(), picks.basis.trimmed());
        const qint64 amount = payment[u"amountKopecks"].toInt();

        json::Array orders = before[u"orders"].toArray();
        if (orderPaid) {
            const json::Object paid = orders[0]
                                          .toObject()
                                          .inserted(u"paidKopecks", 5000 + amount)
                                          .inserted(u"updatedAt", payment[u"occurredAt"]);
            orders = orders.replaced(0, paid);
        }
        const json::Object expected =
            before.inserted(u"payments", before[u"payments"].toArray().prepended(payment))
                .inserted(u"cashboxes", cashboxes)
                .inserted(u"orders", orders);
        QCOMPARE(json::serialize(sent), json::serialize(expected));
        QCOMPARE(server->snapshot(), sent);

        QCOMPARE(dialogs->closedBySave, 1);
        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(notices(), QStringList{QStringLiteral("Платёж сохранён и отражён в кассе")});
        const SectionView view = section();
        QCOMPARE(view.rows.size(), 3);
        QCOMPARE(view.rows[0].title, picks.basis.trimmed());
        QCOMPARE(view.rows[0].subtitle, formatMoney(amount));
        QCOMPARE(view.metrics[0].value, QStringLiteral("3"));
        QCOMPARE(view.metrics[1].value, formatMoney(orderPaid ? 5000 + amount : 5000));
    }

    // Without a named cashbox the payment dialog does not open and the user is told to make one.
    void noCashboxToOffer_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("no list") << QByteArray();
        QTest::newRow("empty list") << QByteArray(R"(,"cashboxes":[])");
        QTest::newRow("not a list") << QByteArray(R"(,"cashboxes":{"name":"Основная"})");
        QTest::newRow("none with a name")
            << QByteArray(R"(,"cashboxes":[7,{"id":"c4","balanceKopecks":1},{"name":"  "},{"name":5}])");
    }
    void noCashboxToOffer()
    {
        QFETCH(QByteArray, tail);
        start(parsed("{\"orders\":[]" + tail + "}").toObject());
        payWith({0, 0, 0, 0, QStringLiteral("1"), QStringLiteral("Оплата")});
        QCoro::waitFor(handlers->addPayment());
        QVERIFY(dialogs->opened.isEmpty());
        QVERIFY(server->puts().isEmpty());
        QCOMPARE(notices(), QStringList{QStringLiteral("Сначала создайте кассу")});
    }

    // A balance or a paid amount that would leave 64 bits is refused in the dialog, before
    // anything is sent: wrapped round, it would be a wrong figure, and a negative paid amount
    // would make the workspace unreadable. The check runs on the workspace as it is when the save
    // goes out, so a colleague's save that leaves no room meanwhile is refused too.
    void refusedPastTheRange_data()
    {
        QTest::addColumn<qint64>("paidOf12");
        QTest::addColumn<QByteArray>("mainBalance");
        QTest::addColumn<Picks>("picks");
        QTest::addColumn<bool>("colleagueMeanwhile"); // the figures below land while the dialog is open
        const qint64 max = std::numeric_limits<qint64>::max();
        QTest::newRow("income past the largest balance")
            << qint64(0) << QByteArray::number(max - 99)
            << Picks{0, 0, 0, 0, QStringLiteral("1"), QStringLiteral("Оплата")} << false;
        QTest::newRow("expense past the smallest balance")
            << qint64(0) << QByteArray::number(std::numeric_limits<qint64>::min() + 99)
            << Picks{1, 0, 0, 0, QStringLiteral("1"), QStringLiteral("Закупка")} << false;
        QTest::newRow("a balance beyond 64 bits")
            << qint64(0) << QByteArray("1e300")
            << Picks{1, 0, 0, 0, QStringLiteral("1"), QStringLiteral("Закупка")} << false;
        QTest::newRow("income past the largest paid amount")
            << max - 99 << QByteArray("0") << Picks{0, 1, 0, 2, QStringLiteral("1"), QStringLiteral("Оплата")}
            << false;
        QTest::newRow("a colleague's save left no room in the balance")
            << qint64(0) << QByteArray::number(max - 99)
            << Picks{0, 0, 0, 0, QStringLiteral("1"), QStringLiteral("Оплата")} << true;
        QTest::newRow("a colleague's save left no room in the paid amount")
            << max - 99 << QByteArray("0") << Picks{0, 1, 0, 2, QStringLiteral("1"), QStringLiteral("Оплата")}
            << true;
    }
    void refusedPastTheRange()
    {
        QFETCH(qint64, paidOf12);
        QFETCH(QByteArray, mainBalance);
        QFETCH(Picks, picks);
        QFETCH(bool, colleagueMeanwhile);
        const json::Object theirs = fixtureSnapshot(paidOf12, mainBalance);
        start(colleagueMeanwhile ? fixtureSnapshot() : theirs);
        dialogs->onOpen = [this, picks, colleagueMeanwhile, theirs](DialogKind::Kind,
                                                                    const json::Object &inputs) {
            if (colleagueMeanwhile)
                server->replace(theirs);
            return paymentTyped(inputs, picks);
        };
        QCoro::waitFor(handlers->addPayment());
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->refusals,
                 QStringList{QStringLiteral(
                     "Платёж не сохранён: остаток кассы или оплата заказа выходит за допустимые пределы")});
        QCOMPARE(dialogs->closedBySave, 0);
        QVERIFY(notices().isEmpty());
        // Sent at most once, under the old version, and refused by the server.
        QCOMPARE(server->puts().size(), colleagueMeanwhile ? 1 : 0);
        QCOMPARE(server->snapshot(), theirs);
        QCOMPARE(page->workspace()->snapshot(), theirs);
    }

    // A colleague's save between the dialog opening and the confirmation goes nowhere: the
    // change is made on the workspace as it is then, both are kept, and the ordinary notice
    // shows. Their payment into the same cashbox and for the same order adds up with this one.
    void colleagueSavedMeanwhile_data()
    {
        QTest::addColumn<bool>("cashbox"); // else a payment
        QTest::newRow("a new cashbox") << true;
        QTest::newRow("a payment into the same cashbox, for the same order") << false;
    }
    void colleagueSavedMeanwhile()
    {
        QFETCH(bool, cashbox);
        start(fixtureSnapshot());
        // The colleague's own payment of 20 ₽ for order 12 into "Основная".
        const json::Object colleaguePayment =
            parsed(R"({"id":"payment-theirs","amountKopecks":2000,"basis":"Коллега"})").toObject();
        json::Object theirs = fixtureSnapshot(5000 + 2000, "12000");
        theirs = theirs.inserted(u"payments", theirs[u"payments"].toArray().prepended(colleaguePayment));
        theirs = theirs.inserted(u"custom", u"их изменение");
        dialogs->onOpen = [this, cashbox, theirs](DialogKind::Kind, const json::Object &inputs) {
            server->replace(theirs);
            return cashbox
                       ? cashboxTyped(QStringLiteral("Сейф"), QStringLiteral("5"))
                       : paymentTyped(inputs, {0, 0, 0, 2, QStringLiteral("100"), QStringLiteral("Оплата")});
        };
        QCoro::waitFor(cashbox ? handlers->addCashbox() : handlers->addPayment());

        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{cashbox ? QStringLiteral("Касса создана")
                                                : QStringLiteral("Платёж сохранён и отражён в кассе")});
        // Refused once under the old version, then made again on theirs.
        QCOMPARE(server->puts().size(), 2);
        const json::Object saved = server->snapshot();
        QCOMPARE(saved[u"custom"], json::Value(u"их изменение"));
        QCOMPARE(saved[u"payments"].toArray()[cashbox ? 0 : 1], json::Value(colleaguePayment));
        if (cashbox) {
            QCOMPARE(saved[u"cashboxes"].toArray()[0].toObject()[u"name"].toString(), QStringLiteral("Сейф"));
            QCOMPARE(balanceOf(saved, 1), 12000);
        } else {
            QCOMPARE(saved[u"payments"].toArray().size(), 4);
            QCOMPARE(balanceOf(saved, 0), 12000 + 10000);
            QCOMPARE(balanceOf(saved, 2), 500 + 10000);
            QCOMPARE(paidOf12(saved), 5000 + 2000 + 10000);
        }
        QCOMPARE(page->workspace()->snapshot(), saved);
        QCOMPARE(page->workspace()->version(), server->version());
    }

    // The cashbox the dialog offered was renamed by a colleague meanwhile: the payment would move
    // no balance, so it is refused in the dialog.
    void cashboxGoneMeanwhile()
    {
        start(fixtureSnapshot());
        json::Object theirs = fixtureSnapshot();
        const json::Array boxes = theirs[u"cashboxes"].toArray();
        theirs = theirs.inserted(u"cashboxes",
                                 json::Array{boxes[0].toObject().inserted(u"name", u"Сейф"), boxes[1],
                                             boxes[2].toObject().inserted(u"name", u"Сейф")});
        dialogs->onOpen = [this, theirs](DialogKind::Kind, const json::Object &inputs) {
            server->replace(theirs);
            return paymentTyped(inputs, {0, 0, 0, 0, QStringLiteral("100"), QStringLiteral("Оплата")});
        };
        QCoro::waitFor(handlers->addPayment());
        QCOMPARE(dialogs->refusals,
                 QStringList{QStringLiteral("Кассы «Основная» больше нет: её удалил или переименовал другой "
                                            "сотрудник. Платёж не сохранён.")});
        QCOMPARE(server->snapshot(), theirs);
        QVERIFY(notices().isEmpty());
    }

    // A save that fails keeps the dialog open with the reason; confirmed again once the server is
    // back, it is saved exactly once.
    void failureKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("cashbox"); // else a payment
        QTest::addColumn<bool>("down");    // else a 500 with a message
        QTest::newRow("payment, server error") << false << false;
        QTest::newRow("payment, server down") << false << true;
        QTest::newRow("cashbox, server error") << true << false;
        QTest::newRow("cashbox, server down") << true << true;
    }
    void failureKeepsTheDialogOpen()
    {
        QFETCH(bool, cashbox);
        QFETCH(bool, down);
        const json::Object before = fixtureSnapshot();
        start(before);
        // Nothing listens at the address of a server that has gone.
        std::optional<loopback::Server> gone(std::in_place);
        CrmApi unreachable(gone->baseUrl());
        gone.reset();
        if (down)
            page->setApi(&unreachable);
        else
            server->failNextSaves({loopback::Response::json(500, R"({"message":"Сервер перегружен"})")});
        const Picks picks{0, 0, 0, 2, QStringLiteral("100"), QStringLiteral("Оплата")};
        const auto typed = [this, cashbox, picks] {
            return cashbox ? cashboxTyped(QStringLiteral("Сейф"), QStringLiteral("5"))
                           : paymentTyped(dialogs->opened.last().inputs, picks);
        };
        dialogs->onOpen = [typed](DialogKind::Kind, const json::Object &) {
            return typed();
        };
        dialogs->retryOnceWith(typed, [this] { page->setApi(api.get()); });
        QCoro::waitFor(cashbox ? handlers->addCashbox() : handlers->addPayment());

        QCOMPARE(dialogs->refusals,
                 QStringList{down ? QStringLiteral("Сервер недоступен: подключение отклонено")
                                  : QStringLiteral("Сервер перегружен")});
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{cashbox ? QStringLiteral("Касса создана")
                                                : QStringLiteral("Платёж сохранён и отражён в кассе")});
        QCOMPARE(server->puts().size(), down ? 1 : 2);
        const json::Object saved = server->snapshot();
        if (cashbox) {
            QCOMPARE(entriesWithIdPrefix(saved[u"cashboxes"], u"cashbox-").size(), 1);
            QCOMPARE(saved[u"cashboxes"].toArray().size(), before[u"cashboxes"].toArray().size() + 1);
        } else {
            QCOMPARE(entriesWithIdPrefix(saved[u"payments"], u"payment-").size(), 1);
            QCOMPARE(balanceOf(saved, 0), 10000 + 10000);
            QCOMPARE(paidOf12(saved), 5000 + 10000);
        }
    }

    // The connection breaks after the server stored the change: the answer never came. Confirmed
    // again, the change is found on the server: the money does not move twice, the cashbox is not
    // added twice.
    void savedUnheardIsNotMadeTwice_data()
    {
        QTest::addColumn<bool>("cashbox"); // else a payment
        QTest::newRow("payment") << false;
        QTest::newRow("cashbox") << true;
    }
    void savedUnheardIsNotMadeTwice()
    {
        QFETCH(bool, cashbox);
        const json::Object before = fixtureSnapshot();
        start(before);
        loopback::Response cut = loopback::Response::json("{}");
        cut.dropConnection = true;
        server->failNextSaves({cut});
        const Picks picks{0, 0, 0, 2, QStringLiteral("100"), QStringLiteral("Оплата")};
        const auto typed = [this, cashbox, picks] {
            return cashbox ? cashboxTyped(QStringLiteral("Сейф"), QStringLiteral("5"))
                           : paymentTyped(dialogs->opened.last().inputs, picks);
        };
        dialogs->onOpen = [typed](DialogKind::Kind, const json::Object &) {
            return typed();
        };
        // What the server would have stored from the save it read.
        dialogs->retryOnceWith(typed,
                               [this] { server->replace(server->puts().last()[u"snapshot"].toObject()); });
        QCoro::waitFor(cashbox ? handlers->addCashbox() : handlers->addPayment());

        QCOMPARE(dialogs->refusals,
                 QStringList{QStringLiteral("Соединение с сервером прервалось, ответ не получен")});
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{cashbox ? QStringLiteral("Касса создана")
                                                : QStringLiteral("Платёж сохранён и отражён в кассе")});
        const json::Object saved = server->snapshot();
        if (cashbox) {
            QCOMPARE(entriesWithIdPrefix(saved[u"cashboxes"], u"cashbox-").size(), 1);
            QCOMPARE(saved[u"cashboxes"].toArray().size(), before[u"cashboxes"].toArray().size() + 1);
            return;
        }
        QCOMPARE(entriesWithIdPrefix(saved[u"payments"], u"payment-").size(), 1);
        QCOMPARE(balanceOf(saved, 0), 10000 + 10000);
        QCOMPARE(balanceOf(saved, 2), 500 + 10000);
        QCOMPARE(paidOf12(saved), 5000 + 10000);
    }

    // The screen goes while the dialog's inputs are made on the pool: nothing opens, nothing is
    // sent, nothing breaks.
    void screenGoneBeforeTheDialogOpens()
    {
        start(fixtureSnapshot());
        // The pool is held busy, so the inputs are still being made when the screen goes.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore busy;
        pool->start([&busy] { busy.acquire(); });
        auto paying = handlers->addPayment();
        page.reset();
        busy.release();
        QCoro::waitFor(std::move(paying));
        pool->setMaxThreadCount(threads);
        QVERIFY(dialogs->opened.isEmpty());
        QVERIFY(server->puts().isEmpty());
    }

    // A dialog confirmed while another save of the page is still running is saved after it, on
    // what that save left: here a payment after a new cashbox.
    void confirmedWhileAnotherSaveRuns()
    {
        start(fixtureSnapshot());
        auto adding = handlers->addCashbox();
        QCOMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        dialogs->answer(cashboxTyped(QStringLiteral("Сейф"), QStringLiteral("5")));
        QTRY_COMPARE(server->puts().size(), 1);
        QVERIFY(page->saving());

        auto paying = handlers->addPayment();
        // The dialog opens once its inputs are made on the pool.
        QTRY_COMPARE(dialogs->opened.size(), 2);
        dialogs->answer(paymentTyped(dialogs->opened[1].inputs,
                                     {0, 0, 0, 2, QStringLiteral("100"), QStringLiteral("Оплата")}));
        QTest::qWait(50);
        // One save on the wire; the payment waits for the cashbox.
        QCOMPARE(server->puts().size(), 1);
        server->http().release();
        QCoro::waitFor(std::move(adding));
        QCoro::waitFor(std::move(paying));

        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 2);
        QCOMPARE(notices(), (QStringList{QStringLiteral("Касса создана"),
                                         QStringLiteral("Платёж сохранён и отражён в кассе")}));
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->puts()[1][u"version"].toInt(), 2);
        const json::Object saved = server->snapshot();
        QCOMPARE(saved[u"cashboxes"].toArray()[0].toObject()[u"name"].toString(), QStringLiteral("Сейф"));
        QCOMPARE(saved[u"payments"].toArray().size(), 3);
        QCOMPARE(balanceOf(saved, 1), 10000 + 10000);
        QCOMPARE(paidOf12(saved), 5000 + 10000);
        QVERIFY(!page->saving());
    }

    // A dismissed dialog and a read-only workspace send nothing and say nothing.
    void changesNothing()
    {
        start(fixtureSnapshot());
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        QCoro::waitFor(handlers->addPayment());
        QCoro::waitFor(handlers->addCashbox());
        QCOMPARE(dialogs->opened.size(), 2);
        QVERIFY(server->puts().isEmpty());
        QVERIFY(notices().isEmpty());
        QVERIFY(dialogs->refusals.isEmpty());

        start(fixtureSnapshot(), true);
        QCoro::waitFor(handlers->addPayment());
        QCoro::waitFor(handlers->addCashbox());
        QVERIFY(dialogs->opened.isEmpty());
        QVERIFY(server->puts().isEmpty());
        QVERIFY(notices().isEmpty());
        WorkspaceSections sections;
        sections.setPage(page.get());
        const SectionView readOnlyView =
            buildSection(*page, payments::sectionTitle, sections.section(SectionId::Payments)).view;
        QCOMPARE(readOnlyView.actions.size(), 2);
        for (const OverviewAction &action : readOnlyView.actions)
            QVERIFY(!action.onPressed);
    }
};

QTEST_MAIN(TestPaymentHandlers)
#include "tst_payment_handlers.moc"
