// The orders CSV: the reader's state machine, the export format and its round trip, and what
// import builds from each row, from tables of texts.

#include "domain/identifiers.h"
#include "domain/order_record.h"
#include "features/workspace/orders/orders_csv.h"

#include <QtTest>

#include <limits>

namespace {

// The seven column names in the order the export writes them, with no line break at the end.
// exportFormat pins this exact text, and the import tables put it before their rows, so a changed
// name or order shows up in both directions.
const QString header = QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма");

// Goes through buildOrderRecord and Order::fromJson, so the tests work on an order read from a
// built record rather than one assembled by hand. The default 150050 kopecks export as 1500.50.
Order order(qint64 number, const QString &malfunction = QStringLiteral("Экран"), qint64 kopecks = 150050)
{
    NewOrderRecord input;
    input.moment = *parseIsoDateTime(u"2025-03-05T10:15:00Z");
    // All these orders share one moment, so the number is what keeps their suffixes apart.
    input.idSuffix = QString::number(number);
    input.number = number;
    input.status = QStringLiteral("in_progress");
    input.clientName = QStringLiteral("Анна");
    input.clientPhone = QStringLiteral("+7 900 000-00-00");
    input.device = QStringLiteral("iPhone");
    input.malfunction = malfunction;
    input.agreedAmountKopecks = kopecks;
    return Order::fromJson(buildOrderRecord(input));
}

// The numbers given here are the ones already taken in the workspace; an empty list stands for an
// empty workspace.
orders::CsvImportContext context(const QList<qint64> &numbers)
{
    orders::CsvImportContext result;
    for (qint64 number : numbers)
        result.existing << order(number);
    // The six fractional digits matter: recordAsWritten expects them inside the record's id.
    result.moment = *parseIsoDateTime(u"2025-03-05T10:15:00.123456Z");
    result.manager = QStringLiteral("Иван Петров");
    result.location = QStringLiteral("Мастерская");
    return result;
}

// "number/status/kopecks" per imported record, or the message that stopped the import.
QString summary(const orders::CsvImportResult &result)
{
    // A failed import is reduced to its message, so a table row that expects a message says
    // nothing about the rows read before the failure.
    if (!result.error.isEmpty())
        return result.error;
    QStringList parts;
    for (const json::Object &record : result.records)
        parts << QStringLiteral("%1/%2/%3")
                     .arg(record[u"number"].toInt())
                     .arg(record[u"status"].toString())
                     .arg(record[u"agreedAmountKopecks"].toInt());
    return parts.join(u' ');
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per table row. The column names there must match
// the QFETCH names.
class TestOrdersCsv : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<bool>("unclosed");
        using Records = QList<QStringList>;
        QTest::newRow("CR LF and LF end records")
            << "a,b\r\nc,d\ne" << Records{{"a", "b"}, {"c", "d"}, {"e"}} << false;
        QTest::newRow("a final line break adds nothing") << "a,b\r\n" << Records{{"a", "b"}} << false;
        // The empty line stays a record of its own, which lets import skip it and still count it
        // in row numbers.
        QTest::newRow("an empty line is one empty field") << "a\n\nb" << Records{{"a"}, {""}, {"b"}} << false;
        QTest::newRow("empty fields") << ",a," << Records{{"", "a", ""}} << false;
        // A quote in the middle of a field switches quoting on: in a"b,c"d the comma falls between
        // the quotes, so it is text and the whole is the single field ab,cd.
        QTest::newRow("quotes open anywhere") << "a\"b,c\"d" << Records{{"ab,cd"}} << false;
        QTest::newRow("doubled quote") << "\"x\"\"y\",z" << Records{{"x\"y", "z"}} << false;
        QTest::newRow("line break in quotes") << "\"a\r\nb\",c" << Records{{"a\r\nb", "c"}} << false;
        QTest::newRow("lone CR outside quotes is dropped") << "a\rb,c" << Records{{"ab", "c"}} << false;
        QTest::newRow("lone CR inside quotes is kept") << "\"a\rb\",c" << Records{{"a\rb", "c"}} << false;
        // Empty text succeeds with no records at all, which differs both from one empty field and
        // from the missing value that an unclosed quote gives.
        QTest::newRow("nothing") << "" << Records{} << false;
        // One open quote rejects the whole text, including the field a that was already complete.
        // The records column is not compared for this row.
        QTest::newRow("unclosed quote") << "a,\"b\nc" << Records{} << true;
        // The text ends right after the closing quote, so the end of the text has to finish both
        // the field and the record.
        QTest::newRow("a quote closed at the very end") << "\"a\"" << Records{{"a"}} << false;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(bool, unclosed);
        const std::optional<QList<QStringList>> parsed = orders::parseCsv(text);
        // The presence check comes first, and a failed QCOMPARE leaves the function, so the value
        // is compared only when there is one.
        QCOMPARE(!parsed.has_value(), unclosed);
        if (parsed)
            QCOMPARE(*parsed, records);
    }

