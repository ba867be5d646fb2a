// The pure rules of the stock section: movements and their invariant, the amount check of the
// movement dialog, the count and money fields, and the section's figures and rows.

#include "domain/date_time.h"
#include "domain/workspace.h"
#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/stock/stock_fields.h"
#include "features/workspace/stock/stock_operation.h"
#include "features/workspace/stock/stock_section.h"

#include <QtTest>

#include <limits>

namespace {

// The largest count that fits in qint64. The overflow rows start from it or one below it, so that
// adding 1 or 2 lands exactly on or just past the limit.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

json::Value parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

// The general refusal text. In these tables it stands for every refused movement except a receipt
// that overflows, which has a text of its own.
const QString invalid = QStringLiteral("Недопустимое складское движение");

// An item as the dialog writes it, with a key of another client's in the middle.
json::Object itemOf(const json::Value &quantity, const json::Value &reserved)
{
    // The order of keys matters, since applyStockOperation() compares serialized text. The cost of
    // 5000 is what the rows below expect wherever a movement leaves the cost alone.
    return json::Object{{u"id", u"catalog-1"},   {u"name", u"Дисплей"},   {u"vendorCode", u"X-1"},
                        {u"quantity", quantity}, {u"reserved", reserved}, {u"reorderPoint", 2},
                        {u"costKopecks", 5000},  {u"priceKopecks", 9000}, {u"active", true}};
}

Instant at(const char *text)
{
    // The text must be a time that parseIsoDateTime() can read, because the result is dereferenced
    // without a check.
    return *parseIsoDateTime(QString::fromLatin1(text));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills a
// table, and the slot of the same name without the suffix then runs once per row, so the two names
// must stay paired.
class TestStockRules : public QObject {
    Q_OBJECT

private slots:
    // Every kind on the item of 10 on hand with 3 reserved (and a few others): the figures after,
    // the deltas, the cost the journal records, or the refusal.
    void applyStockOperation_data()
    {
        // QFETCH looks a column up by name and type, so these must match the fetches in
        // applyStockOperation(). Streamed values must have exactly the column type, hence the LL
        // suffix on every number.
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("reserved");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("newCost"); // -1: none sent
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("quantityAfter");
        QTest::addColumn<qint64>("reservedAfter");
        QTest::addColumn<qint64>("cost");
        QTest::newRow("receipt keeps the cost")
            << 10LL << 3LL << "receipt" << 5LL << -1LL << "" << 15LL << 3LL << 5000LL;
        QTest::newRow("receipt with a new cost")
            << 10LL << 3LL << "receipt" << 5LL << 12050LL << "" << 15LL << 3LL << 12050LL;
        // A cost of 0 is a real new cost and replaces the 5000, unlike -1, with which the key is
        // not sent at all.
        QTest::newRow("receipt with a cost of 0")
            << 10LL << 3LL << "receipt" << 1LL << 0LL << "" << 11LL << 3LL << 0LL;
        // Available is on hand minus reserved, 10 - 3 = 7. Writing off all 7 leaves 3 on hand and
        // 3 reserved, so the two may be equal.
        QTest::newRow("write-off of all available")
            << 10LL << 3LL << "writeoff" << 7LL << -1LL << "" << 3LL << 3LL << 5000LL;
        // 10 - 8 = 2 would fall below the 3 reserved. The zeros after a refusal are only fillers,
        // since the test returns before it compares them.
        QTest::newRow("write-off into the reserve")
            << 10LL << 3LL << "writeoff" << 8LL << -1LL << invalid << 0LL << 0LL << 0LL;
        QTest::newRow("a cost only counts on a receipt")
            << 10LL << 3LL << "writeoff" << 1LL << 777LL << "" << 9LL << 3LL << 5000LL;
        QTest::newRow("reserve all") << 10LL << 3LL << "reserve" << 7LL << -1LL << "" << 10LL << 10LL
                                     << 5000LL;
        // 3 + 8 = 11 would reserve more than the 10 on hand, while the 7 of the row "reserve all"
        // ends exactly at 10.
        QTest::newRow("reserve beyond")
            << 10LL << 3LL << "reserve" << 8LL << -1LL << invalid << 0LL << 0LL << 0LL;
        QTest::newRow("release all") << 10LL << 3LL << "release" << 3LL << -1LL << "" << 10LL << 0LL
                                     << 5000LL;
        // 3 - 4 would make the reserve negative. The result must keep 0 <= reserved <= quantity,
        // and this row covers the lower end.
        QTest::newRow("release beyond")
            << 10LL << 3LL << "release" << 4LL << -1LL << invalid << 0LL << 0LL << 0LL;
        // For a count the amount is the new figure itself, not a difference: 5 counted against 10
        // on hand gives a delta of -5.
        QTest::newRow("count down") << 10LL << 3LL << "inventory" << 5LL << -1LL << "" << 5LL << 3LL
                                    << 5000LL;
        QTest::newRow("count below the reserve")
            << 10LL << 3LL << "inventory" << 2LL << -1LL << invalid << 0LL << 0LL << 0LL;
        QTest::newRow("count of 0, nothing reserved")
            << 4LL << 0LL << "inventory" << 0LL << -1LL << "" << 0LL << 0LL << 5000LL;
        // A kind that is not known is no refusal: the outcome still holds an item and a movement,
        // with both deltas 0.
        QTest::newRow("unknown kind changes nothing")
            << 10LL << 3LL << "transfer" << 4LL << -1LL << "" << 10LL << 3LL << 5000LL;
        // An item that already breaks the invariant: only what mends it passes.
        QTest::newRow("more reserved than on hand")
            << 2LL << 5LL << "writeoff" << 1LL << -1LL << invalid << 0LL << 0LL << 0LL;
        // 2 + 3 = 5 on hand against 5 reserved. It is the state after the movement that is judged,
        // so a broken item can be brought back into order.
        QTest::newRow("a receipt mends it")
            << 2LL << 5LL << "receipt" << 3LL << -1LL << "" << 5LL << 5LL << 5000LL;
        // Past 64 bits: refused instead of wrapping into a negative stock.
        QTest::newRow("receipt past 64 bits")
            << int64Max - 1 << 0LL << "receipt" << 2LL << -1LL
            << "Слишком большое количество: движение не сохранено" << 0LL << 0LL << 0LL;
        QTest::newRow("receipt up to the last")
            << int64Max - 1 << 0LL << "receipt" << 1LL << -1LL << "" << int64Max << 0LL << 5000LL;
        // 1 + int64Max does not fit in 64 bits. Wrapped, it would be a negative reserve, which a
        // plain comparison with the quantity would let through. Unlike the receipt, this gets the
        // general refusal, as any reserve beyond the stock does.
        QTest::newRow("reserve past 64 bits")
            << int64Max << 1LL << "reserve" << int64Max << -1LL << invalid << 0LL << 0LL << 0LL;
    }
    void applyStockOperation()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, reserved);
        QFETCH(QString, kind);
        QFETCH(qint64, amount);
        QFETCH(qint64, newCost);
        QFETCH(QString, refusal);
        QFETCH(qint64, quantityAfter);
        QFETCH(qint64, reservedAfter);
        QFETCH(qint64, cost);
        const json::Object item = itemOf(quantity, reserved);
        json::Object operation{{u"kind", kind}, {u"amount", amount}, {u"reason", u"Поставка"}};
        // The key is left out for -1, so these rows test a missing cost and not a negative one.
        if (newCost >= 0)
            operation = operation.inserted(u"unitCostKopecks", newCost);
        const stock::StockOperationOutcome outcome = stock::applyStockOperation(
            QStringLiteral("Анна"), item, at("2025-03-05T10:15:00.123456Z"), operation);
        QCOMPARE(outcome.refusal, refusal);
        // An outcome holds either a refusal text or a result, never both and never neither.
        QCOMPARE(outcome.result.has_value(), refusal.isEmpty());
        if (!outcome.result)
            return;
        // Only the counts (and the cost of a receipt) change, each in its place.
        const json::Object expectedItem = item.inserted(u"quantity", quantityAfter)
                                              .inserted(u"reserved", reservedAfter)
                                              .inserted(u"costKopecks", cost);
        // Comparing the serialized text also checks the order of keys and that the other fields
        // are untouched, which comparing single values would miss.
        QCOMPARE(json::serialize(outcome.result->item), json::serialize(expectedItem));
        const json::Object &movement = outcome.result->movement;
        // Deltas are the figure after minus the figure before, so a write-off is negative: 3 - 10
        // = -7 for the row that takes all available.
        QCOMPARE(movement[u"quantityDelta"].toInt(), quantityAfter - quantity);
        QCOMPARE(movement[u"reservedDelta"].toInt(), reservedAfter - reserved);
        QCOMPARE(movement[u"quantityAfter"].toInt(), quantityAfter);
        QCOMPARE(movement[u"reservedAfter"].toInt(), reservedAfter);
        QCOMPARE(movement[u"unitCostKopecks"].toInt(), cost);
        QVERIFY(movement[u"reservedAfter"].toInt() <= movement[u"quantityAfter"].toInt());
    }

