// editOrganizationProfile against a loopback server, with dialogs answered by a scripted host:
// what goes over the wire, what the screen shows after, and every way it must do nothing.

#include "features/workspace/overview/overview_handlers.h"
#include "features/workspace/section_builder.h"
#include "section_fixtures.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QtTest>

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

} // namespace

class TestOverviewHandlers : public QObject {
    Q_OBJECT

private slots:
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
        const SectionView view = buildSection(*loaded.page, false, {}, QStringLiteral("Настройки")).view;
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

    // Pressed while a save runs: no dialog. A dialog that returns while another save runs: no
    // second save, and the user is told the change was not kept.
    void whileSaving()
    {
        LoadedPage loaded(fixtures::workspaceJson({}, {}, 1));
        loaded.server->on("PUT", "/api/v1/workspace", loopback::Response::json(R"({"version":2})").hold());
        ScriptedDialogHost dialogs;
        dialogs.holding = true;
        dialogs.results << answer(R"({"name":"Мастер","tagline":"","address":"","phone":"","workHours":""})");
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());

        auto editing = handlers.editOrganizationProfile();
        QCOMPARE(dialogs.opened.size(), 1);
        const Workspace base = *loaded.page->workspace();
        auto otherSave = loaded.page->saveSnapshot(base, base.snapshot(), QStringLiteral("другое"));
        QVERIFY(loaded.page->saving());

        auto pressedAgain = handlers.editOrganizationProfile();
        QCoro::waitFor(std::move(pressedAgain));
        QCOMPARE(dialogs.opened.size(), 1);

        dialogs.answer();
        QCoro::waitFor(std::move(editing));
        QCOMPARE(loaded.page->notices()->history(), QStringList{OrdersPageState::busyNotice});
        loaded.server->release();
        QVERIFY(QCoro::waitFor(std::move(otherSave)));
        QCOMPARE(loaded.puts().size(), 1);
        QCOMPARE(loaded.page->organizationName(), QStringLiteral("Сервис Velmora"));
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

    // A refused save keeps the old profile and shows the server's message.
    void refusedSaveKeepsTheOldProfile()
    {
        LoadedPage loaded(fixtures::workspaceJson({}, R"(,"organizationProfile":{"name":"Старое"})", 3));
        loaded.server->on("PUT", "/api/v1/workspace",
                          loopback::Response::json(
                              409, R"({"message":"Данные изменились на сервере. Обновите страницу."})"));
        ScriptedDialogHost dialogs;
        dialogs.results << answer(R"({"name":"Новое","tagline":"","address":"","phone":"","workHours":""})");
        loaded.page->setDialogs(&dialogs);
        OverviewHandlers handlers;
        handlers.setPage(loaded.page.get());
        QCoro::waitFor(handlers.editOrganizationProfile());
        QCOMPARE(loaded.puts().size(), 1);
        QCOMPARE(loaded.page->organizationName(), QStringLiteral("Старое"));
        QCOMPARE(loaded.page->workspace()->version(), 3);
        QCOMPARE(loaded.page->notices()->history(),
                 QStringList{QStringLiteral("Данные изменились на сервере. Обновите страницу.")});
    }
};

QTEST_MAIN(TestOverviewHandlers)
#include "tst_overview_handlers.moc"
