// A full redraw of the chart at the default view, as every navigation and live tick does.
#include "chart/ui/chart_area.h"
#include "marketdata/sample_bars.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_RedrawChart(benchmark::State& state) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);

    kavo::RunnerFlags runner;
    kavo::BarBook bars(kavo::standard_session_times(), kavo::standard_period_steps(), runner);
    kavo::SampleBarPlan plan;
    plan.count = 16000;
    plan.last_day = QDate(2026, 3, 13);
    kavo::copy_to_bar_table(kavo::generate_sample_bars(plan), bars.base_bars);
    (void)bars.fold_base_bars();
    std::array<QString, 50> style;
    style.fill(QStringLiteral("255"));
    kavo::ChartArea area(bars, runner, style);
    area.resize(1024, 720);
    for (auto _ : state) {
        area.redraw_all();
        area.present_chart();
    }
}
BENCHMARK(BM_RedrawChart)->Unit(benchmark::kMillisecond);

}  // namespace
