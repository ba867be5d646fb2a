// Loading a workspace of N orders from a server on loopback, whole: the request, the transfer,
// the JSON read and the validation. The app's HTTP client beside Qt's QNetworkAccessManager (the
// client it replaced), over the same bytes from the same server, in one run; and the bare fetch
// of the bytes through each, to tell the transport from the reading.
//
// Then the real workspace screen with 100,000 orders: the longest stall of its event loop while
// it loads and while it saves (target: under 50 ms each), and its memory after a reload against
// after the first load (target: within 10%, in heap bytes kept and in resident size).

#include "alloc_counter.h"
#include "core/api/crm_api.h"
#include "core/memory_settings.h"
#include "domain/json_fields.h"
#include "domain/workspace.h"
#include "features/workspace/orders/orders_page_state.h"
#include "json.h"
#include "loopback_server.h"
#include "stall_meter.h"
#include "workspace_generator.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include <unistd.h>

namespace {

struct Fixture {
    loopback::Server server;
    qsizetype orders = 0;
    qsizetype bytes = 0;

    void serve(qsizetype count)
    {
        if (orders == count)
            return;
        const QByteArray document = testsupport::cachedWorkspaceBytes(count);
        bytes = document.size();
        server.otherwise(
            [document](const loopback::Request &) { return loopback::Response::json(document); });
        // What the screen asks besides the workspace, and its saves, each accepted under the
        // next version.
        server.on("GET", "/api/appointments", loopback::Response::json(R"({"appointments":[]})"));
        server.on("GET", "/api/team", loopback::Response::json("{}"));
        auto version = std::make_shared<std::atomic<int>>(1);
        server.on("PUT", "/api/v1/workspace", [version](const loopback::Request &) {
            return loopback::Response::json("{\"version\":" + QByteArray::number(++*version) + "}");
        });
        orders = count;
    }
};

// Made in main after the application and let go before it: the server runs a thread of its own.
Fixture *g_fixture = nullptr;

Fixture &fixture()
{
    return *g_fixture;
}

QCoro::Task<QByteArray> fetchWithQt(QNetworkAccessManager *manager, QUrl url)
{
    QNetworkRequest request(url);
    request.setRawHeader("accept", "application/json");
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    co_return reply->readAll();
}

QCoro::Task<QByteArray> fetchWithClient(http::Client *client, QUrl url)
{
    http::Request request;
    request.url = url;
    request.headers.append(std::pair<QByteArray, QByteArray>("accept", "application/json"));
    http::Response response = co_await client->send(request);
    if (response.failure)
        throw *response.failure;
    co_return response.body;
}

// What CrmApi::loadWorkspace does with the body once it has it.
Workspace readWorkspace(const QByteArray &body)
{
    return Workspace::fromJson(json::parse(body).toObject());
}

void setCounters(benchmark::State &state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * fixture().bytes);
    state.counters["document_MB"] = double(fixture().bytes) / 1e6;
}

void BM_LoadWorkspace_HttpClient(benchmark::State &state)
{
    fixture().serve(state.range(0));
    CrmApi api(fixture().server.baseUrl());
    for (auto _ : state) {
        Workspace workspace = QCoro::waitFor(api.loadWorkspace());
        benchmark::DoNotOptimize(workspace);
    }
    setCounters(state);
}

void BM_LoadWorkspace_QNetworkAccessManager(benchmark::State &state)
{
    fixture().serve(state.range(0));
    QNetworkAccessManager manager;
    const QUrl url = fixture().server.url(QStringLiteral("/api/v1/workspace"));
    for (auto _ : state) {
        Workspace workspace = readWorkspace(QCoro::waitFor(fetchWithQt(&manager, url)));
        benchmark::DoNotOptimize(workspace);
    }
    setCounters(state);
}

void BM_FetchBytes_HttpClient(benchmark::State &state)
{
    fixture().serve(state.range(0));
    http::Client client;
    const QUrl url = fixture().server.url(QStringLiteral("/api/v1/workspace"));
    for (auto _ : state) {
        QByteArray body = QCoro::waitFor(fetchWithClient(&client, url));
        benchmark::DoNotOptimize(body);
    }
    setCounters(state);
}

