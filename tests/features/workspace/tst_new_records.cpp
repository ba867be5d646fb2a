// "A new record goes in front of its list", for every handler that creates one: the section's real
// handler on a real page reading from a loopback server, its dialog answered by the dialog's real
// state. One row per list and shape of the snapshot; what the record itself holds is checked per
// section.

#include "core/api/crm_api.h"
#include "domain/date_time.h"
#include "domain/order_record.h"
#include "features/workspace/orders/new_order_dialog_state.h"
#include "features/workspace/orders/order_handlers.h"
#include "features/workspace/payments/cashbox_dialog_state.h"
#include "features/workspace/payments/payment_handlers.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/spreadsheets/name_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_handlers.h"
#include "features/workspace/stock/stock_handlers.h"
#include "features/workspace/stock/stock_item_dialog_state.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using fixture::keysOf;

// A dialog state with its fields typed as given, then confirmed: its answer when every check
// passed.
std::optional<json::Value> typedInto(FormState &state, const json::Object &inputs,
                                     const QList<std::pair<QString, QString>> &typed)
{
    // The inputs go in first, as when the dialog opens, so typed text replaces anything they
    // filled in, such as the suggested name of a new spreadsheet.
    state.setInputs(DialogHost::wrap(inputs));
    for (const auto &[key, text] : typed)
        state.setValue(key, text);
    // One message from any field means no answer at all, so a handler is never given input that
    // its dialog would have refused.
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// An order as the client writes it, numbered `number`.
json::Object orderRecord(qint64 number, const QString &createdAt)
{
    NewOrderRecord input;
    // The parsed time is used without a test for failure, so createdAt has to be a valid ISO time.
    input.moment = *parseIsoDateTime(createdAt);
    // Using the number as suffix keeps the ids of the two stored orders apart and the same on
    // every run.
    input.idSuffix = QString::number(number);
    input.number = number;
    input.status = QStringLiteral("new");
    input.clientName = QStringLiteral("Анна");
    input.clientPhone = QStringLiteral("+79000000000");
    input.device = QStringLiteral("iPhone");
    input.malfunction = QStringLiteral("Экран");
    input.agreedAmountKopecks = 1000;
    return buildOrderRecord(input);
}

json::Object orderThree()
{
    // The older order has the lower number and comes first in the stored list.
    return orderRecord(3, QStringLiteral("2025-01-01T10:00:00Z"));
}
json::Object orderSeven()
{
    // The highest number is 7 in a list of two, so the next order must be 8. Counting entries
    // would give 3, and adding one to the first entry's number would give 4.
    return orderRecord(7, QStringLiteral("2025-02-01T10:00:00Z"));
}

// A section's handlers on a page of the workspace screen, with the server and dialogs it uses.
struct OpenPage {
    std::unique_ptr<fixture::WorkspaceServer> server;
    std::unique_ptr<CrmApi> api;
    std::unique_ptr<fixture::DialogScript> dialogs;
    std::unique_ptr<OrdersPageState> page;
    std::unique_ptr<PageHandlers> handlers;

    // Gone in the order they depend on each other.
    void close()
    {
        // The handlers point to the page, and the page to the dialogs and the api, all as plain
        // pointers, while the api was made with the server's address. Resetting a member that was
        // never filled does nothing, so this also works after a test that stopped halfway.
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }
    // The whole history, so a test can tell one notice from several.
    QStringList notices() const { return page->notices()->history(); }
    // Builds the section anew from the page's present state at each call, so a view taken after a
    // save shows that save.
    SectionView section(const QString &title) const { return buildSection(*page, title).view; }
};

// What a row needs to know of its section beyond the list: how the user creates the record, and
// what the record and the screen hold after.
struct NewRecordHandler {
    // Left empty, the page is not given a name, as for the spreadsheet.
    QString userName;
    std::function<std::unique_ptr<PageHandlers>()> make;
    std::function<QCoro::Task<>(PageHandlers &)> run;
    DialogKind::Kind dialog;
    // The dialog's inputs, serialized; empty: not checked here.
    QByteArray inputs;
    // The user's answer to the dialog opened on these inputs.
    std::function<std::optional<json::Value>(const json::Object &inputs)> answer;
    // The new record's id: this prefix, then the microseconds of its creation.
    QString idPrefix;
    // Has to be the only notice of the whole run.
    QString notice;
    // The record as sent, with its id's digits.
    std::function<void(const json::Object &record, const QString &stamp)> checkRecord;
    // The screen and the server after the save, for a list that had `oldEntries`.
    std::function<void(OpenPage &open, const json::Object &record, int oldEntries)> checkAfter;
};

NewRecordHandler stockItem()
{
    NewRecordHandler h;
    h.userName = QStringLiteral("Анна Петрова");
    h.make = [] {
        return std::make_unique<StockHandlers>();
    };
    // The cast is unchecked, so `run` may only be given the handlers that `make` of the same row
    // created.
    h.run = [](PageHandlers &handlers) {
        return static_cast<StockHandlers &>(handlers).addStockItem();
    };
    h.dialog = DialogKind::StockItem;
    h.answer = [](const json::Object &inputs) {
        StockItemDialogState state;
        // The typed texts exercise the conversions: the name loses its outer spaces, 1500 becomes
        // 150000 kopecks and 3000,5 becomes 300050.
        return typedInto(state, inputs,
                         {{StockItemDialogState::nameKey, QStringLiteral(" Дисплей ")},
                          {StockItemDialogState::quantityKey, QStringLiteral("5")},
                          {StockItemDialogState::reorderPointKey, QStringLiteral("4")},
                          {StockItemDialogState::costKey, QStringLiteral("1500")},
                          {StockItemDialogState::priceKey, QStringLiteral("3000,5")}});
    };
    h.idPrefix = QStringLiteral("catalog-");
    h.notice = QStringLiteral("Позиция добавлена на склад");
    h.checkRecord = [](const json::Object &record, const QString &) {
        // Comparing serialized text pins the order of the keys and the defaults for fields nobody
        // typed, such as the category and the unit. The id is taken out because it changes with
        // each run.
        QCOMPARE(
            json::serialize(record.removed(u"id")),
            QByteArray(R"({"sku":"","barcode":"","name":"Дисплей","kind":"part","category":"Запчасти",)"
                       R"("unit":"шт.","location":"Основной склад","supplier":"","quantity":5,"reserved":0,)"
                       R"("reorderPoint":4,"costKopecks":150000,"priceKopecks":300050,"active":true})"));
    };
    h.checkAfter = [](OpenPage &open, const json::Object &, int oldEntries) {
        const SectionView view = open.section(QStringLiteral("Склад"));
        QCOMPARE(view.rows[0].title, QStringLiteral("Дисплей"));
        QCOMPARE(view.rows[0].subtitle, QStringLiteral("Остаток: 5 · резерв: 0"));
        // The tile counts every entry of the list, even one that is not an object: with the old
        // entries being an item and the bare number 3, it has to show 3.
        QCOMPARE(view.metrics[0].value, QString::number(oldEntries + 1));
    };
    return h;
}

NewRecordHandler cashbox()
{
    NewRecordHandler h;
    h.userName = QStringLiteral("Мария");
    h.make = [] {
        return std::make_unique<PaymentHandlers>();
    };
    h.run = [](PageHandlers &handlers) {
        return static_cast<PaymentHandlers &>(handlers).addCashbox();
    };
    h.dialog = DialogKind::Cashbox;
    // The state lives only for this call, which is enough because typedInto returns the finished
    // answer.
    h.answer = [](const json::Object &inputs) {
        CashboxDialogState state;
        return typedInto(state, inputs,
                         {{CashboxDialogState::nameKey, QStringLiteral("  Сейф  ")},
                          {CashboxDialogState::balanceKey, QStringLiteral("1500,50")}});
    };
    h.idPrefix = QStringLiteral("cashbox-");
    h.notice = QStringLiteral("Касса создана");
    h.checkRecord = [](const json::Object &record, const QString &) {
        // Only these three keys, in this order, so any extra field in a new cashbox fails here.
        QCOMPARE(keysOf(record), (QStringList{"id", "name", "balanceKopecks"}));
        QCOMPARE(record[u"name"].toString(), QStringLiteral("Сейф"));
        QCOMPARE(record[u"balanceKopecks"], json::Value(150050));
    };
    // Cashbox names need not be unique; the new one is offered first, beside the old.
    h.checkAfter = [](OpenPage &open, const json::Object &record, int) {
        // From here on dialogs are dismissed: the payment dialog is opened only to see what it is
        // offered, and no payment is made.
        open.dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        QCoro::waitFor(static_cast<PaymentHandlers &>(*open.handlers).addPayment());
        // The first dialog is the one that created the cashbox, so the payment dialog is entry 1.
        QCOMPARE(open.dialogs->opened.size(), 2);
        // Compares the entire record, not only the name, so the choice offered must be the cashbox
        // just saved.
        QCOMPARE(open.dialogs->opened[1].inputs[u"cashboxes"].toArray()[0], json::Value(record));
    };
    return h;
}

NewRecordHandler spreadsheet()
{
    NewRecordHandler h;
    h.make = [] {
        return std::make_unique<SpreadsheetHandlers>();
    };
    h.run = [](PageHandlers &handlers) {
        return static_cast<SpreadsheetHandlers &>(handlers).addSpreadsheet();
    };
    h.dialog = DialogKind::Name;
    // Pins what the dialog opens with, including the suggested name that the answer then replaces.
    h.inputs = R"({"title":"Новая таблица","label":"Название *","text":"Новая таблица"})";
    h.answer = [](const json::Object &inputs) {
        NameDialogState state;
        // The outer spaces must be gone both from the stored title and from the notice, which
        // quotes it.
        return typedInto(state, inputs, {{NameDialogState::nameKey, QStringLiteral("  Смены мастеров  ")}});
    };
    h.idPrefix = QStringLiteral("spreadsheet-");
    h.notice = QStringLiteral("Таблица «Смены мастеров» создана");
    // One instant names the ids and both times.
    h.checkRecord = [](const json::Object &record, const QString &stamp) {
        // The expected times are worked out from the digits in the record's own id, so the check
        // needs no fixed clock and still fails if the handler read the time twice.
        const QString moment = formatIsoTimestamp(Instant{std::chrono::microseconds(stamp.toLongLong())});
        const json::Object expected{
            {u"id", QStringLiteral("spreadsheet-") + stamp},
            {u"title", u"Смены мастеров"},
            {u"createdAt", moment},
            {u"updatedAt", moment},
            {u"sheets", json::Array{json::Object{{u"id", QStringLiteral("sheet-") + stamp},
                                                 {u"name", u"Лист 1"},
                                                 {u"rowCount", 30},
                                                 {u"columnCount", 12},
                                                 {u"cells", json::Object()},
                                                 {u"styles", json::Object()},
                                                 {u"merges", json::Array()}}}}};
        // Serialized text makes the order of keys count too, in the spreadsheet and in its one
        // sheet.
        QCOMPARE(json::serialize(record), json::serialize(expected));
    };
    h.checkAfter = [](OpenPage &open, const json::Object &, int oldEntries) {
        const SectionView view = open.section(QStringLiteral("Таблицы"));
        QCOMPARE(view.rows[0].title, QStringLiteral("Смены мастеров"));
        QCOMPARE(view.rows[0].subtitle, QStringLiteral("Заполнено ячеек: 0"));
        QCOMPARE(view.metrics[0].value, QString::number(oldEntries + 1));
    };
    return h;
}

NewRecordHandler order()
{
    NewRecordHandler h;
    h.userName = QStringLiteral("Иван Петров");
    h.make = [] {
        return std::make_unique<OrderHandlers>();
    };
    h.run = [](PageHandlers &handlers) {
        return static_cast<OrderHandlers &>(handlers).createOrder();
    };
    h.dialog = DialogKind::NewOrder;
    // Both values come from the loaded snapshot or the page: 8 follows the highest stored number
    // 7, and the organization name is read from organizationProfile.
    h.inputs = R"({"number":8,"userName":"Иван Петров","organizationName":"Мастерская"})";
    h.answer = [](const json::Object &inputs) {
        NewOrderDialogState state;
        // Three of the texts carry outer spaces that must not reach the record, and the amount
        // uses a comma: 12,5 is to be stored as 1250 kopecks.
        return typedInto(state, inputs,
                         {{QStringLiteral("clientName"), QStringLiteral("  Анна Смирнова ")},
                          {QStringLiteral("phone"), QStringLiteral(" +7 900 000-00-00")},
                          {QStringLiteral("device"), QStringLiteral("iPhone 15")},
                          {QStringLiteral("malfunction"), QStringLiteral("Не включается ")},
                          {QStringLiteral("amount"), QStringLiteral("12,5")}});
    };
    h.idPrefix = QStringLiteral("order-");
    h.notice = QStringLiteral("Заказ №8 сохранён");
    h.checkRecord = [](const json::Object &record, const QString &stamp) {
        // The record as the one order-record builder writes it (its own test pins the keys).
        QCOMPARE(keysOf(record), keysOf(orderThree()));
        // Microseconds since 1970 have 16 digits from 2001 until 2286, so a stamp in milliseconds,
        // with 13, would fail here.
        QCOMPARE(stamp.size(), 16);
        // The client is created along with the order and shares its stamp, and the email, which
        // was not typed, is stored as an empty string.
        QCOMPARE(json::serialize(record[u"client"]),
                 json::serialize(json::Object{{u"id", QStringLiteral("client-") + stamp},
                                              {u"name", u"Анна Смирнова"},
                                              {u"phone", u"+7 900 000-00-00"},
                                              {u"email", u""}}));
        QCOMPARE(record[u"number"], json::Value(8));
        // Accepts UTC times with either three or six digits after the point, since the last three
        // may be left out.
        QVERIFY(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z$"))
                    .match(record[u"createdAt"].toString())
                    .hasMatch());
        QCOMPARE(record[u"updatedAt"], record[u"createdAt"]);
        QCOMPARE(record[u"status"], json::Value(u"new"));
        // The deadline must be null, unlike the serial number below, which is stored as an empty
        // string.
        QVERIFY(record[u"deadlineAt"].isNull());
        QCOMPARE(record[u"device"], json::Value(u"iPhone 15"));
        QCOMPARE(record[u"malfunction"], json::Value(u"Не включается"));
        QCOMPARE(record[u"serialNumber"], json::Value(u""));
        QCOMPARE(record[u"kind"], json::Value(u"paid"));
        QCOMPARE(record[u"agreedAmountKopecks"], json::Value(1250));
        QCOMPARE(record[u"paidKopecks"], json::Value(0));
        // The manager is the name set on the page before loading, and the location further down is
        // the organization's name; neither was typed into the dialog.
        QCOMPARE(record[u"manager"], json::Value(u"Иван Петров"));
        QCOMPARE(record[u"source"], json::Value(u"Прямой заказ"));
        QCOMPARE(record[u"location"], json::Value(u"Мастерская"));
        QCOMPARE(record[u"deliveryRequired"], json::Value(false));
    };
    h.checkAfter = [](OpenPage &open, const json::Object &, int) {
        // The page loaded version 1 and sent its change against it, so after the save it must hold
        // version 2.
        QCOMPARE(open.page->workspace()->version(), 2);
        // The list on screen has to show the new order first as well, not just the snapshot.
        QCOMPARE(open.page->ordersModel()->orderAt(0)->number(), 8);
    };
    return h;
}

// The handler of the list under `key`.
NewRecordHandler handlerOf(const QString &key)
{
    if (key == u"catalog")
        return stockItem();
    if (key == u"cashboxes")
        return cashbox();
    if (key == u"spreadsheets")
        return spreadsheet();
    // Among the rows of the table only "orders" gets here.
    return order();
}

} // namespace

