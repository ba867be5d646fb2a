// The booking section's handlers against a loopback server: marking every request read and
// changing a request's status (the calls sent and the page's list after them, refusals and network
// failures), and the booking settings saved with the snapshot while colleagues save too, with
// dialogs answered through the real dialog host by the real dialog states.

#include "core/api/crm_api.h"
#include "features/workspace/booking/appointment_status_dialog_state.h"
#include "features/workspace/booking/booking_handlers.h"
#include "features/workspace/booking/booking_settings_dialog_state.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/workspace_change.h"
#include "workspace_fixture.h"

#include <QCoroTask>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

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

// Settings as this client writes them: the nine keys, a service, two days.
const QByteArray fullSettingsSnapshot =
    R"({"orders":[],"bookingSettings":{"enabled":true,"title":"Запись","description":"","address":"",)"
    R"("phone":"","slotIntervalMinutes":30,"horizonDays":30,)"
    R"("services":[{"id":"s1","name":"Диагностика","durationMinutes":30,"priceKopecks":0,"active":true}],)"
    R"("schedule":[{"weekday":1,"enabled":true,"start":"10:00","end":"19:00"},)"
    R"({"weekday":2,"enabled":true,"start":"10:00","end":"19:00"}],"widgetColor":"red"},"custom":[1]})";

