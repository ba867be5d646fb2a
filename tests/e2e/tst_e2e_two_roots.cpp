// Two real app roots against one crm_server: the owner and a manager who joined through an
// invitation, each signed in on a window of their own. The owner records a payment through the
// real "Новый платёж" dialog while the manager writes off stock through the real movement dialog,
// both typed key by key; the two saves go out together and both succeed without a word in either
// dialog. Then each screen shows the other's change by itself, through its periodic look at the
// server, without a reload.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <chrono>

using e2e::findItem;
using e2e::inputOf;
using e2e::type;

namespace {

const QString password = QStringLiteral("correct horse 8");

// One signed-in window and what its dialogs showed when an answer was not saved.
struct Screen {
    e2e::SignedInRoot root;
    QStringList refusals;

    QQuickWindow *window() const { return root.window.data(); }
    OrdersPageState *controller() const { return root.controller; }

    // Every refusal a dialog of this screen shows, from the host the page's dialogs go through.
    void watchDialogs()
    {
        QObject::connect(controller()->dialogs(), &DialogHost::settled,
                         [this](int, bool close, const QString &message) {
                             if (!close)
                                 refusals.append(message);
                         });
    }

    QObject *currentDialog() const
    {
        QObject *router = controller()->parent()->property("dialogRouter").value<QObject *>();
        return router ? router->property("current").value<QObject *>() : nullptr;
    }

    // The item named `name` of the dialog on screen; null when there is none.
    QQuickItem *dialogItem(const QString &name) const
    {
        QObject *dialog = currentDialog();
        if (!dialog)
            return nullptr;
        QQuickItem *popup = dialog->property("contentItem").value<QQuickItem *>();
        // The buttons sit in the footer, beside the content.
        QQuickItem *frame = popup ? popup->parentItem() : nullptr;
        const QList<QQuickItem *> found = frame ? e2e::visibleItems(frame, name) : QList<QQuickItem *>();
        return found.isEmpty() ? nullptr : found.first();
    }

    QQuickItem *action(const QString &label) const
    {
        for (QQuickItem *item : e2e::visibleItems(window()->contentItem(), QStringLiteral("sectionAction"))) {
            if (item->property("text").toString() == label)
                return item;
        }
        return nullptr;
    }

    QQuickItem *rowTitled(const QString &title) const
    {
        for (QQuickItem *row : e2e::visibleItems(window()->contentItem(), QStringLiteral("sectionRow"))) {
            if (row->property("title").toString() == title)
                return row;
        }
        return nullptr;
    }

    bool activate() const
    {
        window()->requestActivate();
        return QTest::qWaitForWindowActive(window());
    }
};

// The input of the dialog field `name`, when it has the keyboard.
bool focused(const Screen &screen, const QString &name)
{
    QQuickItem *input = inputOf(screen.dialogItem(name));
    return input && input->hasActiveFocus();
}

bool choiceFocused(const Screen &screen, const QString &name)
{
    QQuickItem *choice = screen.dialogItem(name);
    return choice && choice->hasActiveFocus();
}

} // namespace

class TestE2eTwoRoots : public QObject {
    Q_OBJECT

private slots:
    void paymentAndWriteOffAtOnce()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString ownerEmail = QStringLiteral("owner@two-roots.example");
        const QString managerEmail = QStringLiteral("manager@two-roots.example");

        Screen owner;
        const QString opened = e2e::openSeeded(owner.root, server.baseUrl(), ownerEmail, password, 6);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        CrmApi reader(server.baseUrl());
        QVERIFY(run(reader.signIn(ownerEmail, password)).ok());
        const QString joined = e2e::addMember(server, reader, managerEmail, QStringLiteral("manager"),
                                              QStringLiteral("Manager"), password);
        QVERIFY2(joined.isEmpty(), qPrintable(joined));

        Screen manager;
        manager.root.window.reset(e2e::showRoot(manager.root.engine, server.baseUrl()));
        QVERIFY(manager.window());
        QVERIFY(manager.activate());
        manager.root.controller = e2e::signIn(manager.window(), managerEmail, password);
        QVERIFY2(manager.controller(), "the manager's workspace never showed");
        QCOMPARE(manager.controller()->workspace()->snapshot(), owner.controller()->workspace()->snapshot());
        QCOMPARE(manager.controller()->workspace()->version(), owner.controller()->workspace()->version());
        owner.watchDialogs();
        manager.watchDialogs();

