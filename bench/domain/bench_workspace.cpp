// Loading and saving a workspace: parse and validate against the bare simdjson DOM parse of the
// same bytes, the memory the parsed workspace keeps, the snapshot copy every save makes, and
// writing the snapshot as a save sends it.
//
// Targets at 100,000 orders: parse + validate within 3x the DOM parse; the parsed workspace within
// 2x the document size; writing the snapshot within 2x the DOM parse; the snapshot copy with one
// new order in front within 2 ms.

#include "alloc_counter.h"
#include "domain/order_record.h"
#include "domain/workspace.h"
#include "json.h"
#include "workspace_generator.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include <sys/resource.h>

namespace {

// Processor time of this thread: the machines that run the benchmarks are shared, and wall time
// would count the other programs too.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
    }
};

double millisecondsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

// Page faults of the process so far: fresh memory costs one per page on first touch.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The fastest of a few DOM parses with a warm parser: what reading the bytes can cost at best.
double simdjsonMilliseconds(const QByteArray &bytes)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), std::size_t(bytes.size()));
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        simdjson::dom::element root = parser.parse(padded);
        benchmark::DoNotOptimize(root);
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

// Runs timed one at a time against the DOM parse of the same bytes: the best and the mean of them,
// and the page faults they took.
class AgainstDom {
public:
    explicit AgainstDom(const QByteArray &bytes)
        : m_ceiling(simdjsonMilliseconds(bytes))
    {}

    template<typename Run>
    auto time(Run run)
    {
        const long faultsBefore = pageFaults();
        const Clock::time_point start = Clock::now();
        auto result = run();
        const double elapsed = millisecondsSince(start);
        m_faults += pageFaults() - faultsBefore;
        m_best = std::min(m_best, elapsed);
        m_total += elapsed;
        return result;
    }

    void report(benchmark::State &state) const
    {
        const double mean = m_total / double(state.iterations());
        state.counters["simdjson_ms"] = m_ceiling;
        state.counters["page_faults"] = double(m_faults) / double(state.iterations());
        state.counters["best_ms"] = m_best;
        state.counters["mean_ms"] = mean;
        state.counters["ratio_best"] = m_best / m_ceiling;
        state.counters["ratio_mean"] = mean / m_ceiling;
    }

private:
    double m_ceiling;
    double m_best = 1e300;
    double m_total = 0;
    long m_faults = 0;
};

void setDocumentCounters(benchmark::State &state, const QByteArray &bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
    state.counters["document_MB"] = double(bytes.size()) / 1e6;
}

void BM_SimdjsonDom(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes.constData(), std::size_t(bytes.size()));
    for (auto _ : state) {
        simdjson::dom::element root = parser.parse(padded);
        benchmark::DoNotOptimize(root);
    }
    setDocumentCounters(state, bytes);
}

// json::parse and Workspace::fromJson, as a load does them; freeing the previous workspace is
// left out of the time.
void BM_WorkspaceFromBytes(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    AgainstDom timings(bytes);
    // The first load of a run also pays for fresh heap pages; it is reported on its own.
    const Clock::time_point firstStart = Clock::now();
    Workspace::fromJson(json::parse(bytes).toObject());
    const double first = millisecondsSince(firstStart);
    for (auto _ : state) {
        Workspace workspace =
            timings.time([&bytes] { return Workspace::fromJson(json::parse(bytes).toObject()); });
        state.PauseTiming();
        workspace = Workspace();
        state.ResumeTiming();
    }
    setDocumentCounters(state, bytes);
    state.counters["first_ms"] = first;
    timings.report(state);
}

void BM_JsonParseOnly(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    for (auto _ : state) {
        json::Value value = json::parse(bytes);
        benchmark::DoNotOptimize(value);
        state.PauseTiming();
        value = json::Value();
        state.ResumeTiming();
    }
    setDocumentCounters(state, bytes);
}

