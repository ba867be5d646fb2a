// The orders dashboard with large workspaces: a keystroke's filter, the first search after a load
// beside a later one, and the time from the workspace bytes arriving to the dashboard being
// ready, split into reading the bytes (the JSON layer and the validation) and what the dashboard
// does after it (sorting, indexing, counting, the rows and the list model).
//
// Targets at 100,000 orders: a keystroke's filter at most 4 ms; the first search after a load
// at most twice a later one; bytes to a ready dashboard within 150 ms of CPU.

#include "core/api/crm_api.h"
#include "core/memory_settings.h"
#include "domain/workspace.h"
#include "features/workspace/orders/dashboard_workspace.h"
#include "features/workspace/orders/orders_display.h"
#include "features/workspace/orders/orders_filter.h"
#include "features/workspace/orders/orders_list_model.h"
#include "features/workspace/orders/orders_page_state.h"
#include "json.h"
#include "loopback_screen.h"
#include "loopback_server.h"
#include "workspace_generator.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

Workspace readWorkspace(const QByteArray &bytes)
{
    return Workspace::fromJson(json::parse(bytes).toObject());
}

const orders::DashboardWorkspace &dashboardOf(qsizetype orders)
{
    static std::map<qsizetype, orders::DashboardWorkspace> cache;
    auto found = cache.find(orders);
    if (found == cache.end())
        found =
            cache
                .emplace(orders,
                         orders::prepareDashboard(readWorkspace(testsupport::cachedWorkspaceBytes(orders))))
                .first;
    return found->second;
}

// One keystroke: the filter over every order with the search index that came with the load.
void filterOrders(benchmark::State &state, const QString &query)
{
    const orders::DashboardWorkspace &dashboard = dashboardOf(state.range(0));
    const QList<Order> &orders = dashboard.workspace.orders();
    orders::OrderFilter filter;
    filter.searchText = query;
    const Instant now = currentInstant();
    qsizetype kept = 0;
    for (auto _ : state) {
        const auto positions = orders::filteredOrderPositions(orders, dashboard.searchIndex, filter, now);
        kept = positions.size();
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["kept"] = double(kept);
}

using Screen = LoopbackScreen;
Screen *g_screen = nullptr;

// A keystroke in the search field of the real screen: the filter, the metrics and the list
// model. The first one after a load beside a later one over the same workspace, for the same
// text.
void searchKeystroke(benchmark::State &state, bool afterLoad)
{
    Screen &screen = *g_screen;
    screen.serve(state.range(0));
    EditableText *search = screen.page->searchController();
    if (!afterLoad) {
        search->setText(QString());
        screen.load();
    }
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(QString());
        if (afterLoad)
            screen.load();
        state.ResumeTiming();
        search->setText(QStringLiteral("и"));
    }
    state.counters["kept"] = double(screen.page->ordersModel()->rowCount());
}

