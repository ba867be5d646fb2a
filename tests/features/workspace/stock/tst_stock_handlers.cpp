// Adding catalog items and recording stock movements through the handlers, with dialogs answered
// through the real dialog host by the real dialog states, and a workspace served over loopback
// HTTP that keeps versions like the real server: the exact snapshot sent, and what the screen
// shows after.

#include "core/api/crm_api.h"
#include "domain/date_time.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/stock/stock_handlers.h"
#include "features/workspace/stock/stock_item_dialog_state.h"
#include "features/workspace/stock/stock_movement_dialog_state.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

json::Value parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

using fixture::keysOf;

// The item that is moved: 10 on hand, 3 reserved, with a key of another client's between the
// counts and one at the end.
const char *movedItem =
    R"({"id":"catalog-2","sku":"D-16","name":"Дисплей","quantity":10,"shelf":"B-4",)"
    R"("reserved":3,"reorderPoint":2,"costKopecks":5000,"priceKopecks":9000,"active":true,)"
    R"("extra":{"k":[1,2.5]}})";

// Around it: an item before and after, one without an id, one that is not an object; other
// snapshot keys before and after the lists.
json::Object snapshotAround(const json::Value &item,
                            const char *journal = R"([{"id":"movement-1","kind":"receipt"}])")
{
    json::Object snapshot{
        {u"orders", json::Array()},
        {u"custom", parsed(R"({"k":[1,2.5]})")},
        {u"catalog", json::Array{parsed(R"({"id":"catalog-1","name":"Клей","quantity":1})"), item,
                                 parsed(R"({"name":"Без id","quantity":4})"), json::Value(7)}}};
    if (journal)
        snapshot = snapshot.inserted(u"stockMovements", parsed(journal));
    return snapshot.inserted(u"bookingSettings", parsed(R"({"enabled":true})"));
}

using MovementSteps = std::function<void(StockMovementDialogState &)>;

} // namespace

class TestStockHandlers : public QObject, fixture::SectionUnderTest<StockHandlers> {
    Q_OBJECT

    void start(const json::Object &snapshot, bool readOnly = false)
    {
        server = std::make_unique<fixture::WorkspaceServer>(snapshot, 1, readOnly);
        QVERIFY(open(QStringLiteral("Анна Петрова")));
    }

    // The movement dialog answers: opened on the inputs, driven by `steps`, then saved.
    void moveWith(MovementSteps steps)
    {
        dialogs->onOpen = [steps](DialogKind::Kind kind,
                                  const json::Object &inputs) -> std::optional<json::Value> {
            if (kind != DialogKind::StockMovement)
                return std::nullopt;
            StockMovementDialogState movement;
            movement.setInputs(DialogHost::wrap(inputs));
            steps(movement);
            const std::optional<json::Object> operation = movement.buildOperation();
            return operation ? std::optional<json::Value>(*operation) : std::nullopt;
        };
    }

