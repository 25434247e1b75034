// The facts of single bars, the single-bar counters, the bar number and the figures of the open
// position, over a few bars of a bar table.
#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "strategy/eval/expression.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace kavo::testing {
namespace {

// Six five-minute bars over two days. The run stands on bar 3 and the chart shows bars up to 5,
// so bar 6 is the newest bar but lies beyond the view.
struct SixBars {
    explicit SixBars(RuntimeKind kind = RuntimeKind::Main) : rt(kind) {
        const float rows[][6] = {
            // date, time, open, high, low, close
            {1130510, 905, 100, 101, 99, 100.5f}, {1130510, 910, 100, 104, 95, 98}, {1130510, 915, 98, 103, 97, 102},
            {1130513, 905, 102, 105, 99, 104},    {1130513, 910, 104, 106, 97, 103}, {1130513, 915, 103, 107, 98, 99},
        };
        int k = 0;
        for (const auto& r : rows) {
            ++k;
            table(k, kBarDate) = r[0];
            table(k, kBarTime) = r[1];
            table(k, kBarOpen) = r[2];
            table(k, kBarHigh) = r[3];
            table(k, kBarLow) = r[4];
            table(k, kBarClose) = r[5];
        }
        table.count = 6;
        rt.bar_table = &table;
        rt.bar_table_count = 6;
        rt.view_last_bar = 5;
        stand_on(3);

        VariableStore& v = rt.variables;
        v.numeric[0] = 910;      // Va
        v.numeric[1] = 2.5f;     // Vb
        v.numeric[2] = 1130510;  // Vc
        v.numeric[3] = 1.5f;     // Vd
        const std::pair<const char*, float> named[] = {{"day", 1130513}, {"slot", 3.5f}, {"twelve", 12}, {"minus", -1},
                                                       {"n1", 1},        {"n250", 250},  {"n251", 251}, {"big", 40000}};
        for (const auto& [name, value] : named) (void)v.assign_named(u(name), value);

        BarSlots& s = rt.bar_slots;
        s.at(2, 2) = 7.5f;
        s.at(2, 3) = 5;
        s.at(4, 5) = 11;
        s.at(2, 6) = 13;
        s.at(9, 2) = 99;
        if (s.in_range(40, 2)) s.at(40, 2) = 40;  // the back-test keeps ten slots
    }
    // The runner's state on a bar, with the five-minute window ending there.
    void stand_on(int bar) {
        rt.evaluated_bar = bar;
        rt.evaluated_bar_date = table(bar, kBarDate);
        rt.evaluated_bar_time = table(bar, kBarTime);
        rt.windows.minute[0] = WindowView::of_bar_table(table, bar, bar);
    }
    Result<float> value(const char* token) { return evaluate_operand(rt, u(token)); }

    BarTable table;
    StrategyRuntime rt;
};

struct BarValueCase {
    const char* token;
    Outcome main;
    Outcome backtest;
};

void run_cases(const std::vector<BarValueCase>& cases, const std::function<void(SixBars&)>& setup = {}) {
    for (const BarValueCase& c : cases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            SixBars bars(kind);
            if (setup) setup(bars);
            EXPECT_TRUE(same_outcome(kind == RuntimeKind::Main ? c.main : c.backtest, bars.value(c.token), {}))
                << c.token << (kind == RuntimeKind::Main ? " (main)" : " (back-test)");
        }
    }
}
void run_same(const std::vector<std::pair<const char*, Outcome>>& cases, const std::function<void(SixBars&)>& setup = {}) {
    std::vector<BarValueCase> both;
    for (const auto& [token, outcome] : cases) both.push_back({token, outcome, outcome});
    run_cases(both, setup);
}

