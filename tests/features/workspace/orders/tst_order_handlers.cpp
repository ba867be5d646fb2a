// Creating and editing orders through the handlers, with dialogs answered through the real dialog
// host and a workspace served over loopback HTTP that keeps versions like the real server.

#include "core/api/crm_api.h"
#include "domain/order_record.h"
#include "features/workspace/orders/new_order_dialog_state.h"
#include "features/workspace/orders/order_editor_dialog_state.h"
#include "features/workspace/orders/order_handlers.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

#include <algorithm>

#include <limits>
#include <memory>

namespace {

// The number doubles as the id suffix, so orders made with the same creation time still differ
// there. The agreed amount is 1000 kopecks, which the export tests expect to read back as 10.00.
json::Object orderRecord(qint64 number, const QString &createdAt,
                         const QString &status = QStringLiteral("new"))
{
    NewOrderRecord input;
    // The parse result is dereferenced unchecked, so createdAt must be a valid ISO date-time.
    input.moment = *parseIsoDateTime(createdAt);
    input.idSuffix = QString::number(number);
    input.number = number;
    input.status = status;
    input.clientName = QStringLiteral("Анна");
    input.clientPhone = QStringLiteral("+79000000000");
    input.device = QStringLiteral("iPhone");
    input.malfunction = QStringLiteral("Экран");
    input.agreedAmountKopecks = 1000;
    return buildOrderRecord(input);
}

// The orders are stored in the order given, and tests find them again by position. The
// organization name matters too: the import test expects it as the location of the imported
// records.
json::Object snapshotOf(const QList<json::Object> &orders)
{
    json::ArrayBuilder list;
    for (const json::Object &order : orders)
        list.append(order);
    return json::Object{{u"custom", json::Object{{u"k", 1}}},
                        {u"orders", list.build()},
                        {u"organizationProfile", json::Object{{u"name", u"Мастерская"}}}};
}

using fixture::keysOf;

// A dialog state's fields typed as given, then confirmed: its answer when every check passed.
std::optional<json::Value> confirmed(FormState &state, const QList<std::pair<QString, QString>> &typed)
{
    for (const auto &[key, text] : typed)
        state.setValue(key, text);
    // A failed check gives nullopt, the same value the tests return for a cancelled dialog.
    // Callers that dereference the result at once therefore count on input that passes validation.
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// The new-order dialog filled in and confirmed, for the inputs the handler opened it with.
std::optional<json::Value> newOrderTyped(const json::Object &inputs,
                                         const QString &amount = QStringLiteral("12,5"))
{
    // Each call fills a fresh state, so confirming the same inputs again builds a new record with
    // its own id instead of repeating the first. The retry and conflict tests depend on this.
    NewOrderDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    return confirmed(state, {{QStringLiteral("clientName"), QStringLiteral("  Анна Смирнова ")},
                             {QStringLiteral("phone"), QStringLiteral(" +7 900 000-00-00")},
                             {QStringLiteral("device"), QStringLiteral("iPhone 15")},
                             {QStringLiteral("malfunction"), QStringLiteral("Не включается ")},
                             {QStringLiteral("amount"), amount}});
}

// The editor opened on the inputs, with the device retyped and everything else as it was.
std::optional<json::Value> editorRetyped(const json::Object &inputs, const QString &device)
{
    // Only the device is set after the inputs are loaded, so the answer also carries the other
    // fields as they were when the editor opened, even if the server's order has changed since.
    OrderEditorDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    return confirmed(state, {{QStringLiteral("device"), device}});
}

// The clipboard as tests script it.
class ScriptedClipboard : public Clipboard {
public:
    QString text() const override { return content; }
    void setText(const QString &text) override { content = text; }
    // Tests use this directly: they put here what an import is to find and read here what an
    // export left.
    QString content;
};

} // namespace

// Runs the handlers against a real page, dialog host and loopback server. A test calls start()
// with a snapshot, then either sets dialogs->onOpen to answer a dialog as soon as it opens, or
// starts the handler's task, waits until dialogs->opened grows and calls dialogs->answer() itself.
// The second way leaves room for something to happen while the dialog is open. Results are read
// from the server's PUTs, the dialog's refusals and the page's notices.
class TestOrderHandlers : public QObject, fixture::SectionUnderTest<OrderHandlers> {
    Q_OBJECT
    ScriptedClipboard clipboard;

    // Must come first in a test, as it creates the server and opens the page that the other
    // members work on. It may be called again within a test to go on with another workspace.
    void start(const json::Object &snapshot, bool readOnly = false)
    {
        // The workspace starts at version 1, so a page still at version 1 later on has saved
        // nothing.
        server = std::make_unique<fixture::WorkspaceServer>(snapshot, 1, readOnly);
        // The name given here is the user's, and the import test expects it as the manager of the
        // imported records.
        QVERIFY(open(QStringLiteral("Иван Петров")));
        handlers->setClipboard(&clipboard);
        // The clipboard is a member of the test object and would carry text over from the test
        // before. A test that needs text there has to set it after start().
        clipboard.content.clear();
    }

