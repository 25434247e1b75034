#include "backtest_fixture.h"

#include "support/qt_printers.h"

using kavo::BacktestEnd;
using kavo::BacktestTrade;
using kavo::testing::BacktestFixture;
using kavo::testing::history_days;
using kavo::testing::july_days;

namespace {

class BacktestRandom : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        store_history(history_days(july_days(1, 10)));
    }
};

// Trades drawn by two random numbers a bar: every run draws the same numbers from its start, so
// a second run writes the same rows, and the same random trades as the first.
TEST_F(BacktestRandom, ARunRepeatsItsRandomNumbers) {
    const std::vector<std::string> program = {
        "Vb = @0340D",     "Va = @189",      "Vc = @189", "If Va > 0.6 And Vc < 0.5 Then", "@2501.多單建倉/1/Vb",
        "EndIf",           "If Va < 0.3 Then", "@2503.多單平倉/1/Vb", "EndIf",
    };
    ASSERT_EQ(run(program).end, BacktestEnd::Finished);
    const std::vector<BacktestTrade> first = rows();
    ASSERT_GT(first.size(), 3u);
    const float last_draw = engine->runtime.variables.numeric[2];
    // Something else drawn in between does not carry over into the next run.
    for (int i = 0; i < 7; ++i) engine->runtime.random.next();
    ASSERT_EQ(run(program).end, BacktestEnd::Finished);
    EXPECT_EQ(rows(), first);
    EXPECT_EQ(engine->runtime.variables.numeric[2], last_draw);
}

}  // namespace