    json::Object sentSnapshot(int put = 0) const { return server->puts()[put][u"snapshot"].toObject(); }
    QStringList notices() const { return page->notices()->history(); }
    SectionView section() const { return buildSection(*page, false, {}, QStringLiteral("Склад")).view; }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // The new item's dialog: every field's message at once, and the item it closes with.
    void itemDialogState()
    {
        StockItemDialogState state;
        QCOMPARE(state.typeLabels(), (QStringList{"Запчасть", "Товар", "Расходник"}));
        QCOMPARE(state.category(), QStringLiteral("Запчасти"));
        // Nothing shows before the first check.
        QCOMPARE(state.nameError(), QString());
        state.setName(QStringLiteral(" Я "));
        state.setCategory(QStringLiteral("  "));
        state.setQuantity(QStringLiteral("-1"));
        state.setReorderPoint(QStringLiteral("99999999999999999999"));
        state.setCost(QStringLiteral("inf"));
        state.setPrice(QString());
        QVERIFY(!state.buildItem(currentInstant()));
        QCOMPARE(state.nameError(), QStringLiteral("Обязательное поле"));
        QCOMPARE(state.categoryError(), QStringLiteral("Обязательное поле"));
        QCOMPARE(state.quantityError(), QStringLiteral("Целое число от 0"));
        QCOMPARE(state.reorderPointError(), QStringLiteral("Целое число от 0"));
        QCOMPARE(state.costError(), QStringLiteral("Укажите сумму от 0"));
        QCOMPARE(state.priceError(), QStringLiteral("Укажите сумму от 0"));
        QVERIFY(!state.item().isValid());

        state.setName(QStringLiteral("  Дисплей iPhone 13 "));
        state.setCategory(QStringLiteral(" Экраны "));
        state.chooseType(2);
        state.chooseType(3);
        state.setSku(QStringLiteral(" D-13 "));
        state.setQuantity(QStringLiteral(" +5 "));
        state.setReorderPoint(QStringLiteral("2"));
        state.setCost(QStringLiteral("1 200"));
        QVERIFY(!state.buildItem(currentInstant()));
        QCOMPARE(state.nameError(), QString());
        QCOMPARE(state.costError(), QStringLiteral("Укажите сумму от 0"));
        state.setCost(QStringLiteral("1200,5"));
        state.setPrice(QStringLiteral("2500"));
        const std::optional<json::Object> item =
            state.buildItem(*parseIsoDateTime(u"2025-03-05T10:15:00.123456Z"));
        QVERIFY(item);
        QCOMPARE(state.costError(), QString());
        QCOMPARE(
            json::serialize(*item),
            QByteArray(
                R"({"id":"catalog-1741169700123456","sku":"D-13","barcode":"","name":"Дисплей iPhone 13",)"
                R"("kind":"consumable","category":"Экраны","unit":"шт.","location":"Основной склад",)"
                R"("supplier":"","quantity":5,"reserved":0,"reorderPoint":2,"costKopecks":120050,)"
                R"("priceKopecks":250000,"active":true})"));
    }

    // The movement dialog: choosing a kind relabels the amount and checks the whole form against
    // the new kind at once; the new cost counts only on a receipt but its text stays.
    void movementDialogState()
    {
        StockMovementDialogState movement;
        movement.setInputs(
            DialogHost::wrap(StockMovementDialogState::makeInputs(parsed(movedItem).toObject())));
        QCOMPARE(movement.title(), QStringLiteral("Дисплей"));
        QCOMPARE(movement.balance(), QStringLiteral("Остаток: 10 · резерв: 3"));
        QCOMPARE(movement.kindLabels(),
                 (QStringList{"Приход", "Списание", "Резерв", "Снять резерв", "Инвентаризация"}));
        QCOMPARE(movement.amount(), QStringLiteral("1"));
        QCOMPARE(movement.amountLabel(), QStringLiteral("Количество *"));
        QVERIFY(movement.costShown());
        QCOMPARE(movement.reasonError(), QString());

        movement.setCost(QStringLiteral("abc"));
        movement.setAmount(QStringLiteral("8"));
        movement.chooseKind(1);
        QVERIFY(!movement.costShown());
        QCOMPARE(movement.amountError(), QStringLiteral("Доступно для списания: 7"));
        QCOMPARE(movement.costError(), QString());
        QCOMPARE(movement.reasonError(), QStringLiteral("Обязательное поле"));

        movement.chooseKind(4);
        QCOMPARE(movement.amountLabel(), QStringLiteral("Фактический остаток *"));
        QCOMPARE(movement.amountError(), QString());
        movement.setAmount(QStringLiteral("10"));
        // Typing does not check; choosing the same kind again does.
        QCOMPARE(movement.amountError(), QString());
        movement.chooseKind(4);
        QCOMPARE(movement.amountError(), QStringLiteral("Фактический остаток не изменился"));

        movement.chooseKind(0);
        QCOMPARE(movement.cost(), QStringLiteral("abc"));
        QCOMPARE(movement.costError(), QStringLiteral("Укажите сумму от 0"));
        movement.setReason(QStringLiteral("  Поставка  "));
        movement.setCost(QStringLiteral("120,50"));
        QCOMPARE(json::serialize(*movement.buildOperation()),
                 QByteArray(R"({"kind":"receipt","amount":10,"reason":"Поставка","unitCostKopecks":12050})"));
        movement.chooseKind(1);
        movement.setAmount(QStringLiteral("7"));
        QCOMPARE(json::serialize(*movement.buildOperation()),
                 QByteArray(R"({"kind":"writeoff","amount":7,"reason":"Поставка"})"));
        movement.chooseKind(0);
        movement.setCost(QStringLiteral("  "));
        QCOMPARE(json::serialize(*movement.buildOperation()),
                 QByteArray(R"({"kind":"receipt","amount":7,"reason":"Поставка"})"));
    }