    // Looks in the page's current workspace on each call, so a call after a save sees the order as
    // saved. Call it again after a save or reload instead of keeping the reference.
    const Order &orderNumbered(qint64 number) const
    {
        for (const Order &order : page->workspace()->orders()) {
            if (order.number() == number)
                return order;
        }
        // There is no order to return a reference to, so a wrong number in a test ends the whole
        // run instead of failing one check.
        qFatal("no order %lld", number);
    }

    // Tests compare the whole history, so an extra notice fails them just as a missing one does.
    QStringList notices() const { return page->notices()->history(); }

private slots:
    // Qt Test runs this after each test function and each data row. The objects are members and
    // would otherwise live on into the next test. Users go before what they use: the handlers
    // before the page, the page before the api it loads through, and the server last.
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // The next number is one more than the highest, wherever that one stands in the list: 3 and 7
    // give 8 in either order, and an empty workspace starts at 1.
    void nextNumber_data()
    {
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<qint64>("next"); // 0: refused
        QTest::newRow("empty workspace") << QList<qint64>{} << qint64(1);
        QTest::newRow("3 and 7") << QList<qint64>{3, 7} << qint64(8);
        QTest::newRow("largest first") << QList<qint64>{7, 3} << qint64(8);
        // The highest qint64 is already taken, so adding one would overflow. The handler has to
        // refuse instead of wrapping round to a negative number.
        QTest::newRow("past 64 bits") << QList<qint64>{1, std::numeric_limits<qint64>::max()} << qint64(0);
    }
    void nextNumber()
    {
        QFETCH(QList<qint64>, numbers);
        QFETCH(qint64, next);
        QList<json::Object> orders;
        for (qint64 number : numbers)
            orders << orderRecord(number, QStringLiteral("2025-01-01T10:00:00Z"));
        start(snapshotOf(orders));
        // Cancels the dialog, since only the number it was opened with is of interest. That is
        // also why no PUT may follow in either case.
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        QCoro::waitFor(handlers->createOrder());
        // The refusal comes before the dialog, so the user does not fill in a form that could not
        // be saved.
        if (next == 0) {
            QVERIFY(dialogs->opened.isEmpty());
            QCOMPARE(notices(),
                     QStringList{QStringLiteral("Заказ не создан: номер следующего заказа слишком велик")});
        } else {
            QCOMPARE(dialogs->opened.size(), 1);
            QCOMPARE(dialogs->opened[0].inputs[u"number"].toInt(), next);
            QVERIFY(notices().isEmpty());
        }
        QVERIFY(server->puts().isEmpty());
    }