    // The journal record, key by key, as written for a write-off of 7 from 10 with 3 reserved.
    void movementRecord()
    {
        const json::Object item = itemOf(10, 3);
        const json::Object operation{{u"kind", u"writeoff"}, {u"amount", 7}, {u"reason", u"Брак партии"}};
        const stock::StockOperationOutcome outcome = stock::applyStockOperation(
            QStringLiteral("Анна Петрова"), item, at("2025-03-05T10:15:00.123456Z"), operation);
        QVERIFY(outcome.result);
        // The number in the id is the time of the movement in microseconds since 1970: 1741169700
        // seconds followed by 123456. The whole text is compared, so adding, renaming or moving a
        // key of the journal record fails here.
        QCOMPARE(
            json::serialize(outcome.result->movement),
            QByteArray(R"({"id":"movement-1741169700123456","itemId":"catalog-1","itemName":"Дисплей",)"
                       R"("occurredAt":"2025-03-05T10:15:00.123456Z","kind":"writeoff","quantityDelta":-7,)"
                       R"("reservedDelta":0,"quantityAfter":3,"reservedAfter":3,"unitCostKopecks":5000,)"
                       R"("reason":"Брак партии","employee":"Анна Петрова"})"));
    }

    // Items another client wrote: missing counts read as 0 and are added at the end; a fraction
    // is dropped; "itemId" and "itemName" go into the journal as stored, a missing name as null;
    // a missing cost is recorded as 0 and not added.
    void itemsOfOtherClients()
    {
        const json::Object item = parsed(R"({"id":7,"title":"Без названия","reorderPoint":1})").toObject();
        const json::Object receipt{{u"kind", u"receipt"}, {u"amount", 4}, {u"reason", u"Поставка"}};
        stock::StockOperationOutcome outcome =
            stock::applyStockOperation(QStringLiteral("Анна"), item, at("2025-03-05T10:15:00Z"), receipt);
        QVERIFY(outcome.result);
        // The missing quantity counts as 0, so the receipt gives 0 + 4 = 4. "reserved" is written
        // too although a receipt does not change it, while no "costKopecks" appears.
        QCOMPARE(json::serialize(outcome.result->item),
                 QByteArray(R"({"id":7,"title":"Без названия","reorderPoint":1,"quantity":4,"reserved":0})"));
        const json::Object movement = outcome.result->movement;
        // The numeric id stays the number 7 and is not turned into text.
        QCOMPARE(movement[u"itemId"], json::Value(7));
        // Both checks are needed: the key has to be present in the record, and its value has to be
        // null.
        QVERIFY(movement.contains(u"itemName") && movement[u"itemName"].isNull());
        QCOMPARE(movement[u"unitCostKopecks"], json::Value(0));
        // A time without a fraction is written with three decimals, but the id still carries all
        // six digits of the microseconds, so its length does not depend on the fraction.
        QCOMPARE(movement[u"occurredAt"].toString(), QStringLiteral("2025-03-05T10:15:00.000Z"));
        QCOMPARE(movement[u"id"].toString(), QStringLiteral("movement-1741169700000000"));

        const json::Object fractions = parsed(R"({"id":"c","quantity":5.9,"reserved":1.2})").toObject();
        // Dropping the fractions gives 5 on hand and 1 reserved, so 4 can be written off and 1 is
        // left for the reserve. Both counts are stored back as whole numbers, and the missing
        // reason does not cause a refusal.
        outcome = stock::applyStockOperation(QStringLiteral("Анна"), fractions, at("2025-03-05T10:15:00Z"),
                                             json::Object{{u"kind", u"writeoff"}, {u"amount", 4}});
        QVERIFY(outcome.result);
        QCOMPARE(outcome.result->item[u"quantity"], json::Value(1));
        QCOMPARE(outcome.result->item[u"reserved"], json::Value(1));
        QCOMPARE(outcome.result->movement[u"quantityDelta"], json::Value(-4));

        // A count that is present but unreadable differs from a missing one: text, a number past
        // 64 bits and an array are refused. Reading them as 0 would let the receipt overwrite the
        // stored value.
        for (const char *unreadable :
             {R"({"quantity":"5"})", R"({"quantity":1e30})", R"({"reserved":[1]})"}) {
            // Each entry spoils just one of the two counts, so it is enough that either of them
            // cannot be read.
            QVERIFY(!stock::stockCount(parsed(unreadable).toObject().get(u"quantity")) ||
                    !stock::stockCount(parsed(unreadable).toObject().get(u"reserved")));
            outcome = stock::applyStockOperation(QStringLiteral("Анна"), parsed(unreadable).toObject(),
                                                 at("2025-03-05T10:15:00Z"), receipt);
            QCOMPARE(outcome.refusal, invalid);
        }
    }

