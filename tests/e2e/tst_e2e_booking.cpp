// Online booking through the real app root against the real server: a request made on the public
// form gets a new status, the booking settings are saved, and a request made afterwards on the
// public form, within the saved settings, is counted under "Новые" after a reload.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"
#include "test_client.h"

#include <QDate>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using e2e::findItem;
using e2e::type;

namespace {

// The next day the seeded schedule works (every day but Sunday), at noon.
QString workingDay()
{
    // Starting from tomorrow keeps noon in the future whatever hour the test runs. On a Saturday,
    // tomorrow is day 7, so the loop moves one day on and returns Monday.
    QDate date = QDate::currentDate().addDays(1);
    while (date.dayOfWeek() == 7)
        date = date.addDays(1);
    return date.toString(Qt::ISODate);
}

} // namespace

// Three parties act on one account: `visitor` posts to the public form without signing in, the
// window is driven by mouse and keyboard, and `staff` is a separate signed-in client that reads
// back what the server stored. Checks through `staff` therefore do not depend on what the window
// believes it saved.
class TestE2eBooking : public QObject {
    Q_OBJECT

private slots:
    void statusSettingsAndANewRequest()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString email = QStringLiteral("booking@e2e.example");
        const QString password = QStringLiteral("correct horse 5");
        QVERIFY2(e2e::seedAccount(server.baseUrl(), email, password, 3).isEmpty(), "seeding failed");
        CrmApi staff(server.baseUrl());
        QVERIFY(run(staff.signIn(email, password)).ok());
        const auto team = run(staff.loadTeam());
        QVERIFY(team.ok());
        // The public form is addressed by organization id, which is why a signed-in client has to
        // load the team before the visitor can book.
        const QString publicPath =
            QStringLiteral("/api/public/%1/appointments")
                .arg(team.value->get(u"organization").toObject().get(u"id").toString());
        // Loads the workspace again on every call, so the result is the server's state at that
        // moment and not a cached copy.
        const auto services = [&staff] {
            return run(staff.loadWorkspace())
                .value->snapshot()[u"bookingSettings"]
                .toObject()[u"services"]
                .toArray();
        };
        TestClient visitor(server.port());
        // Returns only the HTTP status, 201 when the booking was created. Both bookings share the
        // day rule, the time and the phone, and differ in service and client name.
        const auto book = [&](const QString &serviceId, const QString &client) {
            return visitor
                .send("POST", publicPath,
                      json::Object{{u"serviceId", serviceId},
                                   {u"date", workingDay()},
                                   {u"time", u"12:00"},
                                   {u"clientName", client},
                                   {u"clientPhone", u"+7 900 000-00-01"}})
                .status;
        };
        // Kept from before the settings are edited, as the baseline for the later check that the
        // dialog left the services alone.
        const json::Array seededServices = services();
        // Booked before the window exists, so the first load of the page already includes this
        // request.
        QCOMPARE(book(seededServices[0].toObject()[u"id"].toString(), QStringLiteral("Ольга")), 201);

        e2e::SignedInRoot root;
        root.window.reset(e2e::showRoot(root.engine, server.baseUrl()));
        QVERIFY(root.window);
        root.controller = e2e::signIn(root.window.data(), email, password);
        QVERIFY(root.controller);
        QQuickWindow *window = root.window.data();
        OrdersPageState *controller = root.controller;
        controller->setSection(QStringLiteral("Онлайн-запись"));
        // This helper and the two below search the visual tree anew on each call. The QTRY macros
        // rely on that: they repeat the call until the page has caught up, and items found earlier
        // may have been replaced by then.
        const auto rows = [window] {
            return e2e::visibleItems(window->contentItem(), QStringLiteral("sectionRow"));
        };
        const auto metric = [window](const QString &label) {
            for (QQuickItem *tile :
                 e2e::visibleItems(window->contentItem(), QStringLiteral("sectionMetric"))) {
                if (tile->property("label").toString() == label)
                    return tile->property("value").toString();
            }
            // An empty string matches neither "0" nor "1", so a missing tile fails the comparison
            // instead of passing as a zero count.
            return QString();
        };
        const auto action = [window](const QString &label) -> QQuickItem * {
            for (QQuickItem *button :
                 e2e::visibleItems(window->contentItem(), QStringLiteral("sectionAction"))) {
                if (button->property("text").toString() == label)
                    return button;
            }
            return nullptr;
        };
        QTRY_COMPARE(rows().size(), 1);
        QCOMPARE(metric(QStringLiteral("Новые")), QStringLiteral("1"));