// The settings dialog opened on `inputs`, driven by `steps`, confirmed.
std::optional<json::Value> settingsAnswer(const json::Object &inputs,
                                          const std::function<void(BookingSettingsDialogState &)> &steps)
{
    BookingSettingsDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    steps(state);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// The user's change: 14 days ahead and a price for the service.
std::optional<json::Value> userSettings(const json::Object &inputs)
{
    return settingsAnswer(inputs, [](BookingSettingsDialogState &state) {
        state.setValue(BookingSettingsDialogState::horizonKey, QStringLiteral("14"));
        state.setValue(QStringLiteral("s1-price"), QStringLiteral("500"));
    });
}

// The status dialog with the entry `index` chosen, confirmed.
std::optional<json::Value> statusChosen(const json::Object &inputs, int index)
{
    AppointmentStatusDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    state.setStatusIndex(index);
    return state.answerValue();
}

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
        const SectionView view = buildSection(*page, QStringLiteral("Онлайн-запись")).view;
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
            return settingsAnswer(inputs, steps);
        };
    }
    json::Object storedSettings() const { return server->snapshot()[u"bookingSettings"].toObject(); }
    // The user's change made: 14 days ahead and the price, the rest as in `settings`.
    static void checkUserSettings(const json::Object &settings)
    {
        QCOMPARE(settings[u"horizonDays"], json::Value(14));
        QCOMPARE(settings[u"services"].toArray()[0].toObject()[u"priceKopecks"], json::Value(50000));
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
        QCOMPARE(notices(), QStringList{QStringLiteral("Все онлайн-записи отмечены прочитанными")});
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
            return statusChosen(inputs, 1);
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
        QCOMPARE(notices(), QStringList{QStringLiteral("Статус онлайн-записи обновлён")});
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
            return statusChosen(inputs, -1);
        };
        const QByteArray before = listText(page->appointments());
        QCoro::waitFor(handlers->changeAppointment(parsed(request)));
        QCOMPARE(dialogs->opened.size(), dialogsOpened);
        QCOMPARE(patches().size(), 0);
        QVERIFY(notices().isEmpty());
        QCOMPARE(listText(page->appointments()), before);
    }

    // A refusal shows the server's message, a network failure its own text: marking read in a
    // notice, the status in its dialog, which stays open until the user closes it. The list stays
    // as it was and nothing escapes the action.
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
        QCOMPARE(patches().size(), 1);
        const QStringList shown = markRead ? notices() : dialogs->refusals;
        QCOMPARE(shown.size(), 1);
        if (network) {
            QVERIFY(!shown[0].isEmpty());
            QVERIFY(shown[0] != QStringLiteral("Все онлайн-записи отмечены прочитанными") &&
                    shown[0] != QStringLiteral("Статус онлайн-записи обновлён"));
        } else {
            QCOMPARE(shown[0], QStringLiteral("Ваша роль не позволяет"));
        }
        if (!markRead)
            QVERIFY(notices().isEmpty());
        QCOMPARE(listText(page->appointments()), before);
    }

    // A status that could not be sent is sent when the user confirms again once the server is
    // back: one change, one notice.
    void statusSentAgainAfterAFailure_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("500 with a message") << false;
        QTest::newRow("server down") << true;
    }
    void statusSentAgainAfterAFailure()
    {
        QFETCH(bool, down);
        start();
        loopback::Response failure = loopback::Response::json(500, R"({"message":"Сервер перегружен"})");
        failure.dropConnection = down;
        std::optional<json::Value> mine;
        dialogs->onOpen = [&](DialogKind::Kind, const json::Object &inputs) {
            // The next request is this dialog's call; the server is back for the one after it.
            server->http().enqueue(failure);
            mine = statusChosen(inputs, 3);
            return mine;
        };
        dialogs->onRefused = [&](const QString &) {
            return std::exchange(mine, std::nullopt);
        };
        QCoro::waitFor(handlers->changeAppointment(page->appointments()[0]));

        QCOMPARE(dialogs->refusals.size(), 1);
        if (!down)
            QCOMPARE(dialogs->refusals[0], QStringLiteral("Сервер перегружен"));
        QCOMPARE(dialogs->closedBySave, 1);
        const QList<loopback::Request> sent = patches();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].target, QByteArray("/api/appointments/a%2F1"));
        QCOMPARE(sent[1].body, QByteArray(R"({"status":"cancelled","isRead":true})"));
        QCOMPARE(notices(), QStringList{QStringLiteral("Статус онлайн-записи обновлён")});
        QCOMPARE(page->appointments()[0].get(u"status").toString(), QStringLiteral("cancelled"));
    }

    // The dialog opens on the stored settings; the keys it changed go onto them, the keys it
    // added go last, every other key of the settings and the snapshot as it was.
    void settingsSaved()
    {
        start(settingsSnapshot);
        settingsWith([](BookingSettingsDialogState &state) {
            // Nothing stored for the interval and the horizon: 30 and 30.
            QCOMPARE(state.interval(), 30);
            QCOMPARE(state.text(BookingSettingsDialogState::horizonKey), QStringLiteral("30"));
            state.setValue(BookingSettingsDialogState::titleKey, QStringLiteral(" Онлайн-запись в сервис "));
            state.setValue(QStringLiteral("s1-price"), QStringLiteral("1500,5"));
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
        QCOMPARE(notices(), QStringList{QStringLiteral("Настройки онлайн-записи сохранены")});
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
        const QStringList missing{QStringLiteral("Настройки онлайн-записи не загружены")};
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

    // Confirmed while another save of the page runs, the settings are saved after it, onto what
    // it left: both are on the server.
    void settingsSavedAfterTheRunningSave()
    {
        start(settingsSnapshot);
        QCoro::Task<> editing = handlers->editBookingSettings();
        QTRY_COMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        QCoro::Task<change::SaveResult> other =
            page->saveChange(fixture::unrelatedChange(QStringLiteral("Другое")));
        QTRY_COMPARE(server->puts().size(), 1);
        dialogs->answer(userSettings(dialogs->opened[0].inputs));
        QTest::qWait(50);
        QCOMPARE(server->puts().size(), 1);
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(other)).saved());
        QCoro::waitFor(std::move(editing));

        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->puts()[1].get(u"version").toInt(), 2);
        QCOMPARE(server->snapshot()[u"custom"].toString(), QStringLiteral("другое"));
        checkUserSettings(storedSettings());
        QCOMPARE(notices(), (QStringList{QStringLiteral("Другое"),
                                         QStringLiteral("Настройки онлайн-записи сохранены")}));
        QVERIFY(dialogs->refusals.isEmpty());
    }

    // A colleague saves something else while the dialog is open: both are kept.
    void settingsKeepAColleaguesOtherSave()
    {
        start(fullSettingsSnapshot);
        QCoro::Task<> editing = handlers->editBookingSettings();
        const json::Object theirs = parsed(fullSettingsSnapshot)
                                        .toObject()
                                        .inserted(u"organizationProfile", json::Object{{u"name", u"Их"}});
        server->replace(theirs);
        dialogs->answer(userSettings(dialogs->opened[0].inputs));
        QCoro::waitFor(std::move(editing));

        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Настройки онлайн-записи сохранены")});
        QCOMPARE(server->snapshot()[u"organizationProfile"], theirs[u"organizationProfile"]);
        checkUserSettings(storedSettings());
        QCOMPARE(page->workspace()->snapshot(), server->snapshot());
    }

    // A colleague changed the settings themselves: the dialog stays open with the sentence and
    // their save stays. Confirmed again, the keys the user changed go onto their settings, and
    // their title and hours stay.
    void settingsChangedByAColleague()
    {
        start(fullSettingsSnapshot);
        QCoro::Task<> editing = handlers->editBookingSettings();
        const json::Object before = parsed(fullSettingsSnapshot).toObject();
        const json::Object stored = before[u"bookingSettings"].toObject();
        const json::Array days = stored[u"schedule"].toArray();
        const json::Object theirs = before.inserted(
            u"bookingSettings",
            stored.inserted(u"title", u"Их запись")
                .inserted(u"schedule", days.replaced(1, days[1].toObject().inserted(u"enabled", false))));
        server->replace(theirs);
        const std::optional<json::Value> mine = userSettings(dialogs->opened[0].inputs);
        bool theirsKept = false;
        dialogs->onRefused = [&](const QString &) {
            theirsKept = server->snapshot() == theirs;
            return theirsKept ? mine : std::nullopt;
        };
        dialogs->answer(mine);
        QCoro::waitFor(std::move(editing));

        QCOMPARE(
            dialogs->refusals,
            QStringList{QStringLiteral("Настройки онлайн-записи изменил другой сотрудник (заголовок, рабочее "
                                       "время) — проверьте поля и сохраните ещё раз.")});
        QVERIFY(theirsKept);
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Настройки онлайн-записи сохранены")});
        const json::Object saved = storedSettings();
        checkUserSettings(saved);
        QCOMPARE(saved[u"title"].toString(), QStringLiteral("Их запись"));
        QCOMPARE(saved[u"schedule"], theirs[u"bookingSettings"].toObject()[u"schedule"]);
        QCOMPARE(saved[u"widgetColor"].toString(), QStringLiteral("red"));
    }

    // A save that fails keeps the dialog open with the server's message, or the network's text;
    // confirmed again once the server is back, the settings are saved once.
    void settingsFailureKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("500 with a message") << false;
        QTest::newRow("server down") << true;
    }
    void settingsFailureKeepsTheDialogOpen()
    {
        QFETCH(bool, down);
        start(fullSettingsSnapshot);
        loopback::Response failure = loopback::Response::json(500, R"({"message":"Сервер перегружен"})");
        failure.dropConnection = down;
        server->failNextSaves({failure});
        std::optional<json::Value> mine;
        dialogs->onOpen = [&](DialogKind::Kind, const json::Object &inputs) {
            mine = userSettings(inputs);
            return mine;
        };
        dialogs->onRefused = [&](const QString &) {
            return std::exchange(mine, std::nullopt);
        };
        QCoro::waitFor(handlers->editBookingSettings());

        QCOMPARE(dialogs->refusals.size(), 1);
        if (down)
            QVERIFY(!dialogs->refusals[0].isEmpty() &&
                    dialogs->refusals[0] != QStringLiteral("Настройки онлайн-записи сохранены"));
        else
            QCOMPARE(dialogs->refusals[0], QStringLiteral("Сервер перегружен"));
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->version(), 2);
        checkUserSettings(storedSettings());
        QCOMPARE(notices(), QStringList{QStringLiteral("Настройки онлайн-записи сохранены")});
    }
};

QTEST_MAIN(TestBookingHandlers)
#include "tst_booking_handlers.moc"
