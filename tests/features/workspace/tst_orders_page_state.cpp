/*
 * Drives OrdersPageState through a real CrmApi against an in-process HTTP server, and drives
 * QmlDialogHost with no server behind it. A typical test registers answers by method and path,
 * loads the page, then saves, filters or signs out and checks the page's state, its notices and
 * the requests the server recorded. Answers marked hold() stay back until release(), which lets a
 * test look at the page in the middle of a request. QCoro::waitFor spins the event loop until a
 * task ends, so what a held answer blocks must be released before its task is waited for.
 */
#include "core/api/crm_api.h"
#include "domain/json_fields.h"
#include "features/workspace/orders/orders_page_state.h"
#include "loopback_server.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using loopback::Response;

namespace {

// Builds one order as raw JSON text, using the number for both the id and the visible number. The
// same createdAt also fills updatedAt. With 1000 kopecks agreed and 0 paid the order counts as
// unpaid, and its null deadline keeps it out of the overdue count. Tests that need a deadline
// replace the text "deadlineAt":null, so that spelling must stay exact.
QByteArray orderJson(int number, const QByteArray &createdAt, const QByteArray &status = "new")
{
    return R"({"id":"order-)" + QByteArray::number(number) + R"(","number":)" + QByteArray::number(number) +
           R"(,"createdAt":")" + createdAt + R"(","updatedAt":")" + createdAt + R"(","status":")" + status +
           R"(","deadlineAt":null,"client":{"id":"c","name":"Анна","phone":"+79000000000","email":""},)"
           R"("device":"iPhone","storageCapacity":"","serialNumber":"","malfunction":"Экран","kind":"paid",)"
           R"("agreedAmountKopecks":1000,"paidKopecks":0,"manager":"","technician":"","source":"","location":"",)"
           R"("items":[],"attachments":[]})";
}

// Wraps orders in the answer shape of GET /api/v1/workspace. The spaces around the organization
// name let a test see it trimmed, and the extra "custom" key lets another see that keys unrelated
// to orders survive a save.
QByteArray workspaceJson(const QList<QByteArray> &orders, int version = 1, bool readOnly = false)
{
    QByteArray list;
    // The separator goes before each order except the first, so an empty list gives "orders":[]
    // and two orders give exactly one comma.
    for (const QByteArray &order : orders)
        list += (list.isEmpty() ? "" : ",") + order;
    return R"({"snapshot":{"orders":[)" + list +
           R"(],"organizationProfile":{"name":" Мастерская "},"custom":{"k":1}},)" + R"("version":)" +
           QByteArray::number(version) + R"(,"readOnly":)" + (readOnly ? "true" : "false") + "}";
}

// Reduces orders to their numbers in list order, so one comparison checks both which orders are
// present and how they are sorted.
QList<qint64> numbersOf(const QList<Order> &orders)
{
    QList<qint64> numbers;
    for (const Order &order : orders)
        numbers << order.number();
    return numbers;
}

// Opens a dialog and records its answer and that the waiter resumed.
QCoro::Task<> awaitDialog(DialogHost *host, DialogKind::Kind kind, json::Object inputs,
                          std::optional<json::Value> *result, bool *resumed)
{
    // Everything up to the first co_await runs inside the caller's own call, so the dialog is
    // already requested when awaitDialog returns its task. The session lives in the coroutine
    // frame, and result and resumed are written after resumption, so both must outlive the task.
    DialogSession dialog = host->open(kind, std::move(inputs));
    *result = co_await dialog.answer();
    *resumed = true;
}

} // namespace

// Fixture whose private slots are the tests; a slot ending in _data supplies the rows for the slot
// of the same name. Server and api are rebuilt around each test, so routes, recorded requests and
// transport limits don't carry over.
class TestOrdersPageState : public QObject {
    Q_OBJECT

    std::unique_ptr<loopback::Server> server;
    // Declared after the server so that it is destroyed first, the same order cleanup() uses.
    // Pages get this as a raw pointer, so a page must be gone before the api is reset; the tests
    // hold theirs in locals, which end before cleanup() runs.
    std::unique_ptr<CrmApi> api;

    // Creates a page bound to the current api without loading it. A test that replaces the api
    // must do so before calling this, because the page receives the pointer as it is at this
    // moment.
    std::unique_ptr<OrdersPageState> makeState()
    {
        auto state = std::make_unique<OrdersPageState>();
        state->setApi(api.get());
        return state;
    }

    // Registers the two side requests that follow a successful workspace load. With them a full
    // load makes three requests, the number that the waitForRequests() calls further down count
    // on.
    void serveTeamAndAppointments()
    {
        server->on("GET", "/api/appointments",
                   Response::json(R"({"appointments":[{"id":"a1","isRead":false}]})"));
        server->on("GET", "/api/team", Response::json(R"({"members":[],"branches":[],"invitations":[]})"));
    }

    // Counts recorded requests with this method and path. Each comparison adds 0 or 1, so a route
    // that was never asked gives 0 rather than an error.
    qsizetype requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        qsizetype count = 0;
        for (const auto &request : server->requests())
            count += request.method == method && request.path() == path;
        return count;
    }

