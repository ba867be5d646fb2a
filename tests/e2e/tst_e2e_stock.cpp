// Add a stock item, receive and write off through the real app root against the real server,
// then reload: the row shows the quantity left and the server holds the item and both movements.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using e2e::findItem;
using e2e::type;

using e2e::inputOf;
using e2e::retype;

// Adds a stock item with quantity 5, receives 7 and writes off 3, then reloads and expects 9 on
// the row and on the server. The new item is expected at the top, so row 0 and catalog element 0
// both mean it throughout. Each movement starts only after the previous one has shown its effect,
// as both go through the same dialog and raise the same notice. The counts taken at the start keep
// the final checks independent of what the seed contains.
class TestE2eStock : public QObject {
    Q_OBJECT

private slots:
    void addReceiveWriteOffReload()
    {
        const QString email = QStringLiteral("stock@e2e.example");
        const QString password = QStringLiteral("correct horse 4");
        e2e::Journey journey;
        const QString opened = journey.open(email, password, 3);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QQuickWindow *window = journey.root.window.data();
        OrdersPageState *controller = journey.root.controller;
        controller->setSection(QStringLiteral("Склад"));
        const auto rowAt = [window](int index) {
            return e2e::sectionRowAt(window, index);
        };
        // The two counts below read the workspace, so it must have loaded first.
        QTRY_VERIFY(controller->hasWorkspace());
        const qsizetype itemsBefore = controller->workspace()->snapshot()[u"catalog"].toArray().size();
        const qsizetype movementsBefore =
            controller->workspace()->snapshot()[u"stockMovements"].toArray().size();
        // Counts the notice instead of just finding it: both movements raise the same text, and
        // only a count of 2 proves that the second was saved. The text is Cyrillic in a plain char
        // literal, hence fromUtf8.
        const auto notified = [&](const char *notice) {
            return controller->notices()->history().count(QString::fromUtf8(notice));
        };

        // Add: the action, the name and the quantity typed, Enter.
        QList<QQuickItem *> actions;
        // The list is fetched again on each retry, until the stock section shows its single
        // action.
        QTRY_VERIFY(
            (actions = e2e::visibleItems(window->contentItem(), QStringLiteral("sectionAction"))).size() ==
            1);
        QCOMPARE(actions.first()->property("text").toString(), QStringLiteral("Добавить позицию"));
        e2e::clickCentre(window, actions.first());
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findItem(window, QStringLiteral("nameField"))) &&
                    inputOf(name)->hasActiveFocus());
        type(window, QStringLiteral("Display 13"));
        retype(window, findItem(window, QStringLiteral("quantityField")), QStringLiteral("5"));
        // The cost is typed with a decimal comma and ends up in kopecks: 1200,50 becomes 120050,
        // as checked on the server below.
        retype(window, findItem(window, QStringLiteral("costField")), QStringLiteral("1200,50"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(notified("Позиция добавлена на склад") == 1, 20000);
        QTRY_VERIFY(!findItem(window, QStringLiteral("nameField")));
        // The typed quantity becomes the opening balance, with nothing reserved. Waiting for it
        // also makes sure that row 0 is the new item before it is clicked.
        QTRY_VERIFY(rowAt(0) && rowAt(0)->property("subtitle").toString() == u"Остаток: 5 · резерв: 0");

        // Receive 7, then write off 3 (the kind chosen with the arrow key), each with Enter.
        const auto move = [&](int downs, const QString &amount, const QString &reason) {
            e2e::clickCentre(window, rowAt(0));
            QQuickItem *kind = nullptr;
            QTRY_VERIFY((kind = findItem(window, QStringLiteral("kindField"))) && kind->hasActiveFocus());
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(window, Qt::Key_Down);
            retype(window, findItem(window, QStringLiteral("reasonField")), reason);
            retype(window, findItem(window, QStringLiteral("amountField")), amount);
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY(!findItem(window, QStringLiteral("kindField")));
        };
        move(0, QStringLiteral("7"), QStringLiteral("Supply"));
        QTRY_VERIFY_WITH_TIMEOUT(notified("Складское движение сохранено") == 1, 20000);
        // 5 + 7 = 12. The amount is typed as a positive number for both kinds, and the kind
        // decides the sign.
        QTRY_VERIFY(rowAt(0)->property("subtitle").toString() == u"Остаток: 12 · резерв: 0");
        move(1, QStringLiteral("3"), QStringLiteral("Broken"));
        QTRY_VERIFY_WITH_TIMEOUT(notified("Складское движение сохранено") == 2, 20000);

        // Reload with the keyboard: the quantity holds.
        QTest::keyClick(window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->loading(), 20000);
        // 12 - 3 = 9, now read from the reloaded workspace.
        QTRY_VERIFY(rowAt(0) && rowAt(0)->property("subtitle").toString() == u"Остаток: 9 · резерв: 0");
        QCOMPARE(rowAt(0)->property("title").toString(), QStringLiteral("Display 13"));

        const auto stored = run(journey.reader->loadWorkspace());
        QVERIFY2(stored.ok(), qPrintable(stored.describe()));
        const json::Object snapshot = stored.value->snapshot();
        const json::Array catalog = snapshot[u"catalog"].toArray();
        QCOMPARE(catalog.size(), itemsBefore + 1);
        const json::Object item = catalog[0].toObject();
        QCOMPARE(item[u"quantity"], json::Value(9));
        QCOMPARE(item[u"reserved"], json::Value(0));
        QCOMPARE(item[u"costKopecks"], json::Value(120050));
        const json::Array movements = snapshot[u"stockMovements"].toArray();
        // Two more, not three: the opening quantity of 5 is not recorded as a movement.
        QCOMPARE(movements.size(), movementsBefore + 2);
        // Movements are stored newest first, so the write-off is at 0 and the receipt at 1. The
        // amount typed as 3 is held as a delta of -3.
        QCOMPARE(movements[0].toObject()[u"kind"], json::Value(u"writeoff"));
        QCOMPARE(movements[0].toObject()[u"quantityDelta"], json::Value(-3));
        QCOMPARE(movements[0].toObject()[u"reason"], json::Value(u"Broken"));
        QCOMPARE(movements[1].toObject()[u"kind"], json::Value(u"receipt"));
        // The balance right after the receipt, 5 + 7, which the later write-off must leave
        // unchanged.
        QCOMPARE(movements[1].toObject()[u"quantityAfter"], json::Value(12));
        // Ties the movement to the new item by its id, not merely by its place in the list.
        QCOMPARE(movements[1].toObject()[u"itemId"], item[u"id"]);
    }
};

QTEST_MAIN(TestE2eStock)
#include "tst_e2e_stock.moc"