    // A new item goes first in "catalog"; the list is made when missing (last) or not a list (in
    // its place); everything else goes back as it was, in order.
    void addStockItem_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("oldEntries");
        QTest::newRow("in front of the others")
            << QByteArray(
                   R"({"orders":[],"catalog":[{"id":"catalog-1","name":"Клей","x":1},3],"custom":{"k":1}})")
            << QStringList{"orders", "catalog", "custom"} << 2;
        QTest::newRow("no list yet") << QByteArray(R"({"orders":[],"custom":{"k":1}})")
                                     << QStringList{"orders", "custom", "catalog"} << 0;
        QTest::newRow("not a list") << QByteArray(R"({"catalog":{"c":1},"orders":[]})")
                                    << QStringList{"catalog", "orders"} << 0;
    }
    void addStockItem()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QStringList, keys);
        QFETCH(int, oldEntries);
        const json::Object before = json::parse(snapshot).toObject();
        start(before);
        dialogs->onOpen = [](DialogKind::Kind kind, const json::Object &) -> std::optional<json::Value> {
            if (kind != DialogKind::StockItem)
                return std::nullopt;
            StockItemDialogState state;
            state.setName(QStringLiteral(" Дисплей "));
            state.setQuantity(QStringLiteral("5"));
            state.setReorderPoint(QStringLiteral("4"));
            state.setCost(QStringLiteral("1500"));
            state.setPrice(QStringLiteral("3000,5"));
            return DialogHost::unwrap(state.item());
        };
        const Instant earliest = currentInstant();
        QCoro::waitFor(handlers->addStockItem());

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::StockItem);
        QCOMPARE(server->puts().size(), 1);
        QCOMPARE(server->puts()[0][u"version"].toInt(), 1);
        const json::Object sent = sentSnapshot();
        fixture::checkPrepended(before, sent, u"catalog", keys, oldEntries);
        if (QTest::currentTestFailed())
            return;
        const json::Array list = sent[u"catalog"].toArray();

        const json::Object item = list[0].toObject();
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("^catalog-(\\d+)$")).match(item[u"id"].toString());
        QVERIFY(id.hasMatch());
        const Instant created{std::chrono::microseconds(id.captured(1).toLongLong())};
        QVERIFY(created >= earliest && created <= currentInstant());
        QCOMPARE(
            json::serialize(item.removed(u"id")),
            QByteArray(R"({"sku":"","barcode":"","name":"Дисплей","kind":"part","category":"Запчасти",)"
                       R"("unit":"шт.","location":"Основной склад","supplier":"","quantity":5,"reserved":0,)"
                       R"("reorderPoint":4,"costKopecks":150000,"priceKopecks":300050,"active":true})"));

        QCOMPARE(notices(), QStringList{StockHandlers::itemAddedNotice});
        const SectionView view = section();
        QCOMPARE(view.rows[0].title, QStringLiteral("Дисплей"));
        QCOMPARE(view.rows[0].subtitle, QStringLiteral("Остаток: 5 · резерв: 0"));
        QCOMPARE(view.metrics[0].value, QString::number(oldEntries + 1));
    }

    // A receipt with a new cost: the item changes in its place (counts and cost only, its other
    // keys kept in their order), the movement goes first in the journal, which is made when
    // missing (last) or not a list (in its place); every other entry and key goes back as it was.
    void changeStockItem_data()
    {
        QTest::addColumn<QByteArray>("journal"); // empty: no key
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("oldMovements");
        const QStringList inOrder{"orders", "custom", "catalog", "stockMovements", "bookingSettings"};
        QTest::newRow("journal in place")
            << QByteArray(R"([{"id":"movement-1","kind":"receipt"},"x"])") << inOrder << 2;
        QTest::newRow("no journal yet")
            << QByteArray() << QStringList{"orders", "custom", "catalog", "bookingSettings", "stockMovements"}
            << 0;
        QTest::newRow("journal not a list") << QByteArray(R"({"m":1})") << inOrder << 0;
    }
    void changeStockItem()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, keys);
        QFETCH(int, oldMovements);
        const json::Object before =
            snapshotAround(parsed(movedItem), journal.isEmpty() ? nullptr : journal.constData());
        start(before);
        moveWith([](StockMovementDialogState &movement) {
            movement.setAmount(QStringLiteral("5"));
            movement.setCost(QStringLiteral("120,50"));
            movement.setReason(QStringLiteral(" Поставка от 5 марта "));
        });
        const Instant earliest = currentInstant();
        QCoro::waitFor(handlers->changeStockItem(before[u"catalog"].toArray()[1]));

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::StockMovement);
        QCOMPARE(dialogs->opened[0].inputs, (json::Object{{u"item", parsed(movedItem)}}));
        QCOMPARE(server->puts().size(), 1);
        const json::Object sent = sentSnapshot();
        QCOMPARE(keysOf(sent), keys);
        for (const QString &key : keys) {
            if (key != u"catalog" && key != u"stockMovements")
                QCOMPARE(sent[key], before[key]);
        }
        const json::Array catalog = sent[u"catalog"].toArray();
        const json::Array oldCatalog = before[u"catalog"].toArray();
        QCOMPARE(catalog.size(), 4);
        QCOMPARE(catalog[0], oldCatalog[0]);
        QCOMPARE(catalog[2], oldCatalog[2]);
        QCOMPARE(catalog[3], oldCatalog[3]);
        QCOMPARE(json::serialize(catalog[1]),
                 QByteArray(
                     R"({"id":"catalog-2","sku":"D-16","name":"Дисплей","quantity":15,"shelf":"B-4",)"
                     R"("reserved":3,"reorderPoint":2,"costKopecks":12050,"priceKopecks":9000,"active":true,)"
                     R"("extra":{"k":[1,2.5]}})"));

        const json::Array movements = sent[u"stockMovements"].toArray();
        QCOMPARE(movements.size(), oldMovements + 1);
        for (int i = 0; i < oldMovements; ++i)
            QCOMPARE(movements[i + 1], before[u"stockMovements"].toArray()[i]);
        const json::Object movement = movements[0].toObject();
        const std::optional<Instant> occurred = parseIsoDateTime(movement[u"occurredAt"].toString());
        QVERIFY(occurred && *occurred >= earliest && *occurred <= currentInstant());
        QCOMPARE(movement[u"id"].toString(),
                 QStringLiteral("movement-") + QString::number(microsecondsSinceEpoch(*occurred)));
        QCOMPARE(
            json::serialize(movement.removed(u"id").removed(u"occurredAt")),
            QByteArray(R"({"itemId":"catalog-2","itemName":"Дисплей","kind":"receipt","quantityDelta":5,)"
                       R"("reservedDelta":0,"quantityAfter":15,"reservedAfter":3,"unitCostKopecks":12050,)"
                       R"("reason":"Поставка от 5 марта","employee":"Анна Петрова"})"));

        QCOMPARE(notices(), QStringList{StockHandlers::movementSavedNotice});
        const SectionView view = section();
        QCOMPARE(view.rows[1].subtitle, QStringLiteral("Остаток: 15 · резерв: 3"));
    }

    // Two items with one "id" both take the result: the rule is by "id", as written.
    void everyItemOfTheIdChanges()
    {
        const json::Object twin =
            parsed(R"({"id":"catalog-2","name":"Двойник","quantity":10,"reserved":3})").toObject();
        json::Object before = snapshotAround(parsed(movedItem));
        before = before.inserted(u"catalog", before[u"catalog"].toArray().appended(twin));
        start(before);
        moveWith([](StockMovementDialogState &movement) {
            movement.chooseKind(2);
            movement.setAmount(QStringLiteral("7"));
            movement.setReason(QStringLiteral("Заказ 12"));
        });
        QCoro::waitFor(handlers->changeStockItem(before[u"catalog"].toArray()[1]));
        const json::Array catalog = sentSnapshot()[u"catalog"].toArray();
        QCOMPARE(catalog[1], catalog[4]);
        QCOMPARE(catalog[1].toObject()[u"reserved"], json::Value(10));
    }

    // Items a movement cannot be made on are refused with a notice before any dialog; a
    // movement that breaks the stock or a count past 64 bits is refused after it; a dismissed
    // dialog and a read-only workspace send nothing and say nothing.
    void changesNothing_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("amount"); // empty: the dialog is dismissed
        QTest::addColumn<int>("dialogsOpened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no id") << QByteArray(R"({"name":"Без id","quantity":4})") << false << 0 << "1" << 0
                               << "Позицию нельзя изменить: у неё нет идентификатора";
        QTest::newRow("null id") << QByteArray(R"({"id":null,"quantity":4})") << false << 0 << "1" << 0
                                 << "Позицию нельзя изменить: у неё нет идентификатора";
        QTest::newRow("count as text") << QByteArray(R"({"id":"c","quantity":"4"})") << false << 0 << "1" << 0
                                       << "Позицию нельзя изменить: остаток записан в неизвестном формате";
        QTest::newRow("more reserved than on hand")
            << QByteArray(R"({"id":"c","quantity":2,"reserved":5})") << false << 3 << "1" << 1
            << "Недопустимое складское движение";
        QTest::newRow("receipt past 64 bits")
            << QByteArray(R"({"id":"c","quantity":9223372036854775807})") << false << 0 << "1" << 1
            << "Слишком большое количество: движение не сохранено";
        QTest::newRow("dismissed") << QByteArray(movedItem) << false << 0 << "" << 1 << "";
        QTest::newRow("read-only") << QByteArray(movedItem) << true << 0 << "1" << 0 << "";
    }
    void changesNothing()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, readOnly);
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(int, dialogsOpened);
        QFETCH(QString, notice);
        start(snapshotAround(json::parse(item)), readOnly);
        if (amount.isEmpty())
            dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
                return std::nullopt;
            };
        else
            moveWith([kind, amount](StockMovementDialogState &movement) {
                movement.chooseKind(kind);
                movement.setAmount(amount);
                movement.setReason(QStringLiteral("Проверка"));
                QVERIFY(movement.validate());
            });
        QCoro::waitFor(handlers->changeStockItem(json::parse(item)));
        QCOMPARE(dialogs->opened.size(), dialogsOpened);
        QVERIFY(server->puts().isEmpty());
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    // A dialog that returns while another save runs saves nothing and says so; one that returns
    // after a reload brought someone else's change is refused by the server, and that change stays.
    void returnsWhileSavingOrAfterAReload()
    {
        const json::Object before = snapshotAround(parsed(movedItem));
        start(before);
        auto adding = handlers->addStockItem();
        QCOMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        const Workspace base = *page->workspace();
        auto otherSave = page->saveSnapshot(base, base.snapshot(), QStringLiteral("другое"));
        QVERIFY(page->saving());
        StockItemDialogState state;
        state.setName(QStringLiteral("Клей"));
        dialogs->answer(DialogHost::unwrap(state.item()));
        QCoro::waitFor(std::move(adding));
        QCOMPARE(notices(), QStringList{OrdersPageState::busyNotice});
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(otherSave)));
        QCOMPARE(server->puts().size(), 1);

        auto moving = handlers->changeStockItem(before[u"catalog"].toArray()[1]);
        const json::Object theirs = before.inserted(u"custom", u"их изменение");
        server->replace(theirs);
        QCoro::waitFor(page->load());
        dialogs->answer(parsed(R"({"kind":"receipt","amount":1,"reason":"Поставка"})"));
        QCoro::waitFor(std::move(moving));
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(notices().last(), fixture::conflictMessage);
        QCOMPARE(server->snapshot(), theirs);
    }
};

QTEST_MAIN(TestStockHandlers)
#include "tst_stock_handlers.moc"