void BM_FetchBytes_QNetworkAccessManager(benchmark::State &state)
{
    fixture().serve(state.range(0));
    QNetworkAccessManager manager;
    const QUrl url = fixture().server.url(QStringLiteral("/api/v1/workspace"));
    for (auto _ : state) {
        QByteArray body = QCoro::waitFor(fetchWithQt(&manager, url));
        benchmark::DoNotOptimize(body);
    }
    setCounters(state);
}

struct Screen {
    CrmApi api;
    OrdersPageState page;

    explicit Screen(const QString &baseUrl)
        : api(baseUrl)
    {
        page.setApi(&api);
    }
    void load()
    {
        QCoro::waitFor(page.load());
        if (!page.hasWorkspace())
            throw std::runtime_error(page.error().toStdString());
    }
};

// Until what the screen let go of on the thread pool has gone.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// A screen that shows the workspace already and loads it again, or saves it with one order more:
// the longest the event loop waited between two turns meanwhile.
void BM_ScreenStall(benchmark::State &state, bool saving)
{
    fixture().serve(state.range(0));
    Screen screen(fixture().server.baseUrl());
    screen.load();
    StallMeter meter;
    double longest = 0;
    int saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        json::Object snapshot;
        if (saving) {
            const json::Object current = screen.page.workspace()->snapshot();
            const json::Array list = fields::snapshotList(current, u"orders");
            const json::Object added = list.at(0).toObject().inserted(
                u"id", json::Value(QStringLiteral("order-bench-%1").arg(++saved)));
            snapshot = current.inserted(u"orders", list.prepended(added));
        }
        settle();
        state.ResumeTiming();
        meter.start();
        if (saving) {
            if (!QCoro::waitFor(
                    screen.page.saveSnapshot(*screen.page.workspace(), snapshot, QStringLiteral("ok"))))
                state.SkipWithError("the save failed");
        } else {
            screen.load();
        }
        longest = std::max(longest, meter.stop());
    }
    state.counters["max_stall_ms"] = longest;
    state.counters["orders"] = double(screen.page.totalOrders());
    fixture().server.clearRequests();
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The screen's memory after its first load and after three reloads of the same workspace: the
// heap bytes kept since before the first load, and the process's resident size.
void BM_ReloadMemory(benchmark::State &state)
{
    fixture().serve(state.range(0));
    for (auto _ : state) {
        settle();
        alloccounter::start();
        auto screen = std::make_unique<Screen>(fixture().server.baseUrl());
        screen->load();
        settle();
        const double keptFirst = double(alloccounter::current()) / 1e6;
        const double residentFirst = residentMegabytes();
        for (int reload = 0; reload < 3; ++reload) {
            screen->load();
            settle();
        }
        const double keptAfter = double(alloccounter::current()) / 1e6;
        const double residentAfter = residentMegabytes();
        screen.reset();
        settle();
        alloccounter::stop();
        state.counters["kept_first_MB"] = keptFirst;
        state.counters["kept_reloaded_MB"] = keptAfter;
        state.counters["kept_growth_pct"] = (keptAfter / keptFirst - 1) * 100;
        state.counters["rss_first_MB"] = residentFirst;
        state.counters["rss_reloaded_MB"] = residentAfter;
        state.counters["rss_growth_pct"] = (residentAfter / residentFirst - 1) * 100;
    }
    fixture().server.clearRequests();
}

} // namespace

// First, while the process has not yet held anything larger.
BENCHMARK(BM_ReloadMemory)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenStall, load, false)
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenStall, save, true)
    ->Arg(100000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspace_HttpClient)
    ->Arg(100000)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspace_QNetworkAccessManager)
    ->Arg(100000)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchBytes_HttpClient)->Arg(100000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchBytes_QNetworkAccessManager)
    ->Arg(100000)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // As the app's entry does: the screen's memory depends on it.
    crm::applyProcessMemorySettings();
    benchmark::Initialize(&argc, argv);
    auto server = std::make_unique<Fixture>();
    g_fixture = server.get();
    benchmark::RunSpecifiedBenchmarks();
    g_fixture = nullptr;
    server.reset();
    benchmark::Shutdown();
    return 0;
}