    void exportFormat()
    {
        const QString text =
            orders::exportOrdersCsv({order(12, QStringLiteral("Экран, \"стекло\"\nи корпус"), 150050),
                                     order(7, QStringLiteral("Не включается"), 0)});
        // CR LF stands between records and none follows the last one, while the LF inside the
        // malfunction is kept as it is within quotes. Amounts always show two decimals after a
        // point, so 0 becomes 0.00 and no amount needs quoting for a decimal comma.
        QCOMPARE(text, header + QStringLiteral(
                                    "\r\n12,in_progress,Анна,+7 900 000-00-00,iPhone,"
                                    "\"Экран, \"\"стекло\"\"\nи корпус\",1500.50"
                                    "\r\n7,in_progress,Анна,+7 900 000-00-00,iPhone,Не включается,0.00"));
        QCOMPARE(orders::escapeCsv(u"plain text "), QStringLiteral("plain text "));
        // A lone CR has to force quotes, because the reader drops a CR that stands outside them
        // and the round trip would lose it.
        QCOMPARE(orders::escapeCsv(u"a\rb"), QStringLiteral("\"a\rb\""));
        QCOMPARE(orders::exportNotice(5), QStringLiteral("CSV с 5 заказами скопирован в буфер"));
        QCOMPARE(orders::exportOrdersCsv({}), header);
    }

