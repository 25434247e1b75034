// The floor under the strategy benchmarks: the indicator rule (KD(9,3,3) and its cross, RSI(14),
// the 10- and 20-bar averages, and a long or a short entered on every cross of the averages,
// closing the other side) worked out exactly as the calculators and the language must
// (exact_floor.h), beside the chart's runner and the back-test running the rule as a program over
// the same bars, and KD and RSI alone: the floor's and the calculators' at every bar. Each
// iteration runs them all in turn; every run prints the minimum and median times and the ratios
// to the floor. It fails when the floor's variables after the last bar are not the runner's and
// the back-test's, or the calculators' KD and RSI not the floor's.
//
// A second line times the rule as loops that carry KD and RSI on from bar to bar: not exact (the
// calculators restart them at every bar), kept as the lower bound of a program that may.

#include "backtest/backtest_run.h"
#include "bench_support.h"
#include "exact_floor.h"
#include "history_installation.h"
#include "strategy/eval/indicators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace kavo;

using bench::exact::rule_program;

struct Installation : bench::BacktestInstallation {
    Installation() : BacktestInstallation(QStringLiteral("floor.rda"), rule_program()) { request.quiet_trade_messages = true; }
};

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times of one kind of run; the short ones are the mean of several runs per sample.
struct Times {
    std::vector<double> ms;
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double med() const { return median(ms); }
};
template <class Run>
void sample(Times& t, int repeats, Run run) {
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < repeats; ++r) run();
    t.ms.push_back(ms_since(start) / repeats);
}
constexpr int kShortRepeats = 10;

std::string variables_differ(const char* who, const bench::exact::Rule& floor, const VariableStore& program) {
    std::string why;
    for (int slot = 0; slot < int(floor.v.size()); ++slot) {
        const float p = program.numeric[size_t(slot)];
        if (std::memcmp(&p, &floor.v[size_t(slot)], sizeof p) != 0)
            why += std::string(who) + " V" + char('a' + slot) + " " + std::to_string(p) + ", the floor's " +
                   std::to_string(floor.v[size_t(slot)]) + "; ";
    }
    return why;
}

// KD(9) or RSI(14) at every bar from `first` to `last` as the runner asks it: a view of the bar
// table for each bar with a new generation, over rows fixed for the run, so that batches serve.
struct Calculators {
    const BarTable& bars;
    PeriodWindows windows;
    IndicatorStores stores;
    static constexpr int kCode = kMinutePeriods.front().window;

    explicit Calculators(const BarTable& table) : bars(table) {
        stores.fix_rows({bars.row(1).data(), bars.row(bars.count - 1).data(), kBarColumnCount});
    }
    void at_bar(int b) {
        windows.minute[0] = WindowView::of_bar_table(bars, b, bench::exact::window_count(b));
        ++windows.generation;
    }
    // Answers the first bar whose values are not the floor's, 0 when there is none.
    int kd(int first, int last, const bench::exact::Values& floor) {
        int wrong = 0;
        for (int b = first; b <= last; ++b) {
            at_bar(b);
            if (!calc_kd(windows, stores, kCode, 0, bench::exact::kKdLength).ok()) return b;
            const IndicatorPoint now = stores.point(kNewestPosition), before = stores.point(kNewestPosition - 1);
            if (wrong == 0 && (now.value1 != floor.k[size_t(b)] || now.value2 != floor.d[size_t(b)] ||
                               before.value1 != floor.k_before[size_t(b)] || before.value2 != floor.d_before[size_t(b)]))
                wrong = b;
        }
        return wrong;
    }
    int rsi(int first, int last, const bench::exact::Values& floor) {
        int wrong = 0;
        for (int b = first; b <= last; ++b) {
            at_bar(b);
            if (!calc_rsi(windows, stores, kCode, 0, bench::exact::kRsiLength).ok()) return b;
            if (wrong == 0 && stores.point(kNewestPosition).value1 != floor.rsi[size_t(b)]) wrong = b;
        }
        return wrong;
    }
};

