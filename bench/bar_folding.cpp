// Folding runs on the live path: every feed tick rebuilds the display bars.
#include "app/sample_bars.h"
#include "marketdata/bar_book.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    kavo::RunnerFlags runner;
    kavo::BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), runner};

    Fixture() {
        kavo::SampleBarSpec spec;
        spec.count = 16000;
        spec.last_day = QDate(2026, 3, 13);
        const auto bars = kavo::generate_sample_bars(spec);
        book.base_bars.count = 16000;
        for (int i = 0; i < 16000; ++i) {
            const auto& b = bars[bars.size() - 16000 + i];
            auto& row = book.base_bars.row(i + 1);
            row[kavo::kBarDate] = float(b.date);
            row[kavo::kBarTime] = float(b.time);
            row[kavo::kBarOpen] = b.open;
            row[kavo::kBarHigh] = b.high;
            row[kavo::kBarLow] = b.low;
            row[kavo::kBarClose] = b.close;
            row[kavo::kBarChange] = b.change;
            row[kavo::kBarVolume] = b.volume;
        }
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