    // The amount is typed in whole units and stored in kopecks, so 12,5 becomes 1250. Rows with -1
    // are inputs that validation must stop, which leaves no record at all.
    void newOrderAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("kopecks"); // -1: no record
        QTest::newRow("empty is zero") << "" << qint64(0);
        QTest::newRow("decimal comma") << "12,5" << qint64(1250);
        // 0.005 times 100 is 0.5 kopecks, which rounds up to 1.
        QTest::newRow("half a kopeck rounds away from zero") << "0,005" << qint64(1);
        // The double nearest to 1.005 is slightly smaller, so times 100 it stays below 100.5 and
        // rounds to 100, not 101.
        QTest::newRow("1,005 is just below in double precision") << "1,005" << qint64(100);
        QTest::newRow("negative") << "-1" << qint64(-1);
        QTest::newRow("word") << "сто" << qint64(-1);
        QTest::newRow("infinity") << "inf" << qint64(-1);
        // The largest finite double is about 1.8e308, so this text has no finite value.
        QTest::newRow("beyond a double") << "1e400" << qint64(-1);
        // This one is a finite double, but as kopecks it is 1e32, far above the qint64 limit of
        // about 9.2e18. A check for finite values alone would let it through.
        QTest::newRow("kopecks past 64 bits") << "1e30" << qint64(-1);
    }
    void newOrderAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(qint64, kopecks);
        const std::optional<json::Value> record = newOrderTyped(
            NewOrderDialogState::makeInputs(13, QStringLiteral("Иван"), QStringLiteral("Сервис")), amount);
        // Comparing with kopecks >= 0 covers both kinds of row: a record must exist for valid
        // amounts and must not for the -1 rows.
        QCOMPARE(record.has_value(), kopecks >= 0);
        if (record) {
            QCOMPARE(record->toObject()[u"agreedAmountKopecks"], json::Value(kopecks));
            QCOMPARE(record->toObject()[u"paidKopecks"], json::Value(0));
        }
    }

    void twoNewOrdersGetTheirOwnIds()
    {
        const json::Object inputs = NewOrderDialogState::makeInputs(1, QString(), QString());
        const json::Object first = newOrderTyped(inputs)->toObject();
        // Puts the two confirmations in different milliseconds, so the check does not depend on
        // telling apart two ids made within the same one.
        QTest::qWait(2);
        const json::Object second = newOrderTyped(inputs)->toObject();
        QVERIFY(first[u"id"] != second[u"id"]);
        QCOMPARE(second[u"source"], json::Value(u"Прямой заказ"));
        NewOrderDialogState state;
        state.setInputs(DialogHost::wrap(NewOrderDialogState::makeInputs(13, QString(), QString())));
        // The number in the title comes from the inputs the dialog was opened with.
        QCOMPARE(state.title(), QStringLiteral("Новый заказ №13"));
    }

    // The editor's record, from the record as read: keys keep their places, missing ones follow.
    void editedRecord_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("expected");
        // Keys the record lacks are added at the end in a fixed order: status, updatedAt, client,
        // device, malfunction, serialNumber, agreedAmountKopecks. This piece is the start of that
        // run, for the rows whose record has neither key. A key already present is skipped there
        // and changed where it stands.
        const QByteArray edited = R"("status":"ready","updatedAt":"2025-03-05T10:15:00.000Z")";
        // Status, client, device and amount are changed in place, while x, items and the client's
        // vip flag pass through untouched. Only updatedAt, malfunction and serialNumber are
        // missing, so they alone are appended.
        QTest::newRow("unknown keys keep their order, the e-mail stays")
            << QByteArray(R"({"id":"o","x":[1],"client":{"name":"a","phone":"b","email":"e@x","vip":true},)"
                          R"("status":"new","agreedAmountKopecks":5,"items":[{"q":1}],"device":"d"})")
            << QByteArray(
                   R"({"id":"o","x":[1],"client":{"name":"Анна","phone":"123456","email":"e@x","vip":true},)"
                   R"("status":"ready","agreedAmountKopecks":150050,"items":[{"q":1}],"device":"Pixel",)"
                   R"("updatedAt":"2025-03-05T10:15:00.000Z","malfunction":"Экран","serialNumber":""})");
        // The same rule holds inside the client object: phone stays before name as it was read,
        // and the missing email follows them.
        QTest::newRow("a client without e-mail gets an empty one")
            << QByteArray(R"({"client":{"phone":"b","name":"a"}})")
            << QByteArray(
                   R"({"client":{"phone":"123456","name":"Анна","email":""},)" + edited +
                   R"(,"device":"Pixel","malfunction":"Экран","serialNumber":"","agreedAmountKopecks":150050})");
        QTest::newRow("no client object gets a new one")
            << QByteArray(R"({"id":"o"})")
            << QByteArray(R"({"id":"o",)" + edited +
                          R"(,"client":{"name":"Анна","phone":"123456","email":""},"device":"Pixel",)"
                          R"("malfunction":"Экран","serialNumber":"","agreedAmountKopecks":150050})");
        // The key keeps its place at the front although its value changes from a text to an
        // object, so the client is not added a second time after updatedAt.
        QTest::newRow("a client that is not an object is replaced in its place")
            << QByteArray(R"({"client":"Анна"})")
            << QByteArray(
                   R"({"client":{"name":"Анна","phone":"123456","email":""},)" + edited +
                   R"(,"device":"Pixel","malfunction":"Экран","serialNumber":"","agreedAmountKopecks":150050})");
    }
    void editedRecord()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, expected);
        // The spaces around the name, phone and device must be gone in the expected records. The
        // serial number is left unset and comes out as an empty text, not as a missing key.
        OrderEdit edit;
        edit.status = QStringLiteral("ready");
        edit.clientName = QStringLiteral(" Анна ");
        edit.phone = QStringLiteral("123456 ");
        edit.device = QStringLiteral(" Pixel");
        edit.malfunction = QStringLiteral("Экран");
        edit.agreedAmountKopecks = 150050;
        edit.updatedAt = *parseIsoDateTime(u"2025-03-05T10:15:00Z");
        // The serialized bytes are compared, so a key in the wrong place fails the test even when
        // all values are right.
        QCOMPARE(json::serialize(editedOrderRecord(json::parse(raw).toObject(), edit)), expected);
    }

    // Amounts are shown with a point and two decimals: 150050 kopecks as 1500.50 and 5 kopecks as
    // 0.05. A status the dialog does not know has index -1.
    void editorState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("agreed");
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<int>("statusIndex");
        QTest::addColumn<QString>("amount");
        QTest::newRow("known status") << "waiting_parts" << qint64(150050) << false << 3 << "1500.50";
        QTest::newRow("status outside the eight") << "on_hold" << qint64(150000) << false << -1 << "1500.00";
        QTest::newRow("kopecks only") << "new" << qint64(5) << false << 0 << "0.05";
        // Two items of 12.50: the total of the items, not the stored amount.
        QTest::newRow("items give the total") << "new" << qint64(1) << true << 0 << "25.00";
    }
    void editorState()
    {
        QFETCH(QString, status);
        QFETCH(qint64, agreed);
        QFETCH(bool, withItems);
        QFETCH(int, statusIndex);
        QFETCH(QString, amount);
        json::ObjectBuilder raw(orderRecord(12, QStringLiteral("2025-01-01T10:00:00Z"), status));
        // Replaces the 1000 kopecks that orderRecord() put in, so each row controls the stored
        // amount.
        raw.insert(u"agreedAmountKopecks", agreed);
        if (withItems)
            raw.insert(u"items", json::Array{json::Object{{u"quantity", 2}, {u"priceKopecks", 1250}}});
        const Order order = Order::fromJson(raw.build());
        OrderEditorDialogState state;
        state.setInputs(DialogHost::wrap(OrderEditorDialogState::makeInputs(order, false)));
        QCOMPARE(state.title(), QStringLiteral("Заказ №12"));
        QCOMPARE(state.statusIndex(), statusIndex);
        QCOMPARE(state.text(QStringLiteral("amount")), amount);
        QCOMPARE(state.statusLabels().size(), 8);

        // Saved unchanged: the status as it was, the amount as shown, the items untouched.
        const json::Object kept = confirmed(state, {})->toObject();
        // This also holds for on_hold: having no entry in the list must not turn an order's status
        // into another one when it is saved unchanged.
        QCOMPARE(kept[u"status"], json::Value(status));
        // Saving writes the amount shown, so with items the stored 1 kopeck becomes 2 × 1250 =
        // 2500. Without items the amount survives the way to text and back.
        QCOMPARE(kept[u"agreedAmountKopecks"].toInt(), withItems ? 2500 : agreed);
        QCOMPARE(kept[u"items"], order.raw()[u"items"]);

        state.chooseStatus(5);
        QCOMPARE(state.statusIndex(), 5);
        // Short values that must still pass validation: two letters for the name, device and
        // malfunction, six digits for the phone, and an empty serial number.
        const QList<std::pair<QString, QString>> retyped{
            {QStringLiteral("clientName"), QStringLiteral("Ан")},
            {QStringLiteral("phone"), QStringLiteral("123456")},
            {QStringLiteral("device"), QStringLiteral("iP")},
            {QStringLiteral("malfunction"), QStringLiteral("Эк")},
            {QStringLiteral("serialNumber"), QString()},
            {QStringLiteral("amount"), QStringLiteral("1")}};
        QCOMPARE(confirmed(state, retyped)->toObject().get(u"status"), json::Value(u"ready"));
        // An index of -1 means that nothing is chosen and is ignored, so the status picked before
        // stays.
        state.chooseStatus(-1);
        QCOMPARE(state.status(), QStringLiteral("ready"));
        QVERIFY(!confirmed(state, {{QStringLiteral("amount"), QStringLiteral("inf")}}));
    }

    // Follows one edit from the dialog to the PUT and back to the page. The edited order is the
    // middle one of three, which shows both that it keeps its place and that its neighbours are
    // sent unchanged.
    void openOrderReplacesTheRecordInPlace()
    {
        const json::Object one = orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"));
        const json::Object two = orderRecord(2, QStringLiteral("2025-02-01T10:00:00Z"));
        const json::Object three = orderRecord(3, QStringLiteral("2025-03-01T10:00:00Z"));
        start(snapshotOf({one, two, three}));
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &inputs) {
            return editorRetyped(inputs, QStringLiteral(" Pixel 9 "));
        };
        QCoro::waitFor(handlers->openOrder(orderNumbered(2)));

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::OrderEditor);
        // The editor receives the record as it was served. The texts are compared so that the
        // order of keys counts too.
        QCOMPARE(json::serialize(dialogs->opened[0].inputs),
                 json::serialize(json::Object{{u"order", two}, {u"readOnly", false}}));
        QCOMPARE(server->puts().size(), 1);
        const json::Array orders = server->puts()[0][u"snapshot"].toObject()[u"orders"].toArray();
        QCOMPARE(orders.size(), 3);
        QCOMPARE(orders[0], json::Value(one));
        QCOMPARE(orders[2], json::Value(three));
        const json::Object edited = orders[1].toObject();
        // The edit touches only keys the record already has, so none may be added or dropped.
        QCOMPARE(keysOf(edited), keysOf(two));
        QCOMPARE(edited[u"device"], json::Value(u"Pixel 9"));
        QCOMPARE(edited[u"id"], two[u"id"]);
        QCOMPARE(edited[u"createdAt"], two[u"createdAt"]);
        // An edit moves the time of change, while id and createdAt above stay as they were.
        QVERIFY(edited[u"updatedAt"] != two[u"updatedAt"]);
        QCOMPARE(notices(), QStringList{QStringLiteral("Заказ №2 обновлён")});
        QCOMPARE(orderNumbered(2).device(), u"Pixel 9");
    }

    void readOnlyWorkspaceChangesNothing()
    {
        start(snapshotOf({orderRecord(4, QStringLiteral("2025-01-01T10:00:00Z"))}), true);
        QVERIFY(!handlers->canCreateOrder());
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &inputs) {
            return editorRetyped(inputs, QStringLiteral("Pixel"));
        };
        // The handler is called although canCreateOrder() is false: it has to refuse by itself and
        // not rely on a disabled button.
        QCoro::waitFor(handlers->createOrder());
        QVERIFY(dialogs->opened.isEmpty());
        // The editor opens to look, and can give nothing back.
        QCoro::waitFor(handlers->openOrder(orderNumbered(4)));
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].inputs[u"readOnly"], json::Value(true));
        // The editor was answered with a changed device all the same, so this shows that the
        // handler drops an answer for a read-only workspace.
        QVERIFY(server->puts().isEmpty());
        QVERIFY(notices().isEmpty());
    }

    // Handler × what happens while its dialog is open. The change goes onto the workspace as it
    // is when the save goes out: after a reload, or after a refused save (409) and a fresh load;
    // a colleague's order is never erased, and a new order takes the next free number then.
    void savePattern_data()
    {
        // A second PUT is expected only where a colleague saved: the first goes out on an outdated
        // version and is refused. When order 9 appears meanwhile, the new order, offered as number
        // 3 when the dialog opened, is saved as 10.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("meanwhile"); // "", "reload" or "colleague saves"
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("puts");
        QTest::newRow("create") << false << QString() << "Заказ №3 сохранён" << 1;
        QTest::newRow("create, reload meanwhile") << false << "reload"
                                                  << "Заказ №10 сохранён" << 1;
        QTest::newRow("create, a colleague saves meanwhile") << false << "colleague saves"
                                                             << "Заказ №10 сохранён" << 2;
        QTest::newRow("edit") << true << QString() << "Заказ №1 обновлён" << 1;
        QTest::newRow("edit, reload meanwhile") << true << "reload"
                                                << "Заказ №1 обновлён" << 1;
        QTest::newRow("edit, a colleague saves meanwhile") << true << "colleague saves"
                                                           << "Заказ №1 обновлён" << 2;
    }
    void savePattern()
    {
        QFETCH(bool, edit);
        QFETCH(QString, meanwhile);
        QFETCH(QString, notice);
        QFETCH(int, puts);
        const json::Object one = orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"));
        const json::Object two = orderRecord(2, QStringLiteral("2025-02-01T10:00:00Z"));
        start(snapshotOf({one, two}));
        // The task is started but not awaited, so the test can act while the handler is waiting
        // for its dialog.
        QCoro::Task<> task = edit ? handlers->openOrder(orderNumbered(1)) : handlers->createOrder();
        QTRY_COMPARE(dialogs->opened.size(), 1);
        const json::Object nine = orderRecord(9, QStringLiteral("2025-03-01T10:00:00Z"));
        if (!meanwhile.isEmpty())
            server->replace(snapshotOf({one, two, nine}));
        // Only this case brings the page up to date before the answer. Without the load the page
        // still holds the old version, and the save runs into the conflict.
        if (meanwhile == u"reload")
            QCoro::waitFor(page->load());
        const json::Object inputs = dialogs->opened[0].inputs;
        // The answer is made from the inputs as they were at opening, so a new order still carries
        // number 3 here even if 9 has arrived since. The right number has to be found at the time
        // of the save.
        dialogs->answer(edit ? editorRetyped(inputs, QStringLiteral("Pixel")) : newOrderTyped(inputs));
        QCoro::waitFor(std::move(task));

        QCOMPARE(server->puts().size(), puts);
        QCOMPARE(notices(), QStringList{notice});
        // A conflict over other orders is settled without the user, so the dialog must not report
        // the refused first PUT.
        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        const json::Array saved = server->snapshot()[u"orders"].toArray();
        // Two orders at the start, one more when creating, and one more when order 9 was added
        // meanwhile. Any other count means a lost or doubled order.
        QCOMPARE(saved.size(), (edit ? 2 : 3) + (meanwhile.isEmpty() ? 0 : 1));
        if (!meanwhile.isEmpty())
            QVERIFY(std::find(saved.begin(), saved.end(), json::Value(nine)) != saved.end());
        if (edit)
            QCOMPARE(orderNumbered(1).device(), u"Pixel");
        // The page must end on the server's version, or its next save would be refused as
        // outdated.
        QCOMPARE(page->workspace()->version(), server->version());
        QCOMPARE(page->workspace()->orders().size(), saved.size());
        QVERIFY(!page->saving());
    }

    // The same order changed by a colleague while the editor was open: the dialog stays open with
    // what the user typed and says what changed; the colleague's change is not erased. Confirming
    // again saves the user's edit over the order as it is now, the colleague's status kept.
    void sameOrderChangedByAColleague()
    {
        const json::Object one = orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"));
        start(snapshotOf({one}));
        QCoro::Task<> task = handlers->openOrder(orderNumbered(1));
        QTRY_COMPARE(dialogs->opened.size(), 1);
        server->replace(snapshotOf({one.inserted(u"status", u"ready")}));
        const std::optional<json::Value> typed =
            editorRetyped(dialogs->opened[0].inputs, QStringLiteral("Pixel"));
        // Stands for the user confirming again without touching a field: the value returned here
        // is the dialog's next answer.
        dialogs->onRefused = [typed](const QString &) {
            return typed;
        };
        dialogs->answer(typed);
        QCoro::waitFor(std::move(task));

        QCOMPARE(dialogs->refusals,
                 QStringList{QStringLiteral(
                     "Заказ №1 изменил другой сотрудник (статус) — проверьте поля и сохраните ещё раз.")});
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Заказ №1 обновлён")});
        const json::Object saved = server->snapshot()[u"orders"].toArray()[0].toObject();
        QCOMPARE(saved[u"device"], json::Value(u"Pixel"));
        // The confirmed record still says new, the status at the time the editor opened. Only the
        // device differs from that earlier state, so only the device may go over the colleague's
        // record; writing the whole answer would undo their status.
        QCOMPARE(saved[u"status"], json::Value(u"ready"));
    }

    // A save that fails keeps the dialog open with everything typed; the retry saves once, also
    // when the first try reached the server although its answer never came back.
    void failedSaveKeepsTheDialog_data()
    {
        // The three rows fail at different points: the server answers with an error, cannot be
        // reached at all, or stores the order and then drops the connection. In the last one the
        // client cannot tell that the save went through.
        QTest::addColumn<QString>("failure"); // "500", "down", "cut after storing"
        QTest::addColumn<QString>("message");
        QTest::newRow("500 with a message") << "500"
                                            << "Сервер перегружен";
        QTest::newRow("server down") << "down"
                                     << "Сервер недоступен: подключение отклонено";
        QTest::newRow("answer lost after the save landed")
            << "cut after storing"
            << "Соединение с сервером прервалось, ответ не получен";
    }
    void failedSaveKeepsTheDialog()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        start(snapshotOf({orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"))}));
        // Nothing listens there: the server is down until the page is given the real one back.
        CrmApi down(QStringLiteral("http://127.0.0.1:9"));
        QCoro::Task<> task = handlers->createOrder();
        QTRY_COMPARE(dialogs->opened.size(), 1);
        const json::Object inputs = dialogs->opened[0].inputs;
        if (failure == u"500")
            server->failNextSaves({loopback::Response::json(500, R"({"message":"Сервер перегружен"})")});
        else if (failure == u"cut after storing")
            server->cutAfterStoringNextSave();
        else
            page->setApi(&down);
        // Gives the page its real api back before the retry. This is also needed because the
        // replacement api is local to the test and the page must not go on using it afterwards.
        dialogs->onRefused = [this, failure, inputs](const QString &) {
            // The user tries again once the server is back.
            if (failure == u"down")
                page->setApi(api.get());
            // Makes the retry's record in a later millisecond than the first, so the two differ as
            // they would when a user confirms again. The handler has to recognise the same new
            // order all the same.
            QTest::qWait(2);
            return newOrderTyped(inputs);
        };
        dialogs->answer(newOrderTyped(inputs));
        QCoro::waitFor(std::move(task));

        QCOMPARE(dialogs->refusals.size(), 1);
        // Only the start is compared, so the dialog may add more text after the reason.
        QVERIFY2(dialogs->refusals[0].startsWith(message), qPrintable(dialogs->refusals[0]));
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Заказ №2 сохранён")});
        // One order from the start and one new one. In the row where the first try was stored, a
        // blind retry would make it three.
        QCOMPARE(server->snapshot()[u"orders"].toArray().size(), 2);
    }

    // A record the workspace reader would refuse is never sent: here a number past 64 bits. The
    // dialog says why and stays open.
    void unreadableRecordIsNotSent()
    {
        start(snapshotOf({orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"))}));
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &inputs) {
            json::ObjectBuilder record(editorRetyped(inputs, QStringLiteral("Pixel"))->toObject());
            // 1e19 lies above the qint64 limit of about 9.2e18 and so cannot be read back as an
            // order number.
            record.insert(u"number", 1e19);
            return std::optional<json::Value>(record.build());
        };
        QCoro::waitFor(handlers->openOrder(orderNumbered(1)));
        QVERIFY(server->puts().isEmpty());
        QCOMPARE(dialogs->refusals.size(), 1);
        // The reason begins with the name of the field that cannot be read.
        QVERIFY2(dialogs->refusals[0].startsWith(QStringLiteral("number")), qPrintable(dialogs->refusals[0]));
        QVERIFY(notices().isEmpty());
        QCOMPARE(page->workspace()->version(), 1);
    }

    // A dialog confirmed while another save of the page runs is saved after it, on what it left.
    void recordConfirmedDuringASaveIsSavedAfterIt_data()
    {
        // The two rows differ in when the second dialog may open: an editor opens while the
        // earlier save is running, but a new order has to wait until it is done.
        QTest::addColumn<bool>("edit");
        QTest::newRow("edit") << true;
        QTest::newRow("create") << false;
    }
    void recordConfirmedDuringASaveIsSavedAfterIt()
    {
        QFETCH(bool, edit);
        start(snapshotOf({orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"))}));
        // Saves reach the server but stay unanswered until release(), which keeps the page in its
        // saving state for as long as the test needs.
        server->holdSaves();
        // The page's own earlier save is still on its way when the editor opens.
        QCoro::Task<> earlier = handlers->createOrder();
        QTRY_COMPARE(dialogs->opened.size(), 1);
        dialogs->answer(newOrderTyped(dialogs->opened[0].inputs));
        // From here the first save has arrived and waits for its answer. Confirming the second
        // dialog earlier would not be sure to overlap with it.
        QTRY_COMPARE(server->puts().size(), 1);
        QVERIFY(page->saving());
        if (!edit) {
            // The new-order button waits for the save.
            QVERIFY(!handlers->canCreateOrder());
            // Calling the handler directly must also do nothing during a save, so the count of
            // opened dialogs stays at one.
            QCoro::waitFor(handlers->createOrder());
            QCOMPARE(dialogs->opened.size(), 1);
            server->http().release();
            QCoro::waitFor(std::move(earlier));
            QVERIFY(handlers->canCreateOrder());
        }
        QCoro::Task<> handler = edit ? handlers->openOrder(orderNumbered(1)) : handlers->createOrder();
        QTRY_COMPARE(dialogs->opened.size(), 2);
        dialogs->answer(edit ? editorRetyped(dialogs->opened[1].inputs, QStringLiteral("Pixel"))
                             : newOrderTyped(dialogs->opened[1].inputs));
        // The release comes after the editor was confirmed, so its record really has to wait for
        // the earlier save. In the create row the release has already happened above.
        if (edit) {
            server->http().release();
            QCoro::waitFor(std::move(earlier));
        }
        QCoro::waitFor(std::move(handler));
        QVERIFY(dialogs->refusals.isEmpty());
        // Exactly one PUT for each record: the second goes out on the version the first one left,
        // so there is no conflict and no repeat.
        QCOMPARE(server->puts().size(), 2);
        // Editing leaves the original order and the one created first, two in all. Creating adds a
        // third, which takes number 3.
        QCOMPARE(server->snapshot()[u"orders"].toArray().size(), edit ? 2 : 3);
        QCOMPARE(notices().last(),
                 edit ? QStringLiteral("Заказ №1 обновлён") : QStringLiteral("Заказ №3 сохранён"));
    }

    void screenGoneWhileTheDialogIsOpen_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("edit") << true;
        QTest::newRow("create") << false;
    }
    void screenGoneWhileTheDialogIsOpen()
    {
        QFETCH(bool, edit);
        start(snapshotOf({orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"))}));
        QCoro::Task<> handler = edit ? handlers->openOrder(orderNumbered(1)) : handlers->createOrder();
        QTRY_COMPARE(dialogs->opened.size(), 1);
        const json::Object inputs = dialogs->opened[0].inputs;
        // Destroys the page while the handler is suspended on its dialog. When the answer arrives,
        // the handler has to notice this before it touches the page again, and then drop the
        // record.
        page.reset();
        dialogs->answer(edit ? editorRetyped(inputs, QStringLiteral("Pixel")) : newOrderTyped(inputs));
        QCoro::waitFor(std::move(handler));
        QVERIFY(server->puts().isEmpty());
        // The handlers must report no page here, not a pointer to the destroyed one.
        QCOMPARE(handlers->page(), nullptr);
    }

    // Export: every order, whatever the filters, also read-only and while a save runs.
    void exportPutsEveryOrderOnTheClipboard()
    {
        start(snapshotOf({orderRecord(3, QStringLiteral("2025-01-01T10:00:00Z")),
                          orderRecord(7, QStringLiteral("2025-02-01T10:00:00Z"))}),
              true);
        // Both orders have the status new, so this filter hides them all from the list. The export
        // must still contain both.
        page->setStatusFilter(QStringLiteral("ready"));
        QCoro::waitFor(handlers->exportOrders());
        const QStringList lines = clipboard.content.split(QStringLiteral("\r\n"));
        // The header and two orders. Lines are separated by CRLF with none after the last, or the
        // split would give a fourth, empty line.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма"));
        // Order 7 comes first although it was served after 3. Its 1000 kopecks are written as
        // 10.00.
        QCOMPARE(lines[1], QStringLiteral("7,new,Анна,+79000000000,iPhone,Экран,10.00"));
        QCOMPARE(notices(), QStringList{QStringLiteral("CSV с 2 заказами скопирован в буфер")});
        // The flag must be down again once the export is over.
        QVERIFY(!handlers->exchanging());
    }

    void exportDuringASave()
    {
        start(snapshotOf({orderRecord(3, QStringLiteral("2025-01-01T10:00:00Z"))}));
        server->holdSaves();
        // Saves the snapshot unchanged, only to keep the page busy; the server holds the answer
        // back.
        QCoro::Task<bool> running =
            page->saveSnapshot(*page->workspace(), page->workspace()->snapshot(), QStringLiteral("первое"));
        QTRY_VERIFY(page->saving());
        // This has to finish while the save is still held. An export that waited for the save
        // would hang here, because release() comes only afterwards.
        QCoro::waitFor(handlers->exportOrders());
        QVERIFY(clipboard.content.endsWith(QStringLiteral("\r\n3,new,Анна,+79000000000,iPhone,Экран,10.00")));
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(running)));
    }

    // Import: the clipboard's text goes into the dialog, what it returns is read, and the new
    // records go in front of the orders in file order, in one save.
    void importSavesTheNewRecordsInFront()
    {
        const json::Object three = orderRecord(3, QStringLiteral("2025-01-01T10:00:00Z"));
        start(snapshotOf({three}));
        // One row of each kind. Number 3 is taken, so its row is skipped; the row without a number
        // gets 4, the next after 3, although 9 follows further down; 9 is free and kept. The
        // amount \"1 500,50\" is quoted because of its comma and is read as 150050 kopecks.
        clipboard.content = QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма\r\n"
                                           "3,new,Анна,+79001234567,iPhone,Экран,1\r\n"
                                           ",ready,Олег,+79007654321,Pixel,Не заряжается,\"1 500,50\"\r\n"
                                           "9,new,Ирина,+79001112233,iPad,Экран,0");
        // Confirms the dialog with the text it was opened with, as if the user had changed
        // nothing.
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &inputs) {
            return std::optional<json::Value>(inputs[u"text"]);
        };
        QCoro::waitFor(handlers->importOrders());

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::CsvImport);
        QCOMPARE(dialogs->opened[0].inputs[u"text"].toString(), clipboard.content);
        QCOMPARE(server->puts().size(), 1);
        const json::Array orders = server->puts()[0][u"snapshot"].toObject()[u"orders"].toArray();
        QCOMPARE(orders.size(), 3);
        // The existing order comes last and unchanged, after the two imported ones.
        QCOMPARE(orders[2], json::Value(three));
        const json::Object first = orders[0].toObject();
        // An imported record has the same keys as one made by buildOrderRecord().
        QCOMPARE(keysOf(first), keysOf(three));
        QCOMPARE(first[u"number"], json::Value(4));
        QCOMPARE(first[u"status"], json::Value(u"ready"));
        QCOMPARE(first[u"agreedAmountKopecks"], json::Value(150050));
        QCOMPARE(first[u"source"], json::Value(u"Импорт CSV"));
        QCOMPARE(first[u"manager"], json::Value(u"Иван Петров"));
        QCOMPARE(first[u"location"], json::Value(u"Мастерская"));
        // The suffix matches the row's place in the file: it is the second row of data, with the
        // skipped first one counted.
        QVERIFY(first[u"id"].toString().endsWith(QStringLiteral("-2")));
        QCOMPARE(orders[1].toObject()[u"number"], json::Value(9));
        QCOMPARE(notices(), QStringList{QStringLiteral("Импортировано заказов: 2")});
        QCOMPARE(page->workspace()->orders().size(), 3);
    }

    void importThatSavesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        // The import is all or nothing: the phone 123 in the last row also keeps the good row
        // before it from being saved. Rows are counted with the header as 1, so the failing one is
        // row 3.
        QTest::newRow("a failing row after a good one")
            << QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма\n"
                              ",new,Анна,+79001234567,iPhone,Экран,1\n,new,Анна,123,iPhone,Экран,1")
            << "Строка 3: заполните обязательные поля";
        // The only row has the number of the existing order and is skipped. Nothing is left to
        // save, which is reported as a refusal and not as an import of zero orders.
        QTest::newRow("every number taken")
            << QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма\n"
                              "1,new,Анна,+79001234567,iPhone,Экран,1")
            << "Новых заказов в CSV не найдено";
        QTest::newRow("an empty text") << QString() << "Нет строк с заказами";
    }
    void importThatSavesNothing()
    {
        QFETCH(QString, text);
        QFETCH(QString, notice);
        start(snapshotOf({orderRecord(1, QStringLiteral("2025-01-01T10:00:00Z"))}));
        // Returns the row's text whatever the dialog was opened with; the clipboard is empty in
        // this test.
        dialogs->onOpen = [text](DialogKind::Kind, const json::Object &) {
            return std::optional<json::Value>(json::Value(text));
        };
        QCoro::waitFor(handlers->importOrders());
        // The dialog keeps the text and says why; the user closes it.
        QCOMPARE(dialogs->refusals, QStringList{notice});
        QVERIFY(notices().isEmpty());
        QVERIFY(server->puts().isEmpty());
    }

    void importDoesNothingWhenItCannotSave()
    {
        // A read-only workspace, with text ready on the clipboard, so an import that missed the
        // check would open its dialog.
        start(snapshotOf({}), true);
        clipboard.content = QStringLiteral("x");
        QCoro::waitFor(handlers->importOrders());
        QVERIFY(dialogs->opened.isEmpty());
        QVERIFY(notices().isEmpty());
        // Cancelled: nothing either.
        start(snapshotOf({}));
        // The second part uses a writable workspace: the dialog does open, and cancelling it must
        // leave neither a notice nor a PUT.
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        QCoro::waitFor(handlers->importOrders());
        QCOMPARE(dialogs->opened.size(), 1);
        QVERIFY(notices().isEmpty());
        QVERIFY(server->puts().isEmpty());
    }
};

// Supplies main() with an application object, whose event loop the loopback server and
// QCoro::waitFor need. The moc output is included after it because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_MAIN(TestOrderHandlers)
#include "tst_order_handlers.moc"
