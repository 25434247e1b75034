// The condition trigger (266) through evaluate_operand with real tokens, over a few bars of a bar
// table and a position book, in the main and the back-test runtime.

#include "eval_fixture.h"

#include "marketdata/bar_table.h"
#include "strategy/eval/expression.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavo::testing {
namespace {

constexpr int kEvaluated = 5;

// Five bars up to the evaluated one and one after it that no test may reach (high 200, low 10).
// Bar 1 holds the highest high and the lowest low; row 0 reads 0 everywhere.
struct Chart {
    Chart() {
        const float rows[][3] = {
            // high, low, close
            {130, 90, 100}, {110, 100, 105}, {112, 101, 108}, {111, 102, 104}, {104, 99, 100}, {200, 10, 150},
        };
        int k = 0;
        for (const auto& r : rows) {
            ++k;
            bars(k, kBarHigh) = r[0];
            bars(k, kBarLow) = r[1];
            bars(k, kBarClose) = r[2];
        }
        bars.count = int16_t(k);
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            StrategyRuntime& rt = rts.of(kind);
            rt.bar_table = &bars;
            rt.bar_table_count = k;
            rt.view_last_bar = k;
            rt.evaluated_bar = kEvaluated;
            rt.variables.numeric[24] = 99.5f;  // Vy
            (void)rt.variables.assign_named(u("建倉距離"), 3);
        }
    }
    void evaluated_bar(float high, float low, float close) {
        bars(kEvaluated, kBarHigh) = high;
        bars(kEvaluated, kBarLow) = low;
        bars(kEvaluated, kBarClose) = close;
    }
    Runtimes rts;
    BarTable bars{200};
};

struct Entry {
    float direction;
    float price;
    float quantity = 1;
};

void fill_book(PositionBook& book, const std::vector<Entry>& entries) {
    book.clear();
    for (const Entry& e : entries) {
        PositionEntry p;
        p.direction = e.direction;
        p.price = e.price;
        p.quantity = e.quantity;
        p.bar = 1;
        book.append(p);
    }
}

struct BookCase {
    const char* token;
    std::vector<Entry> book;
    float high, low, close;  // of the evaluated bar
    float live, backtest;
};

TEST(ConditionTrigger, ProfitOrLossOfTheOpenPositions) {
    const std::vector<Entry> none;
    const std::vector<Entry> long_two{{1, 100}, {1, 110}};
    const std::vector<Entry> long_one{{1, 100}};
    const std::vector<Entry> short_one{{-1, 100}};
    const BookCase cases[] = {
        // An empty book, on a bar that would trigger any side of a book at 100.
        {"2660/任一筆單/虧損/10", none, 111, 89, 95, 0, 0},
        {"2660/任一筆單/獲利/10", none, 111, 89, 95, 0, 0},
        {"2660/平均成本/虧損/10", none, 111, 89, 95, 0, 0},
        {"2660/平均成本/獲利/10", none, 111, 89, 95, 0, 0},
        // The entry at 110 has lost 15; the mean of 105 has lost 10, which is not more than 10.
        {"2660/任一筆單/虧損/10", long_two, 97, 95, 95, 1, 1},
        {"2660/平均成本/虧損/10", long_two, 97, 95, 95, 0, 0},
        // A long book: the back-test tests the low or the high, a live run the close.
        {"2660/任一筆單/虧損/10", long_one, 96, 89, 95, 0, 1},
        {"2660/任一筆單/獲利/10", long_one, 111, 99, 105, 0, 1},
        {"2660/平均成本/獲利/10", long_one, 112, 99, 110, 0, 1},  // the close gained exactly 10
        // A short book tests the high for a loss and the low for a profit, live too.
        {"2660/任一筆單/虧損/10", short_one, 111, 100, 105, 1, 1},
        {"2660/平均成本/獲利/10", short_one, 101, 89, 95, 1, 1},
        {"2660/任一筆單/虧損/10", short_one, 110, 90, 100, 0, 0},  // lost exactly 10
        // The plain mean of the prices, 105, not the one weighted by the contracts, 107.5.
        {"2660/平均成本/虧損/10", {{1, 100, 1}, {1, 110, 3}}, 97, 96, 96, 0, 0},
        // The newest entry gives the side; a direction of 0 there gives 0.
        {"2660/任一筆單/虧損/10", {{1, 100}, {-1, 100}}, 111, 89, 95, 1, 1},
        {"2660/任一筆單/虧損/10", {{1, 100}, {0, 100}}, 111, 89, 95, 0, 0},
        // Points from a declared name (a holds 10).
        {"2660/任一筆單/虧損/a#", long_two, 97, 95, 95, 1, 1},
    };
    for (const BookCase& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            Chart chart;
            chart.evaluated_bar(c.high, c.low, c.close);
            StrategyRuntime& rt = chart.rts.of(kind);
            fill_book(rt.positions, c.book);
            const float expected = kind == RuntimeKind::Main ? c.live : c.backtest;
            EXPECT_TRUE(same_outcome(num(expected), evaluate_operand(rt, u(c.token)), {}))
                << c.token << " book of " << c.book.size() << (kind == RuntimeKind::Main ? " live" : " back-test");
        }
    }
}

struct TriggerCase {
    const char* token;
    Outcome outcome;  // in both runtimes
};

void expect_on_chart(const TriggerCase* begin, const TriggerCase* end) {
    for (const TriggerCase* c = begin; c != end; ++c) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            Chart chart;
            EXPECT_TRUE(same_outcome(c->outcome, evaluate_operand(chart.rts.of(kind), u(c->token)), {}))
                << c->token << (kind == RuntimeKind::Main ? " live" : " back-test");
        }
    }
}

