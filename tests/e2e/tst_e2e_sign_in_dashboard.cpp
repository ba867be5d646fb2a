// Sign in through the real sign-in page of the real app root, against the real server, and see
// the seeded workspace on the dashboard.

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

// Starts a server, seeds an account with 137 orders, signs in through the page and checks that the
// same count reaches the controller, the list model and the visible badge. Seeding has to come
// before the sign-in, which uses that account. The server, engine and window are locals declared
// in that order, so they are destroyed in reverse: the window goes before its engine, and the
// server last.
class TestE2eSignInDashboard : public QObject {
    Q_OBJECT

private slots:
    void signInShowsTheSeededOrders()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));

        // Seed: an account with a workspace of 137 orders.
        const QString email = QStringLiteral("owner@e2e.example");
        const QString password = QStringLiteral("correct horse 1");
        const QString seeded = e2e::seedAccount(server.baseUrl(), email, password, 137);
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        QQmlEngine engine;
        QScopedPointer<QQuickWindow> window(e2e::showRoot(engine, server.baseUrl()));
        QVERIFY(window);

        OrdersPageState *controller = e2e::signIn(window.data(), email, password);
        QVERIFY(controller);
        QCOMPARE(controller->totalOrders(), 137);
        QCOMPARE(controller->userEmail(), email);
        QCOMPARE(controller->userName(), QStringLiteral("Owner"));
        // The model must hold a row for every order counted in the total, not just a first portion
        // of the 137.
        QCOMPARE(controller->ordersModel()->rowCount(), 137);
        QQuickItem *badge = findItem(window.data(), QStringLiteral("countBadge"));
        QVERIFY(badge);
        const QList<QObject *> labels = badge->findChildren<QObject *>();
        bool shown = false;
        // The number may sit in any descendant of the badge. An object without a text property
        // yields an empty string and simply doesn't match.
        for (QObject *label : labels)
            shown = shown || label->property("text").toString() == QStringLiteral("137");
        QVERIFY2(shown, "the panel's count badge shows the seeded count");
    }
};

QTEST_MAIN(TestE2eSignInDashboard)
#include "tst_e2e_sign_in_dashboard.moc"