        // What they work on: the newest order, and an item with stock free to write off that the
        // manager's stock list shows.
        const Order order = owner.controller()->workspace()->orders().first();
        const qint64 paidBefore = order.paidKopecks();
        manager.controller()->setSection(QStringLiteral("Склад"));
        QTRY_VERIFY(e2e::sectionRowAt(manager.window(), 0));
        const json::Array catalog = manager.controller()->workspace()->snapshot()[u"catalog"].toArray();
        int itemIndex = -1;
        for (int i = 0; i < catalog.size() && itemIndex < 0; ++i) {
            const json::Object entry = catalog[i].toObject();
            if (entry[u"quantity"].toInt() - entry[u"reserved"].toInt() >= 1 &&
                e2e::sectionRowAt(manager.window(), i))
                itemIndex = i;
        }
        QVERIFY2(itemIndex >= 0, "no item on screen has stock to write off");
        const json::Object item = catalog[itemIndex].toObject();
        const QString itemName = item[u"name"].toString();
        const qint64 quantityBefore = item[u"quantity"].toInt();
        const QString stockAfter =
            QStringLiteral("Остаток: %1 · резерв: %2").arg(quantityBefore - 1).arg(item[u"reserved"].toInt());
        const QString basis = QStringLiteral("Two roots payment");

        // The owner's payment, typed up to the order and left open: an income of 250 into the
        // first cashbox, for the newest order.
        QVERIFY(owner.activate());
        owner.controller()->setSection(QStringLiteral("Кассы и платежи"));
        QTRY_VERIFY(owner.action(QStringLiteral("Новый платёж")));
        e2e::clickCentre(owner.window(), owner.action(QStringLiteral("Новый платёж")));
        QTRY_VERIFY(choiceFocused(owner, QStringLiteral("directionField")));
        QTest::keyClick(owner.window(), Qt::Key_Tab);
        QVERIFY(focused(owner, QStringLiteral("amountField")));
        type(owner.window(), QStringLiteral("250"));
        QTest::keyClick(owner.window(), Qt::Key_Tab);
        QVERIFY(choiceFocused(owner, QStringLiteral("cashboxField")));
        QTest::keyClick(owner.window(), Qt::Key_Tab);
        QVERIFY(choiceFocused(owner, QStringLiteral("methodField")));
        QTest::keyClick(owner.window(), Qt::Key_Tab);
        QVERIFY(focused(owner, QStringLiteral("basisField")));
        type(owner.window(), basis);
        QTest::keyClick(owner.window(), Qt::Key_Tab);
        QVERIFY(choiceFocused(owner, QStringLiteral("orderField")));
        QTest::keyClick(owner.window(), Qt::Key_Down);
        QCOMPARE(owner.dialogItem(QStringLiteral("orderField"))->property("displayText").toString(),
                 QStringLiteral("№%1: %2").arg(order.number()).arg(order.clientName()));
        const QString cashbox =
            owner.dialogItem(QStringLiteral("cashboxField"))->property("displayText").toString();

        // Meanwhile the manager writes off one of the item: the kind with the arrow key, the
        // reason, then back to the amount.
        QVERIFY(manager.activate());
        e2e::clickCentre(manager.window(), e2e::sectionRowAt(manager.window(), itemIndex));
        QTRY_VERIFY(choiceFocused(manager, QStringLiteral("kindField")));
        QTest::keyClick(manager.window(), Qt::Key_Down);
        QTest::keyClick(manager.window(), Qt::Key_Tab);
        QVERIFY(focused(manager, QStringLiteral("amountField")));
        QTest::keyClick(manager.window(), Qt::Key_Tab);
        // The new cost is asked only for a receipt.
        QVERIFY(focused(manager, QStringLiteral("reasonField")));
        type(manager.window(), QStringLiteral("Broken in transit"));
        QTest::keyClick(manager.window(), Qt::Key_Backtab);
        QVERIFY(focused(manager, QStringLiteral("amountField")));
        QMetaObject::invokeMethod(inputOf(manager.dialogItem(QStringLiteral("amountField"))), "selectAll");
        type(manager.window(), QStringLiteral("1"));

