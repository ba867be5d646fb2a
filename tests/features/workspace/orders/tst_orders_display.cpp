/*
 * Checks how orders are turned into money, date and status texts and colours, and which orders a
 * filter lets through. A test sets a few OrderFields, makeOrder writes them into a JSON record and
 * Order::fromJson parses it. Moments are fixed through at(), so no result here hangs on the real
 * clock. Table-driven tests come in pairs: the slot ending in _data fills the rows and its partner
 * runs once per row. The filter and search tests compare through numbersOf, which keeps list
 * order, so they check the sequence of the results as well as the matches.
 */
#include "domain/order.h"
#include "features/workspace/orders/orders_display.h"
#include "features/workspace/orders/orders_filter.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Defaults describe a plain order with no deadline, nothing agreed and nothing paid. Expected
// results rest on them: the default phone holds no "12", which keeps order 5 out of that search,
// so changing a default can change which rows match.
struct OrderFields {
    qint64 number = 1;
    QString status = QStringLiteral("new");
    QString clientName = QStringLiteral("Иван Петров");
    QString clientPhone = QStringLiteral("+7 900 000-00-00");
    QString device = QStringLiteral("Samsung A50");
    QString serialNumber;
    QString malfunction = QStringLiteral("Не включается");
    json::Value deadlineAt;
    qint64 agreedAmountKopecks = 0;
    qint64 paidKopecks = 0;
};

Order makeOrder(const OrderFields &fields)
{
    // The id is derived from the number, so orders with different numbers also get different ids.
    const json::Object record{
        {u"id", QStringLiteral("order-%1").arg(fields.number)},
        {u"number", fields.number},
        {u"createdAt", u"2025-03-05T10:00:00.000Z"},
        {u"updatedAt", u"2025-03-05T10:00:00.000Z"},
        {u"status", fields.status},
        {u"deadlineAt", fields.deadlineAt},
        {u"client",
         json::Object{{u"id", u"client-1"}, {u"name", fields.clientName}, {u"phone", fields.clientPhone}}},
        {u"device", fields.device},
        {u"storageCapacity", u""},
        {u"serialNumber", fields.serialNumber},
        {u"malfunction", fields.malfunction},
        {u"agreedAmountKopecks", fields.agreedAmountKopecks},
        {u"paidKopecks", fields.paidKopecks},
        {u"manager", u""},
        {u"technician", u""},
        {u"location", u""},
        {u"items", json::Array()},
    };
    return Order::fromJson(record);
}

// The parse result is dereferenced without a check, so pass only valid ISO date-times.
Instant at(const char16_t *iso)
{
    return *parseIsoDateTime(QStringView(iso));
}

QList<qint64> numbersOf(const QList<Order> &orders)
{
    QList<qint64> numbers;
    for (const Order &order : orders)
        numbers << order.number();
    return numbers;
}

} // namespace

