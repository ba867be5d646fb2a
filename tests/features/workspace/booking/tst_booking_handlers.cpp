// The booking section's handlers against a loopback server: marking every request read and
// changing a request's status (the calls sent and the page's list after them, refusals and network
// failures), and the booking settings saved with the snapshot, with dialogs answered through the
// real dialog host by the real dialog states.

#include "core/api/crm_api.h"
#include "features/workspace/booking/appointment_status_dialog_state.h"
#include "features/workspace/booking/booking_handlers.h"
#include "features/workspace/booking/booking_settings_dialog_state.h"
#include "features/workspace/section_builder.h"
#include "workspace_fixture.h"

#include <QCoroTask>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

json::Value parsed(const QByteArray &text)
{
    return json::parse(text);
}

QByteArray listText(const QList<json::Object> &list)
{
    json::ArrayBuilder array;
    for (const json::Object &entry : list)
        array.append(entry);
    return json::serialize(array.build());
}

// Two requests share an id (the server's fault, but both rows show it); one has no "isRead".
const QByteArray requests =
    R"([{"id":"a/1","status":"new","isRead":false,"clientName":"Ольга","extra":{"k":1}},)"
    R"({"id":"a2","status":"confirmed","clientName":"Пётр"},)"
    R"({"id":"a/1","status":"new","isRead":false,"name":"Дубль"},)"
    R"({"id":"a3","status":"completed","isRead":true}])";

const QByteArray settingsSnapshot =
    R"({"orders":[],"bookingSettings":{"widgetColor":"red","title":"Запись","enabled":true,)"
    R"("services":[{"id":"s1","name":"Диагностика","durationMinutes":30,"priceKopecks":0,"active":true}]},"custom":[1]})";

} // namespace

class TestBookingHandlers : public QObject, fixture::SectionUnderTest<BookingHandlers> {
    Q_OBJECT

    void start(const QByteArray &snapshot = R"({"orders":[]})", bool readOnly = false)
    {
        server = std::make_unique<fixture::WorkspaceServer>(parsed(snapshot).toObject(), 1, readOnly);
        server->http().on("GET", "/api/appointments",
                          loopback::Response::json("{\"appointments\":" + requests + "}"));
        server->http().on("PATCH", "/api/appointments", loopback::Response::json("{}"));
        server->http().on("PATCH", "/api/appointments/a%2F1", loopback::Response::json("{}"));
        QVERIFY(open());
        QCOMPARE(page->appointments().size(), 4);
        server->http().clearRequests();
    }

    QList<loopback::Request> patches() const
    {
        QList<loopback::Request> found;
        for (const loopback::Request &request : server->http().requests()) {
            if (request.method == "PATCH")
                found.append(request);
        }
        return found;
    }
    QStringList notices() const { return page->notices()->history(); }
    QString newCount() const
    {
        const SectionView view = buildSection(*page, false, {}, QStringLiteral("Онлайн-запись")).view;
        return view.metrics.at(1).value;
    }

