// The floor under the strategy benchmarks: the indicator rule (KD(9,3,3) and its cross, RSI(14),
// the 10- and 20-bar averages, and a long or a short entered on every cross of the averages,
// closing the other side) as plain loops over the bars, beside the chart's runner and the
// back-test running the rule as a program over the same bars. Every run prints the runner's and
// the back-test's time and their ratio to the loops; it fails when the loops do not find the
// entries and the KD crosses of the runner and of the back-test.

#include "backtest/backtest_run.h"
#include "bench_support.h"
#include "history_installation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace kavo;

// The indicator program, then the trades on the cross; Vi counts the entries.
QList<TokenLine> rule_program() {
    QList<TokenLine> lines = bench::indicator_program();
    lines += {
        QStringLiteral("107|008|0340D"),                          // Vh = close
        QStringLiteral("017|0610D010020|014|104|009|105|021"),    // If MA(10) crosses MA(20) And Ve > Vf Then
        QStringLiteral("2504.空單平倉/1/Vh"),                      //   close the short at the close
        QStringLiteral("2501.多單建倉/1/Vh"),                      //   open a long
        QStringLiteral("108|008|108|000|0251"),                   //   Vi = Vi + 1
        QStringLiteral("020"),                                    // End If
        QStringLiteral("017|0610D010020|014|104|011|105|021"),    // If MA(10) crosses MA(20) And Ve < Vf Then
        QStringLiteral("2503.多單平倉/1/Vh"),                      //   close the long
        QStringLiteral("2502.空單建倉/1/Vh"),                      //   open a short
        QStringLiteral("108|008|108|000|0251"),                   //   Vi = Vi + 1
        QStringLiteral("020"),                                    // End If
    };
    return lines;
}
constexpr int kEntriesSlot = 8;     // Vi
constexpr int kKdCrossesSlot = 2;  // Vc

struct FloorResult {
    int entries = 0;
    int kd_crosses = 0;
    double checksum = 0;  // keeps the indicators from being optimised away
};

// The rule as a plain program would write it, for bars first to last of high, low and close
// (1-based): sliding sums for the averages, the usual recursions for KD and RSI.
FloorResult plain_rule(const std::vector<float>& high, const std::vector<float>& low, const std::vector<float>& close,
                       int first, int last) {
    FloorResult r;
    constexpr int kKd = 9, kRsi = 14, kShort = 10, kLong = 20;
    double sum_short = 0, sum_long = 0;
    float ma_short_prev = 0, ma_long_prev = 0;
    double k = 50, d = 50, k_prev = 50, d_prev = 50;
    double gain = 0, loss = 0, rsi = 50;
    int side = 0;  // +1 long, -1 short
    for (int b = 1; b <= last; ++b) {
        sum_short += close[size_t(b)];
        sum_long += close[size_t(b)];
        if (b > kShort) sum_short -= close[size_t(b - kShort)];
        if (b > kLong) sum_long -= close[size_t(b - kLong)];
        // The sums of whole-point closes are exact, so the averages are the runner's to the bit.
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
            const bool crossed = (ma_short_prev >= ma_long_prev && ma_short < ma_long) ||
                                 (ma_short_prev <= ma_long_prev && ma_short > ma_long);
            if (crossed) {
                side = ma_short > ma_long ? 1 : -1;
                ++r.entries;
            }
        }
        ma_short_prev = ma_short;
        ma_long_prev = ma_long;
    }
    r.checksum += side;
    return r;
}

struct Columns {
    std::vector<float> high, low, close;
    explicit Columns(const BarTable& bars) : high(size_t(bars.count) + 1), low(high.size()), close(high.size()) {
        for (int b = 1; b <= bars.count; ++b) {
            high[size_t(b)] = bars(b, kBarHigh);
            low[size_t(b)] = bars(b, kBarLow);
            close[size_t(b)] = bars(b, kBarClose);
        }
    }
};

struct QuietBacktestHost : BacktestHost {
    void message(const QString&, const QString&) override {}
};

struct Installation : bench::HistoryInstallation {
    BacktestRequest request;
    Installation() : HistoryInstallation(QStringLiteral("floor.rda"), rule_program()) {
        request.program_path = program_path;
        request.product = QStringLiteral("TX");
        request.first_date = first_date;
        request.last_date = last_date;
        request.quiet_trade_messages = true;
    }
};

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int kFloorRepeats = 10;