// The evaluated bar: high 104, low 99, close 100.
TEST(ConditionTrigger, PriceTouchIsStrict) {
    const TriggerCase cases[] = {
        {"2661/大於/104/0", num(0)},
        {"2661/大於/103.5/0", num(1)},
        {"2661/小於/99/0", num(0)},
        {"2661/小於/99.5/0", num(1)},
        {"2661/大/103.5/0", num(1)},     // the first character decides
        {"2661/大於/103.5/x", num(1)},   // the fourth argument is not read
        {"2661/大於/103.5", num(1)},
        {"2661//99.5/0", num(1)},        // not "大": the low
    };
    expect_on_chart(std::begin(cases), std::end(cases));
}

// Highs of bars 1 to 5: 130, 110, 112, 111, 104; lows 90, 100, 101, 102, 99; the close is 100.
TEST(ConditionTrigger, MoveAwayFromTheRecentExtreme) {
    const TriggerCase cases[] = {
        {"2662/3/高點下跌/10", num(1)},      // 112 - 10 above 100
        {"2662/3/高點下跌/12", num(0)},      // exactly 100; bar 6 is not in the range
        {"2662/1/高點下跌/3", num(1)},       // the evaluated bar alone
        {"2662/0/高點下跌/3", num(0)},
        {"2662/-1/高點下跌/3", num(0)},
        {"2662/9/高點下跌/29", num(1)},      // from bar 1 on
        {"2662/9/高點下跌/30", num(0)},
        {"2662/2.5/高點下跌/11.5", num(0)},  // starts at 3.5, to even 4: 111
        {"2662/3.5/高點下跌/11.5", num(1)},  // starts at 2.5, to even 2: 112
        {"2662/建倉距離#/高點下跌/10", num(1)},
        {"2662/3/低點上漲/0.5", num(1)},     // 99 + 0.5 below 100
        {"2662/3/低點上漲/1", num(0)},
        {"2662/9/低點上漲/9.5", num(1)},     // bar 1's 90
        {"2662/9/低點上漲/10", num(0)},      // row 0 is not in the range
        {"2662/3//0.5", num(1)},             // not "高": the low
    };
    expect_on_chart(std::begin(cases), std::end(cases));
}

// Closes of bars 1 to 5: 100, 105, 108, 104, 100.
TEST(ConditionTrigger, TouchOfTheMovingAverage) {
    const TriggerCase cases[] = {
        {"2663/大於/3/0", num(0)},    // the mean 104 equals the high
        {"2663/大於/2/0", num(1)},    // 102
        {"2663/小於/2/0", num(1)},
        {"2663/小於/1/0", num(1)},    // 100
        {"2663/小於/9/0", num(0)},    // 517 / 9, not 517 / 5
        {"2663/大於/9/0", num(1)},
        {"2663/小於/2.5/0", num(0)},  // bars 4 and 5 over 2.5: 81.6
        {"2663/大於/0/0", err(RunFault::DivisionByZero)},
    };
    expect_on_chart(std::begin(cases), std::end(cases));
}

TEST(ConditionTrigger, OtherKindsGiveZero) {
    const TriggerCase cases[] = {
        {"2664/大於/1/0", num(0)}, {"266", num(0)}, {"266/大於/1/0", num(0)}, {"26600/任一筆單/虧損/10", num(0)},
        {"266 1/大於/1/0", num(0)},
    };
    expect_on_chart(std::begin(cases), std::end(cases));
}

TEST(ConditionTrigger, NumericArguments) {
    const TriggerCase cases[] = {
        {"2661/小於/Vxy/0", num(1)},      // the last character: Vy 99.5
        {"2661/小於/Vx/0", num(0)},       // Vx 0
        {"2661/大於/price#/0", num(1)},   // 100
        {"2661/小於/nobody#/0", num(0)},  // no such name: 0
        {"2661/大於/x/0", err(RunFault::TypeMismatch)},
        {"2661/大於//0", err(RunFault::TypeMismatch)},
        {"2661/大於/V!/0", err(RunFault::Subscript)},
        {"2661/大於/V/0", err(RunFault::Subscript)},  // "V" is its own last character
        {"2662/x/高點下跌/V!", err(RunFault::Subscript)},  // the points are read before the bars
        {"2660/任一筆單/虧損/x", err(RunFault::TypeMismatch)},  // read before the empty book gives 0
    };
    expect_on_chart(std::begin(cases), std::end(cases));
}

TEST(ConditionTrigger, ArgumentsGoThroughTheArgumentList) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Chart chart;
        StrategyRuntime& rt = chart.rts.of(kind);
        ASSERT_TRUE(evaluate_operand(rt, u("2661/大於/103.5/x")).ok());
        const QStringList pieces{u("1"), u("大於"), u("103.5"), u("x")};
        for (int i = 0; i < pieces.size(); ++i) EXPECT_EQ(rt.arg_list[size_t(i + 1)], pieces[i]) << i + 1;
        // A missing price is what the list holds there: the main runtime empties the entry after
        // the pieces, the back-test keeps the one before.
        const Outcome expected = kind == RuntimeKind::Main ? err(RunFault::TypeMismatch) : num(1);
        EXPECT_TRUE(same_outcome(expected, evaluate_operand(rt, u("2661/大於")), {}));
    }
}

TEST(ConditionTrigger, IsAnOperandOfBothEvaluators) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Chart chart;
        Evaluator evaluator(chart.rts.of(kind));
        EXPECT_TRUE(same_outcome(num(2), evaluator.evaluate(expr("1 + @2661/大於/103.5/0")), {}));
    }
}

}  // namespace
}  // namespace kavo::testing