    // The settings dialog answers: opened on the inputs by the real state, driven by `steps`,
    // then saved.
    void settingsWith(std::function<void(BookingSettingsDialogState &)> steps)
    {
        dialogs->onOpen = [steps](DialogKind::Kind kind,
                                  const json::Object &inputs) -> std::optional<json::Value> {
            if (kind != DialogKind::BookingSettings)
                return std::nullopt;
            BookingSettingsDialogState state;
            state.setInputs(DialogHost::wrap(inputs));
            steps(state);
            return DialogHost::unwrap(state.save());
        };
    }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // One PATCH with {"markAllRead": true}; then every request of the page is read, its other keys
    // as they were, and "Новые" shows 0.
    void markAllRead()
    {
        start();
        QCOMPARE(newCount(), QStringLiteral("2"));
        QCoro::waitFor(handlers->markAppointmentsRead());
        const QList<loopback::Request> sent = patches();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].target, QByteArray("/api/appointments"));
        QCOMPARE(sent[0].body, QByteArray(R"({"markAllRead":true})"));
        QCOMPARE(
            listText(page->appointments()),
            QByteArray(R"([{"id":"a/1","status":"new","isRead":true,"clientName":"Ольга","extra":{"k":1}},)"
                       R"({"id":"a2","status":"confirmed","clientName":"Пётр","isRead":true},)"
                       R"({"id":"a/1","status":"new","isRead":true,"name":"Дубль"},)"
                       R"({"id":"a3","status":"completed","isRead":true}])"));
        QCOMPARE(notices(), QStringList{BookingHandlers::allReadNotice});
        QCOMPARE(newCount(), QStringLiteral("0"));
    }

    // A new status goes to the request's own path (its id encoded) with "isRead" true; every
    // entry with that id takes it and is read, the others stay as they were.
    void statusChange()
    {
        start();
        dialogs->onOpen = [](DialogKind::Kind kind,
                             const json::Object &inputs) -> std::optional<json::Value> {
            if (kind != DialogKind::AppointmentStatus)
                return std::nullopt;
            AppointmentStatusDialogState state;
            state.setInputs(DialogHost::wrap(inputs));
            state.setStatusIndex(1);
            return DialogHost::unwrap(state.result());
        };
        QCoro::waitFor(handlers->changeAppointment(page->appointments()[0]));
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(json::serialize(dialogs->opened[0].inputs), QByteArray(R"({"status":"new"})"));
        const QList<loopback::Request> sent = patches();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].target, QByteArray("/api/appointments/a%2F1"));
        QCOMPARE(sent[0].body, QByteArray(R"({"status":"confirmed","isRead":true})"));
        QCOMPARE(
            listText(page->appointments()),
            QByteArray(
                R"([{"id":"a/1","status":"confirmed","isRead":true,"clientName":"Ольга","extra":{"k":1}},)"
                R"({"id":"a2","status":"confirmed","clientName":"Пётр"},)"
                R"({"id":"a/1","status":"confirmed","isRead":true,"name":"Дубль"},)"
                R"({"id":"a3","status":"completed","isRead":true}])"));
        QCOMPARE(notices(), QStringList{BookingHandlers::statusNotice});
    }

    // No call and no notice: the dialog saved without a change, dismissed, or a request without a
    // text id or status (then no dialog either).
    void statusUnchanged_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<int>("dialogsOpened");
        QTest::newRow("saved unchanged") << QByteArray(R"({"id":"a2","status":"confirmed"})") << false << 1;
        QTest::newRow("unknown status saved unchanged")
            << QByteArray(R"({"id":"a2","status":"odd"})") << false << 1;
        QTest::newRow("dismissed") << QByteArray(R"({"id":"a2","status":"confirmed"})") << true << 1;
        QTest::newRow("no id") << QByteArray(R"({"status":"new"})") << false << 0;
        QTest::newRow("id not text") << QByteArray(R"({"id":7,"status":"new"})") << false << 0;
        QTest::newRow("status not text") << QByteArray(R"({"id":"a2","status":null})") << false << 0;
        QTest::newRow("not an object") << QByteArray("[1]") << false << 0;
    }
    void statusUnchanged()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, dismiss);
        QFETCH(int, dialogsOpened);
        start();
        dialogs->onOpen = [dismiss](DialogKind::Kind,
                                    const json::Object &inputs) -> std::optional<json::Value> {
            if (dismiss)
                return std::nullopt;
            AppointmentStatusDialogState state;
            state.setInputs(DialogHost::wrap(inputs));
            return DialogHost::unwrap(state.result());
        };
        const QByteArray before = listText(page->appointments());
        QCoro::waitFor(handlers->changeAppointment(parsed(request)));
        QCOMPARE(dialogs->opened.size(), dialogsOpened);
        QCOMPARE(patches().size(), 0);
        QVERIFY(notices().isEmpty());
        QCOMPARE(listText(page->appointments()), before);
    }

    // A refusal shows the server's message, a network failure its own text; the list stays as it
    // was and nothing escapes the action.
    void failures_data()
    {
        QTest::addColumn<bool>("markRead");
        QTest::addColumn<bool>("network");
        QTest::newRow("mark read refused") << true << false;
        QTest::newRow("mark read, connection dropped") << true << true;
        QTest::newRow("status refused") << false << false;
        QTest::newRow("status, connection dropped") << false << true;
    }
    void failures()
    {
        QFETCH(bool, markRead);
        QFETCH(bool, network);
        start();
        const QByteArray path = markRead ? "/api/appointments" : "/api/appointments/a%2F1";
        loopback::Response failure = loopback::Response::json(403, R"({"message":"Ваша роль не позволяет"})");
        if (network)
            failure.dropConnection = true;
        server->http().on("PATCH", path, failure);
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::optional<json::Value>(json::Value(u"cancelled"));
        };
        const QByteArray before = listText(page->appointments());
        if (markRead)
            QCoro::waitFor(handlers->markAppointmentsRead());
        else
            QCoro::waitFor(handlers->changeAppointment(page->appointments()[0]));
        QVERIFY(!patches().isEmpty());
        QCOMPARE(notices().size(), 1);
        if (network) {
            QVERIFY(!notices()[0].isEmpty());
            QVERIFY(notices()[0] != BookingHandlers::allReadNotice &&
                    notices()[0] != BookingHandlers::statusNotice);
        } else {
            QCOMPARE(notices()[0], QStringLiteral("Ваша роль не позволяет"));
        }
        QCOMPARE(listText(page->appointments()), before);
    }

    // The dialog opens on the stored settings; what it returns replaces them in a copy of the
    // snapshot, every other key as it was, saved under the version the dialog started from.
    void settingsSaved()
    {
        start(settingsSnapshot);
        settingsWith([](BookingSettingsDialogState &state) {
            // Nothing stored for the interval and the horizon: 30 and 30.
            QCOMPARE(state.interval(), 30);
            QCOMPARE(state.horizon()->text(), QStringLiteral("30"));
            state.title()->setText(QStringLiteral(" Онлайн-запись в сервис "));
            state.services()->setPrice(0, QStringLiteral("1500,5"));
        });
        QCoro::waitFor(handlers->editBookingSettings());
        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].inputs,
                 BookingSettingsDialogState::makeInputs(
                     parsed(settingsSnapshot).toObject().get(u"bookingSettings").toObject()));
        QCOMPARE(server->puts().size(), 1);
        QCOMPARE(server->puts()[0].get(u"version").toInt(), 1);
        QCOMPARE(
            json::serialize(server->puts()[0].get(u"snapshot")),
            QByteArray(
                R"({"orders":[],"bookingSettings":{"widgetColor":"red","title":"Онлайн-запись в сервис",)"
                R"("enabled":true,"services":[{"id":"s1","name":"Диагностика","durationMinutes":30,)"
                R"("priceKopecks":150050,"active":true}],"description":"","address":"","phone":"",)"
                R"("slotIntervalMinutes":30,"horizonDays":30,"schedule":[]},"custom":[1]})"));
        QCOMPARE(notices(), QStringList{BookingHandlers::settingsSavedNotice});
        QCOMPARE(page->workspace()->snapshot(), server->snapshot());
    }

    // Settings that are missing or not an object: the notice and no dialog; a read-only
    // workspace: nothing at all; a dismissed dialog: no save.
    void settingsNotOpened_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("dialogsOpened");
        QTest::addColumn<QStringList>("shown");
        const QStringList missing{BookingHandlers::settingsMissingNotice};
        QTest::newRow("missing") << QByteArray(R"({"orders":[]})") << false << 0 << missing;
        QTest::newRow("not an object")
            << QByteArray(R"({"orders":[],"bookingSettings":[]})") << false << 0 << missing;
        QTest::newRow("read-only") << settingsSnapshot << true << 0 << QStringList();
        QTest::newRow("dismissed") << settingsSnapshot << false << 1 << QStringList();
    }
    void settingsNotOpened()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(bool, readOnly);
        QFETCH(int, dialogsOpened);
        QFETCH(QStringList, shown);
        start(snapshot, readOnly);
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return std::nullopt;
        };
        QCoro::waitFor(handlers->editBookingSettings());
        QCOMPARE(dialogs->opened.size(), dialogsOpened);
        QVERIFY(server->puts().isEmpty());
        QCOMPARE(notices(), shown);
    }

    // The dialog returns while another save runs: its change is not kept, and the user is told.
    void settingsWhileSaving()
    {
        start(settingsSnapshot);
        QCoro::Task<> editing = handlers->editBookingSettings();
        QTRY_COMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        const Workspace base = *page->workspace();
        QCoro::Task<bool> other = page->saveSnapshot(base, base.snapshot(), QStringLiteral("Другое"));
        QTRY_VERIFY(page->saving());
        BookingSettingsDialogState state;
        state.setInputs(DialogHost::wrap(dialogs->opened[0].inputs));
        dialogs->answer(DialogHost::unwrap(state.save()));
        QCoro::waitFor(std::move(editing));
        QCOMPARE(notices(), QStringList{OrdersPageState::busyNotice});
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(other)));
        QCOMPARE(server->puts().size(), 1);
    }
};

QTEST_MAIN(TestBookingHandlers)
#include "tst_booking_handlers.moc"
