// A full redraw of the chart and its three panes at the default view, as every navigation and
// live tick does.
#include "chart/ui/chart_area.h"
#include "marketdata/sample_bars.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// With every overlay on: the lines and marks they add, as a user with all toggles on sees them.
void redraw(benchmark::State& state, bool every_overlay) {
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
    // The panes of a new installation: volume, KD and MACD with their default parameters.
    area.pane_indicator = {0, 1, 2};
    static const std::array<int16_t, 9> params{10, 9, 12, 0, 3, 26, 0, 3, 9};
    area.pane_params = &params;
    if (every_overlay) {
        // The six averages of a new installation, the third and sixth exponential.
        const int16_t periods[] = {10, 20, 30, 60, 90, 120};
        for (int k = 0; k < kavo::kMaCount; ++k) area.ma_settings.averages[size_t(k)] = {1, int16_t(k % 3 == 2), periods[k]};
        area.trend_lines_on = area.bollinger_on = area.divergence_on = area.volume_pivots_on = true;
        area.pattern_display = area.consolidation_boxes_on = true;
    }
    for (auto _ : state) {
        area.redraw_all();
        area.present_chart();
    }
    state.counters["picture_px"] = double(area.back_buffer().width()) * area.back_buffer().height();
    state.counters["bars_shown"] = area.bars().view.view_last_bar - area.view().view_first_bar + 1;
}

void BM_RedrawChart(benchmark::State& state) { redraw(state, false); }
BENCHMARK(BM_RedrawChart)->Unit(benchmark::kMillisecond);

void BM_RedrawChartWithEveryOverlay(benchmark::State& state) { redraw(state, true); }
BENCHMARK(BM_RedrawChartWithEveryOverlay)->Unit(benchmark::kMillisecond);

}  // namespace