// Validation alone: what rebuilding the workspace after a save costs.
void BM_ValidateOnly(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    const json::Object document = json::parse(bytes).toObject();
    for (auto _ : state) {
        Workspace workspace = Workspace::fromJson(document);
        benchmark::DoNotOptimize(workspace);
        state.PauseTiming();
        workspace = Workspace();
        state.ResumeTiming();
    }
    setDocumentCounters(state, bytes);
}

// Heap bytes of the parsed workspace (the shared JSON tree and the orders) once the decoded
// document is dropped, and the highest point on the way, both against the document size.
void BM_WorkspaceMemory(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    std::int64_t retained = 0;
    std::int64_t peak = 0;
    // A first parse, so that buffers kept for later parses are not counted as the workspace's.
    benchmark::DoNotOptimize(json::parse(bytes));
    for (auto _ : state) {
        alloccounter::start();
        Workspace workspace = Workspace::fromJson(json::parse(bytes).toObject());
        retained = alloccounter::current();
        peak = alloccounter::peak();
        alloccounter::stop();
        benchmark::DoNotOptimize(workspace);
    }
    const double size = double(bytes.size());
    state.counters["document_MB"] = size / 1e6;
    state.counters["retained_MB"] = double(retained) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["retained_x"] = double(retained) / size;
    state.counters["peak_x"] = double(peak) / size;
}

// Writing the snapshot as a save does (CrmApi::saveWorkspace: the snapshot and the version in one
// body), against the DOM parse of the same bytes in the same run. Freeing the text is left out.
void BM_SaveSnapshot(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    const Workspace workspace = Workspace::fromJson(json::parse(bytes).toObject());
    const json::Object body{{u"snapshot", workspace.snapshot()}, {u"version", workspace.version()}};
    AgainstDom timings(bytes);
    qsizetype written = 0;
    for (auto _ : state) {
        QByteArray text = timings.time([&body] { return json::serialize(body); });
        written = text.size();
        state.PauseTiming();
        text = QByteArray();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * written);
    state.counters["written_MB"] = double(written) / 1e6;
    timings.report(state);
}

json::Object newOrder()
{
    NewOrderRecord input;
    input.moment = currentInstant();
    input.idSuffix = QString::number(microsecondsSinceEpoch(input.moment));
    input.number = 100001;
    input.clientName = QStringLiteral("Иванов Пётр");
    input.clientPhone = QStringLiteral("+7 900 000-00-00");
    input.device = QStringLiteral("iPhone 16 Pro");
    input.malfunction = QStringLiteral("Не заряжается");
    input.manager = QStringLiteral("Белова Марина");
    input.location = QStringLiteral("Мастерская «Электрон»");
    input.source = newOrderSource.toString();
    return buildOrderRecord(input);
}

// What a save of a new order builds: a copy of the snapshot whose "orders" is a new list with the
// record in front. Building and later freeing the copy are both timed.
void BM_SnapshotCopyWithNewOrder(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    const Workspace workspace = Workspace::fromJson(json::parse(bytes).toObject());
    const json::Object record = newOrder();
    for (auto _ : state) {
        const json::Array orders = workspace.snapshot().get(u"orders").toArray();
        json::Object copy = workspace.snapshot().inserted(u"orders", orders.prepended(record));
        benchmark::DoNotOptimize(copy);
    }
    state.counters["orders"] = double(state.range(0));
}

void BM_SortNewestFirst(benchmark::State &state)
{
    const QByteArray &bytes = testsupport::cachedWorkspaceBytes(state.range(0));
    const Workspace workspace = Workspace::fromJson(json::parse(bytes).toObject());
    for (auto _ : state) {
        Workspace sorted = workspace.sortedNewestFirst();
        benchmark::DoNotOptimize(sorted);
    }
}

} // namespace

// The largest documents take long enough per load that the default run would time a single one.
BENCHMARK(BM_SimdjsonDom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonDom)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceFromBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceFromBytes)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseOnly)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceMemory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSnapshot)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotCopyWithNewOrder)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortNewestFirst)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
