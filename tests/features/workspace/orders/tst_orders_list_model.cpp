// The dashboard's list model: a new workspace changes it row by row, matched by order id, so a
// view keeps its place; anything it cannot express that way resets it.

#include "domain/order_record.h"
#include "features/workspace/orders/orders_list_model.h"
#include "order_rows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Drops the first six characters of each id, so ordersOf has to give ids a prefix of that length
// for the rest to equal the part before the colon.
QStringList idsOf(const OrdersListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), OrdersListModel::IdRole).toString().mid(6);
    return ids;
}

} // namespace

class TestOrdersListModel : public QObject {
    Q_OBJECT

private slots:
    void updatesByRows_data()
    {
        // Each order is written as "id:device": the id decides which rows correspond, and a
        // different device makes a kept order count as edited.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("changed");
        const QStringList abc{"a:x", "b:x", "c:x"};
        QTest::newRow("same orders") << abc << abc << false << 0 << 0 << 0;
        QTest::newRow("new order in front")
            << abc << QStringList{"n:x", "a:x", "b:x", "c:x"} << false << 1 << 0 << 0;
        QTest::newRow("two new at both ends")
            << abc << QStringList{"n:x", "a:x", "b:x", "c:x", "m:x"} << false << 2 << 0 << 0;
        QTest::newRow("one edited") << abc << QStringList{"a:x", "b:y", "c:x"} << false << 0 << 0 << 1;
        // A different id in the same position is one removal and one insertion, not a change.
        QTest::newRow("one gone, one new in its place")
            << abc << QStringList{"a:x", "n:x", "c:x"} << false << 1 << 1 << 0;
        QTest::newRow("all gone") << abc << QStringList{} << false << 0 << 3 << 0;
        QTest::newRow("from nothing") << QStringList{} << abc << false << 3 << 0 << 0;
        // Kept orders must stay in the same relative order; a swap is answered with a reset, not
        // with row moves.
        QTest::newRow("kept orders swapped")
            << abc << QStringList{"b:x", "a:x", "c:x"} << true << 0 << 0 << 0;
        QTest::newRow("repeated id") << abc << QStringList{"a:x", "a:y", "c:x"} << true << 0 << 0 << 0;
        QTest::newRow("repeated id before") << QStringList{"a:x", "b:x", "a:x"} << abc << true << 0 << 0 << 0;
        // Here b and e go, n, m and o arrive, and c and d are edited, which gives 3 inserted, 2
        // removed and 2 changed.
        QTest::newRow("runs of every kind")
            << QStringList{"a:x", "b:x", "c:x", "d:x", "e:x", "f:x"}
            << QStringList{"n:x", "a:x", "c:y", "d:y", "m:x", "o:x", "f:x"} << false << 3 << 2 << 2;
    }
    void updatesByRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, reset);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, changed);
        OrdersListModel model;
        // Checks the model's consistency as it signals changes, and reports a violation as a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const Instant now = currentInstant();
        // The first load happens before the spies exist, so its signals are not counted.
        model.setOrders(ordersOf(before), now);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        const QList<Order> next = ordersOf(after);
        model.updateOrders(next, now);

        QStringList expectedIds;
        for (const QString &text : after)
            expectedIds << text.section(u':', 0, 0);
        QCOMPARE(idsOf(model), expectedIds);
        // Indexing after[row] is within bounds because the id comparison above has already ended
        // the test if the lengths differ.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.data(model.index(row), OrdersListModel::DeviceRole).toString(),
                     after[row].section(u':', 1, 1));
        QCOMPARE(resets.count(), reset ? 1 : 0);
        // A reset replaces per-row signals, so the three counts in such rows of the table are not
        // checked.
        if (reset)
            return;
        int insertedRows = 0;
        // The signal carries parent, first and last, both ends inclusive: rows 0 to 2 give 2 - 0 +
        // 1 = 3. Summing rows, not signals, leaves the model free to group them into runs.
        for (const auto &signal : inserts)
            insertedRows += signal[2].toInt() - signal[1].toInt() + 1;
        int removedRows = 0;
        for (const auto &signal : removals)
            removedRows += signal[2].toInt() - signal[1].toInt() + 1;
        QCOMPARE(insertedRows, inserted);
        QCOMPARE(removedRows, removed);
        // Changed records each report their row; the clock's refresh reports the overdue role only.
        int changedRows = 0;
        for (const auto &signal : changes) {
            // Argument 2 is the list of changed roles. Only a list holding just the overdue role
            // is skipped; an empty list, which in Qt means all roles, still counts.
            if (signal[2].value<QList<int>>() != QList<int>{OrdersListModel::OverdueRole})
                changedRows += signal[1].toModelIndex().row() - signal[0].toModelIndex().row() + 1;
        }
        QCOMPARE(changedRows, changed);
    }
};

QTEST_MAIN(TestOrdersListModel)
#include "tst_orders_list_model.moc"