TEST(BarFacts, DatesTimesShadowsAndBodies) {
    run_same({
        {"2170D", num(1130510)},
        {"2172D", num(1130510)},  // bar 1, the oldest of the window
        {"2173D", num(0)},        // before the window's first bar
        {"2180D", num(915)},
        {"2181D", num(910)},
        {"218#Dn1", num(910)},
        {"217#Dn250", num(0)},
        {"217#Dn251", err(kSubscript)},
        {"217#Dbig", err(RunFault::Overflow)},
        {"218#Dminus", err(kSubscript)},  // position 251
        {"2170A", num(0)},                // the runner leaves the long windows empty
        {"2180B", num(0)},
        {"2170N", err(kSubscript)},
        {"2170@", err(kSubscript)},
        {"2170", err(kSubscript)},
        // A falling bar: open 100, high 104, low 95, close 98.
        {"2371D", num(-2)},
        {"2351D", num(3)},
        {"2361D", num(4)},
        // A rising bar: open 98, high 103, low 97, close 102.
        {"2370D", num(4)},
        {"2350D", num(1)},
        {"2360D", num(1)},
        // The oldest bar has no bar before it.
        {"2352D", num(-1)},
        {"2362D", num(-1)},
        {"2372D", num(-1)},
        {"2350A", num(-1)},
        {"2360C", num(-1)},
        {"2370B", num(-1)},
        {"235#Dn250", err(kSubscript)},  // the bar before position 0
        {"236#Dn1", num(4)},
        {"2370M", num(-1)},
        {"2370N", err(kSubscript)},
    });
}

TEST(BarFacts, TimeOfTheLongWindowsIsTheirDate) {
    run_same({{"2180A", num(1130513)}, {"2181A", num(1130510)}, {"2180B", num(1130512)}, {"2180C", num(1130501)},
              {"2170A", num(1130513)}, {"2370A", num(3)},       {"2371A", num(-1)}},
             [](SixBars& b) {
                 PeriodWindows& w = b.rt.windows;
                 auto fill = [&](LongWindow which, std::initializer_list<std::array<float, 5>> rows) {
                     auto& bars = w.long_bars[int(which)];
                     for (const auto& r : rows) {
                         std::array<float, kLongPlanes> row{};
                         for (int p = 0; p < 5; ++p) row[size_t(p)] = r[size_t(p)];
                         row[6] = 777;  // the turnover plane, where a minute window keeps the time
                         bars.push_back(row);
                     }
                     w.long_windows[int(which)] = WindowView::of_rows(bars, int(bars.size()));
                 };
                 fill(LongWindow::Day, {{1130510, 100, 104, 95, 98}, {1130513, 99, 105, 97, 102}});
                 fill(LongWindow::Week, {{1130512, 1, 1, 1, 1}});
                 fill(LongWindow::Month, {{1130501, 1, 1, 1, 1}});
             });
}

