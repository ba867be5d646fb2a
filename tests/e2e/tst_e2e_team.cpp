// Invite a member, add a branch and edit it through the real app root against the real server,
// then reload: the section lists the invitation and the edited branch, and the server holds them.
// The owner moves their own sign-in e-mail, which takes the current password.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using e2e::type;

class TestE2eTeam : public QObject {
    Q_OBJECT

    QQuickWindow *window = nullptr;
    OrdersPageState *controller = nullptr;

    QList<QQuickItem *> rows() const
    {
        return e2e::visibleItems(window->contentItem(), QStringLiteral("sectionRow"));
    }

    QQuickItem *rowTitled(const QString &title) const
    {
        for (QQuickItem *row : rows()) {
            if (row->property("title").toString() == title)
                return row;
        }
        return nullptr;
    }

    QQuickItem *action(const QString &label) const
    {
        for (QQuickItem *item : e2e::visibleItems(window->contentItem(), QStringLiteral("sectionAction"))) {
            if (item->property("text").toString() == label)
                return item;
        }
        return nullptr;
    }

    QObject *currentDialog() const
    {
        QObject *router = controller->parent()->property("dialogRouter").value<QObject *>();
        return router ? router->property("current").value<QObject *>() : nullptr;
    }

    // The input of the field `name` of the dialog on screen, once it has the focus. Searched in the
    // dialog only: the sign-in page's fields may still be around under the same names.
    QQuickItem *focusedField(const QString &name) const
    {
        QQuickItem *field = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                QObject *dialog = currentDialog();
                QQuickItem *content =
                    dialog ? dialog->property("contentItem").value<QQuickItem *>() : nullptr;
                const QList<QQuickItem *> found =
                    content ? e2e::visibleItems(content, name) : QList<QQuickItem *>();
                field = found.isEmpty() ? nullptr : found.first();
                return field && field->property("input").value<QQuickItem *>()->hasActiveFocus();
            },
            10000);
        return ready ? field->property("input").value<QQuickItem *>() : nullptr;
    }

    // Signs the owner `email` up on `server` and opens the team section with the owner's row.
    void openTeam(const ServerProcess &server, e2e::SignedInRoot &root, const QString &email,
                  const QString &password)
    {
        const QString opened = e2e::openSeeded(root, server.baseUrl(), email, password, 2);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        window = root.window.data();
        controller = root.controller;
        controller->setSection(QStringLiteral("Команда и филиалы"));
        QTRY_VERIFY(rows().size() == 1);
    }

