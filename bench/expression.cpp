// A 20-token condition of prices, arithmetic and comparisons, evaluated on every one of 16000
// five-minute bars as a back-test pass does: (C0 + C1 + C2) / 3 > O0 And Not (H0 - L0 > Va).
#include "marketdata/bar_table.h"
#include "strategy/eval/expression.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// Times the evaluator alone: the price walk, the runtime and the decoded condition are made once,
// before the timed loop, which only swaps the window in rt and evaluates. The evaluator was built
// on rt, so the view stored there is how each bar reaches it. Counting the true bars gives the
// work a result that must be kept, and an evaluation that fails ends the benchmark with its
// message.
void BM_ExpressionOver16000Bars(benchmark::State& state) {
    // A price walk in whole points, as futures quote.
    constexpr int count = 16000;
    kavo::BarTable bars;
    bars.count = count;
    std::mt19937 random(9);
    float close = 17000;
    for (int row = 1; row <= count; ++row) {
        const float open = close;
        // The cast comes before the subtraction because random() is unsigned: a remainder of 5
        // must give -15, not wrap round.
        close = open + float(int(random() % 41) - 20);
        bars(row, kavo::kBarOpen) = open;
        bars(row, kavo::kBarClose) = close;
        bars(row, kavo::kBarHigh) = std::max(open, close) + float(random() % 15);
        bars(row, kavo::kBarLow) = std::min(open, close) - float(random() % 15);
        bars(row, kavo::kBarVolume) = float(random() % 3000);
    }

    kavo::StrategyRuntime rt(kavo::RuntimeKind::Backtest);
    // Va. A bar's high less its low is at most 20 + 14 + 14 = 48, so 30 lets the last comparison
    // go both ways.
    rt.variables.numeric[0] = 30;
    kavo::Evaluator evaluator(rt);
    const QStringList tokens = {
        QStringLiteral("006"), QStringLiteral("0340D"), QStringLiteral("000"), QStringLiteral("0341D"),
        QStringLiteral("000"), QStringLiteral("0342D"), QStringLiteral("007"), QStringLiteral("003"),
        QStringLiteral("0253"), QStringLiteral("009"), QStringLiteral("0310D"), QStringLiteral("014"),
        QStringLiteral("016"), QStringLiteral("006"), QStringLiteral("0320D"), QStringLiteral("001"),
        QStringLiteral("0330D"), QStringLiteral("009"), QStringLiteral("100"), QStringLiteral("007"),
    };
    const kavo::DecodedExpression condition = kavo::DecodedExpression::decode(tokens, rt.kind);

    int64_t true_bars = 0;
    for (auto _ : state) {
        for (int bar = 1; bar <= count; ++bar) {
            // Bar 3 gets a view of 3 rows; from bar 250 on, each gets 250.
            rt.windows.minute[0] = kavo::WindowView::of_bar_table(bars, bar, std::min(bar, 250));
            const kavo::Result<float> value = evaluator.evaluate(condition);
            if (!value.ok()) {
                state.SkipWithError(value.error().toStdString().c_str());
                return;
            }
            true_bars += *value > 0;
        }
    }
    benchmark::DoNotOptimize(true_bars);
    state.counters["bars"] = count;
}
BENCHMARK(BM_ExpressionOver16000Bars)->Unit(benchmark::kMicrosecond);

}  // namespace