class TestOrdersDisplay : public QObject {
    Q_OBJECT

private slots:
    void formatMoney_data()
    {
        QTest::addColumn<qint64>("kopecks");
        QTest::addColumn<QString>("text");
        // Whole roubles drop the fraction, while any remainder is shown with two digits: 150050
        // kopecks is 1500 roubles and 50 kopecks, and 5 kopecks is padded to 0,05. The comparison
        // is exact, so the kind of space in the expected text matters too.
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 ₽");
        QTest::newRow("five kopecks") << qint64(5) << QStringLiteral("0,05 ₽");
        QTest::newRow("1,50") << qint64(150) << QStringLiteral("1,50 ₽");
        QTest::newRow("999") << qint64(99900) << QStringLiteral("999 ₽");
        QTest::newRow("1 000") << qint64(100000) << QStringLiteral("1 000 ₽");
        QTest::newRow("1 500") << qint64(150000) << QStringLiteral("1 500 ₽");
        QTest::newRow("1 500,50") << qint64(150050) << QStringLiteral("1 500,50 ₽");
        QTest::newRow("1 234 567,89") << qint64(123456789) << QStringLiteral("1 234 567,89 ₽");
    }
    void formatMoney()
    {
        QFETCH(qint64, kopecks);
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::formatMoney(kopecks), text);
    }

    void datesAndFallbacks()
    {
        // Noon UTC is the same calendar day in every zone the tests run in.
        QCOMPARE(orders::formatDate(at(u"2025-03-05T12:00:00Z")), QStringLiteral("05.03.2025"));
        // Padding sets a minimum width of two digits and cuts nothing off: 7 becomes 07, but 123
        // stays 123.
        QCOMPARE(orders::two(7), QStringLiteral("07"));
        QCOMPARE(orders::two(123), QStringLiteral("123"));
        // Text of spaces alone counts as missing. Text with content comes back untouched, outer
        // spaces included, as the next check shows.
        QCOMPARE(orders::fallback(u"  "), QStringLiteral("Не указан"));
        QCOMPARE(orders::fallback(u" Олег "), QStringLiteral(" Олег "));
        QCOMPARE(orders::statusLabel(u"waiting_parts"), QStringLiteral("Ждём запчасть"));
        // A status code without a label is shown as the code itself.
        QCOMPARE(orders::statusLabel(u"on_hold"), QStringLiteral("on_hold"));
    }

    void statusPalette()
    {
        // QColor built from a number ignores the alpha bits, so these six-digit values compare as
        // opaque colours.
        QCOMPARE(orders::statusPalette(u"ready", false).first, QColor(0xECFDF3));
        QCOMPARE(orders::statusPalette(u"ready", true).second, QColor(0x75E0A7));
        // Unknown codes take the last row.
        QCOMPARE(orders::statusPalette(u"on_hold", false), orders::statusPalette(u"cancelled", false));
        QCOMPARE(orders::statusPalette(u"on_hold", true).first, QColor(0x2D2934));
    }

    void overdue_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("overdue");
        // One minute before the 12:00 that overdue() passes as the current moment; the two must be
        // changed together.
        const QString minuteAgo = QStringLiteral("2025-03-05T11:59:00Z");
        QTest::newRow("in progress, a minute late") << "in_progress" << minuteAgo << true;
        // Ready, completed and cancelled orders are not overdue however late they are. An unknown
        // status such as on_hold gets no such exemption.
        QTest::newRow("ready, a minute late") << "ready" << minuteAgo << false;
        QTest::newRow("completed") << "completed" << minuteAgo << false;
        QTest::newRow("cancelled") << "cancelled" << minuteAgo << false;
        QTest::newRow("unknown status") << "on_hold" << minuteAgo << true;
        // The comparison is strict: a deadline equal to the current moment is not yet missed.
        QTest::newRow("deadline exactly now") << "new" << QStringLiteral("2025-03-05T12:00:00Z") << false;
        QTest::newRow("later the same day") << "new" << QStringLiteral("2025-03-05T18:00:00Z") << false;
        QTest::newRow("no deadline") << "new" << QString() << false;
    }
    void overdue()
    {
        QFETCH(QString, status);
        QFETCH(QString, deadline);
        QFETCH(bool, overdue);
        OrderFields fields;
        fields.status = status;
        // An empty deadline column becomes a null JSON value, not an empty string, so the last row
        // tests an order that has no deadline.
        fields.deadlineAt = deadline.isEmpty() ? json::Value() : json::Value(deadline);
        QCOMPARE(orders::isOverdue(makeOrder(fields), at(u"2025-03-05T12:00:00Z")), overdue);
    }

    // Paid means the payments reach the agreed amount: 1000 and 1500 of 1000 pass, 999 does not.
    void paid()
    {
        OrderFields fields;
        fields.agreedAmountKopecks = 1000;
        fields.paidKopecks = 1000;
        QVERIFY(orders::isPaid(makeOrder(fields)));
        fields.paidKopecks = 1500;
        QVERIFY(orders::isPaid(makeOrder(fields)));
        fields.paidKopecks = 999;
        QVERIFY(!orders::isPaid(makeOrder(fields)));
    }

    // The expected numbers refer to the five orders built in filter(), listed in the order they
    // are added there.
    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        // The quick filter travels as an int and filter() casts it back to the enum.
        QTest::addColumn<int>("quick");
        QTest::addColumn<QList<qint64>>("numbers");
        using orders::QuickFilter;
        QTest::newRow("everything") << QString() << QString() << int(QuickFilter::All)
                                    << QList<qint64>{12, 112, 3, 4, 5};
        // Orders 12 and 112 match by number, 3 by the 912 in its phone and 4 by its serial
        // SN-0012.
        QTest::newRow("12 in number, phone or serial")
            << "12" << QString() << int(QuickFilter::All) << QList<qint64>{12, 112, 3, 4};
        // The query is trimmed and compared without regard to case.
        QTest::newRow("upper-case name with spaces")
            << "  МАРИЯ " << QString() << int(QuickFilter::All) << QList<qint64>{5};
        // Words are not looked up separately: 112 and Мария belong to different orders, so nothing
        // matches.
        QTest::newRow("across fields")
            << "112 мария" << QString() << int(QuickFilter::All) << QList<qint64>{};
        // The number and the client name stand next to each other in the searched text with one
        // space between, so a query may span both.
        QTest::newRow("across fields joined by spaces")
            << "3 анна" << QString() << int(QuickFilter::All) << QList<qint64>{3};
        QTest::newRow("status ready") << QString() << "ready" << int(QuickFilter::All) << QList<qint64>{112};
        QTest::newRow("ready and overdue")
            << QString() << "ready" << int(QuickFilter::Overdue) << QList<qint64>{};
        // Order 112 has the same late deadline but is ready, and the other three have no deadline.
        QTest::newRow("overdue") << QString() << QString() << int(QuickFilter::Overdue) << QList<qint64>{12};
        QTest::newRow("active") << QString() << QString() << int(QuickFilter::Active)
                                << QList<qint64>{12, 3, 4, 5};
        // Order 12 still owes 5000 kopecks and 112 owes 4900. The others have nothing agreed, so
        // zero paid already covers them.
        QTest::newRow("unpaid") << QString() << QString() << int(QuickFilter::Unpaid)
                                << QList<qint64>{12, 112};
        QTest::newRow("nothing found")
            << "нет такого" << QString() << int(QuickFilter::All) << QList<qint64>{};
    }
    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(int, quick);
        QFETCH(QList<qint64>, numbers);

        const QString lateDeadline = QStringLiteral("2025-03-05T11:59:00Z");
        QList<Order> all;
        OrderFields a;
        a.number = 12;
        a.status = QStringLiteral("in_progress");
        a.deadlineAt = lateDeadline;
        a.agreedAmountKopecks = 5000;
        all << makeOrder(a);
        OrderFields b;
        b.number = 112;
        b.status = QStringLiteral("ready");
        b.deadlineAt = lateDeadline;
        b.agreedAmountKopecks = 5000;
        b.paidKopecks = 100;
        all << makeOrder(b);
        OrderFields c;
        c.number = 3;
        c.clientName = QStringLiteral("Анна");
        c.clientPhone = QStringLiteral("+7 912 000-00-00");
        all << makeOrder(c);
        OrderFields d;
        d.number = 4;
        d.serialNumber = QStringLiteral("SN-0012");
        all << makeOrder(d);
        OrderFields e;
        e.number = 5;
        e.clientName = QStringLiteral("Мария Сидорова");
        all << makeOrder(e);

        orders::OrderFilter filter;
        filter.searchText = search;
        // The status is set only when the row names one; otherwise the filter keeps its default,
        // which restricts nothing.
        if (!status.isEmpty())
            filter.status = status;
        filter.quick = static_cast<orders::QuickFilter>(quick);
        QCOMPARE(numbersOf(orders::filteredOrders(all, filter, at(u"2025-03-05T12:00:00Z"))), numbers);
    }

    // The search index keeps the text one byte per character where it can: whatever a text or a
    // query holds, it finds what searching the lower-cased text itself would.
    void searchMatchesTheLowerCasedText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::newRow("ё") << "ё" << QList<qint64>{1};
        QTest::newRow("upper-case Ё") << "ЁЛКИН" << QList<qint64>{1};
        QTest::newRow("one Latin letter") << "i" << QList<qint64>{1, 2, 3};
        // İ becomes two characters, i and the combining dot U+0307, so the lower-cased text is
        // longer than the original. The dot sits between i and n, which is why plain "inci" finds
        // nothing in the next row.
        QTest::newRow("İ lower-cases to i and a dot") << "i\u0307nci" << QList<qint64>{2};
        QTest::newRow("without the dot") << "inci" << QList<qint64>{};
        QTest::newRow("the Kelvin sign lower-cases to k") << "kelvin" << QList<qint64>{3};
        QTest::newRow("№ and a digit") << "№5" << QList<qint64>{2};
        QTest::newRow("guillemets") << "«разбит»" << QList<qint64>{2};
        QTest::newRow("a Latin-1 letter") << "ÑANDÚ" << QList<qint64>{2};
        // This character takes two UTF-16 units, a surrogate pair.
        QTest::newRow("outside the basic plane") << "📱" << QList<qint64>{2};
        // Order 1 ends with "аб" and the next order begins with its number 2. A match must not run
        // across the border between two orders.
        QTest::newRow("one text's end and the next one's start") << "аб2" << QList<qint64>{};
        QTest::newRow("one text's end") << "аб" << QList<qint64>{1};
        QTest::newRow("the next one's start") << "2 i" << QList<qint64>{2};
        QTest::newRow("a longer query") << "samsung a50" << QList<qint64>{3};
        QTest::newRow("at the very end") << "zebra" << QList<qint64>{999};
        QTest::newRow("a long query found nowhere") << "samsung a50 и ещё что-то" << QList<qint64>{};
        // The signs @ and [ lie just before A and just after Z, so a case conversion with a range
        // off by one would spoil them.
        QTest::newRow("upper-case Russian and Latin, blocks of eight")
            << "яблоко mac [m2] @дом" << QList<qint64>{4};
        QTest::newRow("after a block with Ѐ") << "ѐж" << QList<qint64>{4};
        // Џ is U+040F, directly before А at U+0410, and its lower-case form lies at a different
        // distance than that of the letters А..Я.
        QTest::newRow("Џ, outside А..Я") << "џорџ яблоков" << QList<qint64>{4};
    }
    void searchMatchesTheLowerCasedText()
    {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, numbers);
        QList<Order> all;
        OrderFields a;
        a.number = 1;
        a.clientName = QStringLiteral("Ёлкин Пётр");
        a.device = QStringLiteral("iPhone");
        a.malfunction = QStringLiteral("аб");
        all << makeOrder(a);
        OrderFields b;
        b.number = 2;
        b.clientName = QStringLiteral("İnci");
        b.device = QStringLiteral("Ñandú 📱");
        b.malfunction = QStringLiteral("Экран «разбит» №5 — срочно");
        all << makeOrder(b);
        OrderFields c;
        c.number = 3;
        c.clientName = QStringLiteral("\u212Aelvin");
        c.device = QStringLiteral("Samsung A50");
        all << makeOrder(c);
        OrderFields d;
        d.number = 4;
        d.clientName = QStringLiteral("ЏОРЏ ЯБЛОКОВ");
        d.device = QStringLiteral("ЯБЛОКО MAC [M2] @ДОМ ЀЖ");
        all << makeOrder(d);
        // Many orders, so that the text is searched in blocks as well as at its tail.
        for (qint64 number = 10; number < 400; ++number) {
            // The device is replaced because the default Samsung A50 would make each filler match
            // the "samsung a50" row. Numbers 10 to 399 stay clear of the orders under test.
            OrderFields filler;
            filler.number = number;
            filler.device = QStringLiteral("Xerox");
            all << makeOrder(filler);
        }
        OrderFields last;
        last.number = 999;
        last.device = QStringLiteral("Xerox");
        last.malfunction = QStringLiteral("Zebra");
        all << makeOrder(last);

        orders::OrderFilter filter;
        filter.searchText = search;
        // The reference answer: each order's text is lower-cased and searched directly, without
        // the index.
        QList<qint64> plain;
        const QString query = search.trimmed().toLower();
        for (const Order &order : all) {
            if (orders::searchTextOf(order).toLower().contains(query))
                plain << order.number();
        }
        const QList<qint64> found =
            numbersOf(orders::filteredOrders(all, filter, at(u"2025-03-05T12:00:00Z")));
        // The first comparison holds the result to the hand-written list, the second to the plain
        // search, so a wrong expectation in the table shows up as well.
        QCOMPARE(found, numbers);
        QCOMPARE(found, plain);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included
// below.
QTEST_MAIN(TestOrdersDisplay)
#include "tst_orders_display.moc"