    // The amount of the movement dialog against the item of 10 on hand with 3 reserved, the first
    // rule that applies giving the message.
    void validateAmount_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("reserved");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString notWhole = QStringLiteral("Введите целое число от 0");
        const QString zero = QStringLiteral("Количество должно быть больше нуля");
        QTest::newRow("empty") << 10LL << 3LL << "receipt"
                               << "" << notWhole;
        QTest::newRow("word") << 10LL << 3LL << "receipt"
                              << "пять" << notWhole;
        QTest::newRow("fraction") << 10LL << 3LL << "receipt"
                                  << "1.5" << notWhole;
        // Exponents are refused for counts, although the money fields accept the same text.
        QTest::newRow("exponent") << 10LL << 3LL << "receipt"
                                  << "1e3" << notWhole;
        QTest::newRow("digits past 64 bits") << 10LL << 3LL << "receipt"
                                             << "9223372036854775808" << notWhole;
        // -1 is also below the reserve of 3, but the check for a whole number comes first and
        // gives the message.
        QTest::newRow("negative, before anything else") << 10LL << 3LL << "inventory"
                                                        << "-1" << notWhole;
        QTest::newRow("zero receipt") << 10LL << 3LL << "receipt"
                                      << "0" << zero;
        // "-0" reads as 0 and not as a negative number, so the message is the one about zero.
        QTest::newRow("zero before available") << 0LL << 0LL << "writeoff"
                                               << "-0" << zero;
        // The dialog check does not add the amount to the stock. 10 plus this amount would pass 64
        // bits, and that case is left to applyStockOperation(), which refuses it with its own
        // text.
        QTest::newRow("receipt has no bound") << 10LL << 3LL << "receipt"
                                              << "9223372036854775807"
                                              << "";
        QTest::newRow("signed and spaced") << 10LL << 3LL << "receipt"
                                           << "  +5 "
                                           << "";
        QTest::newRow("write-off beyond available") << 10LL << 3LL << "writeoff"
                                                    << "8"
                                                    << "Доступно для списания: 7";
        QTest::newRow("write-off of all available") << 10LL << 3LL << "writeoff"
                                                    << "7"
                                                    << "";
        QTest::newRow("reserve beyond available") << 10LL << 3LL << "reserve"
                                                  << "8"
                                                  << "Доступно для резерва: 7";
        QTest::newRow("reserve of all available") << 10LL << 3LL << "reserve"
                                                  << "7"
                                                  << "";
        QTest::newRow("release beyond the reserve") << 10LL << 3LL << "release"
                                                    << "4"
                                                    << "В резерве только 3";
        QTest::newRow("release of the reserve") << 10LL << 3LL << "release"
                                                << "3"
                                                << "";
        QTest::newRow("count below the reserve") << 10LL << 3LL << "inventory"
                                                 << "2"
                                                 << "Остаток не может быть меньше резерва: 3";
        // A count equal to the 10 on hand is refused here, since it would record a movement that
        // changes nothing.
        QTest::newRow("count unchanged") << 10LL << 3LL << "inventory"
                                         << "10"
                                         << "Фактический остаток не изменился";
        QTest::newRow("count down") << 10LL << 3LL << "inventory"
                                    << "5"
                                    << "";
        // Zero is a valid amount only for a count, where it means an empty shelf; for the other
        // kinds it is refused as not above zero.
        QTest::newRow("count of 0, nothing reserved") << 4LL << 0LL << "inventory"
                                                      << "0"
                                                      << "";
        // 3 is both below the reserve of 5 and equal to the quantity on hand. The message about
        // the reserve wins, so the order of these two checks matters.
        QTest::newRow("below the reserve before unchanged") << 3LL << 5LL << "inventory"
                                                            << "3"
                                                            << "Остаток не может быть меньше резерва: 5";
        // 2 - 5 = -3 is shown as it is and not raised to 0.
        QTest::newRow("available of a broken item") << 2LL << 5LL << "writeoff"
                                                    << "1"
                                                    << "Доступно для списания: -3";
        // Available is int64Max - (-2), which is past 64 bits. Wrapped, it would turn negative and
        // refuse every amount, so the subtraction has to handle the overflow for this row to pass.
        QTest::newRow("available past 64 bits") << int64Max << -2LL << "reserve"
                                                << "9223372036854775807"
                                                << "";
    }
    void validateAmount()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, reserved);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // An empty message means that the amount is accepted.
        QCOMPARE(stock::validateAmount(kind, quantity, reserved, text), message);
    }

    // What the amount check lets through, applyStockOperation accepts, for every kind and a range
    // of amounts on items that keep the invariant.
    void validAmountsApply()
    {
        // The loops build each item with 0 <= reserved <= quantity <= 4. Amounts run to 6, past
        // the largest quantity, so that both sides of the limits are reached.
        for (qint64 quantity = 0; quantity <= 4; ++quantity) {
            for (qint64 reserved = 0; reserved <= quantity; ++reserved) {
                for (const stock::StockKind &kind : stock::stockKinds()) {
                    for (qint64 amount = 0; amount <= 6; ++amount) {
                        // Only one direction is tested: amounts that the dialog refuses are
                        // skipped, whatever applyStockOperation() would do with them.
                        if (!stock::validateAmount(kind.code, quantity, reserved, QString::number(amount))
                                 .isEmpty())
                            continue;
                        const stock::StockOperationOutcome outcome = stock::applyStockOperation(
                            QString(), itemOf(quantity, reserved), at("2025-03-05T10:15:00Z"),
                            json::Object{{u"kind", kind.code}, {u"amount", amount}});
                        // There are no data rows here to name the failing case, so the message
                        // carries kind, amount, quantity and reserve.
                        QVERIFY2(outcome.result, qPrintable(QStringLiteral("%1 %2 on %3/%4")
                                                                .arg(kind.code)
                                                                .arg(amount)
                                                                .arg(quantity)
                                                                .arg(reserved)));
                    }
                }
            }
        }
    }

    // "Остаток *" and "Минимум *": whole numbers from 0.
    void integerField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value"); // -1: refused
        QTest::newRow("zero") << "0" << 0LL;
        QTest::newRow("spaced, signed") << " +12 " << 12LL;
        QTest::newRow("minus zero") << "-0" << 0LL;
        QTest::newRow("largest") << "9223372036854775807" << int64Max;
        QTest::newRow("past 64 bits") << "9223372036854775808" << -1LL;
        QTest::newRow("negative") << "-3" << -1LL;
        QTest::newRow("fraction") << "2,5" << -1LL;
        QTest::newRow("empty") << "" << -1LL;
        QTest::newRow("sign alone") << "-" << -1LL;
        // Spaces are dropped only around the number, not between groups of digits.
        QTest::newRow("inner space") << "1 000" << -1LL;
        // Digits of other scripts are refused; only 0 to 9 count.
        QTest::newRow("other digits") << "١٢" << -1LL;
    }
    void integerField()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(stock::integerFieldError(text), value < 0 ? QStringLiteral("Целое число от 0") : QString());
        // On refused rows only the error text is checked, so nothing is claimed here about what
        // parseWholeNumber() returns for them.
        if (value >= 0)
            QCOMPARE(stock::parseWholeNumber(text).value_or(-1), value);
    }

    // "Себестоимость, ₽ *", "Цена, ₽ *" and the new cost: roubles to kopecks, halves
    // away from zero.
    void moneyField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("kopecks"); // -1: refused
        QTest::newRow("comma") << "120,50" << 12050LL;
        QTest::newRow("point, spaced") << " 99.99 " << 9999LL;
        // 0.005 roubles is half a kopeck, which rounds up to 1 and not down to 0.
        QTest::newRow("half a kopeck up") << "0,005" << 1LL;
        QTest::newRow("zero") << "0" << 0LL;
        QTest::newRow("minus zero") << "-0" << 0LL;
        // 1e3 is 1000 roubles, which makes 100000 kopecks.
        QTest::newRow("exponent") << "1e3" << 100000LL;
        QTest::newRow("empty") << "" << -1LL;
        QTest::newRow("negative") << "-0,01" << -1LL;
        QTest::newRow("word") << "сто" << -1LL;
        QTest::newRow("infinity") << "inf" << -1LL;
        // The text is well formed but too large for a double, so it is refused like a written
        // infinity.
        QTest::newRow("infinity by size") << "1e400" << -1LL;
        QTest::newRow("not a number") << "nan" << -1LL;
        // Times 100 this is 9223372036854775808 kopecks, one more than int64Max. The limit applies
        // to kopecks, not to the roubles typed.
        QTest::newRow("kopecks past 64 bits") << "92233720368547758.08" << -1LL;
    }
    void moneyField()
    {
        QFETCH(QString, text);
        QFETCH(qint64, kopecks);
        QCOMPARE(moneyFieldError(text), kopecks < 0 ? QStringLiteral("Укажите сумму от 0") : QString());
        // Checked on refused rows too: there moneyFieldKopecks() has to give no value, which
        // value_or() turns into the -1 of the table.
        QCOMPARE(moneyFieldKopecks(text).value_or(-1), kopecks);
    }

    void stockIsLow_data()
    {
        // Entries are raw JSON so that missing keys, texts and fractions reach the rule just as a
        // stored catalog would hold them.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("low");
        QTest::newRow("new item at the defaults") << QByteArray(R"({"quantity":0,"reorderPoint":0})") << true;
        QTest::newRow("5 over 4") << QByteArray(R"({"quantity":5,"reorderPoint":4})") << false;
        // The minimum itself already counts as low: 4 <= 4.
        QTest::newRow("at the minimum") << QByteArray(R"({"quantity":4,"reorderPoint":4})") << true;
        // Nothing is available here, 5 - 5 = 0, yet the rule compares the 5 on hand with the
        // minimum of 4.
        QTest::newRow("reserve not subtracted")
            << QByteArray(R"({"quantity":5,"reserved":5,"reorderPoint":4})") << false;
        // The fraction is kept, unlike in a movement: 4.5 cut to 4 would count as low.
        QTest::newRow("doubles") << QByteArray(R"({"quantity":4.5,"reorderPoint":4})") << false;
        QTest::newRow("int against a double") << QByteArray(R"({"quantity":4,"reorderPoint":4.5})") << true;
        // A missing minimum is not read as 0, otherwise 0 <= 0 would make this entry low.
        QTest::newRow("no minimum") << QByteArray(R"({"quantity":0})") << false;
        QTest::newRow("text quantity") << QByteArray(R"({"quantity":"0","reorderPoint":4})") << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false;
    }
    void stockIsLow()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, low);
        QCOMPARE(stock::stockIsLow(json::parse(entry)), low);
    }

    void stockRow_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("item") << QByteArray(R"({"name":"  Дисплей ","quantity":10,"reserved":3})")
                              << "Дисплей"
                              << "Остаток: 10 · резерв: 3";
        QTest::newRow("no reserve") << QByteArray(R"({"name":"Клей","quantity":2})") << "Клей"
                                    << "Остаток: 2 · резерв: 0";
        // Numbers are shown as stored, so 1.0 keeps its decimal. With no name the title falls back
        // to a general one.
        QTest::newRow("as stored") << QByteArray(R"({"quantity":2.5,"reserved":1.0})") << "Складская позиция"
                                   << "Остаток: 2.5 · резерв: 1.0";
        // Without a quantity the whole subtitle is replaced, and the reserve of 1 is not shown. A
        // name of spaces counts as no name.
        QTest::newRow("blank name, no quantity")
            << QByteArray(R"({"name":"  ","reserved":1})") << "Складская позиция"
            << "Остаток не указан";
        QTest::newRow("not an object") << QByteArray("7") << "Складская позиция"
                                       << "Остаток не указан";
    }
    void stockRow()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const OverviewRow row = stock::stockRow(json::parse(entry), {});
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.icon, QStringLiteral("storageBox"));
    }

    // Every entry counts in "Позиций"; only objects are tapped, and each with itself.
    void section()
    {
        // Two of the four entries are low: 0 against 0 and 1 against 3. 5 against 4 is not, and
        // the text entry cannot be.
        const json::Object snapshot =
            parsed(R"({"orders":[],"catalog":[{"id":"a","name":"Дисплей","quantity":0,)"
                   R"("reorderPoint":0},"строка",{"id":"b","quantity":5,"reorderPoint":4},)"
                   R"({"quantity":1,"reorderPoint":3}]})")
                .toObject();
        const Workspace workspace =
            Workspace::fromJson(json::Object{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", false}});
        QList<json::Value> tapped;
        int added = 0;
        const SectionView view = stock::stockSection(
            workspace, [&added] { ++added; }, [&tapped](json::Value entry) { tapped.append(entry); });
        QCOMPARE(view.icon, QStringLiteral("storageBox"));
        QCOMPARE(view.subtitle, QStringLiteral("Каталог запчастей и материалов"));
        QCOMPARE(view.emptyText, QStringLiteral("Складской каталог пуст"));
        QCOMPARE(view.metrics.size(), 2);
        QCOMPARE(view.metrics[0].label, QStringLiteral("Позиций"));
        QCOMPARE(view.metrics[0].value, QStringLiteral("4"));
        QCOMPARE(view.metrics[1].label, QStringLiteral("Заканчиваются"));
        QCOMPARE(view.metrics[1].value, QStringLiteral("2"));
        QCOMPARE(view.actions.size(), 1);
        QCOMPARE(view.actions[0].label, QStringLiteral("Добавить позицию"));
        QCOMPARE(view.actions[0].icon, QStringLiteral("addBox"));
        view.actions[0].onPressed();
        QCOMPARE(added, 1);
        QCOMPARE(view.rows.size(), 4);
        // The text entry keeps its row, so rows and catalog entries share their indexes, but it
        // has no tap handler. The loop below therefore leaves out row 1.
        QVERIFY(!view.rows[1].onTap);
        QCOMPARE(view.rows[1].title, QStringLiteral("Складская позиция"));
        for (int row : {0, 2, 3})
            view.rows[row].onTap();
        const json::Array catalog = snapshot[u"catalog"].toArray();
        QCOMPARE(tapped.size(), 3);
        // Three taps were recorded for rows 0, 2 and 3, so from the second one on the index in the
        // list is one behind the catalog.
        QCOMPARE(tapped[0], catalog[0]);
        QCOMPARE(tapped[1], catalog[2]);
        QCOMPARE(tapped[2], catalog[3]);

        // A catalog that is an object and not an array is treated as empty: its key "a" is not
        // counted as an entry.
        const SectionView empty = stock::stockSection(
            Workspace::fromJson(json::Object{{u"snapshot", parsed(R"({"orders":[],"catalog":{"a":1}})")},
                                             {u"version", 1},
                                             {u"readOnly", false}}),
            {}, {});
        QCOMPARE(empty.metrics[0].value, QStringLiteral("0"));
        QVERIFY(empty.rows.isEmpty());
        // The action is still listed when no callback is given, only without a handler, so a
        // caller has to test onPressed before calling it.
        QVERIFY(!empty.actions[0].onPressed);
    }
};

// Supplies main(), which runs the slots of the class. The .moc include after it is needed because
// a class with Q_OBJECT is declared in a .cpp file, and its generated code has to be compiled
// together with it.
QTEST_MAIN(TestStockRules)
#include "tst_stock_rules.moc"
