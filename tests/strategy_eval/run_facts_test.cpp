// The run's own facts: the initial bar, a variable's history, the settlement day and the
// product shown.

#include "eval_fixture.h"

#include "marketdata/bar_table.h"

namespace kavo::testing {
namespace {

// Bars dated by ROC date numbers, one a row from row 1 on, at 0900 unless given.
struct DatedBars {
    explicit DatedBars(std::initializer_list<float> dates) {
        for (float d : dates) {
            ++count;
            bars(count, kBarDate) = d;
            bars(count, kBarTime) = 900;
        }
    }
    void into(StrategyRuntime& rt, int evaluated) {
        rt.bar_table = &bars;
        rt.bar_table_count = count;
        rt.evaluated_bar = evaluated;
        rt.evaluated_bar_date = bars(evaluated, kBarDate);
        rt.evaluated_bar_time = bars(evaluated, kBarTime);
    }
    BarTable bars{200};
    int count = 0;
};

TEST(RunFacts, TheInitialBarIsTheRunsStartBarByDateAndTime) {
    DatedBars d{1000314, 1000315, 1000315};
    d.bars(3, kBarTime) = 905;
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes rts;
        StrategyRuntime& rt = rts.of(kind);
        rt.run_start_bar = 2;
        for (int b : {1, 2, 3}) {
            d.into(rt, b);
            EXPECT_TRUE(same_outcome(num(b == 2 ? 1.0f : 0.0f), evaluate_operand(rt, u("255")), {})) << b;
        }
        rt.bar_table = nullptr;
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("255")), {}));
    }
}

TEST(RunFacts, SettlementDayIsTheThirdWednesdayAfterATuesday) {
    // March 2011 begins on a Tuesday, so its third Wednesday is the 16th (ROC 100).
    struct Case {
        std::initializer_list<float> dates;  // the last is the evaluated bar
        float value;
    };
    const Case cases[] = {
        {{1000315, 1000316}, 1},           // Wednesday after Tuesday
        {{1000315, 1000317}, 1},           // no bars on the 16th: Thursday after Tuesday
        {{1000314, 1000316}, 0},           // the bar before is a Monday
        {{1000316, 1000317}, 0},           // Thursday after the Wednesday
        {{1000315, 1000315, 1000316}, 1},  // the first earlier date decides, not the bar before
        {{1000316}, 0},                    // nothing earlier in the data
        {{1000308, 1000309}, 0},           // the second Wednesday
        {{1000315, 1000319}, 0},           // three days after
        {{991214, 991215}, 1},             // December 2010, a six-digit date: the 15th
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            DatedBars d(c.dates);
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            d.into(rt, d.count);
            EXPECT_TRUE(same_outcome(num(c.value), evaluate_operand(rt, u("271")), {})) << rt.evaluated_bar_date;
        }
    }
}

TEST(RunFacts, TheSettlementScanLooksBackAHundredBarsAtMost) {
    DatedBars d{1000315};
    for (int i = 0; i < 101; ++i) {
        ++d.count;
        d.bars(d.count, kBarDate) = 1000316;
    }
    Runtimes rts;
    d.into(rts.main, d.count);
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u("271")), {}));
    d.into(rts.main, d.count - 1);
    EXPECT_TRUE(same_outcome(num(1), evaluate_operand(rts.main, u("271")), {}));
}

TEST(RunFacts, HistoryVariablesByPositionAndVariable) {
    // History: Va held 10 + j, named "up" 20 + j and S1$ "t<j>" j bars back; the named variables
    // "two" and "half" hold 2.6 and 2.5.
    auto setup = [](StrategyRuntime& rt) {
        VariableStore& v = rt.variables;
        (void)v.assign_named(u("two"), 2.6f);
        (void)v.assign_named(u("half"), 2.5f);
        const int up = v.named_index(u("up"));
        for (int j = 5; j >= 0; --j) {
            rt.history.shift(v.named_count);
            rt.history.record_numeric(0, 10.0f + j);
            rt.history.record_named(up, 20.0f + j);
            rt.history.record_text(0, QStringLiteral("t%1").arg(j));
        }
    };
    struct Case {
        const char* token;
        Outcome outcome;
        const char* text = nullptr;  // function_text after a text variable
    };
    const Case cases[] = {
        {"260前3Va", num(13)},
        {"260前0Va", num(10)},
        {"260VdVa", num(12)},  // Vd 2.5 (fixture) to even: 2
        {"260_two#Va", num(13)},
        {"260_half#Va", num(12)},
        {"260_none#Va", num(10)},
        {"260前1up#", num(21)},
        {"260前1nobody#", num(0)},
        {"260前2S1$", num(0), "~t2"},
        {"260前2S10$", num(0), "~"},
        {"260_two#", num(0), "~"},   // no variable part: S10$
        {"260前xVa", err(RunFault::TypeMismatch)},
        {"260_n251#Va", err(RunFault::Subscript)},
        {"260前1V~", num(0)},           // slot 29 exists
        {"260前1V!", err(RunFault::Subscript)},
        {"260前1Sx$", err(RunFault::Subscript)},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            setup(rt);
            const Result<float> got = evaluate_operand(rt, u(c.token));
            EXPECT_TRUE(same_outcome(c.outcome, got, {})) << c.token;
            if (c.text) {
                EXPECT_EQ(rt.function_text, u(c.text)) << c.token;
            }
        }
    }
    // The back-test keeps 180 bars of history.
    Runtimes rts;
    (void)rts.main.variables.assign_named(u("far"), 181);
    (void)rts.backtest.variables.assign_named(u("far"), 181);
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u("260_far#Va")), {}));
    EXPECT_TRUE(same_outcome(err(RunFault::Subscript), evaluate_operand(rts.backtest, u("260_far#Va")), {}));
}

TEST(RunFacts, TheProductShownMustMatchExactly) {
    Runtimes rts;
    rts.main.product_caption = u("TE 電子期");
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u("279TX 台指期")), {}));
    EXPECT_TRUE(same_outcome(num(1), evaluate_operand(rts.main, u("279TE 電子期")), {}));
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rts.main, u("279TE 電子期 ")), {}));
}

}  // namespace
}  // namespace kavo::testing