// Each iteration times, in turn, the floor and the runner on the chart's bars, the floor and the
// back-test on the back-test's, then the floor's KD, the KD calculator, the floor's RSI and the
// RSI calculator on the chart's bars.
void BM_IndicatorRuleAgainstTheExactFloor(benchmark::State& state) {
    bench::SampleRunner rule(rule_program(), QStringLiteral("c:\\mirvap\\floor.rda"));
    const BarBook& book = rule.book;
    StrategyRunner& runner = rule.runner;

    static Installation in;
    if (!in.failure.isEmpty()) {
        state.SkipWithError(in.failure.toStdString().c_str());
        return;
    }
    BacktestEngine engine(*in.drives, CodePage::big5(), QStringLiteral("c:\\mirvap"));
    bench::QuietBacktestHost backtest_host;
    TradeList list;
    BacktestRequest request = in.request;
    BacktestOutcome out = engine.run(backtest_host, request, &*in.history, list);
    request.load_bars = false;
    rule.run();

    // The windows read the base bars.
    const bench::exact::Planes chart(book.base_bars), tested(engine.bars.bars);
    const int chart_last = book.base_bars.count, chart_first = chart_last - runner.bars_run + 1;
    bench::exact::Values chart_values(chart.count), tested_values(tested.count), alone(chart.count);
    bench::exact::Rule on_chart, on_tested;
    Times floor_chart, floor_tested, runner_ms, backtest_ms, floor_kd, calc_kd_ms, floor_rsi, calc_rsi_ms;
    int kd_wrong = 0, rsi_wrong = 0;
    for (auto _ : state) {
        sample(floor_chart, kShortRepeats, [&] {
            on_chart = bench::exact::run(chart, chart_first, chart_last, chart_values);
            benchmark::DoNotOptimize(on_chart);
        });
        sample(runner_ms, 1, [&] { rule.run(); });
        if (runner.last_end() != RunEnd::Normal) {
            state.SkipWithError(runner.last_failure().toStdString().c_str());
            return;
        }
        sample(floor_tested, kShortRepeats, [&] {
            on_tested = bench::exact::run(tested, out.first_bar, out.last_bar, tested_values);
            benchmark::DoNotOptimize(on_tested);
        });
        sample(backtest_ms, 1, [&] { out = engine.run(backtest_host, request, &*in.history, list); });
        if (!out.ok()) {
            state.SkipWithError(out.failure.message.toStdString().c_str());
            return;
        }
        sample(floor_kd, kShortRepeats, [&] { bench::exact::kd_values(chart, chart_first, chart_last, alone); });
        sample(calc_kd_ms, 1, [&] { kd_wrong = Calculators(book.base_bars).kd(chart_first, chart_last, alone); });
        sample(floor_rsi, kShortRepeats, [&] { bench::exact::rsi_values(chart, chart_first, chart_last, alone); });
        sample(calc_rsi_ms, 1, [&] { rsi_wrong = Calculators(book.base_bars).rsi(chart_first, chart_last, alone); });
    }
    std::string why = variables_differ("the runner's", on_chart, runner.runtime.variables) +
                      variables_differ("the back-test's", on_tested, engine.runtime.variables);
    if (kd_wrong) why += "the KD calculator's values at bar " + std::to_string(kd_wrong) + " are not the floor's; ";
    if (rsi_wrong) why += "the RSI calculator's value at bar " + std::to_string(rsi_wrong) + " is not the floor's; ";
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto report = [&](const char* name, const Times& t) {
        state.counters[std::string(name) + "_min_ms"] = t.min();
        state.counters[std::string(name) + "_med_ms"] = t.med();
    };
    const auto ratio = [&](const char* name, const Times& t, const Times& floor) {
        state.counters[std::string(name) + "_x_floor"] = t.med() / floor.med();
        state.counters[std::string(name) + "_x_floor_min"] = t.min() / floor.min();
    };
    report("floor", floor_chart);
    report("runner", runner_ms);
    report("bt_floor", floor_tested);
    report("backtest", backtest_ms);
    report("floor_kd", floor_kd);
    report("kd", calc_kd_ms);
    report("floor_rsi", floor_rsi);
    report("rsi", calc_rsi_ms);
    ratio("runner", runner_ms, floor_chart);
    ratio("backtest", backtest_ms, floor_tested);
    ratio("kd", calc_kd_ms, floor_kd);
    ratio("rsi", calc_rsi_ms, floor_rsi);
    state.counters["entries"] = on_chart.entries();
    state.counters["bt_entries"] = on_tested.entries();
    state.counters["kd_crosses"] = on_chart.kd_crosses();
}
BENCHMARK(BM_IndicatorRuleAgainstTheExactFloor)->Iterations(40)->Unit(benchmark::kMillisecond);

// ---- the carried recursions ------------------------------------------------------------------