class TestNewRecords : public QObject {
    Q_OBJECT

    OpenPage open;

private slots:
    // Runs after each row, also when a check ended it early, so no server or page is carried over
    // to the next row.
    void cleanup() { open.close(); }

    // The new record goes first in its list; the list is made when missing (last) or not a list
    // (in its place); every other entry and key goes back as it was, in order. The record's id
    // is its prefix and the moment of its creation.
    void goesInFrontOfItsList_data()
    {
        // `list` is the key that receives the record, `keys` the expected order of the top-level
        // keys after the save, and `oldEntries` how many entries must follow the new one.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("oldEntries");

        // The bare 3, the unknown field x and the key custom mean nothing to the handler and must
        // all come back untouched.
        QTest::newRow("catalog: in front of the others")
            << "catalog"
            << QByteArray(
                   R"({"orders":[],"catalog":[{"id":"catalog-1","name":"Клей","x":1},3],"custom":{"k":1}})")
            << QStringList{"orders", "catalog", "custom"} << 2;
        // A missing list is added after the existing keys, so catalog moves to the end.
        QTest::newRow("catalog: no list yet") << "catalog" << QByteArray(R"({"orders":[],"custom":{"k":1}})")
                                              << QStringList{"orders", "custom", "catalog"} << 0;
        // A value of the wrong kind is replaced by a list with just the new record, so nothing old
        // is counted, but the key keeps its place at the front.
        QTest::newRow("catalog: not a list") << "catalog" << QByteArray(R"({"catalog":{"c":1},"orders":[]})")
                                             << QStringList{"catalog", "orders"} << 0;

        QTest::newRow("cashboxes: in front of the others")
            << "cashboxes"
            << QByteArray(
                   R"({"orders":[],"cashboxes":[{"id":"c1","name":"Основная","x":1},3],"custom":{"k":1}})")
            << QStringList{"orders", "cashboxes", "custom"} << 2;
        QTest::newRow("cashboxes: no list yet")
            << "cashboxes" << QByteArray(R"({"orders":[],"custom":{"k":1}})")
            << QStringList{"orders", "custom", "cashboxes"} << 0;
        // The same case with the key in the middle, so keeping its place is told apart from being
        // put first or last.
        QTest::newRow("cashboxes: not a list")
            << "cashboxes" << QByteArray(R"({"orders":[],"cashboxes":{"c":1},"custom":{"k":1}})")
            << QStringList{"orders", "cashboxes", "custom"} << 0;

        QTest::newRow("spreadsheets: in front of the others")
            << "spreadsheets"
            << QByteArray(R"({"orders":[],"spreadsheets":[{"id":"s1","title":"Первая"},3],"custom":{"k":1}})")
            << QStringList{"orders", "spreadsheets", "custom"} << 2;
        QTest::newRow("spreadsheets: no list yet")
            << "spreadsheets" << QByteArray(R"({"orders":[],"custom":{"k":1}})")
            << QStringList{"orders", "custom", "spreadsheets"} << 0;
        QTest::newRow("spreadsheets: not a list")
            << "spreadsheets" << QByteArray(R"({"spreadsheets":{"s":1},"orders":[]})")
            << QStringList{"spreadsheets", "orders"} << 0;

        // Built from full records, not short literals, because the handler has to read the numbers
        // of the stored orders to choose the next one.
        const json::Object orders{{u"custom", json::Object{{u"k", 1}}},
                                  {u"orders", json::Array{orderThree(), orderSeven()}},
                                  {u"organizationProfile", json::Object{{u"name", u"Мастерская"}}}};
        QTest::newRow("orders: in front of the others")
            << "orders" << json::serialize(orders) << QStringList{"custom", "orders", "organizationProfile"}
            << 2;
    }
    void goesInFrontOfItsList()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, snapshot);
        QFETCH(QStringList, keys);
        QFETCH(int, oldEntries);
        const NewRecordHandler handler = handlerOf(list);
        const json::Object before = json::parse(snapshot).toObject();

        open.server = std::make_unique<fixture::WorkspaceServer>(before);
        open.api = std::make_unique<CrmApi>(open.server->baseUrl());
        open.dialogs = std::make_unique<fixture::DialogScript>();
        open.page = std::make_unique<OrdersPageState>();
        // The page is given its api, dialogs and user name, and the handlers their page, before
        // load(), so everything is in place when the workspace arrives.
        open.page->setApi(open.api.get());
        open.page->setDialogs(&open.dialogs->host);
        if (!handler.userName.isEmpty())
            open.page->setUserName(handler.userName);
        open.handlers = handler.make();
        open.handlers->setPage(open.page.get());
        QCoro::waitFor(open.page->load());
        QVERIFY(open.page->hasWorkspace());

        // Copied out of the handler so that the callback below holds its own values: it is stored
        // in `open`, which outlives this function's locals.
        const DialogKind::Kind kind = handler.dialog;
        const auto answer = handler.answer;
        open.dialogs->onOpen = [kind, answer](DialogKind::Kind opened,
                                              const json::Object &inputs) -> std::optional<json::Value> {
            // A dialog of another kind gets no answer, and the checks on the opened dialogs then
            // show which one it was.
            if (opened != kind)
                return std::nullopt;
            return answer(inputs);
        };
        // Taken before the handler runs, as the lower bound for the creation time found in the
        // record's id.
        const Instant earliest = currentInstant();
        QCoro::waitFor(handler.run(*open.handlers));

        QCOMPARE(open.dialogs->opened.size(), 1);
        QCOMPARE(open.dialogs->opened[0].kind, kind);
        if (!handler.inputs.isEmpty())
            QCOMPARE(json::serialize(open.dialogs->opened[0].inputs), handler.inputs);
        QVERIFY(open.dialogs->refusals.isEmpty());
        QCOMPARE(open.dialogs->closedBySave, 1);
        // One save and no more: a handler that saved twice would also leave the record in the
        // list, so the final snapshot alone would not show it.
        QCOMPARE(open.server->puts().size(), 1);
        // The save has to name the version that was loaded.
        QCOMPARE(open.server->puts()[0][u"version"].toInt(), 1);
        const json::Object sent = open.server->puts()[0][u"snapshot"].toObject();
        fixture::checkPrepended(before, sent, list, keys, oldEntries);
        // A failure inside checkPrepended ends only that function; going on would read a record
        // that may not be there.
        if (QTest::currentTestFailed())
            return;
        const json::Object record = sent[list].toArray()[0].toObject();
        const json::Value &oldList = before[list];
        // Rebuilds the whole expected snapshot from the old one: [item, 3] becomes [record, item,
        // 3], and a missing or wrong value becomes [record]. Comparing the text catches any other
        // change, including one in the order of keys.
        QCOMPARE(json::serialize(sent),
                 json::serialize(before.inserted(
                     list, (oldList.isArray() ? oldList.toArray() : json::Array()).prepended(record))));

        // The prefix is escaped so that it is matched literally, and the anchors leave room for
        // nothing but digits after it.
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(handler.idPrefix)))
                .match(record[u"id"].toString());
        QVERIFY2(id.hasMatch(), qPrintable(record[u"id"].toString()));
        const Instant created{std::chrono::microseconds(id.captured(1).toLongLong())};
        // The moment in the id must lie between the start of the handler and now, so a fixed or
        // wrongly scaled stamp fails.
        QVERIFY(created >= earliest && created <= currentInstant());
        handler.checkRecord(record, id.captured(1));
        if (QTest::currentTestFailed())
            return;

        // The full history must be this single notice, so an extra message, such as an error,
        // fails too.
        QCOMPARE(open.notices(), QStringList{handler.notice});
        // After the save the page must hold just what the server stored, without loading again.
        QCOMPARE(open.page->workspace()->snapshot(), open.server->snapshot());
        // Comes last because it may go on using the page: the cashbox check opens a second dialog,
        // which would upset the counts made above.
        handler.checkAfter(open, record, oldEntries);
    }
};

QTEST_MAIN(TestNewRecords)
#include "tst_new_records.moc"
