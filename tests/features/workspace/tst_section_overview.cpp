// The section frame: the choice of section, its loading and failure states, the read-only rule,
// the frames of the booking and team sections, and the state object the view binds to.

#include "features/workspace/overview/overview_handlers.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/section_overview.h"
#include "features/workspace/workspace_sections.h"
#include "section_fixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using fixtures::LoadedPage;
using fixtures::OrderFields;

namespace {

// The first eight titles are the ones headings() shows with a heading of their own; the last,
// "Что-то ещё", belongs to no section and takes the fallback. The read-only test runs once per
// title, so a new section has to be added here to be covered by it. Titles are matched exactly,
// letter case included.
const QStringList allSections = {
    QStringLiteral("Онлайн-запись"),
    QStringLiteral("Клиенты"),
    QStringLiteral("Кассы и платежи"),
    QStringLiteral("Склад"),
    QStringLiteral("Отчёты"),
    QStringLiteral("Таблицы"),
    QStringLiteral("Команда и филиалы"),
    QStringLiteral("Настройки"),
    QStringLiteral("Что-то ещё"),
};

// Holes are left on purpose: m2 has no name, email or active flag, 7 and "broken" are not objects,
// and the second invitation has no email. The tests count on 3 members, 2 branches and 2
// invitations, 7 rows together, so adding an entry here changes their expected numbers.
const QByteArray teamJson =
    R"({"members":[{"id":"m1","name":"Анна","email":"anna@example.ru","role":"owner","active":true},
    {"id":"m2","role":"technician"}, 7],
  "branches":[{"id":"b1","name":"Центр","address":"ул. Ленина, 1"}, "broken"],
  "invitations":[{"email":"new@example.ru","role":"cashier"},{"role":"custom"}]})";

// a1 is complete. a2 carries its name under "name" with spaces around it and has no status. a3 has
// no name, no isRead and a status the page has no word for. Each gap drives a different fallback
// in bookingFrame(), and the missing status of a2 also decides which rows can be tapped in the
// read-only test.
const QByteArray appointmentsJson = R"({"appointments":[
    {"id":"a1","clientName":"Ольга","date":"2025-03-01","time":"10:00","serviceName":"Диагностика","status":"confirmed","isRead":false},
    {"id":"a2","name":" Пётр ","isRead":true},
    {"id":"a3","status":"odd"}]})";

// Flattens each row into one comparable line, such as "Центр|ул. Ленина, 1|building". A row with a
// tap handler gets "|tap" at the end, so an expected line without it also asserts that the row
// cannot be tapped.
QStringList texts(const SectionView &view)
{
    QStringList lines;
    for (const OverviewRow &row : view.rows)
        lines << row.title + u'|' + row.subtitle + u'|' + row.icon +
                     (row.onTap ? QStringLiteral("|tap") : QString());
    return lines;
}

// Gives lines such as "Новые=1", so one comparison checks the labels, the values, their order and
// their number.
QStringList metricTexts(const SectionView &view)
{
    QStringList lines;
    for (const OverviewMetric &metric : view.metrics)
        lines << metric.label + u'=' + metric.value;
    return lines;
}

} // namespace

