// Folding runs on the live path: every feed tick rebuilds the display bars.
#include "marketdata/bar_book.h"
#include "marketdata/sample_bars.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    kavo::RunnerFlags runner;
    kavo::BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), runner};

    Fixture() {
        kavo::SampleBarPlan plan;
        plan.count = 16000;
        plan.last_day = QDate(2026, 3, 13);
        kavo::copy_to_bar_table(kavo::generate_sample_bars(plan), book.base_bars);
    }
};

// All 16000 five-minute bars into one period, as a load of the chart does.
void BM_FoldWholeTable(benchmark::State& state) {
    Fixture f;
    f.book.period_index = int16_t(state.range(0));
    for (auto _ : state) {
        if (!f.book.fold_base_bars().ok()) state.SkipWithError("fold failed");
        benchmark::DoNotOptimize(f.book.display_bars.count);
    }
}
BENCHMARK(BM_FoldWholeTable)->DenseRange(3, 11)->Unit(benchmark::kMicrosecond);

// One tick: the newest bar changes, the display is rebuilt incrementally.
void BM_LiveTick(benchmark::State& state) {
    Fixture f;
    f.book.period_index = int16_t(state.range(0));
    (void)f.book.build_display_bars();
    float close = f.book.base_bars(16000, kavo::kBarClose);
    for (auto _ : state) {
        close += 1;
        f.book.base_bars(16000, kavo::kBarClose) = close;
        if (!f.book.build_display_bars().ok()) state.SkipWithError("fold failed");
        benchmark::DoNotOptimize(f.book.display_bars.count);
    }
}
BENCHMARK(BM_LiveTick)->DenseRange(3, 11)->Unit(benchmark::kMicrosecond);

}  // namespace