// The reads at a fixed position skip the value function; they must read the same.
TEST(BarFacts, FixedReadsEqualTheValueFunction) {
    std::mt19937 random(2171);
    SixBars bars;
    PeriodWindows& w = bars.rt.windows;
    for (int slot = 0; slot < kMinuteSlots; ++slot) {
        auto& rows = w.minute_bars[size_t(slot)];
        for (int k = int(random() % 12); k > 0; --k)
            rows.push_back({float(1130000 + random() % 999), 1, 2, 3, 4, 5, float(random() % 2400), 7});
        w.minute[size_t(slot)] = WindowView::of_rows(rows, int(rows.size()));
    }
    for (int l = 0; l < kLongWindows; ++l) {
        auto& rows = w.long_bars[size_t(l)];
        for (int k = int(random() % 12); k > 0; --k) {
            std::array<float, kLongPlanes> row{};
            for (float& f : row) f = float(random() % 100000);
            rows.push_back(row);
        }
        w.long_windows[size_t(l)] = WindowView::of_rows(rows, int(rows.size()));
    }
    int fixed = 0;
    for (const char* code : {"217", "218"}) {
        for (char letter = '@'; letter <= 'N'; ++letter) {
            for (const char* offset : {"0", "1", "5", "9", "a", "#"}) {
                const QString token = u(code) + u(offset) + QChar(letter);
                const ValueOperand operand = ValueOperand::decode(token);
                float general = 0;
                Error error;
                const bool ok = evaluate_value(bars.rt, operand, general, error);
                if (const std::optional<ValueOperand::WindowRead> read = operand.window_read()) {
                    ++fixed;
                    ASSERT_TRUE(ok) << token.toStdString();
                    EXPECT_EQ(read_window(bars.rt, *read), general) << token.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(fixed, 2 * 13 * 4);  // every letter A to M with a constant offset

    // And inside an expression, the way a condition reads them.
    Evaluator evaluator(bars.rt);
    const float date = *evaluate_operand(bars.rt, u("2171D"));
    const Result<float> same = evaluator.evaluate(expr(("@2171D = " + std::to_string(int(date)) + " And @2180B >= 0").c_str()));
    ASSERT_TRUE(same.ok()) << same.error().toStdString();
    EXPECT_EQ(*same, 1.0f);
}

TEST(BarCounters, FindTheBarByDateAndTime) {
    run_cases({
        {"2381130510/910/2/0", num(7.5f), num(7.5f)},
        {"238Vc/Va/Vb/0", num(7.5f), num(7.5f)},     // Vb 2.5 rounds to 2
        {"238day#/Va/slot#/0", num(11), num(11)},   // slot 3.5 rounds to 4
        {"238x/y/2/1", num(5), num(5)},             // the bar under evaluation; date and time unread
        {"2381130510/910/2", num(7.5f), num(7.5f)},  // no flag
        // Bar 6 lies beyond the chart's view; the back-test scans from its newest bar.
        {"2381130513/915/2/0", num(0), num(13)},
        {"2381130511/910/2/0", num(0), num(0)},
        {"2381130510/910.5/2/0", num(0), num(0)},
        {"2381130510/910/9/0", num(99), num(99)},
        {"2381130510/910/40/0", num(40), err(kSubscript)},  // the back-test keeps ten slots
        {"2381130510/910/51/0", err(kSubscript), err(kSubscript)},
        {"2381130510/910/-1/0", err(kSubscript), err(kSubscript)},
        {"2381130511/910/51/0", num(0), num(0)},  // the slot is looked at on a matching bar only
        {"238abc/910/2/0", err(RunFault::TypeMismatch), err(RunFault::TypeMismatch)},
        {"2381130510/910/two/0", err(RunFault::TypeMismatch), err(RunFault::TypeMismatch)},
        {"2381130510//2/0", err(RunFault::TypeMismatch), err(RunFault::TypeMismatch)},
        {"238V/910/2/0", err(RunFault::InvalidArgument), err(RunFault::InvalidArgument)},
        {"238V!/910/2/0", err(kSubscript), err(kSubscript)},
        {"238nothing#/910/2/0", num(0), num(0)},  // date 0
    });
    run_cases({{"2381130510/910/99999999999/0", err(RunFault::Overflow), err(RunFault::Overflow)}});
}

TEST(BarNumbers, IndexOfTheBarByDateAndTime) {
    run_cases({
        {"2401130510/910/0", num(2), num(2)},
        {"240Vc/Va/0", num(2), num(2)},
        {"240day#/905/0", num(4), num(4)},
        {"240x/y/1", num(3), num(3)},
        {"2401130513/915/0", num(0), num(6)},
        {"2401130511/905/0", num(0), num(0)},
        {"2401130510/910", num(2), num(2)},
        {"240/910/0", err(RunFault::TypeMismatch), err(RunFault::TypeMismatch)},
    });
    // The scan starts at the newest bar it may see and takes the first match going down.
    run_same({{"2401130510/910/0", num(5)}}, [](SixBars& b) {
        b.table(5, kBarDate) = 1130510;
        b.table(5, kBarTime) = 910;
    });
    run_same({{"2401130510/910/0", num(0)}, {"2381130510/910/2/0", num(0)}},
             [](SixBars& b) { b.rt.view_last_bar = b.rt.bar_table_count = 1; });
}

TEST(BarNumbers, AnArgumentPastTheLastPieceIsWhatTheListHolds) {
    // The main runtime empties the entry after the last piece; the back-test leaves it.
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        SixBars bars(kind);
        bars.rt.arg_list[3] = u("1");
        const bool main = kind == RuntimeKind::Main;
        EXPECT_TRUE(same_outcome(num(main ? 2 : 3), bars.value("2401130510/910"), {})) << int(kind);
        EXPECT_EQ(bars.rt.arg_list[1], u("1130510"));
        EXPECT_EQ(bars.rt.arg_list[3], main ? QString() : u("1"));
    }
    SixBars bars;
    const QString twenty = u("240") + QStringList(20, u("1")).join(u'/');
    EXPECT_TRUE(same_outcome(err(kSubscript), evaluate_operand(bars.rt, twenty), {}));
}

TEST(BarTableEdges, MissingOrTooLargeTables) {
    // A runtime without a bar table reads an empty one.
    run_same({{"2401130510/910/0", num(0)}, {"2381130510/910/2/0", num(0)}, {"239", num(0)}, {"2409/Va/1", num(0)}},
             [](SixBars& b) { b.rt.bar_table = nullptr; });
    run_same({{"2401130510/910/0", err(kSubscript)}, {"239", err(kSubscript)}}, [](SixBars& b) {
        b.rt.view_last_bar = kBarCapacity + 1;
        b.rt.bar_table_count = kBarCapacity + 1;
    });
}

TEST(LastBar, OnlyTheNewestBarOfTheTable) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        SixBars bars(kind);
        for (int bar = 1; bar <= 6; ++bar) {
            bars.stand_on(bar);
            EXPECT_TRUE(same_outcome(num(bar == 6 ? 1 : 0), bars.value("239"), {})) << bar;
        }
        // Scrolled back: the run ends at bar 4 and no bar it evaluates is the newest.
        bars.rt.view_last_bar = 4;
        for (int bar = 1; bar <= 4; ++bar) {
            bars.stand_on(bar);
            EXPECT_TRUE(same_outcome(num(0), bars.value("239"), {})) << bar;
        }
    }
}

const char* const kPrice = "4第                               次成本價位";

PositionEntry book_entry(float date, float time, float bar, float direction, float price, float quantity) {
    return {date, time, bar, direction, price, quantity};
}

// Long: 2 contracts at 100 on bar 1, 1 contract at 103 on bar 3; the run stands on bar 4 (close
// 104, highs 101, 104, 103, 105). Row 3 holds what an entry closed earlier left behind.
void long_book(SixBars& b) {
    b.stand_on(4);
    b.rt.positions.append(book_entry(1130510, 905, 1, 1, 100, 2));
    b.rt.positions.append(book_entry(1130510, 915, 3, 1, 103, 1));
    b.rt.positions.entries[3] = book_entry(1130513, 905, 4, 1, 99, 4);
}

TEST(CurrentPosition, FiguresOfALongPosition) {
    run_same(
        {
            {"2420平均成本價位/1", num(101)},
            {"2421批次/1", num(2)},
            {"2422倉位多空/1", num(1)},
            {"2423口數/1", num(3)},
            {"2424第 次成本價位/2", num(103)},
            {"2425/1", num(1130510)},
            {"2426/2", num(915)},
            {"2427/1", num(2)},
            {"2428/2", num(3)},
            {"2424/3", num(99)},  // not checked against the count
            {"2427/0", num(0)},
            {"2424/100", num(0)},
            {"2424/101", err(kSubscript)},
            {"2428/-1", err(kSubscript)},
            {"2429/1", num(4)},
            {"2429/2", num(1)},
            {"2429/3", num(0)},  // above the count
            {"2429/101", num(0)},
            {"2429/-1", err(kSubscript)},
            {"242A總暫結績效/1", num(5)},  // 4 + 1, not weighted by the contracts
            {"242B/1", num(5)},            // high 105 of bar 4
            {"242B/2", num(2)},
            {"2424/n1#", num(100)},
            {"2424/Vd", num(103)},  // 1.5 rounds to 2
            {"2424/1.5", num(103)},
            {"2424/abc", err(RunFault::TypeMismatch)},
            {"2420/abc", err(RunFault::TypeMismatch)},  // n is read for every item
            {"242n1#/1", num(2)},
            {"242twelve#/1", num(0)},
            {"242minus#/1", num(0)},
            {"242big#/1", num(0)},
            {"242C平均/1", err(RunFault::TypeMismatch)},
            {"242/1", err(RunFault::TypeMismatch)},
            {"242 1/1", err(RunFault::TypeMismatch)},
            {"242nothing#/1", num(101)},  // a name without a value is item 0
        },
        long_book);
    SixBars bars;
    long_book(bars);
    EXPECT_TRUE(same_outcome(num(103), evaluate_operand(bars.rt, u("242") + u(kPrice) + u("/2")), {}));
}

TEST(CurrentPosition, FiguresOfAShortPosition) {
    // Short: 1 at 100 and 2 at 96 from bar 4; the run stands on bar 6 (close 99, lows 99, 97, 98).
    run_same({{"2420/1", num(97.333f)},
              {"2422/1", num(-1)},
              {"2423/1", num(3)},
              {"2429/1", num(1)},
              {"2429/2", num(-3)},
              {"242A/1", num(-2)},
              {"242B/1", num(3)},
              {"242B/2", num(0)}},  // no bar went below 96
             [](SixBars& b) {
                 b.stand_on(6);
                 b.rt.positions.append(book_entry(1130513, 905, 4, -1, 100, 1));
                 b.rt.positions.append(book_entry(1130513, 905, 4, -1, 96, 2));
             });
}

// Long positions on bar 4 (close 104).
void long_entries(SixBars& b, std::initializer_list<std::pair<float, float>> price_and_quantity) {
    b.stand_on(4);
    for (const auto& [price, quantity] : price_and_quantity) b.rt.positions.append(book_entry(1130510, 905, 1, 1, price, quantity));
}

TEST(CurrentPosition, CutsAndRoundings) {
    // 300.5 / 3 cut, not rounded, to three decimals.
    run_same({{"2420/1", num(100.166f)}}, [](SixBars& b) { long_entries(b, {{100, 2}, {100.5f, 1}}); });
    // The contracts add up as 1.5 to 2, then 3.5 to 4; the open points 4 + 1.6875 to two decimals.
    run_same({{"2423/1", num(4)}, {"2420/1", num(75.867f)}, {"242A/1", num(5.69f)}},
             [](SixBars& b) { long_entries(b, {{100, 1.5f}, {102.3125f, 1.5f}}); });
    run_same({{"2423/1", num(0)}, {"2420/1", err(RunFault::DivisionByZero)}},
             [](SixBars& b) { long_entries(b, {{100, 0.5f}, {100, 0.5f}}); });
    // Points below zero cut downwards too: -1.6875 + 0.005 gives -1.69.
    run_same({{"242A/1", num(-1.69f)}}, [](SixBars& b) { long_entries(b, {{105.6875f, 1}}); });
}

TEST(CurrentPosition, AnEmptyBookGivesZeroForEveryItem) {
    std::vector<std::pair<const char*, Outcome>> cases;
    for (const char* token : {"2420/1", "2421/1", "2422/1", "2423/1", "2424/1", "2429/1", "242A/1", "242B/1",
                              "242C/1", "2424/abc", "242/"})
        cases.push_back({token, num(0)});
    run_same(cases);
    // A book of leftover rows with a count of 0 is empty too.
    run_same({{"2421/1", num(0)}, {"2424/1", num(0)}}, [](SixBars& b) {
        b.rt.positions.entries[1] = book_entry(1130510, 905, 1, 1, 100, 2);
        b.rt.positions.count = 0;
    });
}

}  // namespace
}  // namespace kavo::testing