    // The count before "заказом"/"заказами" takes its form: one order, and 21, read in the singular.
    void exportNoticeForms_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("notice");
        QTest::newRow("1") << qsizetype(1) << QStringLiteral("CSV с 1 заказом скопирован в буфер");
        QTest::newRow("2") << qsizetype(2) << QStringLiteral("CSV с 2 заказами скопирован в буфер");
        // 11 and 111 end in 1 but take the plural, so the last digit alone cannot choose the form;
        // 21 below ends in 1 as well and takes the singular.
        QTest::newRow("11") << qsizetype(11) << QStringLiteral("CSV с 11 заказами скопирован в буфер");
        QTest::newRow("21") << qsizetype(21) << QStringLiteral("CSV с 21 заказом скопирован в буфер");
        QTest::newRow("111") << qsizetype(111) << QStringLiteral("CSV с 111 заказами скопирован в буфер");
    }
    void exportNoticeForms()
    {
        QFETCH(qsizetype, count);
        QFETCH(QString, notice);
        QCOMPARE(orders::exportNotice(count), notice);
    }

    // An export read back into an empty workspace gives the same orders.
    void roundTrip()
    {
        // The first text holds each character that needs quoting: comma, quote, CR LF and a lone
        // CR. The amounts travel as 0.99 and 1234567.89 and must come back to the exact kopeck.
        const QList<Order> exported{order(3, QStringLiteral("a,b \"c\"\r\nd\re"), 99),
                                    order(9, QStringLiteral("  Экран  "), 123456789)};
        const orders::CsvImportResult result =
            orders::importOrdersCsv(orders::exportOrdersCsv(exported), context({}));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // Guards the indexing in the loop below.
        QCOMPARE(result.records.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const Order back = Order::fromJson(result.records[i]);
            QCOMPARE(back.number(), exported[i].number());
            QCOMPARE(back.status(), exported[i].status());
            // Import trims its cells, so the spaces around the second malfunction are the one
            // difference the round trip allows.
            QCOMPARE(back.malfunction(), exported[i].malfunction().trimmed());
            QCOMPARE(back.agreedAmountKopecks(), exported[i].agreedAmountKopecks());
        }
        // The same export into the workspace it came from adds nothing.
        QVERIFY(
            orders::importOrdersCsv(orders::exportOrdersCsv(exported), context({3, 9})).records.isEmpty());
    }

    void import_data()
    {
        QTest::addColumn<QList<qint64>>("existing");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("expected");
        const QString row = QStringLiteral(",Анна,+79001234567,iPhone,Экран,");
        // Builds one row around the fixed middle cells: line("20", "1") gives
        // 20,new,Анна,+79001234567,iPhone,Экран,1. An amount containing a comma must bring its own
        // quotes.
        const auto line = [&row](const QString &number, const QString &amount,
                                 const QString &status = "new") {
            return number + u',' + status + row + amount;
        };
        const QList<qint64> ten{10};
        QTest::newRow("empty number cells take the next numbers")
            << ten << line("", "10") + "\n" + line("", "10") << "11/new/1000 12/new/1000";
        // Numbers taken by earlier rows of the same import count too: 50 moves the next free
        // number from 11 to 51.
        QTest::newRow("50 then an empty cell gives 51")
            << ten << line("50", "") + "\n" + line("", "") << "50/new/0 51/new/0";
        // A repeated number is passed over without an error, and the first row wins: the amount is
        // 100 kopecks, not 200.
        QTest::newRow("the second of two equal numbers is skipped")
            << ten << line("20", "1") + "\n" + line("20", "2") << "20/new/100";
        QTest::newRow("a taken number is skipped")
            << ten << line("10", "1") + "\n" + line("11", "1") << "11/new/100";
        QTest::newRow("first order of an empty workspace") << QList<qint64>{} << line("", "") << "1/new/0";
        // Only status codes are recognised. The label Готов falls back to new, while ready is
        // kept.
        QTest::newRow("a label is not a code")
            << ten << line("", "", "Готов") + "\n" + line("", "", "ready") << "11/new/0 12/ready/0";
        // The space is dropped as grouping and the comma read as the decimal mark, so 1 500,50
        // becomes 150050 kopecks.
        QTest::newRow("grouped amount with a comma") << ten << line("", "\"1 500,50\"") << "11/new/150050";
        QTest::newRow("amount with a point") << ten << line("", "1500.00") << "11/new/150000";
        QTest::newRow("amount with a currency sign counts as 0") << ten << line("", "100 ₽") << "11/new/0";
        // Many number parsers accept inf as infinity; here it has to count as unreadable text and
        // give 0, not an error.
        QTest::newRow("a word as amount counts as 0") << ten << line("", "inf") << "11/new/0";
        // Unlike unreadable text, a negative amount stops the import. Rows are counted from 1 with
        // the header as row 1, so the second order is row 3.
        QTest::newRow("negative amount")
            << ten << line("", "1") + "\n" + line("", "-5") << "Строка 3: некорректная сумма";
        QTest::newRow("amount beyond a double") << ten << line("", "1e400") << "Строка 2: некорректная сумма";
        // 1e30 fits a double, but as kopecks it is 1e32, far above the 64-bit limit of about
        // 9.2e18, so the range has to be checked before the conversion to an integer.
        QTest::newRow("kopecks past 64 bits") << ten << line("", "1e30") << "Строка 2: некорректная сумма";
        QTest::newRow("number below 1 is the next number")
            << ten << line("0", "") + "\n" + line("-3", "") << "11/new/0 12/new/0";
        // Digits too large for 64 bits are an error, whereas 0 and -3 above are treated like an
        // empty cell.
        QTest::newRow("number that does not fit")
            << ten << line("99999999999999999999", "") << "Строка 2: некорректный номер";
        // The value itself fits in 64 bits but is still refused, since adding 1 to it for the next
        // number would overflow.
        QTest::newRow("the largest number leaves no next one")
            << ten << line(QString::number(std::numeric_limits<qint64>::max()), "")
            << "Строка 2: некорректный номер";
        QTest::newRow("no next number after the largest") << QList<qint64>{std::numeric_limits<qint64>::max()}
                                                          << line("", "") << "Строка 2: некорректный номер";
        QTest::newRow("a missing cell reads as empty")
            << ten << QStringLiteral("5,new,Анна,+79001234567,iPhone,Экран") << "5/new/0";
        QTest::newRow("a blank line is skipped but counted")
            << ten << line("", "") + "\n\n , ,\n" + QStringLiteral(",new,А,+79001234567,iPhone,Экран,")
            << "Строка 5: заполните обязательные поля";
        // The phone 12345 is too short and is reported like an unfilled field. The valid rows
        // before and after it do not appear in the result.
        QTest::newRow("the first failing row stops everything")
            << ten
            << line("", "") + "\n" + QStringLiteral(",new,Анна,12345,iPhone,Экран,") + "\n" + line("", "")
            << "Строка 3: заполните обязательные поля";
        // The text is rejected before any row is looked at, so the message carries no row number.
        QTest::newRow("unclosed quote") << ten << line("", "") + "\n\"x"
                                        << "Незакрытая кавычка в CSV";
    }
    void import()
    {
        QFETCH(QList<qint64>, existing);
        QFETCH(QString, rows);
        QFETCH(QString, expected);
        QCOMPARE(summary(orders::importOrdersCsv(header + "\n" + rows, context(existing))), expected);
    }

    void headers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString row = QStringLiteral("\n7,ready,Анна,+79001234567,iPhone,Экран,1");
        // Header names are matched after trimming and without regard to case.
        QTest::newRow("English aliases in mixed case with spaces")
            << " NUMBER ,Status, Client,PHONE,device ,Malfunction,amount" + row << "7/ready/100";
        QTest::newRow("any order, other columns ignored")
            << QStringLiteral("Сумма,x,Неисправность,Устройство,Телефон,Клиент,Статус,Номер\n1,?,Экран,"
                              "iPhone,+79001234567,Анна,ready,7")
            << "7/ready/100";
        // The second Сумма column holds 999; reading it would give 99900 kopecks instead of 100.
        QTest::newRow("the first column of a name is used")
            << QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма,Сумма") + row +
                   ",999"
            << "7/ready/100";
        // The alias column comes first and holds 1, yet the order gets 7, so the Russian name wins
        // wherever it stands.
        QTest::newRow("the Russian name before the alias")
            << QStringLiteral("number,Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма\n1,7,ready,"
                              "Анна,+79001234567,iPhone,Экран,1")
            << "7/ready/100";
        QTest::newRow("no amount column")
            << QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность") + row
            << "Не найдена колонка «сумма»";
        // Status, phone, malfunction and amount are all missing; the message names the one that
        // comes first in the export's column order.
        QTest::newRow("the first missing column is named")
            << QStringLiteral("Номер,Клиент,Устройство") + row << "Не найдена колонка «статус»";
        QTest::newRow("only a header") << header + "\r\n"
                                       << "Нет строк с заказами";
        // Empty text has no columns either, but the lack of rows is what gets reported.
        QTest::newRow("nothing") << ""
                                 << "Нет строк с заказами";
    }
    void headers()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(summary(orders::importOrdersCsv(text, context({}))), expected);
    }

    // Each row becomes the record as the one builder writes it, with the import's values.
    void recordAsWritten()
    {
        // Kept in a variable because the expected record below must use the same moment as the
        // import.
        const orders::CsvImportContext at = context({});
        const orders::CsvImportResult result = orders::importOrdersCsv(
            header +
                QStringLiteral("\n\n4,waiting_parts, Анна , +79001234567 ,iPhone 15,  Экран ,\"1 200,5\""),
            at);
        QCOMPARE(result.records.size(), 1);
        NewOrderRecord input;
        input.moment = at.moment;
        input.idSuffix = csvIdStamp(at.moment, 2);
        input.number = 4;
        input.status = QStringLiteral("waiting_parts");
        input.clientName = QStringLiteral("Анна");
        input.clientPhone = QStringLiteral("+79001234567");
        input.device = QStringLiteral("iPhone 15");
        input.malfunction = QStringLiteral("Экран");
        input.agreedAmountKopecks = 120050;
        input.manager = QStringLiteral("Иван Петров");
        input.location = QStringLiteral("Мастерская");
        input.source = QStringLiteral("Импорт CSV");
        // Comparing the serialized text covers the whole record at once, including the trimmed
        // cells and the 120050 kopecks read from 1 200,5.
        QCOMPARE(json::serialize(result.records[0]), json::serialize(buildOrderRecord(input)));
        // The expected record above gets its suffix from csvIdStamp, so only this literal pins the
        // format: microseconds since the epoch, 1741169700 seconds followed by 123456, then the
        // row's place.
        QCOMPARE(result.records[0][u"id"].toString(), QStringLiteral("order-1741169700123456-2"));
        QCOMPARE(orders::importNotice(3), QStringLiteral("Импортировано заказов: 3"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, after the class.
QTEST_MAIN(TestOrdersCsv)
#include "tst_orders_csv.moc"
