// Create a cashbox and record an income for an unpaid order through the real app root against the
// real server, then reload: the dashboard shows the order as paid and the cashbox holds the money.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "domain/money.h"
#include "e2e_support.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using e2e::findItem;
using e2e::type;

namespace {

QQuickItem *inputOf(QQuickWindow *window, const QString &field)
{
    return e2e::inputOf(findItem(window, field));
}

// A visible text of `root` or of anything under it equal to `text`.
bool showsText(QQuickItem *root, const QString &text)
{
    if (!root->isVisible())
        return false;
    if (root->property("text").toString() == text)
        return true;
    for (QQuickItem *child : root->childItems()) {
        if (showsText(child, text))
            return true;
    }
    return false;
}

} // namespace

class TestE2ePayments : public QObject {
    Q_OBJECT

private slots:
    void cashboxIncomeReload()
    {
        const QString email = QStringLiteral("cash@e2e.example");
        const QString password = QStringLiteral("correct horse 5");
        e2e::Journey journey;
        const QString opened = journey.open(email, password, 6);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QQuickWindow *window = journey.root.window.data();
        OrdersPageState *controller = journey.root.controller;

        // The first unpaid order in the page's order, which is also the payment dialog's.
        int position = -1;
        const QList<Order> orders = controller->workspace()->orders();
        for (int i = 0; i < orders.size() && position < 0; ++i) {
            if (orders[i].paidKopecks() < orders[i].agreedAmountKopecks())
                position = i;
        }
        QVERIFY2(position >= 0, "the seeded workspace has no unpaid order");
        const Order unpaid = orders[position];
        const qint64 due = unpaid.agreedAmountKopecks() - unpaid.paidKopecks();

        controller->setSection(QStringLiteral("Кассы и платежи"));
        const auto action = [&](const QString &label) -> QQuickItem * {
            for (QQuickItem *item :
                 e2e::visibleItems(window->contentItem(), QStringLiteral("sectionAction"))) {
                if (item->property("text").toString() == label)
                    return item;
            }
            return nullptr;
        };
        QTRY_VERIFY(action(QStringLiteral("Добавить кассу")));

        // The cashbox: a name and an opening balance of 10 roubles.
        e2e::clickCentre(window, action(QStringLiteral("Добавить кассу")));
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = inputOf(window, QStringLiteral("cashboxNameField"))) && name->hasActiveFocus());
        type(window, QStringLiteral(" E2E Kassa "));
        QTest::keyClick(window, Qt::Key_Tab);
        QMetaObject::invokeMethod(inputOf(window, QStringLiteral("cashboxBalanceField")), "selectAll");
        type(window, QStringLiteral("10"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(controller->notices()->history().contains(QStringLiteral("Касса создана")),
                                 20000);
        QTRY_VERIFY(!findItem(window, QStringLiteral("cashboxNameField")));

        // The payment: an income of what the order still owes, into the new cashbox (the first
        // offered), tied to the order by arrowing down its list.
        e2e::clickCentre(window, action(QStringLiteral("Новый платёж")));
        QQuickItem *direction = nullptr;
        QTRY_VERIFY((direction = findItem(window, QStringLiteral("directionField"))) &&
                    direction->hasActiveFocus());
        QCOMPARE(findItem(window, QStringLiteral("cashboxField"))->property("displayText").toString(),
                 QStringLiteral("E2E Kassa"));
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, kopecksToDecimalText(due));
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, QStringLiteral("Order payment"));
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *order = findItem(window, QStringLiteral("orderField"));
        QVERIFY(order->hasActiveFocus());
        for (int i = 0; i <= position; ++i)
            QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(order->property("displayText").toString(),
                 QStringLiteral("№%1: %2").arg(unpaid.number()).arg(unpaid.clientName()));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Платёж сохранён и отражён в кассе")),
            20000);
        QTRY_VERIFY(!findItem(window, QStringLiteral("orderField")));

        // Reload with the keyboard, then the dashboard: the order is paid.
        QTest::keyClick(window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->loading(), 20000);
        controller->setSection(QStringLiteral("Заказы"));
        const auto orderRow = [&]() -> QQuickItem * {
            for (QQuickItem *row :
                 e2e::visibleItems(window->contentItem(), QStringLiteral("orderRowFocus"))) {
                if (row->property("number").toLongLong() == unpaid.number())
                    return row;
            }
            return nullptr;
        };
        QTRY_VERIFY(orderRow());
        QVERIFY(orderRow()->property("paid").toBool());
        QVERIFY(showsText(orderRow(), QStringLiteral("Оплачен")));

        // The server holds the payment first, the moved balance and the raised paid amount.
        const auto stored = run(journey.reader->loadWorkspace());
        QVERIFY2(stored.ok(), qPrintable(stored.describe()));
        const json::Object snapshot = stored.value->snapshot();
        const json::Object payment = snapshot[u"payments"].toArray()[0].toObject();
        QCOMPARE(payment[u"amountKopecks"].toInt(), due);
        QCOMPARE(payment[u"direction"].toString(), QStringLiteral("income"));
        QCOMPARE(payment[u"cashbox"].toString(), QStringLiteral("E2E Kassa"));
        QCOMPARE(payment[u"orderNumber"].toInt(), unpaid.number());
        const json::Object cashbox = snapshot[u"cashboxes"].toArray()[0].toObject();
        QCOMPARE(cashbox[u"name"].toString(), QStringLiteral("E2E Kassa"));
        QCOMPARE(cashbox[u"balanceKopecks"].toInt(), 1000 + due);
        for (const Order &shown : stored.value->orders()) {
            if (shown.number() == unpaid.number()) {
                QCOMPARE(shown.paidKopecks(), unpaid.agreedAmountKopecks());
                QCOMPARE(shown.raw()[u"updatedAt"], payment[u"occurredAt"]);
            }
        }
    }
};

QTEST_MAIN(TestE2ePayments)
#include "tst_e2e_payments.moc"