// Bytes to a workspace: the JSON read and the validation. Freeing the workspace is left out of
// the time: the screen frees a replaced one on the thread pool, long after it shows the new one.
void readBytes(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    for (auto _ : state) {
        Workspace workspace = readWorkspace(bytes);
        benchmark::DoNotOptimize(workspace);
        state.PauseTiming();
        workspace = Workspace();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

// Freeing a read workspace: what the thread pool does with a replaced one.
void freeWorkspace(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Workspace workspace = readWorkspace(bytes);
        state.ResumeTiming();
        workspace = Workspace();
    }
}

// A read workspace to a dashboard ready for the list model: sorted newest first, indexed for
// search, counted for the metric cards.
void prepareDashboard(benchmark::State &state)
{
    const Workspace workspace = readWorkspace(testsupport::cachedWorkspaceBytes(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(orders::prepareDashboard(workspace));
}

// The parts of preparing: the sort, the search index, the counts.
void sortOrders(benchmark::State &state)
{
    const Workspace workspace = readWorkspace(testsupport::cachedWorkspaceBytes(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(workspace.sortedNewestFirst());
}

void buildSearchIndex(benchmark::State &state)
{
    const QList<Order> &orders = dashboardOf(state.range(0)).workspace.orders();
    for (auto _ : state)
        benchmark::DoNotOptimize(orders::OrderSearchIndex(orders));
}

void countOrders(benchmark::State &state)
{
    const QList<Order> &orders = dashboardOf(state.range(0)).workspace.orders();
    for (auto _ : state)
        benchmark::DoNotOptimize(orders::OrderCounts(orders));
}

// The orders on screen before: none on a first load, the same orders read again on a reload.
QList<Order> shownBefore(qsizetype orders, bool reload)
{
    if (!reload)
        return {};
    return orders::prepareDashboard(readWorkspace(testsupport::cachedWorkspaceBytes(orders)))
        .workspace.orders();
}

// The rows of a prepared dashboard and how the list model moves to them: from no rows (the
// first load) or from the same orders read again (a reload, every record compared).
void planRows(benchmark::State &state, bool reload)
{
    const orders::DashboardWorkspace &dashboard = dashboardOf(state.range(0));
    const QList<Order> shown = shownBefore(state.range(0), reload);
    for (auto _ : state)
        benchmark::DoNotOptimize(orders::planDashboardRows(dashboard, {}, currentInstant(), shown));
}

// What the UI thread does with a dashboard whose rows were worked out on the thread pool: the
// list model takes the rows (from none, or from the same orders read again) and the metric
// cards their counts.
void showDashboard(benchmark::State &state, bool reload)
{
    const orders::DashboardWorkspace &dashboard = dashboardOf(state.range(0));
    const QList<Order> shown = shownBefore(state.range(0), reload);
    const orders::DashboardRows planned = orders::planDashboardRows(dashboard, {}, currentInstant(), shown);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<OrdersListModel>();
        if (reload)
            model->setOrders(shown, currentInstant());
        state.ResumeTiming();
        const Instant now = currentInstant();
        model->applyRows(planned.rows, planned.changes, now);
        benchmark::DoNotOptimize(dashboard.counts.overdueAt(now));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

// Bytes in → read, validated, sorted newest first, indexed, counted, and the list model filled:
// all the screen does between the answer arriving and the dashboard showing it, most of it on
// the thread pool. Freeing it all afterwards is left out of the time (see freeWorkspace).
void bytesToDashboard(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    for (auto _ : state) {
        auto dashboard =
            std::make_unique<orders::DashboardWorkspace>(orders::prepareDashboard(readWorkspace(bytes)));
        const Instant now = currentInstant();
        auto planned =
            std::make_unique<orders::DashboardRows>(orders::planDashboardRows(*dashboard, {}, now, {}));
        auto model = std::make_unique<OrdersListModel>();
        model->applyRows(planned->rows, planned->changes, now);
        benchmark::DoNotOptimize(dashboard->counts.overdueAt(now));
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        planned.reset();
        dashboard.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

} // namespace

BENCHMARK_CAPTURE(filterOrders, one_character, QStringLiteral("5"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterOrders, five_characters, QStringLiteral("самсу"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterOrders, no_match, QStringLiteral("zzzzz"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchKeystroke, first_after_load, true)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchKeystroke, later, false)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(readBytes)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(freeWorkspace)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(prepareDashboard)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(sortOrders)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(buildSearchIndex)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(countOrders)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planRows, first_load, false)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planRows, reload, true)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(showDashboard, first_load, false)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(showDashboard, reload, true)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(bytesToDashboard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // As the app's entry does, so the screen runs in the process the app has.
    crm::applyProcessMemorySettings();
    benchmark::Initialize(&argc, argv);
    auto screen = std::make_unique<Screen>();
    g_screen = screen.get();
    benchmark::RunSpecifiedBenchmarks();
    g_screen = nullptr;
    screen.reset();
    benchmark::Shutdown();
    return 0;
}
