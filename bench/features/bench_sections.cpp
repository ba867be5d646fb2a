// The section pages with large workspaces: one rebuild of a section's frame (its builder and the
// row-by-row update of its list model), as happens on the UI thread whenever the workspace, a
// side list or a page flag changes while the section is shown.
//
// Target at 100,000 orders: no rebuild stalls the window, under 50 ms like the dashboard's load;
// a page signal with nothing new for the section costs nothing.

#include "core/api/crm_api.h"
#include "core/memory_settings.h"
#include "domain/json_fields.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders/orders_page_state.h"
#include "features/workspace/payments/payment_editor_dialog_state.h"
#include "features/workspace/section_overview.h"
#include "loopback_screen.h"
#include "workspace_generator.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The page loaded, with the section frame the views bind to.
struct Screen : LoopbackScreen {
    std::unique_ptr<SectionOverviewState> section;

    void show(qsizetype count)
    {
        if (orders == count)
            return;
        section.reset();
        serve(count);
        load();
        section = std::make_unique<SectionOverviewState>();
        section->setPage(page.get());
    }
};
Screen *g_screen = nullptr;

// A rebuild of the shown section; the theme switch is the cheapest way to cause one.
void rebuildSection(benchmark::State &state, const QString &title)
{
    Screen &screen = *g_screen;
    screen.show(state.range(0));
    screen.page->setSection(title);
    for (auto _ : state)
        screen.section->setIsDark(!screen.section->isDark());
    state.counters["rows"] = double(screen.section->rows()->rowCount());
}

// A page signal that changes nothing the section shows, as the saving flag does twice per save.
void flagChange(benchmark::State &state)
{
    Screen &screen = *g_screen;
    screen.show(state.range(0));
    screen.page->setSection(QStringLiteral("Клиенты"));
    for (auto _ : state)
        emit screen.page->savingChanged();
    state.counters["rows"] = double(screen.section->rows()->rowCount());
}

// Opening the payment dialog: its inputs list every order to link the payment to. They are made
// on the pool (timed apart); the dialog turns them into the labels of its drop-down on the UI
// thread.
void makePaymentInputs(benchmark::State &state)
{
    Screen &screen = *g_screen;
    screen.show(state.range(0));
    const Workspace &workspace = *screen.page->workspace();
    const json::Array cashboxes = fields::snapshotList(workspace.snapshot(), u"cashboxes");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PaymentEditorDialogState::makeInputs(cashboxes, workspace.orders(), QString()));
}

void openPaymentDialog(benchmark::State &state)
{
    Screen &screen = *g_screen;
    screen.show(state.range(0));
    const Workspace &workspace = *screen.page->workspace();
    const QVariant inputs = DialogHost::wrap(PaymentEditorDialogState::makeInputs(
        fields::snapshotList(workspace.snapshot(), u"cashboxes"), workspace.orders(), QString()));
    for (auto _ : state) {
        PaymentEditorDialogState dialog;
        dialog.setInputs(inputs);
        benchmark::DoNotOptimize(dialog.orders()->rowCount());
    }
}

// A section is measured at 10,000 and at 100,000 orders.
void atBothSizes(benchmark::internal::Benchmark *run)
{
    run->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(makePaymentInputs)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(openPaymentDialog)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(flagChange)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rebuildSection, clients, QStringLiteral("Клиенты"))->Apply(atBothSizes);
BENCHMARK_CAPTURE(rebuildSection, payments, QStringLiteral("Кассы и платежи"))->Apply(atBothSizes);
BENCHMARK_CAPTURE(rebuildSection, reports, QStringLiteral("Отчёты"))->Apply(atBothSizes);
BENCHMARK_CAPTURE(rebuildSection, stock, QStringLiteral("Склад"))->Apply(atBothSizes);
BENCHMARK_CAPTURE(rebuildSection, settings, QStringLiteral("Настройки"))->Apply(atBothSizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As the app's entry does, so the screen runs in the process the app has.
    crm::applyProcessMemorySettings();
    Screen screen;
    g_screen = &screen;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_screen = nullptr;
    return 0;
}
