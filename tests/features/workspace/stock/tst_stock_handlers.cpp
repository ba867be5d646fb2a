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
#include <QSignalSpy>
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

// The movement dialog opened on `inputs`, driven by `steps`, then confirmed: its answer when every
// check passed.
std::optional<json::Value> movementConfirmed(const json::Object &inputs, const MovementSteps &steps)
{
    StockMovementDialogState movement;
    movement.setInputs(DialogHost::wrap(inputs));
    steps(movement);
    if (!movement.validate().isEmpty())
        return std::nullopt;
    return movement.answerValue();
}

// The new-item dialog with its fields typed as given, then confirmed.
std::optional<json::Value> itemTyped(const QList<std::pair<QString, QString>> &typed)
{
    StockItemDialogState state;
    state.setInputs(DialogHost::wrap(json::Object()));
    for (const auto &[key, text] : typed)
        state.setValue(key, text);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// A write-off of `amount` with a reason.
MovementSteps writeOff(const QString &amount)
{
    return [amount](StockMovementDialogState &movement) {
        movement.chooseKind(1);
        movement.setValue(StockMovementDialogState::amountKey, amount);
        movement.setValue(StockMovementDialogState::reasonKey, QStringLiteral("Брак"));
    };
}

// The catalog of `snapshot` with the entry at `index` replaced by `item`.
json::Object withCatalogEntry(const json::Object &snapshot, int index, const json::Value &item)
{
    return snapshot.inserted(u"catalog", snapshot[u"catalog"].toArray().replaced(index, item));
}

// The catalog of `snapshot` without the entry at `index`.
json::Object withoutCatalogEntry(const json::Object &snapshot, int index)
{
    const json::Array catalog = snapshot[u"catalog"].toArray();
    json::ArrayBuilder kept;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        if (i != index)
            kept.append(catalog[i]);
    }
    return snapshot.inserted(u"catalog", kept.build());
}

json::Array movementsOf(const json::Object &snapshot)
{
    return snapshot[u"stockMovements"].toArray();
}

} // namespace

class TestStockHandlers : public QObject, fixture::SectionUnderTest<StockHandlers> {
    Q_OBJECT

    void start(const json::Object &snapshot, bool readOnly = false)
    {
        server = std::make_unique<fixture::WorkspaceServer>(snapshot, 1, readOnly);
        QVERIFY(open(QStringLiteral("Анна Петрова")));
    }

    // The movement dialog answers: opened on the inputs, driven by `steps`, then confirmed.
    void moveWith(MovementSteps steps)
    {
        dialogs->onOpen = [steps](DialogKind::Kind kind,
                                  const json::Object &inputs) -> std::optional<json::Value> {
            if (kind != DialogKind::StockMovement)
                return std::nullopt;
            return movementConfirmed(inputs, steps);
        };
    }

