// The run's own facts: the initial bar, a variable's history, the settlement day and the
// product shown.

#include "eval_fixture.h"

#include "marketdata/bar_table.h"
#include "support/scripted_answers.h"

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

namespace kavo::testing {
namespace {

TEST(InputBox, TheNumberTypedOrNothing) {
    const struct {
        std::optional<QString> answer;
        Outcome outcome;
    } cases[] = {
        {u(" 12.5 "), num(12.5f)}, {u("-3"), num(-3)}, {u("abc"), num(-99999)},
        {u(""), num(-99999)},      {std::nullopt, num(-99999)}, {u("1e300"), err(RunFault::Overflow)},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const auto& c : cases) {
            Runtimes rts;
            ScriptedPrompter prompter;
            prompter.answers = {c.answer};
            rts.of(kind).prompter = &prompter;
            const QString token = QStringLiteral("124") + QString(60, u'p');
            EXPECT_TRUE(same_outcome(c.outcome, evaluate_operand(rts.of(kind), token), {})) << c.answer.value_or(u("(cancel)")).toStdString();
            ASSERT_EQ(prompter.prompts.size(), 1);
            EXPECT_EQ(prompter.prompts[0], QString(50, u'p'));
        }
    }
    Runtimes rts;
    EXPECT_TRUE(same_outcome(num(-99999), evaluate_operand(rts.main, u("124How many?")), {}));  // no box here
}

TEST(Clock, TheClockOnTheLastBarAndTheBarsOwnDateBefore) {
    // Bar 1: Sunday 2014-03-02 (ROC 103) at 13:55; bar 2: Monday 2010-01-04 (ROC 99) at 09:05.
    DatedBars d{1030302, 990104};
    d.bars(1, kBarTime) = 1355;
    d.bars(2, kBarTime) = 905;
    // The clock: Thursday 2026-12-31 23:58:07.
    const QDateTime now(QDate(2026, 12, 31), QTime(23, 58, 7));
    const struct {
        int selector;
        float bar1, bar2, last;
    } cases[] = {
        {0, 2014, 2010, 2026}, {1, 14, 10, 26}, {2, 103, 99, 115}, {3, 1, 1, 4},     {4, 3, 1, 12},    {5, 7, 1, 4},
        {6, 2, 4, 31},         {7, 13, 9, 23},  {8, 55, 5, 58},    {9, 0, 0, 7},     {10, 10, 2, 53},  {11, 61, 4, 365},
        {12, 0, 0, 0},         {-1, 0, 0, 0},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const auto& c : cases) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            rt.clock = [&] { return now; };
            rt.view_last_bar = 3;
            const QString token = QStringLiteral("138%1選項").arg(c.selector, 2, 10, QLatin1Char('0'));
            for (int bar : {1, 2}) {
                d.into(rt, bar);
                EXPECT_TRUE(same_outcome(num(bar == 1 ? c.bar1 : c.bar2), evaluate_operand(rt, token), {})) << c.selector << " bar " << bar;
            }
            rt.view_last_bar = 2;  // now bar 2 is the run's last: the clock
            EXPECT_TRUE(same_outcome(num(c.last), evaluate_operand(rt, token), {})) << c.selector;
        }
    }
    Runtimes rts;
    EXPECT_TRUE(same_outcome(err(RunFault::TypeMismatch), evaluate_operand(rts.main, u("138xx")), {}));
}

TEST(Clock, WeekOneHoldsTheFirstOfJanuary) {
    // 2011 began on a Saturday: 1 and 2 January lie in weeks 1 and 2.
    DatedBars d{1000101, 1000102, 1001231};
    Runtimes rts;
    rts.main.view_last_bar = 10;
    const float weeks[] = {1, 2, 53};
    for (int bar : {1, 2, 3}) {
        d.into(rts.main, bar);
        EXPECT_TRUE(same_outcome(num(weeks[bar - 1]), evaluate_operand(rts.main, u("13810")), {})) << bar;
    }
}

}  // namespace
}  // namespace kavo::testing