private slots:
    void inviteEditReload()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString email = QStringLiteral("team@e2e.example");
        const QString password = QStringLiteral("correct horse 4");
        e2e::SignedInRoot root;
        openTeam(server, root, email, password);
        if (QTest::currentTestFailed())
            return;
        // The owner, as the server lists the one who signed up.
        QCOMPARE(rows()[0]->property("subtitle").toString(), email + QStringLiteral(" · Владелец · активен"));

        // A branch: "Добавить филиал", the name and the address typed, Enter.
        QVERIFY(action(QStringLiteral("Добавить филиал")));
        e2e::clickCentre(window, action(QStringLiteral("Добавить филиал")));
        QVERIFY(focusedField(QStringLiteral("nameField")));
        type(window, QStringLiteral(" North "));
        QTest::keyClick(window, Qt::Key_Tab);
        type(window, QStringLiteral("Mira 5"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(controller->notices()->history().contains(QStringLiteral("Филиал создан")),
                                 20000);
        QTRY_VERIFY(rowTitled(QStringLiteral("North")));
        // Gone, backdrop and all, before the next click.
        QTRY_VERIFY(!currentDialog());

        // Edited: renamed, the address replaced, switched off with the keyboard.
        e2e::clickCentre(window, rowTitled(QStringLiteral("North")));
        QQuickItem *name = focusedField(QStringLiteral("nameField"));
        QVERIFY(name);
        QTest::keyClick(window, Qt::Key_End);
        type(window, QStringLiteral(" Side"));
        QTest::keyClick(window, Qt::Key_Tab);
        QMetaObject::invokeMethod(window->activeFocusItem(), "selectAll");
        type(window, QStringLiteral("Mira 7"));
        QQuickItem *toggle = nullptr;
        for (int tabs = 0; tabs < 6 && !toggle; ++tabs) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (window->activeFocusItem() && window->activeFocusItem()->objectName() == u"switchToggle")
                toggle = window->activeFocusItem();
        }
        QVERIFY2(toggle, "Tab never reached the switch");
        QVERIFY(toggle->property("checked").toBool());
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(!toggle->property("checked").toBool());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(controller->notices()->history().contains(QStringLiteral("Филиал обновлён")),
                                 20000);
        QTRY_VERIFY(!currentDialog());

        // An invitation: the e-mail and Enter, with the role offered first.
        e2e::clickCentre(window, action(QStringLiteral("Пригласить сотрудника")));
        QVERIFY(focusedField(QStringLiteral("emailField")));
        type(window, QStringLiteral("Kassa@e2e.example"));
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Приглашение отправлено")), 20000);

        // Reload with the keyboard: both are there.
        QTest::keyClick(window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->loading(), 20000);
        QTRY_VERIFY(rowTitled(QStringLiteral("North Side")));
        QCOMPARE(rowTitled(QStringLiteral("North Side"))->property("subtitle").toString(),
                 QStringLiteral("Mira 7"));
        QTRY_VERIFY(rowTitled(QStringLiteral("Kassa@e2e.example")));
        QCOMPARE(rowTitled(QStringLiteral("Kassa@e2e.example"))->property("subtitle").toString(),
                 QStringLiteral("Ожидает принятия · Кассир"));
        QCOMPARE(rows().size(), 3);

        CrmApi check(server.baseUrl());
        QVERIFY(run(check.signIn(email, password)).ok());
        const auto team = run(check.loadTeam());
        QVERIFY2(team.ok(), qPrintable(team.describe()));
        const json::Array branches = team.value->get(u"branches").toArray();
        QCOMPARE(branches.size(), 1);
        const json::Object branch = branches[0].toObject();
        QCOMPARE(branch[u"name"].toString(), QStringLiteral("North Side"));
        QCOMPARE(branch[u"address"].toString(), QStringLiteral("Mira 7"));
        QCOMPARE(branch[u"active"], json::Value(false));
        const json::Array invitations = team.value->get(u"invitations").toArray();
        QCOMPARE(invitations.size(), 1);
        QCOMPARE(invitations[0].toObject()[u"role"].toString(), QStringLiteral("cashier"));
    }

    // The owner moves their own sign-in e-mail: the dialog asks for the current password, a wrong
    // one is refused by the server and nothing moves, the right one moves it.
    void ownSignInEmailNeedsThePassword()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString email = QStringLiteral("owner@e2e.example");
        const QString moved = QStringLiteral("boss@e2e.example");
        const QString password = QStringLiteral("correct horse 5");
        e2e::SignedInRoot root;
        openTeam(server, root, email, password);
        if (QTest::currentTestFailed())
            return;

        e2e::clickCentre(window, rows()[0]);
        QVERIFY(focusedField(QStringLiteral("nameField")));
        QTest::keyClick(window, Qt::Key_Tab);
        QMetaObject::invokeMethod(window->activeFocusItem(), "selectAll");
        type(window, moved);
        QTest::keyClick(window, Qt::Key_Return);
        // The empty password keeps the dialog open and takes the focus.
        QVERIFY(focusedField(QStringLiteral("currentPasswordField")));
        type(window, QStringLiteral("wrong horse 5"));
        QTest::keyClick(window, Qt::Key_Return);
        // Refused: the dialog stays open with what was typed and says why; nothing moved.
        QTRY_COMPARE_WITH_TIMEOUT(currentDialog() ? currentDialog()->property("failure").toString()
                                                  : QString(),
                                  QStringLiteral("Текущий пароль указан неверно"), 20000);
        QCOMPARE(rows()[0]->property("subtitle").toString(), email + QStringLiteral(" · Владелец · активен"));
        // The cursor is back in the password, which the user types again.
        QTRY_VERIFY(focusedField(QStringLiteral("currentPasswordField")));
        QMetaObject::invokeMethod(window->activeFocusItem(), "selectAll");
        type(window, password);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!currentDialog(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Сотрудник обновлён")), 20000);
        QTRY_COMPARE(rows()[0]->property("subtitle").toString(),
                     moved + QStringLiteral(" · Владелец · активен"));
        CrmApi check(server.baseUrl());
        QCOMPARE(run(check.signIn(email, password)).status(), 401);
        QVERIFY(run(check.signIn(moved, password)).ok());
    }
};

QTEST_MAIN(TestE2eTeam)
#include "tst_e2e_team.moc"
