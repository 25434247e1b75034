// Array loads in the back-test's own runner: a 190 line fills arrays from the windows its
// letter asks for, 191 reads them, an assignment copies array_result, the history load does
// nothing here, and every run starts with empty arrays.

#include "backtest_fixture.h"
#include "strategy/runtime/run_error.h"

using kavo::BacktestEnd;
using kavo::RunFault;
using kavo::StrategyArray;
using kavo::StrategyRuntime;
using kavo::WindowView;
using kavo::testing::BacktestFixture;
using kavo::testing::bar_at;
using kavo::testing::history_days;
using kavo::testing::july_days;

namespace {

class BacktestArrays : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        store_history(history_days(july_days(1, 10)));
    }
    const StrategyArray& array(int a) const { return engine->runtime.variables.strategy_arrays[size_t(a)]; }
};

TEST_F(BacktestArrays, LoadLinesFillArraysThatCellsAndAssignmentsRead) {
    engine->runtime.array_result.fill(5.5f);
    const auto out = run({
        "@1900D03xxxxxxxxxxxxxxxxxx01",
        "Va = @19101250",
        "If @19101250 - @19101249 = 1 Then",
        "Vb = Vb + 1",
        "EndIf",
        "@141 = @1900H04xxxxxxxxxxxxxxxxxx03",
        "Vc = Vc + 1",
        "@1900D35Vbxxxxxxxxxxxxxxxx04",
        "Vd = @0370H",
        "Ve = @0373H",
    });
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    const StrategyRuntime& rt = engine->runtime;
    const float last_close = bar_at(*engine, out.last_bar).close;
    EXPECT_EQ(rt.variables.numeric[0], last_close);
    EXPECT_EQ(rt.variables.numeric[1], float(out.bars_run));
    EXPECT_EQ(array(1)[250], last_close);
    EXPECT_EQ(array(1)[249], last_close - 1);
    EXPECT_EQ(array(1)[0], 0);

    // The half-hour volumes the last bar read (Vd newest, Ve three bars back); the run's windows
    // are gone with it.
    EXPECT_GT(rt.variables.numeric[3], 0);
    EXPECT_EQ(array(3)[250], rt.variables.numeric[3]);
    EXPECT_EQ(array(3)[247], rt.variables.numeric[4]);
    EXPECT_NE(array(3)[250], array(3)[247]);
    for (const WindowView& w : rt.windows.minute) EXPECT_EQ(w.count(), 0);
    for (int k = 1; k <= 251; ++k) ASSERT_EQ(array(2)[size_t(k)], 5.5f) << k;
    EXPECT_EQ(array(2)[0], 0);

    // The history load is the main window's alone.
    EXPECT_EQ(rt.variables.numeric[2], float(out.bars_run));
    for (float v : array(4)) ASSERT_EQ(v, 0);

    // The next run starts with empty arrays.
    const auto again = run({"Vd = @19101250"});
    ASSERT_EQ(again.end, BacktestEnd::Finished) << again.failure.message.toStdString();
    EXPECT_EQ(engine->runtime.variables.numeric[3], 0);
    for (float v : array(1)) ASSERT_EQ(v, 0);
}

TEST_F(BacktestArrays, AFaultyLoadEndsTheRun) {
    const auto out = run({"@1900D03xxxxxxxxxxxxxxxxxx11", "Va = 1"});
    EXPECT_EQ(out.end, BacktestEnd::RunFault);
    EXPECT_EQ(out.failure.kind, RunFault::Subscript) << out.failure.message.toStdString();
}

}  // namespace
