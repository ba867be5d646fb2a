// editOrganizationProfile against a loopback server, with dialogs answered by a scripted host or
// through the real host by the real dialog state, and a server that colleagues save to meanwhile:
// what goes over the wire, what the dialog shows when a save does not go through, what the screen
// shows after, and every way it must do nothing.

#include "features/workspace/overview/organization_profile.h"
#include "features/workspace/overview/overview_handlers.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/workspace_change.h"
#include "section_fixtures.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QtTest>

#include <utility>

using fixtures::LoadedPage;
using fixtures::OrderFields;
using fixtures::ScriptedDialogHost;

namespace {

const QString savedNotice = QStringLiteral("Настройки организации сохранены");

json::Value answer(const char *text)
{
    return json::parse(QByteArray(text));
}

using fixture::keysOf;

const json::Object profile{{u"name", u"Мастерская"},
                           {u"tagline", u"Ремонт ноутбуков"},
                           {u"address", u"ул. Мира, 5"},
                           {u"phone", u"+7 900"},
                           {u"workHours", u"10-19"}};

json::Object snapshotWith(const json::Object &organizationProfile)
{
    return json::Object{{u"orders", json::Array()},
                        {u"organizationProfile", organizationProfile},
                        {u"custom", json::Object{{u"k", 1}}}};
}

// The profile dialog opened on `inputs` with the user's texts typed in, confirmed.
std::optional<json::Value> profileTyped(const json::Object &inputs,
                                        const QList<std::pair<QString, QString>> &typed)
{
    OrganizationProfileDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    for (const auto &[key, text] : typed)
        state.setValue(key, text);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// The user's change: a new name and phone.
std::optional<json::Value> userTyped(const json::Object &inputs)
{
    return profileTyped(inputs, {{QStringLiteral("name"), QStringLiteral(" Мастерская 2 ")},
                                 {QStringLiteral("phone"), QStringLiteral("+7 911")}});
}

} // namespace

class TestOverviewHandlers : public QObject, fixture::SectionUnderTest<OverviewHandlers> {
    Q_OBJECT