        // The request's status: its row, the arrow down to "Подтверждена", Enter.
        e2e::clickCentre(window, rows().first());
        QQuickItem *status = nullptr;
        // Key events go to the item with focus, so Down and Enter may only be sent once the status
        // field has it.
        QTRY_VERIFY((status = findItem(window, QStringLiteral("statusField"))) && status->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        // The change travels to the server and back before the notice appears, hence a limit
        // longer than the default of the QTRY macros.
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Статус онлайн-записи обновлён")),
            20000);
        QTRY_COMPARE(metric(QStringLiteral("Новые")), QStringLiteral("0"));
        const auto changed = run(staff.loadAppointments());
        QVERIFY(changed.ok());
        QCOMPARE(changed.value->first()[u"status"].toString(), QStringLiteral("confirmed"));
        // The test never marks the request as read itself; changing the status through the dialog
        // has to do so.
        QCOMPARE(changed.value->first()[u"isRead"], json::Value(true));

        // The settings: a new title typed over the old one, 14 days ahead, saved with Enter.
        QQuickItem *tune = action(QStringLiteral("Настроить запись"));
        QVERIFY(tune && tune->isEnabled());
        // Once the status dialog has gone: while it closes it still takes the clicks.
        QTRY_VERIFY(!findItem(window, QStringLiteral("statusField")));
        e2e::clickCentre(window, tune);
        QQuickItem *title = nullptr;
        // The dialog field wraps the real text input, and it is that inner item which takes focus
        // and the typed keys.
        QTRY_VERIFY((title = findItem(window, QStringLiteral("titleField"))) &&
                    title->property("input").value<QQuickItem *>()->hasActiveFocus());
        QMetaObject::invokeMethod(title->property("input").value<QQuickItem *>(), "selectAll");
        // The spaces at both ends are deliberate: the stored title is compared with "Online
        // booking" below, so they must be trimmed on the way.
        type(window, QStringLiteral(" Online booking "));
        QQuickItem *horizon = findItem(window, QStringLiteral("horizonField"));
        QVERIFY(horizon);
        QQuickItem *horizonInput = horizon->property("input").value<QQuickItem *>();
        horizonInput->forceActiveFocus();
        // Selecting the old number first makes the typed 14 replace it; otherwise the digits would
        // be added to what is there.
        QMetaObject::invokeMethod(horizonInput, "selectAll");
        type(window, QStringLiteral("14"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Настройки онлайн-записи сохранены")),
            20000);
        const json::Object saved =
            run(staff.loadWorkspace()).value->snapshot()[u"bookingSettings"].toObject();
        QCOMPARE(saved[u"title"].toString(), QStringLiteral("Online booking"));
        // Compared as a JSON number, so a horizon stored as the text "14" would fail.
        QCOMPARE(saved[u"horizonDays"], json::Value(14));
        // The dialog changes neither the services nor the schedule.
        QCOMPARE(saved[u"services"], json::Value(seededServices));
        QCOMPARE(saved[u"schedule"].toArray().size(), 7);

        // A new request on the public form, then a reload with the keyboard: one new request.
        QCOMPARE(book(saved[u"services"].toArray()[1].toObject()[u"id"].toString(), QStringLiteral("Пётр")),
                 201);
        // Waits for the settings dialog to go, so that F5 is pressed with the page alone on
        // screen.
        QTRY_VERIFY(!findItem(window, QStringLiteral("titleField")));
        QTest::keyClick(window, Qt::Key_F5);
        // loading() is also false before the reload has begun, so that test alone could pass too
        // early. The count of 2 proves that the new request has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->loading() && controller->appointments().size() == 2, 20000);
        QTRY_COMPARE(rows().size(), 2);
        QTRY_COMPARE(metric(QStringLiteral("Всего записей")), QStringLiteral("2"));
        // Two requests in total but one new: Ольга's was confirmed earlier and no longer counts,
        // while Пётр's is untouched.
        QCOMPARE(metric(QStringLiteral("Новые")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestE2eBooking)
#include "tst_e2e_booking.moc"