private slots:
    void init()
    {
        server = std::make_unique<loopback::Server>();
        api = std::make_unique<CrmApi>(server->baseUrl());
    }
    void cleanup()
    {
        api.reset();
        server.reset();
    }

    void loadSortsNewestFirstAndKeepsTheRest()
    {
        // The orders arrive as 1, 3, 2, so neither the given order nor its reverse would pass for
        // newest first. Order 2 carries a +03:00 offset, which makes it 07:00 UTC on 1 February,
        // still between the other two.
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z"),
                                                 orderJson(3, "2025-03-01T10:00:00Z"),
                                                 orderJson(2, "2025-02-01T10:00:00+03:00")})));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());
        QVERIFY(!state->loading());
        QVERIFY(!state->hasError());
        QCOMPARE(numbersOf(state->workspace()->orders()), (QList<qint64>{3, 2, 1}));
        // The served name is " Мастерская " with a space on each side; the page shows it trimmed.
        QCOMPARE(state->organizationName(), QStringLiteral("Мастерская"));
        QCOMPARE(state->appointments().size(), 1);
        QVERIFY(state->team().contains(u"members"));
        QCOMPARE(state->ordersModel()->rowCount(), 3);
        // Status "new" counts as active, and 0 of 1000 kopecks paid counts as unpaid, so both
        // metrics cover all three orders.
        QCOMPARE(state->activeCount(), 3);
        QCOMPARE(state->unpaidCount(), 3);
    }

    void unauthorizedLoadSignsOutSilently()
    {
        server->on("GET", "/api/v1/workspace", Response::json(401, R"({"message":"Сессия истекла"})"));
        auto state = makeState();
        // The spy has to exist before the load starts, or a signal emitted during it would be
        // missed.
        QSignalSpy signedOut(state.get(), &OrdersPageState::signedOut);
        QCoro::waitFor(state->load());
        QCOMPARE(signedOut.count(), 1);
        QVERIFY(!state->hasError());
        QVERIFY(!state->hasWorkspace());
        QVERIFY(state->notices()->history().isEmpty());
        // Nothing else is asked once the workspace is refused.
        QCOMPARE(requestsTo("GET", "/api/team"), 0);
    }

    // The spinner stays while any load runs: an earlier load that ends first leaves it on.
    void spinnerWaitsForTheLastLoad()
    {
        // Two answers for one route: the queued version 4 goes to the first request, and the held
        // version 5 to the one after it.
        server->on("GET", "/api/v1/workspace", Response::json(workspaceJson({}, 5)).hold());
        server->enqueue(Response::json(workspaceJson({}, 4)));
        serveTeamAndAppointments();
        auto state = makeState();
        auto first = state->load();
        // The first request must reach the server before the second load starts, or the two could
        // swap answers and the first wait would hang on the held one.
        QVERIFY(server->waitForRequests(1));
        auto second = state->load();
        QCoro::waitFor(std::move(first));
        // The first load has ended completely, side requests included, yet the second is still
        // held. A plain on/off flag would already have been cleared here.
        QVERIFY(state->loading());
        server->release();
        QCoro::waitFor(std::move(second));
        QVERIFY(!state->loading());
        QCOMPARE(state->workspace()->version(), 5);
    }

    void failingSideLoadsBecomeEmpty()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")})));
        // Two different failures: a server error and a refused session. On a side request even the
        // 401 leaves the loaded workspace in place and sets no page error; the data concerned just
        // becomes empty.
        server->on("GET", "/api/appointments", Response::json(500, R"({"message":"Ошибка"})"));
        server->on("GET", "/api/team", Response::json(401, "{}"));
        auto state = makeState();
        QCoro::waitFor(state->load());
        QVERIFY(state->hasWorkspace());
        QVERIFY(!state->hasError());
        QVERIFY(state->appointments().isEmpty());
        QVERIFY(state->team().isEmpty());
    }

    void sideLoadsRunTogether()
    {
        server->on("GET", "/api/v1/workspace", Response::json(workspaceJson({})));
        server->on("GET", "/api/appointments", Response::json(R"({"appointments":[]})").hold());
        server->on("GET", "/api/team", Response::json("{}").hold());
        auto state = makeState();
        auto task = state->load();
        // Both are in flight before either is answered.
        QVERIFY(server->waitForRequests(3));
        server->release();
        QCoro::waitFor(std::move(task));
        QVERIFY(state->hasWorkspace());
    }

    void failedReloadKeepsOrdersUntilAGoodOne()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")})));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());

        // Registering a route again replaces its answer for later requests, which is how one page
        // sees a series of good and bad reloads.
        server->on("GET", "/api/v1/workspace", Response::json(503, R"({"message":"Сервер недоступен"})"));
        QCoro::waitFor(state->load());
        QCOMPARE(state->error(), QStringLiteral("Сервер недоступен"));
        // The error is shown alongside the order from the earlier load; a failed reload doesn't
        // empty the page.
        QCOMPARE(state->totalOrders(), 1);

        // An HTML body has no "message" to show, so the page falls back to its own general text
        // instead of putting markup in front of the user.
        server->on("GET", "/api/v1/workspace", Response::text(502, "text/html", "<html>Bad gateway</html>"));
        QCoro::waitFor(state->load());
        QCOMPARE(state->error(), QStringLiteral("Не удалось загрузить заказы"));

        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson(
                       {orderJson(1, "2025-01-01T10:00:00Z"), orderJson(2, "2025-01-02T10:00:00Z")})));
        QCoro::waitFor(state->load());
        // A good load clears the error left by the two failures as well as replacing the orders.
        QVERIFY(!state->hasError());
        QCOMPARE(state->totalOrders(), 2);
    }

    void networkFailureShowsItsText()
    {
        // The address is copied while the server still exists, since the next line destroys it.
        // The api is then rebuilt on that address, and the page must be made after that.
        const QString base = server->baseUrl();
        server.reset(); // nothing listens there any more
        api = std::make_unique<CrmApi>(base);
        auto state = makeState();
        QCoro::waitFor(state->load());
        QVERIFY(state->hasError());
        QVERIFY(!state->error().isEmpty());
        QVERIFY(!state->loading());
        server = std::make_unique<loopback::Server>();
    }

    // An answer the JSON reader cannot read is the server's fault, told in the user's language.
    void unreadableAnswerReadsInRussian()
    {
        // Unlike the 502 above, this answer has a success status, so the failure comes from
        // parsing the body and gets a different text.
        server->on("GET", "/api/v1/workspace", Response::text(200, "text/html", "<html>Вход</html>"));
        auto state = makeState();
        QCoro::waitFor(state->load());
        QCOMPARE(state->error(), QStringLiteral("Сервер вернул некорректные данные"));
    }

    void refusedSavesSendNothing_data()
    {
        // Each row is one reason for the page to turn a save down by itself: nothing loaded to
        // base it on, a workspace marked read-only, or another save still waiting for its answer.
        QTest::addColumn<QString>("situation");
        QTest::newRow("no workspace") << "none";
        QTest::newRow("read-only") << "readOnly";
        QTest::newRow("save running") << "saving";
    }
    void refusedSavesSendNothing()
    {
        QFETCH(QString, situation);
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({}, 4, situation == u"readOnly")));
        // Held so that in the "saving" row the first save is still running when the second is
        // tried. The other rows never reach this route.
        server->on("PUT", "/api/v1/workspace", Response::json(R"({"version":5})").hold());
        serveTeamAndAppointments();
        auto state = makeState();
        if (situation != u"none")
            QCoro::waitFor(state->load());
        std::optional<QCoro::Task<bool>> first;
        if (situation == u"saving") {
            // The first save starts but isn't awaited here; its task is kept in the optional
            // because it has to be finished after the release.
            first.emplace(state->saveSnapshot(*state->workspace(), state->workspace()->snapshot(),
                                              QStringLiteral("первое")));
            // One workspace GET plus three makes 4: the workspace, the appointments, the team and
            // the PUT. Waiting for the PUT to arrive keeps it from being counted later as a
            // request of the refused save.
            QVERIFY(server->waitForRequests(requestsTo("GET", "/api/v1/workspace") + 3));
            QVERIFY(state->saving());
        }
        // This is 1 in the "saving" row and 0 in the others, so the check below compares against
        // it instead of against zero.
        const qsizetype putsBefore = requestsTo("PUT", "/api/v1/workspace");
        // In the "none" row workspace() is empty and dereferencing it would be undefined
        // behaviour, so a default Workspace stands in as the base.
        const Workspace base = state->workspace().value_or(Workspace());
        // This wait returns while the first PUT is still held, which shows that the refusal comes
        // at once and doesn't queue behind the running save.
        QVERIFY(!QCoro::waitFor(
            state->saveSnapshot(base, json::Object{{u"orders", json::Array()}}, QStringLiteral("x"))));
        QCOMPARE(requestsTo("PUT", "/api/v1/workspace"), putsBefore);
        // Must come before waiting for the first save, whose answer is held until now. That save
        // then succeeds, so the refused attempt didn't disturb it.
        server->release();
        if (first)
            QVERIFY(QCoro::waitFor(std::move(*first)));
        QVERIFY(!state->notices()->history().contains(QStringLiteral("x")));
    }

    void acceptedSaveAdoptsTheSentSnapshot()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 4)));
        // The answer carries a snapshot with no orders, unlike the one sent. The page takes the
        // version from the answer and the content from what it sent, so it must end with two
        // orders and not none.
        server->on("PUT", "/api/v1/workspace", Response::json(R"({"version":5,"snapshot":{"orders":[]}})"));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());

        // inserted() and prepended() return new values, so "before" stays as loaded while "sent"
        // has order 2 placed ahead of order 1.
        const json::Object before = state->workspace()->snapshot();
        const json::Value newOrder = json::parse(orderJson(2, "2025-02-01T10:00:00Z"));
        const json::Object sent =
            before.inserted(u"orders", fields::snapshotList(before, u"orders").prepended(newOrder));
        QSignalSpy saving(state.get(), &OrdersPageState::savingChanged);
        QVERIFY(QCoro::waitFor(
            state->saveSnapshot(*state->workspace(), sent, QStringLiteral("Заказ №2 сохранён"))));
        // Two changes: one when the save starts and one when it ends.
        QCOMPARE(saving.count(), 2);
        QVERIFY(!state->saving());
        QCOMPARE(state->workspace()->version(), 5);
        QCOMPARE(json::Value(state->workspace()->snapshot()), json::Value(sent));
        QCOMPARE(numbersOf(state->workspace()->orders()), (QList<qint64>{2, 1}));
        QCOMPARE(state->notices()->history(), QStringList{QStringLiteral("Заказ №2 сохранён")});

        // What went over the wire: the sent snapshot under the version it was based on.
        const auto put = server->lastRequest();
        const json::Object body = json::parse(put.body).toObject();
        QCOMPARE(body[u"version"].toInt(), 4);
        QCOMPARE(body[u"snapshot"], json::Value(sent));
        // The page has no order data under "custom", yet it has to travel with the snapshot, or
        // each save would erase it on the server.
        QCOMPARE(body[u"snapshot"].toObject()[u"custom"], json::parse(R"({"k":1})"));
    }

    void refusedSaveKeepsTheOldWorkspace()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 4)));
        server->on("PUT", "/api/v1/workspace",
                   Response::json(409, R"({"message":"Данные изменились на сервере. Обновите страницу."})"));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());
        // Kept to compare with after the refusal. The attempted snapshot has an empty order list,
        // so adopting it by mistake would show.
        const json::Object before = state->workspace()->snapshot();
        QVERIFY(!QCoro::waitFor(state->saveSnapshot(
            *state->workspace(), before.inserted(u"orders", json::Array()), QStringLiteral("x"))));
        QCOMPARE(state->workspace()->version(), 4);
        // Stronger than equality: the page must still hold the very same data as before the
        // attempt, not a copy rebuilt from the server or from the refused snapshot.
        QVERIFY(state->workspace()->snapshot().isSharedWith(before));
        QCOMPARE(state->notices()->history(),
                 QStringList{QStringLiteral("Данные изменились на сервере. Обновите страницу.")});
        QVERIFY(!state->saving());
    }

    void snapshotThatDoesNotValidateShowsItsText()
    {
        server->on("GET", "/api/v1/workspace", Response::json(workspaceJson({}, 4)));
        // This route would accept the save, so the refusal can only come from the page's own check
        // of the snapshot.
        server->on("PUT", "/api/v1/workspace", Response::json(R"({"version":5})"));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());
        // A list holding the bare number 1 is a valid JSON array but not a valid list of orders.
        const json::Object broken =
            state->workspace()->snapshot().inserted(u"orders", json::Array{json::Value(1)});
        QVERIFY(!QCoro::waitFor(state->saveSnapshot(*state->workspace(), broken, QStringLiteral("x"))));
        QCOMPARE(state->notices()->history(), QStringList{QStringLiteral("order must be an object")});
        QCOMPARE(state->workspace()->version(), 4);
        // Checked before sending: a snapshot the reader refuses would be unreadable everywhere.
        QCOMPARE(requestsTo("PUT", "/api/v1/workspace"), 0);
        QVERIFY(!state->saving());
    }

    // The server hangs up after reading the save: it may have stored it, so the save is not sent
    // again, and the user hears of a broken connection rather than a conflict.
    void saveCutOffIsSentOnceAndReadsAsANetworkFailure()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 4)));
        serveTeamAndAppointments();
        Response dropped;
        dropped.dropConnection = true;
        server->on("PUT", "/api/v1/workspace", dropped);
        auto state = makeState();
        QCoro::waitFor(state->load());
        const json::Object before = state->workspace()->snapshot();
        QVERIFY(!QCoro::waitFor(state->saveSnapshot(
            *state->workspace(), before.inserted(u"orders", json::Array()), QStringLiteral("x"))));
        // A retry would make this 2. If the server had stored the first attempt, a second one
        // under version 4 could be answered with a conflict the user never caused.
        QCOMPARE(requestsTo("PUT", "/api/v1/workspace"), 1);
        QCOMPARE(state->notices()->history(),
                 QStringList{QStringLiteral("Соединение с сервером прервалось, ответ не получен")});
        QCOMPARE(state->workspace()->version(), 4);
        QVERIFY(!state->saving());
    }

    // A save that is never answered ends after the quiet time, and the next one goes through.
    void unansweredSaveEndsAndTheNextOneWorks()
    {
        // The limit is set before the page makes a request. At 300 ms the unanswered save ends
        // quickly, while the loopback answers that aren't held have ample time.
        http::Limits limits;
        limits.noProgressTimeout = std::chrono::milliseconds(300);
        api->transport()->setLimits(limits);
        server->on("GET", "/api/v1/workspace", Response::json(workspaceJson({}, 4)));
        serveTeamAndAppointments();
        server->on("PUT", "/api/v1/workspace", Response::json(R"({"version":5})").hold());
        auto state = makeState();
        QCoro::waitFor(state->load());
        const json::Object snapshot = state->workspace()->snapshot();
        // Nothing releases the held PUT in this test, so this wait can end only through the time
        // limit.
        QVERIFY(
            !QCoro::waitFor(state->saveSnapshot(*state->workspace(), snapshot, QStringLiteral("первое"))));
        QVERIFY(!state->saving());
        QCOMPARE(state->notices()->history(),
                 QStringList{QStringLiteral("Сервер не отвечает. Попробуйте ещё раз")});

        // The new answer applies to the next PUT; the timed-out one stays unanswered. The second
        // save succeeds only if the first left the page out of its saving state.
        server->on("PUT", "/api/v1/workspace", Response::json(R"({"version":6})"));
        QVERIFY(QCoro::waitFor(state->saveSnapshot(*state->workspace(), snapshot, QStringLiteral("второе"))));
        QCOMPARE(state->workspace()->version(), 6);
        QCOMPARE(state->notices()->history().last(), QStringLiteral("второе"));
    }

    // A reload that was under way while a save was confirmed may carry the version the save
    // replaced: it must not put that back on screen. A reload begun after the save wins as usual.
    void reloadOvertakenByASaveKeepsTheSavedVersion()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 4)));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());

        // The second load gets the same version 4 as the first, but held, so the save can be
        // completed between its request and its answer.
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 4)).hold());
        auto reload = state->load();
        // Three requests from the first load plus the reload's workspace GET make 4. This fixes
        // the order: the reload asks before the save is sent.
        QVERIFY(server->waitForRequests(4));
        server->on("PUT", "/api/v1/workspace", Response::json(R"({"version":5})"));
        const json::Object before = state->workspace()->snapshot();
        const json::Object sent =
            before.inserted(u"orders", fields::snapshotList(before, u"orders")
                                           .prepended(json::parse(orderJson(2, "2025-02-01T10:00:00Z"))));
        // The save finishes while the reload still waits, moving the page from version 4 to 5 and
        // from one order to two.
        QVERIFY(QCoro::waitFor(
            state->saveSnapshot(*state->workspace(), sent, QStringLiteral("Заказ №2 сохранён"))));
        server->release();
        // The late answer brings version 4 with one order. The page drops that content, but the
        // reload still has to end its loading state and leave no error.
        QCoro::waitFor(std::move(reload));
        QCOMPARE(state->workspace()->version(), 5);
        QCOMPARE(json::Value(state->workspace()->snapshot()), json::Value(sent));
        QCOMPARE(state->totalOrders(), 2);
        QVERIFY(!state->loading());
        QVERIFY(!state->hasError());

        server->holdAgain();
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(3, "2025-03-01T10:00:00Z")}, 7)));
        QCoro::waitFor(state->load());
        // A newer version with fewer orders is accepted, so the earlier protection neither blocks
        // later loads nor merges old orders into new ones.
        QCOMPARE(state->workspace()->version(), 7);
        QCOMPARE(state->totalOrders(), 1);
    }

    // A handler's snapshot goes out under the version it was built from: when a reload brought a
    // newer version meanwhile, the server refuses instead of losing the other change.
    void saveSendsTheVersionOfItsBase()
    {
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 4)));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());
        // Copied by value, as a handler would keep it across a co_await, so the reload to version
        // 9 doesn't change it.
        const Workspace base = *state->workspace();
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z")}, 9)));
        QCoro::waitFor(state->load());
        QCOMPARE(state->workspace()->version(), 9);
        server->on("PUT", "/api/v1/workspace",
                   Response::json(409, R"({"message":"Данные изменились на сервере. Обновите страницу."})"));
        QVERIFY(!QCoro::waitFor(state->saveSnapshot(base, base.snapshot(), QStringLiteral("x"))));
        // The base's version goes out, not the page's current 9. Sending 9 would make a snapshot
        // built on version 4 look up to date, and the server would overwrite the newer data.
        QCOMPARE(json::parse(server->lastRequest().body).toObject()[u"version"].toInt(), 4);
        QCOMPARE(state->workspace()->version(), 9);
        QCOMPARE(state->notices()->history(),
                 QStringList{QStringLiteral("Данные изменились на сервере. Обновите страницу.")});
    }

    // An answer that arrives after the screen is gone touches nothing of it (a signal emitted on
    // the gone object, or a side load it starts, would) and asks the server nothing more.
    void resultsAfterTheScreenIsGoneChangeNothing_data()
    {
        // The method picks what is in flight when the page is destroyed, a load or a save, and the
        // status picks how the server answers it.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("the workspace") << QByteArray("GET") << 200;
        QTest::newRow("a refused session") << QByteArray("GET") << 401;
        QTest::newRow("an accepted save") << QByteArray("PUT") << 200;
        QTest::newRow("a refused save") << QByteArray("PUT") << 401;
        QTest::newRow("a conflicting save") << QByteArray("PUT") << 409;
    }
    void resultsAfterTheScreenIsGoneChangeNothing()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        const bool saving = method == "PUT";
        const QByteArray body = status == 200
                                    ? (saving ? QByteArray(R"({"version":5})") : workspaceJson({}, 4))
                                    : QByteArray(R"({"message":"нет"})");
        if (saving) {
            server->on("GET", "/api/v1/workspace", Response::json(workspaceJson({}, 4)));
            server->on("PUT", "/api/v1/workspace", Response::json(status, body).hold());
        } else {
            server->on("GET", "/api/v1/workspace", Response::json(status, body).hold());
        }
        serveTeamAndAppointments();
        auto state = makeState();
        std::optional<QCoro::Task<>> loading;
        std::optional<QCoro::Task<bool>> save;
        // A load has sent one request at this point, the workspace GET. In the save rows this
        // becomes the 3 requests of the full load plus the PUT, so 4.
        qsizetype asked = 1;
        if (saving) {
            QCoro::waitFor(state->load());
            QVERIFY(state->hasWorkspace());
            asked = server->requestCount() + 1;
            save.emplace(state->saveSnapshot(*state->workspace(), state->workspace()->snapshot(),
                                             QStringLiteral("x")));
        } else {
            loading.emplace(state->load());
        }
        // The request must have reached the server before the page goes, so that an answer is
        // really on its way to a page that no longer exists.
        QVERIFY(server->waitForRequests(asked));
        // Destroys the page while its coroutine is suspended. The api belongs to the fixture and
        // stays alive, so the coroutine resumes with an answer but without a page.
        state.reset();
        server->release();
        // A save reports false here even in the row where the server accepted it, because no page
        // is left to adopt the result.
        if (save)
            QVERIFY(!QCoro::waitFor(std::move(*save)));
        else
            QCoro::waitFor(std::move(*loading));
        // Whatever the page would have started next has had its turn on the event loop.
        QCoreApplication::processEvents();
        // In the 200 load row a living page would go on to ask for appointments and team, making 3
        // requests instead of 1.
        QCOMPARE(server->requestCount(), asked);
    }

    void signOutEndsTheSessionEvenWhenRefused()
    {
        // The server refuses the sign-out, yet the page still announces it exactly once and the
        // api keeps no cookie.
        server->on("POST", "/api/v1/auth/sign-out", Response::json(500, "{}"));
        auto state = makeState();
        QSignalSpy signedOut(state.get(), &OrdersPageState::signedOut);
        QCoro::waitFor(state->signOut());
        QCOMPARE(signedOut.count(), 1);
        QVERIFY(!api->cookie());
    }

    // A shared reception computer: the session ends here even when the server cannot be told,
    // and the sign-in page learns why.
    void signOutWithoutTheServerStillEndsTheSession()
    {
        Response gone;
        gone.dropConnection = true;
        server->on("POST", "/api/v1/auth/sign-out", gone);
        auto state = makeState();
        QSignalSpy signedOut(state.get(), &OrdersPageState::signedOut);
        QCoro::waitFor(state->signOut());
        QCOMPARE(signedOut.count(), 1);
        // The signal's first argument carries the reason, which gives the sign-in page a text to
        // show after this one is gone.
        QCOMPARE(
            signedOut.first().value(0).toString(),
            QStringLiteral("Вы вышли из аккаунта. Сервер недоступен и не получил уведомление о выходе."));
        QVERIFY(!api->cookie());
    }

    void filtersSurviveSectionSwitches()
    {
        // Numbers 1 and 12 are chosen for the search: the text "12" fits the second order and not
        // the first.
        server->on("GET", "/api/v1/workspace",
                   Response::json(workspaceJson({orderJson(1, "2025-01-01T10:00:00Z", "ready"),
                                                 orderJson(12, "2025-01-02T10:00:00Z", "in_progress")})));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());
        state->searchController()->setText(QStringLiteral("12"));
        QCOMPARE(state->ordersModel()->rowCount(), 1);
        state->setStatusFilter(QStringLiteral("ready"));
        // The search leaves order 12, which is in progress, and the status filter asks for ready
        // ones, so the two conditions combine to no rows.
        QCOMPARE(state->ordersModel()->rowCount(), 0);
        state->setQuickFilter(OrdersPageState::QuickFilter::Active);
        state->setSection(QStringLiteral("Склад"));
        state->setSection(QStringLiteral("Заказы"));
        QCOMPARE(state->searchText(), QStringLiteral("12"));
        QCOMPARE(state->statusFilter(), QStringLiteral("ready"));
        QCOMPARE(state->quickFilter(), OrdersPageState::QuickFilter::Active);
        // Metrics count every order, not the filtered ones.
        QCOMPARE(state->readyCount(), 1);
        QCOMPARE(state->totalOrders(), 2);
    }

    void helpers()
    {
        // One object covers each case: a real list, a value of the wrong type, a name with spaces
        // around it, a text of spaces alone, and a number where text is expected. Wrong or missing
        // values give an empty list or the fallback instead of an error.
        const json::Object object =
            json::parse(R"({"list":[1],"notList":{},"name":"  Мастер ","blank":"  ","n":5})").toObject();
        QCOMPARE(fields::snapshotList(object, u"list").size(), 1);
        QVERIFY(fields::snapshotList(object, u"notList").isEmpty());
        QVERIFY(fields::snapshotList(object, u"missing").isEmpty());
        QCOMPARE(fields::mapString(object, u"name", QStringLiteral("x")), QStringLiteral("Мастер"));
        QCOMPARE(fields::mapString(object, u"blank", QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(fields::mapString(object, u"n", QStringLiteral("x")), QStringLiteral("x"));
    }

    // The dialog seam as the views use it: a request goes out, the answer resumes the handler
    // from the event loop with a JSON value, whatever form the view handed it in.
    void qmlDialogHostAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("expected"); // the JSON text of the result; empty for none
        // The keys are deliberately not in alphabetical order and the array mixes an integer-free
        // fraction, text, null and a boolean, so a detour through a sorted map would change the
        // serialized text.
        const json::Value record = json::parse(R"({"b":1,"a":[1.5,"x",null,true]})");
        QTest::newRow("a JSON value keeps its key order and number kinds")
            << DialogHost::wrap(record) << true << QByteArray(R"({"b":1,"a":[1.5,"x",null,true]})");
        QTest::newRow("a plain object from QML")
            << QVariant(QVariantMap{{QStringLiteral("n"), 7}}) << true << QByteArray(R"({"n":7})");
        QTest::newRow("a plain text") << QVariant(QStringLiteral("т")) << true << QByteArray(R"("т")");
        // The test object itself serves as a value that a QVariant can hold but JSON can't
        // express.
        QTest::newRow("an object without a JSON form is refused")
            << QVariant::fromValue(static_cast<QObject *>(this)) << false << QByteArray();
        QTest::newRow("nothing at all is refused") << QVariant() << false << QByteArray();
    }
    void qmlDialogHostAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, expected);
        QmlDialogHost host;
        QSignalSpy requested(&host, &QmlDialogHost::openRequested);
        bool resumed = false;
        std::optional<json::Value> result;
        auto waiter =
            awaitDialog(&host, DialogKind::NewOrder, json::Object{{u"number", 7}}, &result, &resumed);
        // The request is out before any event loop runs, since opening happens in the synchronous
        // part of awaitDialog. Its arguments are the dialog's id, its kind and the wrapped inputs;
        // the id is needed for finish() and dismiss().
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested[0][1].value<DialogKind::Kind>(), DialogKind::NewOrder);
        QCOMPARE(DialogHost::unwrap(requested[0][2])->toObject()[u"number"].toInt(), 7);
        QSignalSpy settled(&host, &QmlDialogHost::settled);
        // The refusal is expected to log a warning. Announcing it keeps the output quiet and also
        // fails the test if the warning doesn't appear.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without a JSON form"));
        QCOMPARE(host.finish(requested[0][0].toInt(), answer), accepted);
        // Never inside the view's call.
        QVERIFY(!resumed);
        if (!accepted) {
            // Refused at once: the dialog stays open for another answer, and the handler waits.
            QCOMPARE(settled.count(), 1);
            QCOMPARE(settled[0][1].toBool(), false);
            // Gives the event loop 20 ms to deliver a resumption that shouldn't happen; checking
            // straight away would prove little, because resuming is deferred in any case.
            QTest::qWait(20);
            QVERIFY(!resumed);
            // Dismissing ends the wait with no value. Without it the handler would stay suspended
            // and the check below would time out.
            host.dismiss(requested[0][0].toInt());
        }
        QTRY_VERIFY(resumed);
        QCOMPARE(result.has_value(), accepted);
        if (accepted)
            QCOMPARE(json::serialize(*result), expected);
        QCoro::waitFor(std::move(waiter));
    }

    // A dialog stays open through its handler's work: a refused answer leaves it open for the
    // next one, close() settles it, and a session that ends while it is open closes it.
    void dialogSessionLivesUntilSettled()
    {
        QmlDialogHost host;
        QSignalSpy requested(&host, &QmlDialogHost::openRequested);
        QSignalSpy settled(&host, &QmlDialogHost::settled);
        QList<std::optional<json::Value>> answers;
        bool finished = false;
        // The lambda captures nothing and takes pointers as parameters, which are copied into the
        // coroutine frame. Captures would live in the temporary lambda object, which is gone after
        // this statement while the coroutine is still suspended.
        auto handler = [](QmlDialogHost *host, QList<std::optional<json::Value>> *answers,
                          bool *finished) -> QCoro::Task<> {
            DialogSession dialog = host->open(DialogKind::Cashbox, {});
            std::optional<json::Value> first = co_await dialog.answer();
            answers->append(first);
            dialog.refuse(QStringLiteral("Сервер недоступен"));
            std::optional<json::Value> second = co_await dialog.answer();
            answers->append(second);
            dialog.close();
            *finished = true;
        }(&host, &answers, &finished);
        // One id serves the dialog for its whole life, so the second answer after the refusal uses
        // it again.
        const int id = requested[0][0].toInt();
        QVERIFY(host.finish(id, QVariant(QStringLiteral("первый"))));
        QTRY_COMPARE(settled.count(), 1);
        // The arguments are the id, whether the dialog closes, and the text to show in it. A
        // refusal gives false with a message, and close() gives true with an empty one.
        QCOMPARE(settled[0], (QVariantList{id, false, QStringLiteral("Сервер недоступен")}));
        // Still pending after the refusal, which is what allows the second finish() with the same
        // id to be accepted.
        QCOMPARE(host.pendingCount(), 1);
        QVERIFY(host.finish(id, QVariant(QStringLiteral("второй"))));
        QTRY_VERIFY(finished);
        QCOMPARE(settled.count(), 2);
        QCOMPARE(settled[1], (QVariantList{id, true, QString()}));
        QCOMPARE(host.pendingCount(), 0);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[0]->toString(), QStringLiteral("первый"));
        QCOMPARE(answers[1]->toString(), QStringLiteral("второй"));
        QCoro::waitFor(std::move(handler));

        // A handler that ends without a word still closes its dialog.
        {
            // The inner block ends the session's life without close() or refuse(). Its destructor
            // settles the dialog, so the pending count drops to 0 and the last signal says it
            // closed.
            DialogSession dropped = host.open(DialogKind::Cashbox, {});
            QCOMPARE(host.pendingCount(), 1);
        }
        QCOMPARE(host.pendingCount(), 0);
        QCOMPARE(settled.last()[1].toBool(), true);
    }

    void dialogHostGoneEndsWaitersFromTheEventLoop()
    {
        auto host = std::make_unique<QmlDialogHost>();
        bool resumed = false;
        // Starts with a value so that finding it empty later proves the waiter was resumed with no
        // answer, not that it never wrote one.
        std::optional<json::Value> result = json::Value(1);
        auto waiter = awaitDialog(host.get(), DialogKind::OrderEditor, {}, &result, &resumed);
        // The host goes first and the waiter's session after it, once the coroutine resumes and
        // ends, so a session has to cope with outliving its host. Resuming inside this destructor
        // would run handler code against a half-destroyed host.
        host.reset();
        QVERIFY(!resumed);
        QTRY_VERIFY(resumed);
        QVERIFY(!result);
        QCoro::waitFor(std::move(waiter));
    }

    // The counts follow the clock whenever the page rebuilds, not only when a workspace arrives.
    void overdueCountFollowsTheClock()
    {
        // Far enough ahead for the load to finish before the deadline, yet short enough to wait
        // for. If the load took longer than 1.5 seconds, the first overdue check would already see
        // 1.
        const auto due = currentInstant() + std::chrono::milliseconds(1500);
        const QByteArray deadline = formatIsoTimestamp(due).toUtf8();
        QByteArray order = orderJson(1, "2025-01-01T10:00:00Z", "in_progress");
        order.replace(QByteArray("\"deadlineAt\":null"), "\"deadlineAt\":\"" + deadline + "\"");
        server->on("GET", "/api/v1/workspace", Response::json(workspaceJson({order})));
        serveTeamAndAppointments();
        auto state = makeState();
        QCoro::waitFor(state->load());
        QCOMPARE(state->overdueCount(), 0);
        // Polls the clock instead of sleeping a fixed time; the 10 seconds are an upper bound, not
        // the usual wait.
        QTRY_VERIFY_WITH_TIMEOUT(currentInstant() > due, 10000);
        // Switching the section rebuilds the page without a request, so the change from 0 to 1
        // comes from the clock and not from new data.
        state->setSection(QStringLiteral("Склад"));
        QCOMPARE(state->overdueCount(), 1);
        // The row's own overdue flag must agree with the count, so the rebuild has to refresh the
        // list model as well.
        QVERIFY(state->ordersModel()
                    ->data(state->ordersModel()->index(0), OrdersListModel::OverdueRole)
                    .toBool());
    }

    void noticesWaitTheirTurn()
    {
        // No api is set: notices work without a server. The second message doesn't replace the
        // first but waits until it is dismissed.
        OrdersPageState state;
        state.showActionMessage(QStringLiteral("первое"));
        state.showActionMessage(QStringLiteral("второе"));
        QCOMPARE(state.notices()->current(), QStringLiteral("первое"));
        state.notices()->dismissCurrent();
        QCOMPARE(state.notices()->current(), QStringLiteral("второе"));
        QVERIFY(state.notices()->showing());
    }
};

// Supplies main() with an application object, which the event loop behind the coroutines, sockets
// and QTRY checks needs. The .moc include follows because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestOrdersPageState)
#include "tst_orders_page_state.moc"