struct Carried {
    int entries = 0;
    int kd_crosses = 0;
    double checksum = 0;  // keeps the indicators from being optimised away
};

// The rule as a plain program would write it, for bars first to last of high, low and close
// (1-based): sliding sums for the averages, KD and RSI carried on from bar to bar.
Carried carried_rule(const std::vector<float>& high, const std::vector<float>& low, const std::vector<float>& close,
                     int first, int last) {
    Carried r;
    constexpr int kKd = 9, kRsi = 14, kShort = 10, kLong = 20;
    double sum_short = 0, sum_long = 0;
    float ma_short_prev = 0, ma_long_prev = 0;
    double k = 50, d = 50, k_prev = 50, d_prev = 50;
    double gain = 0, loss = 0, rsi = 50;
    for (int b = 1; b <= last; ++b) {
        sum_short += close[size_t(b)];
        sum_long += close[size_t(b)];
        if (b > kShort) sum_short -= close[size_t(b - kShort)];
        if (b > kLong) sum_long -= close[size_t(b - kLong)];
        const float ma_short = b >= kShort ? float(sum_short / kShort) : 0.0f;
        const float ma_long = b >= kLong ? float(sum_long / kLong) : 0.0f;

        if (b >= kKd) {
            float hi = high[size_t(b)], lo = low[size_t(b)];
            for (int p = b - kKd + 1; p < b; ++p) {
                hi = std::max(hi, high[size_t(p)]);
                lo = std::min(lo, low[size_t(p)]);
            }
            const double rsv = hi > lo ? (close[size_t(b)] - lo) / double(hi - lo) * 100 : 50;
            k_prev = k;
            d_prev = d;
            k = (2 * k + rsv) / 3;
            d = (2 * d + k) / 3;
        }
        if (b > 1) {
            const double change = double(close[size_t(b)]) - close[size_t(b - 1)];
            const double up = change > 0 ? change : 0, down = change < 0 ? -change : 0;
            if (b <= kRsi + 1) {
                gain += up / kRsi;
                loss += down / kRsi;
            } else {
                gain = (gain * (kRsi - 1) + up) / kRsi;
                loss = (loss * (kRsi - 1) + down) / kRsi;
            }
            rsi = gain + loss > 0 ? 100 * gain / (gain + loss) : 50;
        }

        if (b >= first) {
            r.checksum += k + d + rsi;
            if ((k_prev >= d_prev && k < d) || (k_prev <= d_prev && k > d)) ++r.kd_crosses;
            if ((ma_short_prev >= ma_long_prev && ma_short < ma_long) || (ma_short_prev <= ma_long_prev && ma_short > ma_long))
                ++r.entries;
        }
        ma_short_prev = ma_short;
        ma_long_prev = ma_long;
    }
    return r;
}

// The same loops for the runner's bars beside the runner; their entries must be the runner's.
void BM_IndicatorRuleAgainstCarriedRecursionsNotExact(benchmark::State& state) {
    bench::SampleRunner rule(rule_program(), QStringLiteral("c:\\mirvap\\floor.rda"));
    const BarBook& book = rule.book;
    StrategyRunner& runner = rule.runner;
    const BarTable& bars = book.base_bars;
    std::vector<float> high(size_t(bars.count) + 1), low(high.size()), close(high.size());
    for (int b = 1; b <= bars.count; ++b) {
        high[size_t(b)] = bars(b, kBarHigh);
        low[size_t(b)] = bars(b, kBarLow);
        close[size_t(b)] = bars(b, kBarClose);
    }
    Times loops, runner_ms;
    Carried r;
    for (auto _ : state) {
        sample(runner_ms, 1, [&] { rule.run(); });
        sample(loops, kShortRepeats, [&] {
            r = carried_rule(high, low, close, bars.count - runner.bars_run + 1, bars.count);
            benchmark::DoNotOptimize(r);
        });
    }
    const int runner_entries = int(runner.runtime.variables.numeric[8]);
    if (r.entries != runner_entries) {
        state.SkipWithError(("the loops' entries " + std::to_string(r.entries) + ", the runner's " +
                             std::to_string(runner_entries)).c_str());
        return;
    }
    state.counters["carried_min_ms"] = loops.min();
    state.counters["carried_med_ms"] = loops.med();
    state.counters["runner_x_carried"] = runner_ms.med() / loops.med();
    state.counters["entries"] = r.entries;
}
BENCHMARK(BM_IndicatorRuleAgainstCarriedRecursionsNotExact)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
