// The orders CSV with large workspaces: reading and building 50,000 imported rows and writing an
// export of 100,000 orders, each beside the JSON reader on the workspace document of the same
// size, and the longest stall of the UI thread's event loop while an import of 50,000 rows runs
// through the real handler against a loopback server.
//
// Targets: the UI thread never stalls for 50 ms or more during an import; the CSV work stays
// within a small multiple of reading the same workspace as JSON.

#include "core/api/crm_api.h"
#include "core/memory_settings.h"
#include "features/workspace/orders/order_handlers.h"
#include "features/workspace/orders/orders_csv.h"
#include "features/workspace/orders/orders_page_state.h"
#include "json.h"
#include "stall_meter.h"
#include "workspace_fixture.h"
#include "workspace_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

Workspace workspaceOf(qsizetype orders)
{
    return Workspace::fromJson(json::parse(testsupport::cachedWorkspaceBytes(orders)).toObject())
        .sortedNewestFirst();
}

// Milliseconds of the quickest of a few reads of the workspace document as JSON: parse and
// validate, as a load does.
double jsonReadMilliseconds(qsizetype orders)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(orders);
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(Workspace::fromJson(json::parse(bytes).toObject()).orders().size());
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(benchmark::State &state, double totalNanoseconds, qsizetype orders)
{
    const double csv = totalNanoseconds / 1e6 / double(state.iterations());
    const double json = jsonReadMilliseconds(orders);
    state.counters["csv_ms"] = csv;
    state.counters["json_read_ms"] = json;
    state.counters["csv_per_json"] = csv / json;
}

void exportOrders(benchmark::State &state)
{
    const Workspace workspace = workspaceOf(state.range(0));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QString text = orders::exportOrdersCsv(workspace.orders());
        total += timer.nsecsElapsed();
        benchmark::DoNotOptimize(text.size());
    }
    report(state, total, state.range(0));
}

void importOrders(benchmark::State &state)
{
    const QString text = orders::exportOrdersCsv(workspaceOf(state.range(0)).orders());
    orders::CsvImportContext context;
    context.moment = currentInstant();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const orders::CsvImportResult result = orders::importOrdersCsv(text, context);
        total += timer.nsecsElapsed();
        if (!result.error.isEmpty() || result.records.size() != state.range(0))
            state.SkipWithError("the import did not read every row");
        benchmark::DoNotOptimize(result.records.size());
    }
    report(state, total, state.range(0));
}

class MemoryClipboard : public Clipboard {
public:
    QString text() const override { return content; }
    void setText(const QString &text) override { content = text; }
    QString content;
};

// The whole import through the handler: dialog, reading on the pool, the save with its check
// and the new workspace adopted by the screen. A 1 ms timer on the UI thread measures the longest
// gap between its ticks.
void importStall(benchmark::State &state)
{
    const qsizetype rows = state.range(0);
    const QString text = orders::exportOrdersCsv(workspaceOf(rows).orders());
    for (auto _ : state) {
        fixture::WorkspaceServer server(json::Object{{u"orders", json::Array()}});
        CrmApi api(server.baseUrl());
        fixture::DialogScript dialogs;
        dialogs.onOpen = [&text](DialogKind::Kind, const json::Object &) {
            return json::Value(text);
        };
        OrdersPageState page;
        page.setApi(&api);
        page.setDialogs(&dialogs.host);
        QCoro::waitFor(page.load());
        MemoryClipboard clipboard;
        OrderHandlers handlers;
        handlers.setPage(&page);
        handlers.setClipboard(&clipboard);

        StallMeter meter;
        QElapsedTimer whole;
        whole.start();
        meter.start();
        QCoro::waitFor(handlers.importOrders());
        const double longest = meter.stop();
        if (page.totalOrders() != rows)
            state.SkipWithError("the import was not saved");
        state.counters["import_ms"] = whole.nsecsElapsed() / 1e6;
        state.counters["max_stall_ms"] = longest;
    }
}

} // namespace

BENCHMARK(exportOrders)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importOrders)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(importStall)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // As the app's entry does, so the screen runs in the process the app has.
    crm::applyProcessMemorySettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