// Each iteration times the loops, the runner and the back-test, in turn.
void BM_IndicatorRuleAgainstTheFloor(benchmark::State& state) {
    RunnerFlags flags;
    BarBook book(standard_session_times(), standard_period_steps(), flags);
    bench::load_sample_bars(book);
    StrategyRunner runner(book, flags);
    runner.load_program(bench::program_of(rule_program()), QStringLiteral("c:\\mirvap\\floor.rda"));
    bench::QuietHost host;
    host.v.view_first_bar = 101;
    host.v.view_last_bar = book.display_bars.count;
    host.v.picture_width = 12000;

    static Installation in;
    if (!in.failure.isEmpty()) {
        state.SkipWithError(in.failure.toStdString().c_str());
        return;
    }
    BacktestEngine engine(*in.drives, CodePage::big5(), QStringLiteral("c:\\mirvap"));
    QuietBacktestHost backtest_host;
    TradeList list;
    BacktestRequest request = in.request;
    BacktestOutcome out = engine.run(backtest_host, request, &*in.history, list);
    request.load_bars = false;

    const Columns chart(book.display_bars);
    const Columns tested(engine.bars.bars);
    std::vector<double> floor_ms, runner_ms, backtest_ms;
    FloorResult on_chart, on_tested;
    for (auto _ : state) {
        // The loops are short against the clock's steps and the machine's hiccups: a sample is
        // the mean of several.
        Clock::time_point start = Clock::now();
        for (int r = 0; r < kFloorRepeats; ++r) {
            on_chart = plain_rule(chart.high, chart.low, chart.close, book.display_bars.count - runner.bars_run + 1,
                                  book.display_bars.count);
            benchmark::DoNotOptimize(on_chart);
        }
        floor_ms.push_back(ms_since(start) / kFloorRepeats);

        start = Clock::now();
        flags.fresh_run = true;
        runner.run(host.hosts());
        runner_ms.push_back(ms_since(start));
        if (runner.last_end() != RunEnd::Normal) {
            state.SkipWithError(runner.last_failure().toStdString().c_str());
            return;
        }

        start = Clock::now();
        out = engine.run(backtest_host, request, &*in.history, list);
        backtest_ms.push_back(ms_since(start));
        if (!out.ok()) {
            state.SkipWithError(out.failure.message.toStdString().c_str());
            return;
        }
        on_tested = plain_rule(tested.high, tested.low, tested.close, out.first_bar, out.last_bar);
    }
    const int runner_entries = int(runner.runtime.variables.numeric[kEntriesSlot]);
    const int backtest_entries = int(engine.runtime.variables.numeric[kEntriesSlot]);
    const int runner_kd = int(runner.runtime.variables.numeric[kKdCrossesSlot]);
    const int backtest_kd = int(engine.runtime.variables.numeric[kKdCrossesSlot]);
    if (on_chart.entries != runner_entries || on_tested.entries != backtest_entries || on_chart.kd_crosses != runner_kd ||
        on_tested.kd_crosses != backtest_kd) {
        const auto counts = [](const char* what, int loops, int program) {
            return std::string(what) + " " + std::to_string(loops) + " in the loops, " + std::to_string(program) + " in the program; ";
        };
        const std::string why = counts("the runner's entries", on_chart.entries, runner_entries) +
                                counts("the back-test's entries", on_tested.entries, backtest_entries) +
                                counts("the runner's KD crosses", on_chart.kd_crosses, runner_kd) +
                                counts("the back-test's KD crosses", on_tested.kd_crosses, backtest_kd);
        state.SkipWithError(why.c_str());
        return;
    }
    const double floor_min = *std::min_element(floor_ms.begin(), floor_ms.end()), floor_median = median(floor_ms);
    const double runner_min = *std::min_element(runner_ms.begin(), runner_ms.end()), runner_median = median(runner_ms);
    const double backtest_min = *std::min_element(backtest_ms.begin(), backtest_ms.end()), backtest_median = median(backtest_ms);
    state.counters["floor_min_ms"] = floor_min;
    state.counters["floor_med_ms"] = floor_median;
    state.counters["runner_min_ms"] = runner_min;
    state.counters["runner_med_ms"] = runner_median;
    state.counters["backtest_min_ms"] = backtest_min;
    state.counters["backtest_med_ms"] = backtest_median;
    state.counters["runner_x_floor"] = runner_median / floor_median;
    state.counters["backtest_x_floor"] = backtest_median / floor_median;
    state.counters["runner_x_floor_min"] = runner_min / floor_min;
    state.counters["backtest_x_floor_min"] = backtest_min / floor_min;
    state.counters["entries"] = runner_entries;
    state.counters["bt_entries"] = backtest_entries;
    state.counters["bt_rows"] = out.rows;
    state.counters["kd_crosses"] = runner_kd;
}
BENCHMARK(BM_IndicatorRuleAgainstTheFloor)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
