// Loading a workspace of N orders from a server on loopback, whole: the request, the transfer,
// the JSON read and the validation. The app's HTTP client beside Qt's QNetworkAccessManager (the
// client it replaced), over the same bytes from the same server, in one run; and the bare fetch
// of the bytes through each, to tell the transport from the reading.

#include "core/api/crm_api.h"
#include "domain/order.h"
#include "json.h"
#include "loopback_server.h"
#include "workspace_generator.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>

#include <memory>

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

} // namespace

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
    benchmark::Initialize(&argc, argv);
    auto server = std::make_unique<Fixture>();
    g_fixture = server.get();
    benchmark::RunSpecifiedBenchmarks();
    g_fixture = nullptr;
    server.reset();
    benchmark::Shutdown();
    return 0;
}
