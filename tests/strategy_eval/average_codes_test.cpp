#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "strategy/eval/indicators.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

constexpr int kFiveMinutesCode = 4;

struct AverageCase {
    const char* token;
    Outcome expected;
};

// The fixture's D window: closes 101 to 120, volumes 1001 to 1020; E closes 0 and 5; F 100 and
// 103; day volumes 5001 to 5005. Va 2.5, Vc 3.5; named a 10, up 7.5, n250 250.
TEST(AverageCodes, MeanVolumeAndAverageOfTheClose) {
    const std::vector<AverageCase> cases = {
        {"0590D003", num(1019)},
        {"0590D002", num(1020)},  // 1019.5 to even
        {"0591D002", num(1018)},  // 1018.5 to even
        {"0590D020", num(1010)},  // the whole window, 1010.5
        {"0590D021", num(0)},
        {"0590D000", num(0)},
        {"0590Dxyz", num(1020)},  // neither number, "#" nor "V": 1
        {"0590D  3", num(1019)},
        {"0590DVa", num(1020)},   // Va 2.5 rounds to 2
        {"0590A002", num(5004)},  // the day window's volume plane, 5004.5 to even
        {"0600D004", num(118.5f)},
        {"0600D  3", num(119)},
        {"0600D Vc", num(118.5f)},  // Vc 3.5 rounds to 4
        {"0600Dxyz", num(120)},
        {"0600D0011", num(120)},   // exponential, n 1: the close itself
        {"0600D0042", num(118.5f)}, // character 9 not "1": simple
        {"0601D#  [a", num(114.5f)},     // n from the first piece: closes 110 to 119
        {"060#D#  [up[a", num(107.5f)},  // offset 8 from the first piece, n 10 from the second
        {"060#D#  [n250[a", num(0)},     // an offset beyond the window is too few bars
        {"060#D#  [nobody[a", num(115.5f)},  // a name nobody bears: offset 0
        {"0600D0", num(0)},
        {"0600N003", err(RunFault::Subscript)},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes rts;
        for (const AverageCase& c : cases) {
            EXPECT_TRUE(same_outcome(c.expected, evaluate_operand(rts.of(kind), u(c.token)), {})) << c.token;
        }
    }
}

TEST(AverageCodes, CrossOfTwoAverages) {
    struct CrossCase {
        const char* token;
        Outcome expected;
        int16_t direction;
    };
    const std::vector<CrossCase> cases = {
        {"0610D001002", num(0), 0},   // both rising in step
        {"0610E001002", num(1), 1},   // 0 and 0 before (the longer lacks bars), 5 above 2.5 now
        {"0610F001002", num(0), 0},   // 100 above a missing 0 before, 103 above 101.5 now
        {"0610E002002", num(0), 0},   // a = b never crosses
        {"0610E001002 ", num(1), 1},  // character 12 blank: simple averages, the same cross
        {"0610E  1  2", num(1), 1},
        {"0610Aa  b  ", num(0), 0},   // Va 2.5 -> 2, Vb -3.5 -> -4: the day window never crosses
        {"0610D001", err(RunFault::Subscript), 0},  // no second field names no variable
    };
    Runtimes rts;
    for (const CrossCase& c : cases) {
        rts.main.indicators.cross_direction = 7;
        EXPECT_TRUE(same_outcome(c.expected, evaluate_operand(rts.main, u(c.token)), {})) << c.token;
        if (!c.expected.failed) {
            EXPECT_EQ(rts.main.indicators.cross_direction, c.direction) << c.token;
        }
    }
    EXPECT_EQ(rts.backtest.indicators.cross_direction, 0);
}

// The fixture's D window: 20 bars, closes 101 to 120, high close + 1, low close - 1; the day
// window 5 bars.
TEST(OscillatorCodes, SentinelsErrorsAndValues) {
    const std::vector<AverageCase> cases = {
        {"0690D011", num(-1)},        // KD needs 2n + m = 22 bars
        {"0700D011", num(-1)},
        {"0710D011", num(0)},
        {"0690A003", num(-1)},        // 5 day bars, 6 needed
        {"0720D020012026", num(100)},  // 3g = 60 bars
        {"0730D020012026", num(-100)},
        {"0740D020012026", num(0)},
        {"0750D020012026005", num(-1)},
        {"0720D003012026", err(RunFault::Subscript)},       // the slow seed runs past position 250
        {"0720D000012026", err(RunFault::DivisionByZero)},  // a signal length of 0 passes the bar test
        {"0760D011005", num(100)},
        {"0770D011005", num(-100)},
        {"0770D001000", num(-100)},    // a = 0
        {"0760D001005", num(1)},       // 120 - 119
        {"0770D001005", num(1)},
        {"0780D001005", num(0)},       // equal lines are no cross
        {"0760D  c005", num(4)},       // Vc 3.5 rounds to 4: 120 - 116
        {"0760D001", err(RunFault::Subscript)},  // an empty second field names no variable
        {"076#D#  #  [up[a[b", num(100)},       // offset 8, d 10, a 20: 28 bars needed
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        Runtimes rts;
        for (const AverageCase& c : cases) {
            rts.of(kind).indicators.cross_direction = 7;
            EXPECT_TRUE(same_outcome(c.expected, evaluate_operand(rts.of(kind), u(c.token)), {})) << c.token;
            const bool cross = QString(c.token).startsWith("071") || QString(c.token).startsWith("074") ||
                               QString(c.token).startsWith("078");
            if (cross && !c.expected.failed) {
                EXPECT_EQ(rts.of(kind).indicators.cross_direction, 0) << c.token;
            }
        }
    }
}

TEST(OscillatorCodes, ReadTheSeriesTheirCalculatorFills) {
    struct Read {
        const char* token;
        int field;  // 1 or 2
        int which;  // 0 KD (n 3), 1 momentum (d 2, a 3)
        int m;
    };
    for (const Read& r : std::vector<Read>{{"0690D003", 1, 0, 0},
                                           {"0702D003", 2, 0, 2},
                                           {"0690Dxyz", 1, 0, 0},  // 1 bar
                                           {"0761D002003", 1, 1, 1},
                                           {"0770D002003", 2, 1, 0}}) {
        Runtimes rts;
        const Result<float> got = evaluate_operand(rts.main, u(r.token));
        ASSERT_TRUE(got.ok()) << r.token;
        IndicatorStores fresh;
        const int n = QString(r.token).mid(5, 3) == "xyz" ? 1 : 3;
        ASSERT_TRUE((r.which == 0 ? calc_kd(rts.backtest.windows, fresh, kFiveMinutesCode, r.m, n)
                                  : calc_mtm(rts.backtest.windows, fresh, kFiveMinutesCode, r.m, 2, 3))
                        .ok());
        const IndicatorPoint& p = fresh.series()[size_t(250 - r.m)];
        EXPECT_FLOAT_EQ(*got, r.field == 1 ? p.value1 : p.value2) << r.token;
        EXPECT_NE(*got, -1) << r.token;
    }
}

}  // namespace
}  // namespace kavo::testing