// Each test builds its own page, so no test depends on what another left behind. Some tests call
// buildSection() and inspect the content it returns; the later ones go through
// SectionOverviewState and its models, as the view does. A slot ending in _data supplies the rows
// for the test of the same name.
class TestSectionOverview : public QObject {
    Q_OBJECT

private slots:
    // Each title gets its own heading; anything else is the fallback section.
    void headings_data()
    {
        // The columns are filled by position in the row helper below and read back by name with
        // QFETCH, so the order and types here must match the values streamed there.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QStringList>("actions");
        const auto row = [](const char *tag, const QString &title, const char *icon, const QString &subtitle,
                            const QString &emptyText, const QStringList &actions) {
            QTest::newRow(tag) << title << QString::fromLatin1(icon) << subtitle << emptyText << actions;
        };
        row("booking", QStringLiteral("Онлайн-запись"), "calendar",
            QStringLiteral("Заявки клиентов на обслуживание"), QStringLiteral("Онлайн-записей пока нет"),
            {QStringLiteral("Настроить запись"), QStringLiteral("Отметить прочитанными")});
        row("clients", QStringLiteral("Клиенты"), "addressBook",
            QStringLiteral("Клиенты, собранные из заказов"),
            QStringLiteral("Клиенты появятся после создания первого заказа"), {});
        row("payments", QStringLiteral("Кассы и платежи"), "paymentCard",
            QStringLiteral("Платежи и движение денег"), QStringLiteral("Платежей пока нет"),
            {QStringLiteral("Новый платёж"), QStringLiteral("Добавить кассу")});
        row("stock", QStringLiteral("Склад"), "storageBox", QStringLiteral("Каталог запчастей и материалов"),
            QStringLiteral("Складской каталог пуст"), {QStringLiteral("Добавить позицию")});
        row("reports", QStringLiteral("Отчёты"), "barChart", QStringLiteral("Текущие показатели сервиса"),
            QStringLiteral("Данных для отчёта пока нет"), {});
        row("spreadsheets", QStringLiteral("Таблицы"), "table", QStringLiteral("Рабочие таблицы организации"),
            QStringLiteral("Рабочих таблиц пока нет"), {QStringLiteral("Создать таблицу")});
        row("team", QStringLiteral("Команда и филиалы"), "group",
            QStringLiteral("Текущий пользователь и рабочая организация"),
            QStringLiteral("Команда пока не загружена"),
            {QStringLiteral("Пригласить сотрудника"), QStringLiteral("Добавить филиал")});
        // Settings has no text for an empty list. QCOMPARE treats a null and an empty QString as
        // equal, so either one passes.
        row("settings", QStringLiteral("Настройки"), "gear", QStringLiteral("Профиль организации"), QString(),
            {QStringLiteral("Изменить реквизиты")});
        row("unknown title", QStringLiteral("Аналитика"), "dashboard", QStringLiteral("Раздел CRM"),
            QStringLiteral("В этом разделе пока нет данных"), {});
        row("a title differing by case", QStringLiteral("клиенты"), "dashboard", QStringLiteral("Раздел CRM"),
            QStringLiteral("В этом разделе пока нет данных"), {});
    }
    void headings()
    {
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, subtitle);
        QFETCH(QString, emptyText);
        QFETCH(QStringList, actions);
        // A workspace without orders is enough, since the heading and the action labels do not
        // depend on them. No handlers object is passed to buildSection(), so this also shows that
        // the actions are listed even when nothing can run them.
        LoadedPage loaded(fixtures::workspaceJson({}));
        const SectionContent content = buildSection(*loaded.page, title);
        QCOMPARE(content.phase, SectionContent::Phase::Ready);
        // The title asked for comes back even from the fallback: "Аналитика" keeps its own name
        // over the general icon and subtitle.
        QCOMPARE(content.view.title, title);
        QCOMPARE(content.view.icon, icon);
        QCOMPARE(content.view.subtitle, subtitle);
        QCOMPARE(content.view.emptyText, emptyText);
        // Comparing the whole list catches a missing, extra or reordered action, and for sections
        // without actions it checks that the list is empty.
        QStringList labels;
        for (const OverviewAction &action : content.view.actions)
            labels << action.label;
        QCOMPARE(labels, actions);
        // In this table the dashboard icon marks the two fallback rows, and the fallback has to
        // stay without tiles and rows.
        if (icon == u"dashboard") {
            QVERIFY(content.view.metrics.isEmpty());
            QVERIFY(content.view.rows.isEmpty());
        }
    }

    // What decides the phase is whether the page holds a workspace, not whether a request is
    // running: a page that never started a load is Loading, while a loaded page in the middle of a
    // reload is Ready.
    void spinnerOnlyBeforeTheFirstWorkspace()
    {
        LoadedPage loaded(fixtures::workspaceJson({OrderFields{}}));
        OrdersPageState fresh;
        QCOMPARE(buildSection(fresh, QStringLiteral("Клиенты")).phase, SectionContent::Phase::Loading);

        // A reload while a workspace is held keeps showing it.
        loaded.server->on("GET", "/api/v1/workspace",
                          loopback::Response::json(fixtures::workspaceJson({})).hold());
        // The answer is held, so the load stays unfinished and the task is kept to be awaited
        // later. The checks in between see the page exactly while its request is open.
        auto reload = loaded.page->load();
        QVERIFY(loaded.page->loading());
        const SectionContent during = buildSection(*loaded.page, QStringLiteral("Клиенты"));
        QCOMPARE(during.phase, SectionContent::Phase::Ready);
        // The held answer has no orders while the present workspace has one, so 1 row now and 0
        // after the release prove which workspace is on show.
        QCOMPARE(during.view.rows.size(), 1);
        // The release has to come before the wait, because the load cannot finish while its answer
        // is held.
        loaded.server->release();
        QCoro::waitFor(std::move(reload));
        QCOMPARE(buildSection(*loaded.page, QStringLiteral("Клиенты")).view.rows.size(), 0);
    }

    void failedFirstLoadShowsTheError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << 503 << QStringLiteral("Сервер временно недоступен");
        // A refused session leaves no error text: the section says what it could not do.
        QTest::newRow("no message") << 401 << QStringLiteral("Не удалось загрузить раздел");
    }
    // Both rows get the same body with a message. With 503 that message is shown; with 401 it is
    // not, and the section's own text takes its place.
    void failedFirstLoadShowsTheError()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        // The page points to the api and the api talks to the server, so they are declared in that
        // order and destroyed in reverse, leaving no pointer to a dead object.
        loopback::Server server;
        server.on("GET", "/api/v1/workspace",
                  loopback::Response::json(status, R"({"message":"Сервер временно недоступен"})"));
        CrmApi api(server.baseUrl());
        OrdersPageState page;
        page.setApi(&api);
        // A failed load still ends the wait normally; the failure is left on the page, where
        // buildSection() finds it.
        QCoro::waitFor(page.load());
        const SectionContent content = buildSection(page, QStringLiteral("Настройки"));
        QCOMPARE(content.phase, SectionContent::Phase::Failed);
        QCOMPARE(content.errorMessage, message);
    }

    // Read-only: no section offers a button to press or a row to tap, whatever it was given.
    void readOnlyDisablesEverything_data()
    {
        QTest::addColumn<QString>("title");
        for (const QString &title : allSections)
            QTest::newRow(title.toUtf8()) << title;
    }
    void readOnlyDisablesEverything()
    {
        QFETCH(QString, title);
        // The leading comma lets this fragment continue the workspace's JSON object. It gives
        // "Таблицы" one row, which the writable half of the test needs in order to have something
        // to tap.
        const QByteArray spreadsheets = R"(,"spreadsheets":[{"id":"s1","title":"Смены","sheets":[{}]}])";
        // The last argument of workspaceJson() makes the workspace read-only; the writable page
        // below is given the same data without it.
        LoadedPage loaded(fixtures::workspaceJson({OrderFields{}}, spreadsheets, 1, true), appointmentsJson,
                          teamJson);
        // A title no section has gets the fallback, which has nothing to press.
        const SectionEntry *entry = SectionRegistry::findByTitle(title);
        WorkspaceSections sections;
        sections.setPage(loaded.page.get());
        // An unknown title has no registry entry and so no handlers; buildSection() accepts a null
        // pointer for that.
        const auto sectionOf = [entry](WorkspaceSections &sections) {
            return entry ? sections.section(entry->id) : nullptr;
        };
        // The real handlers are passed in, so a missing onPressed or onTap comes from the
        // read-only rule and not from a lack of handlers.
        const SectionContent content = buildSection(*loaded.page, title, sectionOf(sections));
        for (const OverviewAction &action : content.view.actions)
            QVERIFY2(!action.onPressed, qPrintable(action.label));
        for (const OverviewRow &row : content.view.rows)
            QVERIFY2(!row.onTap, qPrintable(row.title));

        // The counterpart on a writable page: without it the loops above would also pass if the
        // handlers were never connected at all.
        LoadedPage writable(fixtures::workspaceJson({OrderFields{}}, spreadsheets), appointmentsJson,
                            teamJson);
        WorkspaceSections writableSections;
        writableSections.setPage(writable.page.get());
        const SectionContent open = buildSection(*writable.page, title, sectionOf(writableSections));
        // Every section's actions have their handlers.
        for (const OverviewAction &action : open.view.actions)
            QVERIFY2(action.onPressed, qPrintable(action.label));
        // The size is checked first, so the index after it is not reached on an empty list.
        if (title == u"Таблицы")
            QVERIFY(open.view.rows.size() == 1 && open.view.rows[0].onTap);
        // A request without a text status cannot be changed, so its row offers no tap.
        if (title == u"Онлайн-запись")
            QVERIFY(open.view.rows.size() == 3 && open.view.rows[0].onTap && !open.view.rows[1].onTap &&
                    open.view.rows[2].onTap);
    }

    // Traces the fallbacks of a booking row. A missing date becomes "Дата не указана" while a
    // missing time stays empty, which leaves two spaces before the dot. A known status is
    // translated, a missing one reads "Новая", and an unknown one such as "odd" is shown as it
    // came. The name is trimmed, so " Пётр " becomes "Пётр".
    void bookingFrame()
    {
        LoadedPage loaded(fixtures::workspaceJson({}), appointmentsJson);
        const SectionView view = buildSection(*loaded.page, QStringLiteral("Онлайн-запись")).view;
        // Only an explicit false is new.
        QCOMPARE(metricTexts(view),
                 (QStringList{QStringLiteral("Всего записей=3"), QStringLiteral("Новые=1")}));
        // No handlers were passed to buildSection(), so none of these lines ends in "|tap", not
        // even those with a status.
        QCOMPARE(texts(view),
                 (QStringList{
                     QStringLiteral("Ольга|2025-03-01 10:00 · Диагностика · Подтверждена|eventAvailable"),
                     QStringLiteral("Пётр|Дата не указана  · Онлайн-запись · Новая|eventAvailable"),
                     QStringLiteral("Онлайн-запись|Дата не указана  · Онлайн-запись · odd|eventAvailable"),
                 }));
    }

    // Rows come in the order members, branches, invitations. The entry 7 has no fields to read, so
    // it shows the default name, email and role, and "отключён", since a member without an active
    // flag counts as inactive. A role without a translation, like "custom", is shown unchanged.
    void teamFrame()
    {
        LoadedPage loaded(fixtures::workspaceJson({}), R"({"appointments":[]})", teamJson);
        const SectionView view = buildSection(*loaded.page, QStringLiteral("Команда и филиалы")).view;
        // Entries that are not objects still count, and show every fallback.
        QCOMPARE(metricTexts(view),
                 (QStringList{QStringLiteral("Сотрудников=3"), QStringLiteral("Филиалов=2"),
                              QStringLiteral("Приглашений=2")}));
        QCOMPARE(texts(view), (QStringList{
                                  QStringLiteral("Анна|anna@example.ru · Владелец · активен|badge"),
                                  QStringLiteral("Сотрудник|Email не указан · Мастер · отключён|badge"),
                                  QStringLiteral("Сотрудник|Email не указан · Менеджер · отключён|badge"),
                                  QStringLiteral("Центр|ул. Ленина, 1|building"),
                                  QStringLiteral("Филиал|Адрес не указан|building"),
                                  QStringLiteral("new@example.ru|Ожидает принятия · Кассир|envelope"),
                                  QStringLiteral("Приглашение|Ожидает принятия · custom|envelope"),
                              }));
    }

    // The state the view binds to follows the page: its section, its workspace, its side lists
    // and the theme, changing rows in place where it can.
    void stateFollowsThePage()
    {
        // The 3 is the data version the first settings tile must show; the team data is used
        // later, when the section changes.
        LoadedPage loaded(fixtures::workspaceJson({OrderFields{}}, {}, 3), R"({"appointments":[]})",
                          teamJson);
        SectionOverviewState state;
        // The testers are attached before the page is set, so they check the models' signals and
        // indexes from the first fill through every later change, and report a broken rule as a
        // test failure.
        QAbstractItemModelTester rowsTester(state.rows(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester metricsTester(state.metrics(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester actionsTester(state.actions(),
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A state without a page counts as loading.
        QCOMPARE(state.phase(), SectionOverviewState::Phase::Loading);

        loaded.page->setSection(QStringLiteral("Настройки"));
        state.setPage(loaded.page.get());
        QCOMPARE(state.phase(), SectionOverviewState::Phase::Ready);
        QCOMPARE(state.title(), QStringLiteral("Настройки"));
        QCOMPARE(state.rows()->rowCount(), 2);
        // Reads the model anew on each call, so the same helper serves before and after the theme
        // change.
        const auto metric = [&state](int row, int role) {
            return state.metrics()->data(state.metrics()->index(row), role).toString();
        };
        QCOMPARE(metric(0, OverviewMetricsModel::CaptionRole), QStringLiteral("ВЕРСИЯ ДАННЫХ"));
        QCOMPARE(metric(0, OverviewMetricsModel::ValueRole), QStringLiteral("3"));
        QCOMPARE(metric(1, OverviewMetricsModel::ValueRole), QStringLiteral("Светлая"));
        // No handlers object: the action is there but disabled.
        QCOMPARE(state.actions()->rowCount(), 1);
        QVERIFY(
            !state.actions()->data(state.actions()->index(0), OverviewActionsModel::EnabledRole).toBool());

        // The spies start after the first fill, so they count only what the theme change causes.
        QSignalSpy metricChanges(state.metrics(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(state.metrics(), &QAbstractItemModel::modelReset);
        state.setIsDark(true);
        QCOMPARE(metric(1, OverviewMetricsModel::ValueRole), QStringLiteral("Тёмная"));
        // Only the theme tile changed.
        QCOMPARE(metricChanges.count(), 1);
        // First and last changed row are both 1: the version tile in row 0 is not reported, and
        // the view can keep its delegates.
        QCOMPARE(metricChanges[0][0].toModelIndex().row(), 1);
        QCOMPARE(metricChanges[0][1].toModelIndex().row(), 1);
        QCOMPARE(resets.count(), 0);

        QSignalSpy inserted(state.rows(), &QAbstractItemModel::rowsInserted);
        loaded.page->setSection(QStringLiteral("Команда и филиалы"));
        QCOMPARE(state.title(), QStringLiteral("Команда и филиалы"));
        QCOMPARE(state.rows()->rowCount(), 7);
        // Going from 2 settings rows to 7 team rows takes a single insertion signal, not one for
        // each new row.
        QCOMPARE(inserted.count(), 1);

        QSignalSpy removed(state.rows(), &QAbstractItemModel::rowsRemoved);
        // The new team replaces the old one whole: with no branches or invitations in it, their
        // rows go too, and 7 rows shrink to 1 in one removal.
        loaded.page->setTeam(json::parse(R"({"members":[{"name":"Один"}]})").toObject());
        QCOMPARE(state.rows()->rowCount(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(state.rows()->data(state.rows()->index(0), OverviewRowsModel::TitleRole).toString(),
                 QStringLiteral("Один"));
        QVERIFY(!state.rows()->data(state.rows()->index(0), OverviewRowsModel::TappableRole).toBool());

        // No catalog: both tiles at 0 and the action without a handler.
        loaded.page->setSection(QStringLiteral("Склад"));
        QCOMPARE(state.rows()->rowCount(), 0);
        QCOMPARE(state.metrics()->rowCount(), 2);
        QCOMPARE(state.metrics()->data(state.metrics()->index(1), OverviewMetricsModel::ValueRole).toString(),
                 QStringLiteral("0"));
        QCOMPARE(state.actions()->rowCount(), 1);
        QVERIFY(
            !state.actions()->data(state.actions()->index(0), OverviewActionsModel::EnabledRole).toBool());
        QCOMPARE(state.emptyText(), QStringLiteral("Складской каталог пуст"));
    }

    // A page signal that changes nothing a section shows (the saving flag flips twice on every
    // save) leaves the frame alone; a reload with other orders rebuilds it, even at the same version.
    void rebuildsOnlyForWhatItShows()
    {
        LoadedPage loaded(fixtures::workspaceJson({OrderFields{}}));
        loaded.page->setSection(QStringLiteral("Клиенты"));
        SectionOverviewState state;
        state.setPage(loaded.page.get());
        QAbstractItemModelTester rowsTester(state.rows(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(state.rows()->rowCount(), 1);

        QSignalSpy content(&state, &SectionOverviewState::contentChanged);
        // The signals are emitted by hand with no data behind them, which isolates the question
        // whether a bare signal causes a rebuild.
        emit loaded.page->savingChanged();
        emit loaded.page->loadingChanged();
        QCOMPARE(content.count(), 0);

        // The second order differs in number and phone, and the section goes from one client row
        // to two.
        OrderFields other;
        other.number = 2;
        other.clientPhone = "+79007654321";
        loaded.server->on("GET", "/api/v1/workspace",
                          loopback::Response::json(fixtures::workspaceJson({OrderFields{}, other})));
        QCoro::waitFor(loaded.page->load());
        QCOMPARE(state.rows()->rowCount(), 2);
        // Only that a change was announced matters here; a load may raise more than one page
        // signal, so the exact count is left open.
        QVERIFY(content.count() > 0);
    }

    // The settings action reaches the profile handler, which opens the profile dialog; rows and
    // actions without handlers do nothing, and out-of-range indexes are ignored.
    void stateRunsHandlers()
    {
        LoadedPage loaded(fixtures::workspaceJson({OrderFields{}}));
        fixtures::ScriptedDialogHost dialogs;
        loaded.page->setDialogs(&dialogs);
        loaded.page->setSection(QStringLiteral("Настройки"));
        WorkspaceSections sections;
        sections.setPage(loaded.page.get());
        SectionOverviewState state;
        state.setPage(loaded.page.get());
        // Setting the sections after the page has to rebuild the frame: the same settings action
        // that is disabled in stateFollowsThePage() is enabled on the next line.
        state.setSections(&sections);
        QVERIFY(state.actions()->data(state.actions()->index(0), OverviewActionsModel::EnabledRole).toBool());
        // The id is taken from the model, as the view would do it, so the test does not depend on
        // how ids are formed.
        const QString actionId =
            state.actions()->data(state.actions()->index(0), OverviewActionsModel::IdRole).toString();
        QVERIFY(!actionId.isEmpty());
        // The calls that must do nothing come before the real action, so the empty list of opened
        // dialogs is proof for all three.
        state.activateRow(QStringLiteral("#0"));
        state.activateRow(QString());
        state.triggerAction(QStringLiteral("action:Нет такого"));
        QVERIFY(dialogs.opened.isEmpty());
        state.triggerAction(actionId);
        QCOMPARE(dialogs.opened.size(), 1);
        QCOMPARE(dialogs.opened[0].kind, DialogKind::OrganizationProfile);
        // A search forward from before the first row gives -1 when no row can be tapped, as with
        // the settings rows.
        QCOMPARE(state.nextTappableRow(-1, 1), -1);
        // The dialog closes without a result.
        QTRY_VERIFY(!loaded.page->saving());
        // Checked after saving has ended, so a late request would be seen: a dialog closed without
        // a result sends nothing to the server.
        QVERIFY(loaded.puts().isEmpty());
    }
};

// Supplies main() with an application object, whose event loop the awaited loads and the QTRY
// checks need. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestSectionOverview)
#include "tst_section_overview.moc"
