// The array built-ins that read little besides their fields, evaluated on every one of 16000 bars
// as a back-test pass does: a cell named by a variable (191), a range sum (194) and a fill (197).
// Their fields are decoded at program load; only the variables they name are read per bar.
#include "strategy/eval/expression.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ArrayBuiltinsOver16000Bars(benchmark::State& state) {
    constexpr int count = 16000;
    kavo::StrategyRuntime rt(kavo::RuntimeKind::Backtest);
    for (int k = 0; k <= kavo::kArrayCellLast; ++k) rt.variables.strategy_arrays[1][size_t(k)] = float(k % 17);
    kavo::Evaluator evaluator(rt);
    // 陣列1值( Va ) + 陣列區間加總( 陣列1 , 241 ~ 250 ) + 陣列填值( 陣列1 , 1 ~ 5 , 填入 Vb )
    const QStringList tokens = {
        QStringLiteral("19101901"), QStringLiteral("000"), QStringLiteral("19401241250"),
        QStringLiteral("000"),      QStringLiteral("197010010059999902"),
    };
    const kavo::DecodedExpression sum = kavo::DecodedExpression::decode(tokens, rt.kind);

    double total = 0;
    for (auto _ : state) {
        for (int bar = 1; bar <= count; ++bar) {
            rt.variables.numeric[0] = float(bar % 250);
            rt.variables.numeric[1] = float(bar);
            const kavo::Result<float> value = evaluator.evaluate(sum);
            if (!value.ok()) {
                state.SkipWithError(value.error().toStdString().c_str());
                return;
            }
            total += *value;
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["bars"] = count;
}
BENCHMARK(BM_ArrayBuiltinsOver16000Bars)->Unit(benchmark::kMicrosecond);

}  // namespace
