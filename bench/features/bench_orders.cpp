// The orders dashboard with large workspaces: filtering on every keystroke, and the time from the
// workspace bytes arriving to the dashboard's model being ready.
//
// Target: filtering 100,000 orders takes at most 8 ms (median) for a one- and a five-character
// query.

#include "domain/order.h"
#include "features/workspace/orders/orders_display.h"
#include "features/workspace/orders/orders_filter.h"
#include "features/workspace/orders/orders_list_model.h"
#include "features/workspace/orders_page_state.h"
#include "json.h"
#include "workspace_generator.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const Workspace &workspaceOf(qsizetype orders)
{
    static std::map<qsizetype, Workspace> cache;
    auto found = cache.find(orders);
    if (found == cache.end())
        found = cache
                    .emplace(orders, Workspace::fromJson(
                                         json::parse(testsupport::cachedWorkspaceBytes(orders)).toObject())
                                         .sortedNewestFirst())
                    .first;
    return found->second;
}

// One keystroke: the filter over every order with the search index already built, as the screen
// keeps it between keystrokes.
void filterOrders(benchmark::State &state, const QString &query)
{
    const QList<Order> &orders = workspaceOf(state.range(0)).orders();
    const orders::OrderSearchIndex index(orders);
    orders::OrderFilter filter;
    filter.searchText = query;
    const Instant now = currentInstant();
    qsizetype kept = 0;
    for (auto _ : state) {
        const auto positions = orders::filteredOrderPositions(orders, index, filter, now);
        kept = positions.size();
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["kept"] = double(kept);
}

// The first search over a freshly loaded workspace also builds the index.
void firstSearch(benchmark::State &state)
{
    const QList<Order> &orders = workspaceOf(state.range(0)).orders();
    orders::OrderFilter filter;
    filter.searchText = QStringLiteral("иван");
    for (auto _ : state) {
        const orders::OrderSearchIndex index(orders);
        benchmark::DoNotOptimize(
            orders::filteredOrderPositions(orders, index, filter, currentInstant()).size());
    }
}

// Bytes in → parsed, validated, sorted newest first, metrics counted and the list model filled:
// what the screen does between the answer arriving and the dashboard showing it.
void bytesToDashboard(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    for (auto _ : state) {
        Workspace workspace = Workspace::fromJson(json::parse(bytes).toObject()).sortedNewestFirst();
        const Instant now = currentInstant();
        orders::OrderFilter filter;
        OrdersListModel model;
        model.setOrders(orders::filteredOrders(workspace.orders(), filter, now), now);
        int overdue = 0;
        for (const Order &order : workspace.orders())
            overdue += orders::isOverdue(order, now);
        benchmark::DoNotOptimize(overdue);
        benchmark::DoNotOptimize(model.rowCount());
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
BENCHMARK(firstSearch)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bytesToDashboard)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