    void start(const json::Object &snapshot)
    {
        server = std::make_unique<fixture::WorkspaceServer>(snapshot);
        QVERIFY(open());
    }
    QStringList notices() const { return page->notices()->history(); }
    json::Object storedProfile() const { return server->snapshot()[u"organizationProfile"].toObject(); }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // The profile is written whole with exactly its five keys; every other key of the snapshot
    // goes back as it was, in its place; a snapshot without a profile gets it last.
    void savesTheProfileWhole_data()
    {
        QTest::addColumn<QByteArray>("tail"); // snapshot members after "orders"
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("profile in the middle, an older extra key dropped")
            << QByteArray(
                   R"(,"organizationProfile":{"legacy":"x","name":"Старое","tagline":"t"},"custom":{"k":[1,2.5]})")
            << QStringList{QStringLiteral("orders"), QStringLiteral("organizationProfile"),
                           QStringLiteral("custom")};
        QTest::newRow("no profile: appended last")
            << QByteArray(R"(,"custom":{"k":[1,2.5]},"bookingSettings":{"enabled":true})")
            << QStringList{QStringLiteral("orders"), QStringLiteral("custom"),
                           QStringLiteral("bookingSettings"), QStringLiteral("organizationProfile")};
    }
    void savesTheProfileWhole()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, keys);
        LoadedPage loaded(fixtures::workspaceJson({OrderFields{}}, tail, 4));
        loaded.server->on("PUT", "/api/v1/workspace", loopback::Response::json(R"({"version":5})"));
        const json::Object before = loaded.page->workspace()->snapshot();
        ScriptedDialogHost dialogs;
        // Whatever else the dialog's answer carries, only the five keys are written, trimmed.
        dialogs.results << answer(R"({"workHours":" 9-18 ","name":"  Новый сервис ","tagline":"Ремонт",)"
                                  R"("address":"ул. Мира, 5","phone":"+7 900","legacy":"y"})");
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());

        QCoro::waitFor(handlers.editOrganizationProfile());

        QCOMPARE(dialogs.opened.size(), 1);
        QCOMPARE(dialogs.opened[0].kind, DialogKind::OrganizationProfile);
        QCOMPARE(loaded.puts().size(), 1);
        const json::Object body = json::parse(loaded.puts()[0].body).toObject();
        QCOMPARE(body[u"version"].toInt(), 4);
        const json::Object sent = body[u"snapshot"].toObject();
        QCOMPARE(keysOf(sent), keys);
        for (const QString &key : keys) {
            if (key != u"organizationProfile")
                QCOMPARE(sent[key], before[key]);
        }
        QCOMPARE(json::serialize(sent[u"organizationProfile"]),
                 QByteArray(R"({"name":"Новый сервис","tagline":"Ремонт","address":"ул. Мира, 5",)"
                            R"("phone":"+7 900","workHours":"9-18"})"));

        // The screen adopted it: the organization is renamed and the section shows the profile.
        QCOMPARE(loaded.page->organizationName(), QStringLiteral("Новый сервис"));
        QCOMPARE(loaded.page->workspace()->version(), 5);
        QCOMPARE(loaded.page->notices()->history(), QStringList{savedNotice});
        const SectionView view = buildSection(*loaded.page, QStringLiteral("Настройки")).view;
        QCOMPARE(view.rows[0].title, QStringLiteral("Новый сервис"));
        QCOMPARE(view.rows[1].subtitle, QStringLiteral("ул. Мира, 5"));
        QCOMPARE(view.metrics[0].value, QStringLiteral("5"));
    }

    // The dialog is given the current profile and the organization's name.
    void dialogGetsTheProfile()
    {
        LoadedPage loaded(fixtures::workspaceJson({}, R"(,"organizationProfile":{"name":" Мастер ","x":1})"));
        ScriptedDialogHost dialogs;
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());
        QCoro::waitFor(handlers.editOrganizationProfile());
        QCOMPARE(dialogs.opened.size(), 1);
        QCOMPARE(json::serialize(dialogs.opened[0].inputs),
                 QByteArray(R"({"profile":{"name":" Мастер ","x":1},"fallbackName":"Мастер"})"));
    }

    // Nothing is sent and nothing is shown: a dismissed dialog, an answer that is not an object,
    // a read-only workspace.
    void changesNothing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("result"); // empty: the dialog is dismissed
        QTest::addColumn<int>("dialogsOpened");
        QTest::newRow("cancelled") << false << QByteArray() << 1;
        QTest::newRow("an answer that is not an object") << false << QByteArray(R"(["Мастер"])") << 1;
        QTest::newRow("a null answer") << false << QByteArray("null") << 1;
        QTest::newRow("read-only") << true << QByteArray(R"({"name":"Мастер"})") << 0;
    }
    void changesNothing()
    {
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, result);
        QFETCH(int, dialogsOpened);
        LoadedPage loaded(fixtures::workspaceJson({}, {}, 1, readOnly));
        loaded.server->on("PUT", "/api/v1/workspace", loopback::Response::json(R"({"version":2})"));
        ScriptedDialogHost dialogs;
        if (!result.isEmpty())
            dialogs.results << json::parse(result);
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());
        QCoro::waitFor(handlers.editOrganizationProfile());
        QCOMPARE(dialogs.opened.size(), dialogsOpened);
        QVERIFY(loaded.puts().isEmpty());
        QVERIFY(loaded.page->notices()->history().isEmpty());
        QCOMPARE(loaded.page->workspace()->version(), 1);
    }

    // Pressed while a save runs, the dialog opens all the same; confirmed before that save ends,
    // it is saved after it, onto what it left: both are on the server.
    void savedAfterTheRunningSave()
    {
        start(snapshotWith(profile));
        server->holdSaves();
        QCoro::Task<change::SaveResult> running =
            page->saveChange(fixture::unrelatedChange(QStringLiteral("Другое сохранено")));
        QTRY_COMPARE(server->puts().size(), 1);
        QVERIFY(page->saving());
        QCoro::Task<> editing = handlers->editOrganizationProfile();
        QCOMPARE(dialogs->opened.size(), 1);
        dialogs->answer(userTyped(dialogs->opened[0].inputs));
        QTest::qWait(50);
        QCOMPARE(server->puts().size(), 1);
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(running)).saved());
        QCoro::waitFor(std::move(editing));

        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->puts()[1][u"version"].toInt(), 2);
        QCOMPARE(server->snapshot()[u"custom"].toString(), QStringLiteral("другое"));
        QCOMPARE(storedProfile()[u"name"].toString(), QStringLiteral("Мастерская 2"));
        QCOMPARE(notices(), (QStringList{QStringLiteral("Другое сохранено"), savedNotice}));
        QCOMPARE(page->organizationName(), QStringLiteral("Мастерская 2"));
        QVERIFY(dialogs->refusals.isEmpty());
    }

    // A colleague saves something else while the dialog is open: both are kept, with the notice
    // and nothing else to say.
    void colleagueSavedSomethingElse()
    {
        const json::Object before = snapshotWith(profile);
        start(before);
        QCoro::Task<> editing = handlers->editOrganizationProfile();
        const json::Object theirs = before.inserted(u"custom", u"их изменение")
                                        .inserted(u"bookingSettings", json::Object{{u"enabled", false}});
        server->replace(theirs);
        dialogs->answer(userTyped(dialogs->opened[0].inputs));
        QCoro::waitFor(std::move(editing));

        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{savedNotice});
        QCOMPARE(server->snapshot(),
                 theirs.inserted(u"organizationProfile",
                                 profile.inserted(u"name", u"Мастерская 2").inserted(u"phone", u"+7 911")));
        QCOMPARE(page->workspace()->snapshot(), server->snapshot());
    }

    // A colleague changed the profile itself: the dialog stays open with the sentence and their
    // save stays. Confirmed again, the user's name and phone go onto their profile, and their
    // address and hours stay.
    void colleagueChangedTheProfile()
    {
        const json::Object before = snapshotWith(profile);
        start(before);
        QCoro::Task<> editing = handlers->editOrganizationProfile();
        const json::Object theirs =
            before.inserted(u"organizationProfile", profile.inserted(u"address", u"пр. Ленина, 1")
                                                        .inserted(u"workHours", u"9-21")
                                                        .inserted(u"extra", 1));
        server->replace(theirs);
        const std::optional<json::Value> mine = userTyped(dialogs->opened[0].inputs);
        bool theirsKept = false;
        dialogs->onRefused = [&](const QString &) {
            theirsKept = server->snapshot() == theirs;
            return theirsKept ? mine : std::nullopt;
        };
        dialogs->answer(mine);
        QCoro::waitFor(std::move(editing));

        QCOMPARE(
            dialogs->refusals,
            QStringList{QStringLiteral("Реквизиты организации изменил другой сотрудник (адрес, режим работы) "
                                       "— проверьте поля и сохраните ещё раз.")});
        QVERIFY(theirsKept);
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{savedNotice});
        QCOMPARE(
            json::serialize(storedProfile()),
            QByteArray(R"({"name":"Мастерская 2","tagline":"Ремонт ноутбуков","address":"пр. Ленина, 1",)"
                       R"("phone":"+7 911","workHours":"9-21"})"));
        QCOMPARE(page->organizationName(), QStringLiteral("Мастерская 2"));
    }

    // A save that fails keeps the dialog open with the server's message, or the network's text;
    // confirmed again once the server is back, the profile is saved once.
    void failureKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("500 with a message") << false;
        QTest::newRow("server down") << true;
    }
    void failureKeepsTheDialogOpen()
    {
        QFETCH(bool, down);
        start(snapshotWith(profile));
        loopback::Response failure = loopback::Response::json(500, R"({"message":"Сервер перегружен"})");
        failure.dropConnection = down;
        server->failNextSaves({failure});
        std::optional<json::Value> mine;
        dialogs->onOpen = [&](DialogKind::Kind, const json::Object &inputs) {
            mine = userTyped(inputs);
            return mine;
        };
        dialogs->onRefused = [&](const QString &) {
            return std::exchange(mine, std::nullopt);
        };
        QCoro::waitFor(handlers->editOrganizationProfile());

        QCOMPARE(dialogs->refusals.size(), 1);
        if (down)
            QVERIFY(!dialogs->refusals[0].isEmpty() && dialogs->refusals[0] != savedNotice);
        else
            QCOMPARE(dialogs->refusals[0], QStringLiteral("Сервер перегружен"));
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->version(), 2);
        QCOMPARE(storedProfile()[u"phone"].toString(), QStringLiteral("+7 911"));
        QCOMPARE(notices(), QStringList{savedNotice});
    }

    // The page goes away while the dialog is open: the answer changes nothing and nothing crashes.
    void pageGoneWhileTheDialogIsOpen()
    {
        LoadedPage loaded(fixtures::workspaceJson({}));
        loaded.server->on("PUT", "/api/v1/workspace", loopback::Response::json(R"({"version":2})"));
        ScriptedDialogHost dialogs;
        dialogs.holding = true;
        dialogs.results << answer(R"({"name":"Мастер","tagline":"","address":"","phone":"","workHours":""})");
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());
        auto editing = handlers.editOrganizationProfile();
        QCOMPARE(dialogs.opened.size(), 1);
        loaded.page.reset();
        QVERIFY(!handlers.page());
        dialogs.answer();
        QCoro::waitFor(std::move(editing));
        QVERIFY(loaded.puts().isEmpty());
    }

    // A save the server keeps refusing keeps the old profile; the dialog shows the server's
    // message, and the user closes it. A 409 is tried again on the newer workspace first.
    void refusedSaveKeepsTheOldProfile_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("forbidden") << 403;
        QTest::newRow("always a newer version") << 409;
    }
    void refusedSaveKeepsTheOldProfile()
    {
        QFETCH(int, status);
        LoadedPage loaded(fixtures::workspaceJson({}, R"(,"organizationProfile":{"name":"Старое"})", 3));
        loaded.server->on("PUT", "/api/v1/workspace",
                          loopback::Response::json(
                              status, R"({"message":"Данные изменились на сервере. Обновите страницу."})"));
        ScriptedDialogHost dialogs;
        dialogs.results << answer(R"({"name":"Новое","tagline":"","address":"","phone":"","workHours":""})");
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());
        QCoro::waitFor(handlers.editOrganizationProfile());
        QCOMPARE(loaded.puts().size() > 1, status == 409);
        QCOMPARE(loaded.page->organizationName(), QStringLiteral("Старое"));
        QCOMPARE(loaded.page->workspace()->version(), 3);
        QCOMPARE(dialogs.refusals,
                 QStringList{QStringLiteral("Данные изменились на сервере. Обновите страницу.")});
        QVERIFY(loaded.page->notices()->history().isEmpty());
    }
};

QTEST_MAIN(TestOverviewHandlers)
#include "tst_overview_handlers.moc"
