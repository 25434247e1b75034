#include "backtest_fixture.h"

#include "qt_printers.h"

using namespace kavo;
using namespace kavo::testing;

namespace {

class BacktestRun : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        store_history(history_days(july_days(1, 10)));
    }
};

TEST_F(BacktestRun, ALongTradeOpenedAndClosedWritesOneRow) {
    const auto out = run({"Vb = @0340D", "Va = Va + 1", "If Va = 1 Then", "@2501.多單建倉/1/Vb", "EndIf", "If Va = 3 Then",
                          "@2503.多單平倉/1/Vb", "EndIf"});
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    EXPECT_EQ(out.first_bar, 201);
    EXPECT_EQ(out.last_bar, 555);
    EXPECT_EQ(out.bars_run, 355);
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    const BarAt in = bar_at(*engine, 201), last = bar_at(*engine, 203);
    BacktestTrade expected{1, 1, in.date, in.time, 201, in.close, last.date, last.time, 203, last.close, 1, 2, false};
    EXPECT_EQ(r[0], expected);
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