    json::Object sentSnapshot(int put = 0) const { return server->puts()[put][u"snapshot"].toObject(); }
    QStringList notices() const { return page->notices()->history(); }
    SectionView section() const { return buildSection(*page, QStringLiteral("Склад")).view; }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // The new item's dialog: its starting texts, every field's message at once with the first
    // failing field named, the type as a choice that counts as an edit, and the item it answers
    // with.
    void itemDialogState()
    {
        using S = StockItemDialogState;
        S state;
        state.setInputs(DialogHost::wrap(json::Object()));
        QCOMPARE(state.typeLabels(), (QStringList{"Запчасть", "Товар", "Расходник"}));
        QCOMPARE(state.text(S::categoryKey), QStringLiteral("Запчасти"));
        for (const QString &key : {S::quantityKey, S::reorderPointKey, S::costKey, S::priceKey})
            QCOMPARE(state.text(key), QStringLiteral("0"));
        QCOMPARE(state.typeIndex(), 0);
        QVERIFY(!state.changed());
        // Nothing shows before the first check.
        QVERIFY(state.errors().isEmpty());
        state.setValue(S::nameKey, QStringLiteral(" Я "));
        state.setValue(S::categoryKey, QStringLiteral("  "));
        state.setValue(S::quantityKey, QStringLiteral("-1"));
        state.setValue(S::reorderPointKey, QStringLiteral("99999999999999999999"));
        state.setValue(S::costKey, QStringLiteral("inf"));
        state.setValue(S::priceKey, QString());
        QCOMPARE(state.validate(), S::nameKey);
        QCOMPARE(state.errors(), (QVariantMap{{S::nameKey, QStringLiteral("Обязательное поле")},
                                              {S::categoryKey, QStringLiteral("Обязательное поле")},
                                              {S::quantityKey, QStringLiteral("Целое число от 0")},
                                              {S::reorderPointKey, QStringLiteral("Целое число от 0")},
                                              {S::costKey, QStringLiteral("Укажите сумму от 0")},
                                              {S::priceKey, QStringLiteral("Укажите сумму от 0")}}));
        QVERIFY(!state.itemAt(currentInstant()));
        QVERIFY(!state.answer().isValid());

        state.setValue(S::nameKey, QStringLiteral("  Дисплей iPhone 13 "));
        state.setValue(S::categoryKey, QStringLiteral(" Экраны "));
        state.setValue(S::skuKey, QStringLiteral(" D-13 "));
        state.setValue(S::quantityKey, QStringLiteral(" +5 "));
        state.setValue(S::reorderPointKey, QStringLiteral("2"));
        state.setValue(S::costKey, QStringLiteral("1 200"));
        QCOMPARE(state.validate(), S::costKey);
        QCOMPARE(state.error(S::nameKey), QString());
        QCOMPARE(state.error(S::costKey), QStringLiteral("Укажите сумму от 0"));
        state.setValue(S::costKey, QStringLiteral("1200,5"));
        state.setValue(S::priceKey, QStringLiteral("2500"));
        QCOMPARE(state.validate(), QString());
        QVERIFY(state.errors().isEmpty());

        QSignalSpy typeChanged(&state, &S::typeChanged);
        state.chooseType(3);
        state.chooseType(-1);
        state.chooseType(0);
        QCOMPARE(typeChanged.count(), 0);
        state.chooseType(2);
        QCOMPARE(typeChanged.count(), 1);
        const std::optional<json::Object> item =
            state.itemAt(*parseIsoDateTime(u"2025-03-05T10:15:00.123456Z"));
        QVERIFY(item);
        QCOMPARE(
            json::serialize(*item),
            QByteArray(
                R"({"id":"catalog-1741169700123456","sku":"D-13","barcode":"","name":"Дисплей iPhone 13",)"
                R"("kind":"consumable","category":"Экраны","unit":"шт.","location":"Основной склад",)"
                R"("supplier":"","quantity":5,"reserved":0,"reorderPoint":2,"costKopecks":120050,)"
                R"("priceKopecks":250000,"active":true})"));

        // Only the type chosen: an edit all the same.
        S fresh;
        fresh.setInputs(DialogHost::wrap(json::Object()));
        fresh.chooseType(1);
        QVERIFY(fresh.changed());
        fresh.chooseType(0);
        QVERIFY(!fresh.changed());
    }

