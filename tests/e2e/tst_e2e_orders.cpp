// Create an order and edit it through the real app root against the real server, then reload:
// both changes are on the server and on screen.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/orders/orders_page_state.h"
#include "main.h"
#include "server_process.h"
#include "workspace_generator.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using e2e::findItem;
using e2e::type;

namespace {

// The item of an open dialog's field that takes the keyboard.
QQuickItem *inputOf(QQuickWindow *window, const QString &field)
{
    // The field is looked up again on each call, so a QTRY_VERIFY around this can poll until the
    // dialog has built it.
    return e2e::inputOf(findItem(window, field));
}

} // namespace

// Drives one order through create, edit and reload with mouse clicks and key presses, then
// compares the result in the controller and on the server. The steps depend on each other: the
// number worked out before creation names the notices, the first row and the editor title expected
// later. Each server action is awaited through its notice, and the create dialog must be gone
// before the row under it is clicked. The last checks read the workspace through the journey's own
// reader, apart from the controller's state.
class TestE2eOrders : public QObject {
    Q_OBJECT

private slots:
    void createEditReload()
    {
        const QString email = QStringLiteral("desk@e2e.example");
        const QString password = QStringLiteral("correct horse 2");
        e2e::Journey journey;
        const QString opened = journey.open(email, password, 3);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QQuickWindow *window = journey.root.window.data();
        OrdersPageState *controller = journey.root.controller;
        QCOMPARE(controller->totalOrders(), 3);
        // One above the highest number seeded, whatever the order of the list: numbers 4, 6 and 5
        // would give 7. The new order is expected to get this number.
        qint64 next = 0;
        for (const Order &order : controller->workspace()->orders())
            next = std::max(next, order.number() + 1);

        // Create: the button, then the fields in Tab order.
        QQuickItem *newOrder = findItem(window, QStringLiteral("newOrderButton"));
        QVERIFY(newOrder);
        e2e::clickCentre(window, newOrder);
        QQuickItem *clientName = nullptr;
        // The assignment sits inside the condition so that each retry looks the field up again.
        // Focus is awaited too, because the typing below names no field and goes to whichever one
        // has the keyboard.
        QTRY_VERIFY((clientName = inputOf(window, QStringLiteral("clientNameField"))) &&
                    clientName->hasActiveFocus());
        type(window, QStringLiteral("Ivan Petrov"));
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, QStringLiteral("+7 900 555-00-11"));
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, QStringLiteral("Pixel 8"));
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, QStringLiteral("No power"));
        QTest::keyClick(window, Qt::Key_Tab);
        // This second Tab passes over a field without typing in it. No source is entered anywhere
        // in this dialog, so the one checked at the end is a default.
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, QStringLiteral("1500"));
        QTest::keyClick(window, Qt::Key_Return);
        const QString created = QStringLiteral("Заказ №%1 сохранён").arg(next);
        // The notice carries the order number, so another order's notice can't satisfy the wait.
        // It is looked for in the history, which doesn't require it to be still on screen.
        QTRY_VERIFY_WITH_TIMEOUT(controller->notices()->history().contains(created), 20000);
        QCOMPARE(controller->totalOrders(), 4);
        QVERIFY(!controller->saving());

        // Edit: the new order is the newest, so the first row.
        const auto rowAtTop = [&]() -> QQuickItem * {
            // Rows are matched by their index property, so the test doesn't rely on the order in
            // which visibleItems returns them.
            for (QQuickItem *row :
                 e2e::visibleItems(window->contentItem(), QStringLiteral("orderRowFocus"))) {
                if (row->property("index").toInt() == 0)
                    return row;
            }
            return nullptr;
        };
        // The new-order dialog is gone, not just closing, before the row is clicked.
        QTRY_VERIFY(rowAtTop() && !findItem(window, QStringLiteral("clientNameField")));
        QQuickItem *firstRow = rowAtTop();
        QCOMPARE(firstRow->property("number").toLongLong(), next);
        e2e::clickCentre(window, firstRow);
        QQuickItem *device = nullptr;
        QTRY_VERIFY((device = inputOf(window, QStringLiteral("deviceField"))) && device->isVisible());
        // A Qt Quick popup is a QObject but not an item, so it is reached through QObject parents
        // rather than parentItem(). The class is private to Qt, hence the check by name.
        QObject *editor = device;
        while (editor && !editor->inherits("QQuickPopup"))
            editor = editor->parent();
        QVERIFY(editor);
        QCOMPARE(editor->property("title").toString(), QStringLiteral("Заказ №%1").arg(next));
        // A popup's opened property turns true only after its enter transition has finished, so
        // focus is forced and text typed once the dialog has settled.
        QTRY_VERIFY(editor->property("opened").toBool());
        device->forceActiveFocus();
        // With the old device name selected, typing replaces it instead of adding to it.
        QMetaObject::invokeMethod(device, "selectAll");
        type(window, QStringLiteral("Pixel 9 Pro"));
        QTest::keyClick(window, Qt::Key_Return);
        const QString updated = QStringLiteral("Заказ №%1 обновлён").arg(next);
        QTRY_VERIFY_WITH_TIMEOUT(controller->notices()->history().contains(updated), 20000);

        // Reload with the keyboard: what the server holds comes back.
        QTest::keyClick(window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->loading(), 20000);
        QCOMPARE(controller->totalOrders(), 4);
        const Order &shown = controller->workspace()->orders().first();
        QCOMPARE(shown.number(), next);
        QCOMPARE(shown.clientName(), u"Ivan Petrov");
        QCOMPARE(shown.device(), u"Pixel 9 Pro");
        // The amount was typed in roubles and is held in kopecks: 1500 × 100 = 150000.
        QCOMPARE(shown.agreedAmountKopecks(), 150000);

        const auto stored = run(journey.reader->loadWorkspace());
        QVERIFY2(stored.ok(), qPrintable(stored.describe()));
        // Sign-up, the seed, the new order and the edit.
        QCOMPARE(stored.value->version(), 4);
        const json::Object record = stored.value->snapshot()[u"orders"].toArray()[0].toObject();
        QCOMPARE(record[u"number"].toInt(), next);
        // The edit touched only the device, so the malfunction checked next must still be the text
        // typed at creation.
        QCOMPARE(record[u"device"], json::Value(u"Pixel 9 Pro"));
        QCOMPARE(record[u"malfunction"], json::Value(u"No power"));
        QCOMPARE(record[u"source"], json::Value(u"Прямой заказ"));
    }
};

QTEST_MAIN(TestE2eOrders)
#include "tst_e2e_orders.moc"