        // Both confirm at once: the manager with Enter, the owner with the button, before either
        // save has been answered. Both pages hold the same version, so the server takes one and
        // refuses the other, which goes again onto the workspace with the first one in it.
        QTest::keyClick(manager.window(), Qt::Key_Return);
        e2e::clickCentre(owner.window(), owner.dialogItem(QStringLiteral("confirmButton")));
        QTRY_VERIFY_WITH_TIMEOUT(owner.controller()->notices()->history().contains(
                                     QStringLiteral("Платёж сохранён и отражён в кассе")),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(manager.controller()->notices()->history().contains(
                                     QStringLiteral("Складское движение сохранено")),
                                 20000);
        QCOMPARE(owner.refusals, QStringList());
        QCOMPARE(manager.refusals, QStringList());
        // The server refused the later of the two once; the user heard nothing of it.
        QTRY_COMPARE(server.log().count(QStringLiteral("PUT /api/v1/workspace 409")), 1);
        QTRY_VERIFY(!owner.currentDialog());
        QTRY_VERIFY(!manager.currentDialog());

        // Both are on the server.
        const auto stored = run(reader.loadWorkspace());
        QVERIFY2(stored.ok(), qPrintable(stored.describe()));
        const json::Object snapshot = stored.value->snapshot();
        const json::Object payment = snapshot[u"payments"].toArray()[0].toObject();
        QCOMPARE(payment[u"basis"].toString(), basis);
        QCOMPARE(payment[u"amountKopecks"].toInt(), 25000);
        QCOMPARE(payment[u"cashbox"].toString(), cashbox);
        const json::Object movement = snapshot[u"stockMovements"].toArray()[0].toObject();
        QCOMPARE(movement[u"kind"].toString(), QStringLiteral("writeoff"));
        QCOMPARE(movement[u"reason"].toString(), QStringLiteral("Broken in transit"));
        QCOMPARE(movement[u"itemId"], item[u"id"]);
        for (const Order &now : stored.value->orders()) {
            if (now.id() == order.id())
                QCOMPARE(now.paidKopecks(), paidBefore + 25000);
        }

        // The one whose save went first has not seen the other's change yet: nothing has asked the
        // server since. (The other saw it when its save was refused and made again.)
        const auto holds = [](const Screen &screen, QStringView key, const json::Value &entry) {
            for (const json::Value &shown : screen.controller()->workspace()->snapshot()[key].toArray()) {
                if (shown == entry)
                    return true;
            }
            return false;
        };
        const bool ownerSawWriteOff = holds(owner, u"stockMovements", movement);
        const bool managerSawPayment = holds(manager, u"payments", payment);
        QVERIFY2(!ownerSawWriteOff || !managerSawPayment, "both screens had asked the server already");

        // A short period for the look each screen takes at the server by itself; no reload.
        for (Screen *screen : {&owner, &manager}) {
            OrdersPageState *controller = screen->window()->findChild<OrdersPageState *>();
            QCOMPARE(controller, screen->controller());
            controller->setRefreshIntervals(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        }
        for (Screen *screen : {&owner, &manager}) {
            screen->controller()->setSection(QStringLiteral("Склад"));
            QTRY_VERIFY_WITH_TIMEOUT(screen->rowTitled(itemName) &&
                                         screen->rowTitled(itemName)->property("subtitle").toString() ==
                                             stockAfter,
                                     5000);
            screen->controller()->setSection(QStringLiteral("Кассы и платежи"));
            QTRY_VERIFY_WITH_TIMEOUT(screen->rowTitled(basis), 5000);
            QCOMPARE(screen->controller()->workspace()->snapshot(), snapshot);
        }
        QCOMPARE(owner.refusals, QStringList());
        QCOMPARE(manager.refusals, QStringList());
    }
};

QTEST_MAIN(TestE2eTwoRoots)
#include "tst_e2e_two_roots.moc"