    // The movement dialog: choosing a kind relabels the amount, counts as an edit, and checks the
    // whole form against the new kind at once; typing checks nothing; the new cost counts only on
    // a receipt but its text stays.
    void movementDialogState()
    {
        using S = StockMovementDialogState;
        S movement;
        movement.setInputs(DialogHost::wrap(S::makeInputs(parsed(movedItem).toObject())));
        QCOMPARE(movement.title(), QStringLiteral("Дисплей"));
        QCOMPARE(movement.balance(), QStringLiteral("Остаток: 10 · резерв: 3"));
        QCOMPARE(movement.kindLabels(),
                 (QStringList{"Приход", "Списание", "Резерв", "Снять резерв", "Инвентаризация"}));
        QCOMPARE(movement.text(S::amountKey), QStringLiteral("1"));
        QCOMPARE(movement.amountLabel(), QStringLiteral("Количество *"));
        QVERIFY(movement.costShown());
        QVERIFY(movement.errors().isEmpty());
        QVERIFY(!movement.changed());

        movement.chooseKind(1);
        QVERIFY(movement.changed());
        movement.chooseKind(0);
        QVERIFY(!movement.changed());
        // Choosing checks: the reason is empty.
        QCOMPARE(movement.error(S::reasonKey), QStringLiteral("Обязательное поле"));

        movement.setValue(S::costKey, QStringLiteral("abc"));
        movement.setValue(S::amountKey, QStringLiteral("8"));
        movement.chooseKind(1);
        QVERIFY(!movement.costShown());
        QCOMPARE(movement.error(S::amountKey), QStringLiteral("Доступно для списания: 7"));
        QCOMPARE(movement.error(S::costKey), QString());
        QCOMPARE(movement.error(S::reasonKey), QStringLiteral("Обязательное поле"));
        QCOMPARE(movement.validate(), S::amountKey);

        movement.chooseKind(4);
        QCOMPARE(movement.amountLabel(), QStringLiteral("Фактический остаток *"));
        QCOMPARE(movement.error(S::amountKey), QString());
        movement.setValue(S::amountKey, QStringLiteral("10"));
        // Typing does not check; choosing the same kind again does.
        QCOMPARE(movement.error(S::amountKey), QString());
        movement.chooseKind(4);
        QCOMPARE(movement.error(S::amountKey), QStringLiteral("Фактический остаток не изменился"));

        movement.chooseKind(0);
        QCOMPARE(movement.text(S::costKey), QStringLiteral("abc"));
        QCOMPARE(movement.error(S::costKey), QStringLiteral("Укажите сумму от 0"));
        movement.setValue(S::reasonKey, QStringLiteral("  Поставка  "));
        movement.setValue(S::costKey, QStringLiteral("120,50"));
        QCOMPARE(json::serialize(*movement.operation()),
                 QByteArray(R"({"kind":"receipt","amount":10,"reason":"Поставка","unitCostKopecks":12050})"));
        movement.chooseKind(1);
        movement.setValue(S::amountKey, QStringLiteral("7"));
        QCOMPARE(json::serialize(*movement.operation()),
                 QByteArray(R"({"kind":"writeoff","amount":7,"reason":"Поставка"})"));
        movement.chooseKind(0);
        movement.setValue(S::costKey, QStringLiteral("  "));
        QCOMPARE(json::serialize(*movement.operation()),
                 QByteArray(R"({"kind":"receipt","amount":7,"reason":"Поставка"})"));
        QCOMPARE(movement.validate(), QString());
        QCOMPARE(movement.answerValue(), std::optional<json::Value>(*movement.operation()));
        QSignalSpy kindChanged(&movement, &S::kindChanged);
        movement.chooseKind(5);
        movement.chooseKind(-1);
        QCOMPARE(kindChanged.count(), 0);
        QCOMPARE(movement.kindIndex(), 0);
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
            movement.setValue(StockMovementDialogState::amountKey, QStringLiteral("5"));
            movement.setValue(StockMovementDialogState::costKey, QStringLiteral("120,50"));
            movement.setValue(StockMovementDialogState::reasonKey, QStringLiteral(" Поставка от 5 марта "));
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

        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Складское движение сохранено")});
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
            movement.setValue(StockMovementDialogState::amountKey, QStringLiteral("7"));
            movement.setValue(StockMovementDialogState::reasonKey, QStringLiteral("Заказ 12"));
        });
        QCoro::waitFor(handlers->changeStockItem(before[u"catalog"].toArray()[1]));
        const json::Array catalog = sentSnapshot()[u"catalog"].toArray();
        QCOMPARE(catalog[1], catalog[4]);
        QCOMPARE(catalog[1].toObject()[u"reserved"], json::Value(10));
    }

    // The movement is made on the item as it is when the save goes out, found by its id. A
    // colleague's movement of the item meanwhile is no conflict: a write-off of 7 from 10 with 3
    // reserved comes off whatever is on hand then, if that still allows it; when it does not,
    // the dialog says why and nothing is saved. An item that is gone cannot be moved.
    void movementOnTheItemAsItIsNow_data()
    {
        QTest::addColumn<QByteArray>("theirs"); // the item after the colleague's save; empty: removed
        QTest::addColumn<bool>("reload");       // the page loaded their save before the confirmation
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("quantityAfter");
        QTest::addColumn<qint64>("reservedAfter");
        const QByteArray item = movedItem;
        const auto counts = [&item](int quantity, int reserved) {
            return json::serialize(parsed(item.constData())
                                       .toObject()
                                       .inserted(u"quantity", quantity)
                                       .inserted(u"reserved", reserved));
        };
        QTest::newRow("a colleague's receipt, seen by the save")
            << counts(15, 3) << false << "7" << 1 << "" << 8LL << 3LL;
        QTest::newRow("a colleague's receipt, loaded before")
            << counts(15, 3) << true << "7" << 1 << "" << 8LL << 3LL;
        QTest::newRow("a colleague renamed it")
            << json::serialize(parsed(movedItem).toObject().inserted(u"name", u"Экран").inserted(u"bin", 4))
            << false << "7" << 1 << "" << 3LL << 3LL;
        QTest::newRow("a colleague's write-off leaves too little")
            << counts(8, 3) << false << "7" << 1
            << "Остаток изменился: теперь 8 · резерв: 3. Доступно для списания: 5" << 0LL << 0LL;
        QTest::newRow("a colleague reserved some")
            << counts(10, 6) << false << "7" << 1
            << "Остаток изменился: теперь 10 · резерв: 6. Доступно для списания: 4" << 0LL << 0LL;
        QTest::newRow("a colleague counted the same")
            << counts(5, 3) << false << "5" << 4
            << "Остаток изменился: теперь 5 · резерв: 3. Фактический остаток не изменился" << 0LL << 0LL;
        QTest::newRow("the counts unreadable now")
            << QByteArray(R"({"id":"catalog-2","name":"Дисплей","quantity":"10"})") << false << "7" << 1
            << "Позицию нельзя изменить: остаток записан в неизвестном формате" << 0LL << 0LL;
        QTest::newRow("removed") << QByteArray() << false << "7" << 1
                                 << "Позицию «Дисплей» удалил другой сотрудник; сохранить движение нельзя."
                                 << 0LL << 0LL;
    }
    void movementOnTheItemAsItIsNow()
    {
        QFETCH(QByteArray, theirs);
        QFETCH(bool, reload);
        QFETCH(QString, amount);
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        QFETCH(qint64, quantityAfter);
        QFETCH(qint64, reservedAfter);
        const json::Object before = snapshotAround(parsed(movedItem));
        start(before);
        json::Object colleague = before.inserted(u"custom", u"их изменение");
        if (theirs.isEmpty())
            colleague = withoutCatalogEntry(colleague, 1);
        else
            colleague = withCatalogEntry(colleague, 1, json::parse(theirs));

        auto moving = handlers->changeStockItem(before[u"catalog"].toArray()[1]);
        QCOMPARE(dialogs->opened.size(), 1);
        server->replace(colleague);
        if (reload)
            QCoro::waitFor(page->load());
        dialogs->answer(
            movementConfirmed(dialogs->opened[0].inputs, [kind, amount](StockMovementDialogState &m) {
                m.chooseKind(kind);
                m.setValue(StockMovementDialogState::amountKey, amount);
                m.setValue(StockMovementDialogState::reasonKey, QStringLiteral("Проверка"));
            }));
        QCoro::waitFor(std::move(moving));

        if (!refusal.isEmpty()) {
            QCOMPARE(dialogs->refusals, QStringList{refusal});
            QCOMPARE(dialogs->closedBySave, 0);
            QVERIFY(notices().isEmpty());
            QCOMPARE(server->snapshot(), colleague);
            QCOMPARE(page->workspace()->snapshot(), colleague);
            return;
        }
        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Складское движение сохранено")});
        // Refused once under the old version unless the page had their save already.
        QCOMPARE(server->puts().size(), reload ? 1 : 2);
        const json::Object saved = server->snapshot();
        QCOMPARE(saved[u"custom"], json::Value(u"их изменение"));
        const json::Object now = colleague[u"catalog"].toArray()[1].toObject();
        QCOMPARE(saved[u"catalog"].toArray()[1],
                 json::Value(now.inserted(u"quantity", quantityAfter).inserted(u"reserved", reservedAfter)));
        const json::Object movement = movementsOf(saved)[0].toObject();
        QCOMPARE(movement[u"quantityDelta"].toInt(), quantityAfter - now[u"quantity"].toInt());
        QCOMPARE(movement[u"quantityAfter"].toInt(), quantityAfter);
        QCOMPARE(movement[u"itemName"], now[u"name"]);
        QCOMPARE(movementsOf(saved).size(), 2);
        QCOMPARE(page->workspace()->snapshot(), saved);
    }

    // A new item with a colleague's unrelated save between the dialog opening and the
    // confirmation: both are kept and the ordinary notice shows.
    void newItemAfterAColleaguesSave()
    {
        const json::Object before = snapshotAround(parsed(movedItem));
        start(before);
        const json::Object colleague =
            withCatalogEntry(before, 0, parsed(R"({"id":"catalog-1","name":"Клей","quantity":40})"));
        dialogs->onOpen = [this, colleague](DialogKind::Kind, const json::Object &) {
            server->replace(colleague);
            return itemTyped({{StockItemDialogState::nameKey, QStringLiteral("Шлейф")}});
        };
        QCoro::waitFor(handlers->addStockItem());
        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(notices(), QStringList{QStringLiteral("Позиция добавлена на склад")});
        const json::Array catalog = server->snapshot()[u"catalog"].toArray();
        QCOMPARE(catalog.size(), 5);
        QCOMPARE(catalog[0].toObject()[u"name"].toString(), QStringLiteral("Шлейф"));
        QCOMPARE(catalog[1], colleague[u"catalog"].toArray()[0]);
    }

    // Items a movement cannot be made on are refused with a notice before any dialog; a
    // movement that breaks the stock or a count past 64 bits is refused in the dialog after it; a
    // dismissed dialog and a read-only workspace send nothing and say nothing.
    void changesNothing_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("amount"); // empty: the dialog is dismissed
        QTest::addColumn<int>("dialogsOpened");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no id") << QByteArray(R"({"name":"Без id","quantity":4})") << false << 0 << "1" << 0
                               << "Позицию нельзя изменить: у неё нет идентификатора"
                               << "";
        QTest::newRow("null id") << QByteArray(R"({"id":null,"quantity":4})") << false << 0 << "1" << 0
                                 << "Позицию нельзя изменить: у неё нет идентификатора"
                                 << "";
        QTest::newRow("count as text") << QByteArray(R"({"id":"c","quantity":"4"})") << false << 0 << "1" << 0
                                       << "Позицию нельзя изменить: остаток записан в неизвестном формате"
                                       << "";
        QTest::newRow("more reserved than on hand")
            << QByteArray(R"({"id":"c","quantity":2,"reserved":5})") << false << 3 << "1" << 1 << ""
            << "Недопустимое складское движение";
        QTest::newRow("receipt past 64 bits")
            << QByteArray(R"({"id":"c","quantity":9223372036854775807})") << false << 0 << "1" << 1 << ""
            << "Слишком большое количество: движение не сохранено";
        QTest::newRow("dismissed") << QByteArray(movedItem) << false << 0 << "" << 1 << ""
                                   << "";
        QTest::newRow("read-only") << QByteArray(movedItem) << true << 0 << "1" << 0 << ""
                                   << "";
    }
    void changesNothing()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, readOnly);
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(int, dialogsOpened);
        QFETCH(QString, notice);
        QFETCH(QString, refusal);
        start(snapshotAround(json::parse(item)), readOnly);
        if (amount.isEmpty())
            dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
                return std::nullopt;
            };
        else
            moveWith([kind, amount](StockMovementDialogState &movement) {
                movement.chooseKind(kind);
                movement.setValue(StockMovementDialogState::amountKey, amount);
                movement.setValue(StockMovementDialogState::reasonKey, QStringLiteral("Проверка"));
                QCOMPARE(movement.validate(), QString());
            });
        QCoro::waitFor(handlers->changeStockItem(json::parse(item)));
        QCOMPARE(dialogs->opened.size(), dialogsOpened);
        QVERIFY(server->puts().isEmpty());
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(dialogs->refusals, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(dialogs->closedBySave, 0);
    }

    // A save that fails keeps the dialog open with the reason; confirmed again once the server is
    // back, it is saved exactly once.
    void failureKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("movement"); // else a new item
        QTest::addColumn<bool>("down");     // else a 500 with a message
        QTest::newRow("movement, server error") << true << false;
        QTest::newRow("movement, server down") << true << true;
        QTest::newRow("new item, server error") << false << false;
        QTest::newRow("new item, server down") << false << true;
    }
    void failureKeepsTheDialogOpen()
    {
        QFETCH(bool, movement);
        QFETCH(bool, down);
        const json::Object before = snapshotAround(parsed(movedItem));
        start(before);
        // Nothing listens at the address of a server that has gone.
        std::optional<loopback::Server> gone(std::in_place);
        CrmApi unreachable(gone->baseUrl());
        gone.reset();
        if (down)
            page->setApi(&unreachable);
        else
            server->failNextSaves({loopback::Response::json(500, R"({"message":"Сервер перегружен"})")});
        const auto typed = [this, movement] {
            return movement ? movementConfirmed(dialogs->opened.last().inputs, writeOff(QStringLiteral("7")))
                            : itemTyped({{StockItemDialogState::nameKey, QStringLiteral("Шлейф")}});
        };
        dialogs->onOpen = [typed](DialogKind::Kind, const json::Object &) {
            return typed();
        };
        dialogs->retryOnceWith(typed, [this] { page->setApi(api.get()); });
        QCoro::waitFor(movement ? handlers->changeStockItem(before[u"catalog"].toArray()[1])
                                : handlers->addStockItem());

        QCOMPARE(dialogs->refusals,
                 QStringList{down ? QStringLiteral("Сервер недоступен: подключение отклонено")
                                  : QStringLiteral("Сервер перегружен")});
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{movement ? QStringLiteral("Складское движение сохранено")
                                                 : QStringLiteral("Позиция добавлена на склад")});
        QCOMPARE(server->puts().size(), down ? 1 : 2);
        const json::Object saved = server->snapshot();
        if (movement) {
            QCOMPARE(movementsOf(saved).size(), 2);
            QCOMPARE(saved[u"catalog"].toArray()[1].toObject()[u"quantity"], json::Value(3));
        } else {
            QCOMPARE(saved[u"catalog"].toArray().size(), 5);
        }
    }

    // The connection breaks after the server stored the change: the answer never came. Confirmed
    // again, the change is found on the server: the stock does not move twice, the item is not
    // added twice.
    void savedUnheardIsNotMadeTwice_data()
    {
        QTest::addColumn<bool>("movement"); // else a new item
        QTest::newRow("movement") << true;
        QTest::newRow("new item") << false;
    }
    void savedUnheardIsNotMadeTwice()
    {
        QFETCH(bool, movement);
        const json::Object before = snapshotAround(parsed(movedItem));
        start(before);
        loopback::Response cut = loopback::Response::json("{}");
        cut.dropConnection = true;
        server->failNextSaves({cut});
        const auto typed = [this, movement] {
            return movement ? movementConfirmed(dialogs->opened.last().inputs, writeOff(QStringLiteral("3")))
                            : itemTyped({{StockItemDialogState::nameKey, QStringLiteral("Шлейф")}});
        };
        dialogs->onOpen = [typed](DialogKind::Kind, const json::Object &) {
            return typed();
        };
        // What the server would have stored from the save it read.
        dialogs->retryOnceWith(typed,
                               [this] { server->replace(server->puts().last()[u"snapshot"].toObject()); });
        QCoro::waitFor(movement ? handlers->changeStockItem(before[u"catalog"].toArray()[1])
                                : handlers->addStockItem());

        QCOMPARE(dialogs->refusals,
                 QStringList{QStringLiteral("Соединение с сервером прервалось, ответ не получен")});
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{movement ? QStringLiteral("Складское движение сохранено")
                                                 : QStringLiteral("Позиция добавлена на склад")});
        const json::Object saved = server->snapshot();
        if (movement) {
            QCOMPARE(movementsOf(saved).size(), 2);
            QCOMPARE(saved[u"catalog"].toArray()[1].toObject()[u"quantity"], json::Value(7));
        } else {
            QCOMPARE(saved[u"catalog"].toArray().size(), 5);
        }
    }

    // A dialog confirmed while another save of the page is still running is saved after it, on
    // what that save left: here a movement after a new item.
    void confirmedWhileAnotherSaveRuns()
    {
        const json::Object before = snapshotAround(parsed(movedItem));
        start(before);
        auto adding = handlers->addStockItem();
        QCOMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        dialogs->answer(itemTyped({{StockItemDialogState::nameKey, QStringLiteral("Шлейф")}}));
        QTRY_COMPARE(server->puts().size(), 1);
        QVERIFY(page->saving());

        auto moving = handlers->changeStockItem(before[u"catalog"].toArray()[1]);
        QCOMPARE(dialogs->opened.size(), 2);
        dialogs->answer(movementConfirmed(dialogs->opened[1].inputs, writeOff(QStringLiteral("7"))));
        QTest::qWait(50);
        // One save on the wire; the movement waits for the new item.
        QCOMPARE(server->puts().size(), 1);
        server->http().release();
        QCoro::waitFor(std::move(adding));
        QCoro::waitFor(std::move(moving));

        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 2);
        QCOMPARE(notices(), (QStringList{QStringLiteral("Позиция добавлена на склад"),
                                         QStringLiteral("Складское движение сохранено")}));
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->puts()[1][u"version"].toInt(), 2);
        const json::Array catalog = server->snapshot()[u"catalog"].toArray();
        QCOMPARE(catalog.size(), 5);
        QCOMPARE(catalog[0].toObject()[u"name"].toString(), QStringLiteral("Шлейф"));
        QCOMPARE(catalog[2].toObject()[u"quantity"], json::Value(3));
        QVERIFY(!page->saving());
    }
};

QTEST_MAIN(TestStockHandlers)
#include "tst_stock_handlers.moc"
