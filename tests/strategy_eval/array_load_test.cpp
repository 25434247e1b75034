// The array load (190) into the strategy arrays, from the planes of the minute and long windows,
// as running means, from the indicator series and from a variable's history; and one cell of an
// array (191). Called directly and through the evaluator, in both runtimes.

#include "array_payloads.h"
#include "eval_fixture.h"
#include "strategy/eval/array_fields.h"
#include "strategy/eval/array_load.h"
#include "strategy/eval/indicators.h"
#include "strategy/eval/market_levels.h"
#include "strategy/eval/oscillators.h"
#include "strategy/eval/range_functions.h"
#include "strategy/program/token_payload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kavo::testing {
namespace {

// Neither 0, which a plane copy writes where a window has no bar, nor -1, which the calculators
// leave for too few bars, so a skipped cell can be told from a loaded one.
constexpr float kCellMark = -7;         // what every array cell holds before a load
// Differs from the cell mark: an array cell of 42 shows that the series was copied as it stood,
// one of -7 that nothing was copied.
constexpr float kSeriesMark = 42;   // what every series field holds before a load

using MinuteRow = std::array<float, kMinutePlanes>;
using LongRow = std::array<float, kLongPlanes>;

// Position p (1 to 250) of a full minute window: a wavy close with a range around it.
MinuteRow minute_row(int p) {
    const double close = 100 + 10 * std::sin(p * 0.3) + 0.05 * p;
    const double before = p == 1 ? close : 100 + 10 * std::sin((p - 1) * 0.3) + 0.05 * (p - 1);
    MinuteRow r{};
    r[0] = 1150302;
    r[1] = float(close - 0.25);
    // The ranges change with the position but contain the open and the close: at p = 4 the high is
    // close + 1.5 and the low close - 1, at p = 5 they are close + 2 and close - 1.5.
    r[2] = float(close + 1 + (p % 3) * 0.5);
    r[3] = float(close - 1 - (p % 2) * 0.5);
    r[4] = float(close);
    r[5] = float(close - before);
    r[6] = float(900 + p);
    // Neighbouring volumes differ: 1037, 1074 and 1010 for p = 1, 2 and 3. They are whole numbers,
    // so a running sum that is rounded to a whole number loses nothing here.
    r[7] = float(1000 + (p * 37) % 101);
    return r;
}

// Plane c at position p of long window w (0 day, 1 week, 2 month): every value tells where it
// lies, and sums of three stay exact.
LongRow long_row(int w, int p) {
    LongRow r{};
    // Week, plane 8, position 3 gives 2 * 100000 + 8 * 1000 + 3 = 208003, so a copy from a wrong
    // window, plane or position shows in the digits. Three such values add up to far less than
    // 2^24, up to which a float holds every whole number.
    for (int c = 0; c < kLongPlanes; ++c) r[size_t(c)] = float((w + 1) * 100000 + c * 1000 + p);
    return r;
}

// A runtime whose ten minute windows all show the same 250 bars, and whose day, week and month
// windows hold 250 bars each; every array cell and series field marked.
class LoadRuntime {
public:
    // Fills the rows first and makes each view afterwards, because a view reads its rows in place:
    // growing the vector later could leave the view on storage that is gone. The marks are set
    // last, so each test starts from known cells and a known series.
    explicit LoadRuntime(RuntimeKind kind = RuntimeKind::Main) : rt(kind) {
        for (int p = 1; p <= kBars; ++p) minute.push_back(minute_row(p));
        for (int w = 0; w < kLongWindows; ++w) {
            auto& rows = rt.windows.long_bars[size_t(w)];
            for (int p = 1; p <= kBars; ++p) rows.push_back(long_row(w, p));
            rt.windows.long_windows[size_t(w)] = WindowView::of_rows(rows, kBars);
        }
        show_minute(kBars);
        mark();
    }
    // The newest `count` of the bars in every minute window.
    void show_minute(int count) {
        // A shorter count keeps the newest rows at the end of the window: with 5, bars stand at
        // positions 246 to 250 and the older positions have none. Call this again after the vector
        // of rows is reassigned; a value changed inside a row needs no new view.
        for (WindowView& v : rt.windows.minute) v = WindowView::of_rows(minute, count);
    }
    void mark() {
        for (StrategyArray& a : rt.variables.strategy_arrays) a.fill(kCellMark);
        for (IndicatorPoint& p : rt.indicators.series()) p = {kSeriesMark, kSeriesMark, kSeriesMark, kSeriesMark};
        rt.indicators.series_changed();
    }
    const StrategyArray& array(int a) const { return rt.variables.strategy_arrays[size_t(a)]; }
    float minute_plane(int p, int c) const { return minute[size_t(p - 1)][size_t(c)]; }
    float long_plane(int w, int p, int c) const { return rt.windows.long_bars[size_t(w)][size_t(p - 1)][size_t(c)]; }

    StrategyRuntime rt;
    std::vector<MinuteRow> minute;
};

// "190", bar offset "0", the letter, the block padded to 20 characters, then the outputs.
QString load_token(char letter, const char* block, const char* outputs) {
    // Three characters of code, one of offset, one letter and a block of 20 put the outputs at
    // index 25. The block "20005均量" has 7 characters and gets 13 blanks. A longer block than 20 is
    // not cut and would push the outputs out of place.
    QString t = u("1900") + QChar(letter) + u(block);
    while (t.size() < 25) t += u' ';
    return t + u(outputs);
}

// Goes round the evaluator. A letter without a period number becomes window 0, which load_array
// refuses with a subscript fault.
Status load(StrategyRuntime& rt, char letter, const char* block, const char* outputs) {
    return load_array(rt, period_number(QChar(letter)).value_or(0), load_payload(load_token(letter, block, outputs)));
}

bool untouched(const StrategyArray& a) {
    // Cells 0 and 251 are looked at too, so a write outside the 250 loaded cells is caught as
    // well.
    for (float v : a) {
        if (v != kCellMark) return false;
    }
    return true;
}

::testing::AssertionResult all_untouched(const LoadRuntime& f) {
    for (int a = 0; a <= kStrategyArrays; ++a) {
        if (!untouched(f.array(a))) return ::testing::AssertionFailure() << "array " << a << " was written";
    }
    return ::testing::AssertionSuccess();
}

// Cells 1 to 250 as `want` gives them, cells 0 and 251 untouched.
::testing::AssertionResult loaded(const StrategyArray& a, const std::function<float(int)>& want) {
    if (a[0] != kCellMark || a[251] != kCellMark) return ::testing::AssertionFailure() << "cell 0 or 251 was written";
    for (int k = 1; k <= 250; ++k) {
        // The comparison is exact, so the expected value has to be rounded the way the load rounds
        // it. For a cell that the load should leave alone, the function returns kCellMark.
        if (a[size_t(k)] != want(k))
            return ::testing::AssertionFailure() << "cell " << k << ": " << a[size_t(k)] << ", wanted " << want(k);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult failed_with(const Status& s, RunFault fault) {
    if (!s.ok() && s.kind() == fault) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << run_fault_name(fault).toStdString() << ", got "
                                         << (s.ok() ? std::string("success") : s.error().toStdString());
}

// ---- plane copies ----

// The planes a sub-code loads on each kind of window (none: nothing; three: their sum in that
// order). Minute, day, week, month.
struct PlaneCase {
    const char* block;
    std::array<std::vector<int>, 4> planes;
};

// The block here is the bare sub-code. An empty list means that the load succeeds and writes
// nothing on that window. The test values add without rounding, so the order inside a list of
// three has no effect on the result checked.
const std::vector<PlaneCase> kPlaneCases = {
    {"00", {{{1}, {1}, {1}, {1}}}},
    {"01", {{{2}, {2}, {2}, {2}}}},
    {"02", {{{3}, {3}, {3}, {3}}}},
    {"03", {{{4}, {4}, {4}, {4}}}},
    // The volume, not the change plane of a minute window.
    {"04", {{{7}, {5}, {5}, {5}}}},
    {"05", {{{}, {13}, {13}, {13}}}},
    {"06", {{{}, {14}, {14}, {14}}}},
    {"07", {{{}, {15}, {}, {}}}},
    {"08", {{{}, {16}, {}, {}}}},
    {"09", {{{}, {17}, {17}, {17}}}},
    {"10", {{{}, {7}, {7}, {7}}}},
    {"11", {{{}, {8}, {8}, {8}}}},
    {"12", {{{}, {9}, {9}, {9}}}},
    {"13", {{{}, {8, 7, 9}, {8, 7, 9}, {8, 7, 9}}}},
    // Nothing on the week and month windows rather than a fault.
    {"14", {{{}, {20}, {}, {}}}},
    {"15", {{{}, {21}, {}, {}}}},
    {"16", {{{}, {10}, {10}, {10}}}},
    {"17", {{{}, {11}, {11}, {11}}}},
    {"18", {{{}, {12}, {12}, {12}}}},
    {"19", {{{}, {11, 10, 12}, {11, 10, 12}, {11, 10, 12}}}},
    {"34", {{{}, {23}, {18}, {18}}}},
};

TEST(ArrayLoad, PlaneCopiesOfEachWindowKind) {
    const char letters[] = {'H', 'A', 'B', 'C'};
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        LoadRuntime f(kind);
        for (const PlaneCase& c : kPlaneCases) {
            for (int w = 0; w < 4; ++w) {
                SCOPED_TRACE(std::string(c.block) + " on " + letters[w]);
                // One runtime serves all cases of a kind, so the marks are renewed; otherwise
                // array 2 would still hold the planes of the case before, and a case that loads
                // nothing would look written.
                f.mark();
                ASSERT_TRUE(load(f.rt, letters[w], c.block, "02").ok());
                const std::vector<int>& planes = c.planes[size_t(w)];
                if (planes.empty()) {
                    EXPECT_TRUE(all_untouched(f));
                    continue;
                }
                auto plane = [&](int k, int p) { return w == 0 ? f.minute_plane(k, p) : f.long_plane(w - 1, k, p); };
                EXPECT_TRUE(loaded(f.array(2), [&](int k) {
                    double sum = 0;
                    // Adds in double and narrows once at the end. Sub-code 13 on the day window at
                    // position 3 gives 108003 + 107003 + 109003 = 324009.
                    for (int p : planes) sum += double(plane(k, p));
                    return float(sum);
                }));
                for (int a : {0, 1, 3}) EXPECT_TRUE(untouched(f.array(a))) << a;
            }
        }
    }
}

TEST(ArrayLoad, PlaneCopiesIgnoreTheBarCount) {
    LoadRuntime f;
    // Five bars in the minute windows; the long windows as the runner leaves them, empty.
    f.show_minute(5);
    for (WindowView& v : f.rt.windows.long_windows) v = WindowView();
    ASSERT_TRUE(load(f.rt, 'D', "03", "01").ok());
    // Positions without a bar are loaded as 0 and not skipped: with five bars, cells 1 to 245
    // become 0 instead of keeping their mark.
    EXPECT_TRUE(loaded(f.array(1), [&](int k) { return k > 245 ? f.minute_plane(k, 4) : 0.0f; }));
    ASSERT_TRUE(load(f.rt, 'A', "13", "02").ok());
    EXPECT_TRUE(loaded(f.array(2), [](int) { return 0.0f; }));
}

// ---- running means ----

TEST(ArrayLoad, MeanVolumeOfFiveBars) {
    // Both kinds of window are tried because the volume lies in plane 7 of a minute row but in
    // plane 5 of a long one.
    for (char letter : {'D', 'A'}) {
        SCOPED_TRACE(letter);
        LoadRuntime f;
        ASSERT_TRUE(load(f.rt, letter, "20005均量", "03").ok());
        auto volume = [&](int k) { return letter == 'D' ? f.minute_plane(k, 7) : f.long_plane(0, k, 5); };
        EXPECT_TRUE(loaded(f.array(3), [&](int k) {
            // Bars 1 to 5 are the first full group, so cell 5 is the first one written.
            if (k < 5) return kCellMark;
            double sum = 0;
            for (int j = k - 4; j <= k; ++j) sum += double(volume(j));
            return float(sum / 5);
        }));
    }
}

TEST(ArrayLoad, MeanVolumeKeepsAWholeRunningSum) {
    // Volumes 0.5, 1.5 and 2.5 on the three newest bars: the sum after each step is rounded
    // half to even, 0, 2 and then 4, so the newest mean is 4 / 3 rather than 1.5.
    LoadRuntime f;
    f.minute.assign(size_t(kBars), MinuteRow{});
    f.minute[247][7] = 0.5f;
    f.minute[248][7] = 1.5f;
    f.minute[249][7] = 2.5f;
    f.show_minute(kBars);
    ASSERT_TRUE(load(f.rt, 'D', "20003", "01").ok());
    EXPECT_TRUE(loaded(f.array(1), [](int k) {
        if (k < 3) return kCellMark;
        // Cell 248 needs no line of its own: 0.5 rounds to 0 and so does its mean. At cell 249 the
        // sum 0 + 1.5 becomes 2, at cell 250 the sum 2 + 2.5 = 4.5 becomes 4.
        if (k == 249) return float(2.0 / 3);
        if (k == 250) return float(4.0 / 3);
        return 0.0f;
    }));
}

TEST(ArrayLoad, MeanCloseKeepsASingleRunningSum) {
    // 2^24 + 1 does not fit a single: the sum stays 2^24, and the mean of 1 and 5 after 2^24
    // leaves the sum comes out 2.5.
    LoadRuntime f;
    f.minute.assign(size_t(kBars), MinuteRow{});
    f.minute[247][4] = 16777216.0f;
    f.minute[248][4] = 1;
    f.minute[249][4] = 5;
    f.show_minute(kBars);
    ASSERT_TRUE(load(f.rt, 'D', "21002", "01").ok());
    EXPECT_TRUE(loaded(f.array(1), [](int k) {
        if (k < 2) return kCellMark;
        // Cell 248 is 2^24 / 2. At cell 249 the added 1 is lost, so the mean does not move.
        if (k == 248 || k == 249) return 8388608.0f;
        // Taking 2^24 out leaves 0, and 5 / 2 is 2.5, where the true mean of 1 and 5 is 3. Adding
        // the 5 first in single precision would round to 16777220 and end in a mean of 2, so the
        // order of the two steps shows as well.
        if (k == 250) return 2.5f;
        return 0.0f;
    }));
}

TEST(ArrayLoad, MeansOf250BarsWriteOnlyCell250) {
    // Closes 1 to 250 and volumes twice that: sums that stay whole.
    LoadRuntime f;
    // The values change inside the existing rows, so the views made by the constructor show them
    // without another show_minute.
    for (int p = 1; p <= kBars; ++p) {
        f.minute[size_t(p - 1)][4] = float(p);
        f.minute[size_t(p - 1)][7] = float(2 * p);
    }
    // With length 250 the one full group ends at cell 250. The closes add up to 250 * 251 / 2 =
    // 31375, and 31375 / 250 = 125.5; the doubled volumes give 251.
    ASSERT_TRUE(load(f.rt, 'D', "21250", "01").ok());
    ASSERT_TRUE(load(f.rt, 'D', "20250", "02").ok());
    EXPECT_TRUE(loaded(f.array(1), [](int k) { return k < 250 ? kCellMark : 125.5f; }));
    EXPECT_TRUE(loaded(f.array(2), [](int k) { return k < 250 ? kCellMark : 251.0f; }));
}

TEST(ArrayLoad, MeanLengthsOutside1To250Fail) {
    struct Case {
        const char* block;
        RunFault fault;
    };
    // The length is read as a signed number: 000 ends in a division by zero, 251 and -01 point
    // outside the cells, and letters or blanks are no number at all.
    const Case cases[] = {
        {"20000", RunFault::DivisionByZero}, {"21000", RunFault::DivisionByZero}, {"20251", RunFault::Subscript},
        {"21251", RunFault::Subscript},      {"20-01", RunFault::Subscript},      {"21-01", RunFault::Subscript},
        {"20abc", RunFault::TypeMismatch},   {"21", RunFault::TypeMismatch},
    };
    for (const Case& c : cases) {
        LoadRuntime f;
        EXPECT_TRUE(failed_with(load(f.rt, 'D', c.block, "01"), c.fault)) << c.block;
        EXPECT_TRUE(all_untouched(f)) << c.block;
    }
    // Without an output the mean is not worked out, so no length fails.
    LoadRuntime f;
    // Lengths 0 and 251 fail above with output 01 and pass here with 00, so the output has to be
    // looked at before the length is used.
    EXPECT_TRUE(load(f.rt, 'D', "20000", "00").ok());
    EXPECT_TRUE(load(f.rt, 'D', "21251", "00").ok());
    EXPECT_TRUE(all_untouched(f));
}

// ---- indicator series ----

struct SeriesCase {
    const char* what;
    char letter;
    const char* block;
    const char* outputs;
    std::function<Status(StrategyRuntime&)> calc;  // the same calculator called directly
    // The field of the series each of arrays 1, 2 and 3 gets; 0 untouched.
    std::array<int, 3> fields;
};

// Every number but 1 and 2 gives value3, so a 0 from SeriesCase has to be sorted out before the
// call.
float field(const IndicatorPoint& p, int f) { return f == 1 ? p.value1 : f == 2 ? p.value2 : p.value3; }

const std::vector<SeriesCase>& series_cases() {
    // MACD is given the outputs 010203 but fills two arrays, so its third stays marked. The
    // accumulation row takes value2 for its single output, and its calculator is given no window,
    // which is why the letter has no effect there.
    static const std::vector<SeriesCase> cases = {
        {"KD: K, D, J", 'D', "22009KD", "010203", [](StrategyRuntime& rt) { return calc_kd(rt.windows, rt.indicators, 4, 0, 9); }, {1, 2, 3}},
        {"MACD: signal, fast, slow; no third output", 'E', "23009012026MACD", "010203",
         [](StrategyRuntime& rt) { return calc_macd(rt.windows, rt.indicators, 5, 0, 9, 12, 26); }, {1, 2, 0}},
        {"MTM: length, then its average", 'D', "24010005", "0102", [](StrategyRuntime& rt) { return calc_mtm(rt.windows, rt.indicators, 4, 0, 10, 5); }, {1, 2, 0}},
        {"RSI", 'D', "25014", "01", [](StrategyRuntime& rt) { return calc_rsi(rt.windows, rt.indicators, 4, 0, 14); }, {1, 0, 0}},
        {"wRSI", 'D', "26014", "01", [](StrategyRuntime& rt) { return calc_wrsi(rt.windows, rt.indicators, 4, 0, 14); }, {1, 0, 0}},
        {"PSY", 'D', "27012", "01", [](StrategyRuntime& rt) { return calc_psy(rt.windows, rt.indicators, 4, 0, 12); }, {1, 0, 0}},
        {"BIAS", 'D', "28010", "01", [](StrategyRuntime& rt) { return calc_bias(rt.windows, rt.indicators, 4, 0, 10); }, {1, 0, 0}},
        {"DMI: +DI, -DI, ADX", 'D', "29014", "010203", [](StrategyRuntime& rt) { return calc_dmi(rt.windows, rt.indicators, 4, 0, 14); }, {1, 2, 3}},
        {"CCI", 'D', "30014", "01", [](StrategyRuntime& rt) { return calc_cci(rt.windows, rt.indicators, 4, 0, 14); }, {1, 0, 0}},
        {"accumulation: the day values whatever the letter", 'D', "31000", "01",
         [](StrategyRuntime& rt) { return calc_acc_dist(rt.windows, rt.indicators); }, {2, 0, 0}},
        {"W%R", 'D', "32014", "01", [](StrategyRuntime& rt) { return calc_williams_r(rt.windows, rt.indicators, 4, 0, 14); }, {1, 0, 0}},
        {"Bollinger: upper, lower", 'D', "33020", "0102", [](StrategyRuntime& rt) { return calc_bollinger(rt.windows, rt.indicators, 4, 0, 20); }, {1, 2, 0}},
        {"KD into Y alone", 'D', "22005", "0002", [](StrategyRuntime& rt) { return calc_kd(rt.windows, rt.indicators, 4, 0, 5); }, {0, 2, 0}},
        {"KD into X alone", 'D', "22005", "01", [](StrategyRuntime& rt) { return calc_kd(rt.windows, rt.indicators, 4, 0, 5); }, {1, 0, 0}},
        {"DMI into Z alone", 'D', "29010", "000003", [](StrategyRuntime& rt) { return calc_dmi(rt.windows, rt.indicators, 4, 0, 10); }, {0, 0, 3}},
        {"Bollinger into Y alone", 'D', "33010", "0002", [](StrategyRuntime& rt) { return calc_bollinger(rt.windows, rt.indicators, 4, 0, 10); }, {0, 2, 0}},
        {"KD on the day window", 'A', "22009", "01", [](StrategyRuntime& rt) { return calc_kd(rt.windows, rt.indicators, 1, 0, 9); }, {1, 0, 0}},
    };
    return cases;
}

TEST(ArrayLoad, IndicatorSeriesGoToTheirOutputs) {
    for (const SeriesCase& c : series_cases()) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            SCOPED_TRACE(c.what);
            // Two equal runtimes: one loads through the token, the other runs the calculator by
            // itself. They hold the same bars, so the arrays have to match the series exactly.
            LoadRuntime f(kind), direct(kind);
            ASSERT_TRUE(load(f.rt, c.letter, c.block, c.outputs).ok());
            ASSERT_TRUE(c.calc(direct.rt).ok());
            const IndicatorStores::Series& want = direct.rt.indicators.series();
            for (int a = 1; a <= 3; ++a) {
                const int fld = c.fields[size_t(a - 1)];
                if (fld == 0) {
                    EXPECT_TRUE(untouched(f.array(a))) << a;
                } else {
                    EXPECT_TRUE(loaded(f.array(a), [&](int k) { return field(want[size_t(k)], fld); })) << a;
                }
            }
        }
    }
}

TEST(ArrayLoad, TooFewBarsLoadTheSentinelsAndWhatTheSeriesHeld) {
    LoadRuntime f;
    f.show_minute(10);
    // KD keeps the older entries, -1 from 240 on; the Bollinger bands -1 everywhere.
    ASSERT_TRUE(load(f.rt, 'D', "22009", "0102").ok());
    // Below cell 240 the arrays hold 42 and not -7: the load copies the whole series, older
    // entries included, and not just the part that the calculator wrote.
    for (int a : {1, 2}) EXPECT_TRUE(loaded(f.array(a), [](int k) { return k < 240 ? kSeriesMark : -1.0f; })) << a;
    ASSERT_TRUE(load(f.rt, 'D', "33020", "0304").ok());
    for (int a : {3, 4}) EXPECT_TRUE(loaded(f.array(a), [](int) { return -1.0f; })) << a;
}

TEST(ArrayLoad, ShortLengthsOrNoOutputLoadNothingAndCallNoCalculator) {
    // Each length of the sub-codes with several is set to 2 in turn, since one short length is
    // enough to skip the load. The last group has sufficient lengths, but its outputs stand where
    // the sub-code fills nothing or are all 00.
    const char* cases[][2] = {
        {"22002", "010203"},  // KD with 2
        {"23002012026", "0102"}, {"23009002026", "0102"}, {"23009012002", "0102"},
        {"24002005", "0102"},    {"24010002", "0102"},
        {"25002", "01"},         {"26002", "01"},  {"27002", "01"}, {"28002", "01"}, {"29002", "010203"},
        {"30002", "01"},         {"32002", "01"},  {"33002", "0102"},
        // Outputs the sub-code does not write do not count.
        {"23009012026", "000003"}, {"25014", "0002"}, {"31000", "0002"}, {"33020", "000003"}, {"22009", "000000"},
    };
    for (const auto& c : cases) {
        LoadRuntime f;
        ASSERT_TRUE(load(f.rt, 'D', c[0], c[1]).ok()) << c[0];
        EXPECT_TRUE(all_untouched(f)) << c[0];
        // A calculator writes into the series, so marks left at its newest and oldest points show
        // that none ran.
        EXPECT_EQ(f.rt.indicators.point(250).value1, kSeriesMark) << c[0];
        EXPECT_EQ(f.rt.indicators.point(1).value2, kSeriesMark) << c[0];
    }
}

// ---- the first output "00", other sub-codes, faulty fields ----

TEST(ArrayLoad, NoFirstOutputLoadsNothingForSingleOutputSubCodes) {
    // Sub-codes with several outputs are not listed, because a first output of 00 does not stop
    // their second one. Neither is 35: for a history load, 00 means array 0.
    const char* blocks[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13",
                            "14", "15", "16", "17", "18", "19", "20005", "21005", "25014", "26014", "27012",
                            "28010", "30014", "31000", "32014", "34", "36", "99", "-1"};
    for (char letter : {'D', 'A', 'B'}) {
        for (const char* block : blocks) {
            LoadRuntime f;
            ASSERT_TRUE(load(f.rt, letter, block, "00").ok()) << block;
            EXPECT_TRUE(all_untouched(f)) << block << " on " << letter;
        }
    }
    // Sub-codes without a meaning do nothing even with an output.
    for (const char* block : {"36", "99", "-1"}) {
        LoadRuntime f;
        ASSERT_TRUE(load(f.rt, 'D', block, "01").ok()) << block;
        EXPECT_TRUE(all_untouched(f)) << block;
    }
}

TEST(ArrayLoad, FaultyFieldsFailBeforeAnythingIsLoaded) {
    struct Case {
        const char* what;
        QString token;
        RunFault fault;
    };
    // Outputs are checked even where the sub-code loads nothing, and number fields even where
    // their value is not used, as the rows for 05 and 31 show. A token can thus fail although its
    // load would have had no effect.
    const Case cases[] = {
        {"output array 11", load_token('D', "03", "11"), RunFault::Subscript},
        {"second output 11", load_token('D', "22009", "0111"), RunFault::Subscript},
        {"third output 11", load_token('D', "22009", "010211"), RunFault::Subscript},
        {"output 11 of a sub-code that loads nothing there", load_token('D', "05", "11"), RunFault::Subscript},
        {"history into array 11 in any runtime", load_token('D', "35Vb", "11"), RunFault::Subscript},
        {"first output no number", load_token('D', "03", "xx"), RunFault::TypeMismatch},
        {"first output missing", load_token('D', "03", ""), RunFault::TypeMismatch},
        {"third output no number", load_token('D', "22009", "01021x"), RunFault::TypeMismatch},
        {"sub-code no number", load_token('D', "ab", "01"), RunFault::TypeMismatch},
        {"empty block", load_token('D', "", "01"), RunFault::TypeMismatch},
        {"parameter no number", load_token('D', "22abc", "01"), RunFault::TypeMismatch},
        {"third parameter missing", load_token('D', "23009012", "01"), RunFault::TypeMismatch},
        {"second parameter missing", load_token('D', "24010", "01"), RunFault::TypeMismatch},
        {"unused parameter of 31 no number", load_token('D', "31abc", "01"), RunFault::TypeMismatch},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            LoadRuntime f(kind);
            EXPECT_TRUE(failed_with(load_array(f.rt, 4, load_payload(c.token)), c.fault)) << c.what;
            EXPECT_TRUE(all_untouched(f)) << c.what;
        }
        LoadRuntime f(kind);
        // The window comes from the argument and not from the letter in the token, so the letter D
        // does not rescue these numbers.
        for (int window : {0, 14, -1}) EXPECT_TRUE(failed_with(load_array(f.rt, window, load_payload(load_token('D', "03", "01"))), RunFault::Subscript)) << window;
        EXPECT_TRUE(all_untouched(f));
    }
}

// ---- variable history ----

// Va..: bar i (1 to 260) gives Vb the value i and the named "beta" 10 i.
void record_history(StrategyRuntime& rt) {
    VariableStore& v = rt.variables;
    // The order of the two assignments matters: alpha takes slot 1 and beta slot 2, the one
    // written below.
    ASSERT_TRUE(v.assign_named(u("alpha"), 0).ok());
    ASSERT_TRUE(v.assign_named(u("beta"), 0).ok());
    // Ten bars more than an array takes, so the oldest fall out: cell k is bar 10 + k, from 11 in
    // cell 1 to 260 in cell 250.
    for (int i = 1; i <= 260; ++i) {
        v.numeric[1] = float(i);
        v.numeric[26] = float(-i);
        v.named_values[2] = float(10 * i);
        rt.history.record_all(v);
        // Each recorded bar is moved back to make room for the next. After bar 260 there is no
        // shift, so its values stay the current ones.
        if (i < 260) rt.history.shift(v.named_count);
    }
}

TEST(ArrayLoad, HistoryOfAVariable) {
    struct Case {
        const char* block;
        const char* outputs;
        int array;                      // -1: nothing loaded
        std::function<float(int)> cell;
    };
    // The rows with -1 succeed and load nothing: part of a name, a name in other letter case, an
    // unknown prefix and an empty name match no variable.
    const Case cases[] = {
        {"35Vb", "04", 4, [](int k) { return float(10 + k); }},  // cell 250 the current 260
        {"35beta#", "05", 5, [](int k) { return float(10 * (10 + k)); }},
        {"35V{", "06", 6, [](int k) { return float(-(10 + k)); }},  // slot 26
        {"35Vb", "00", 0, [](int k) { return float(10 + k); }},   // array 0
        // Blanks around the name are no part of it, nor those before the sub-code.
        {"35 Vb", "04", 4, [](int k) { return float(10 + k); }},
        {"  35beta#", "05", 5, [](int k) { return float(10 * (10 + k)); }},
        {"35bet#", "04", -1, nullptr},
        {"35Beta#", "04", -1, nullptr},
        {"35Xb", "04", -1, nullptr},
        {"35", "04", -1, nullptr},
    };
    for (const Case& c : cases) {
        LoadRuntime f;
        record_history(f.rt);
        ASSERT_TRUE(load(f.rt, 'D', c.block, c.outputs).ok()) << c.block;
        if (c.array < 0) {
            EXPECT_TRUE(all_untouched(f)) << c.block;
            // Leaves before the cell function is used, since these rows hold an empty one and
            // calling it would throw.
            continue;
        }
        EXPECT_TRUE(loaded(f.array(c.array), c.cell)) << c.block;
        for (int a = 0; a <= kStrategyArrays; ++a) {
            if (a != c.array) {
                EXPECT_TRUE(untouched(f.array(a))) << c.block << " array " << a;
            }
        }
    }
}

TEST(ArrayLoad, HistoryFaultsAndTheBacktest) {
    LoadRuntime f;
    record_history(f.rt);
    // Slots count from the letter a, code 97: A gives 65 - 97 = -32 and code 128 gives 31, one
    // below and one above the slots that exist.
    EXPECT_TRUE(failed_with(load(f.rt, 'D', "35VA", "01"), RunFault::Subscript));   // slot -32
    EXPECT_TRUE(failed_with(load(f.rt, 'D', "35V\u0080", "01"), RunFault::Subscript));  // slot 31
    EXPECT_TRUE(failed_with(load(f.rt, 'D', "35V", "01"), RunFault::InvalidArgument));
    EXPECT_TRUE(failed_with(load(f.rt, 'D', "35Vb", "-1"), RunFault::Subscript));
    EXPECT_TRUE(all_untouched(f));

    // The back-test loads no history, and so meets none of these faults.
    LoadRuntime b(RuntimeKind::Backtest);
    // The history is recorded here too, so untouched arrays are due to the kind of runtime and not
    // to missing values.
    record_history(b.rt);
    for (const char* block : {"35Vb", "35beta#", "35VA", "35V"}) {
        ASSERT_TRUE(load(b.rt, 'D', block, "01").ok()) << block;
        EXPECT_TRUE(load(b.rt, 'D', block, "00").ok()) << block;
    }
    EXPECT_TRUE(all_untouched(b));
}

// ---- through the evaluator ----

TEST(ArrayLoad, ThroughTheEvaluatorItsValueIs0) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        LoadRuntime f(kind), direct(kind);
        const QString token = load_token('F', "03收盤價", "07");
        const Result<float> got = evaluate_operand(f.rt, token);
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, 0.0f);
        ASSERT_TRUE(load_array(direct.rt, 6, load_payload(token)).ok());
        EXPECT_EQ(f.array(7), direct.array(7));
        EXPECT_TRUE(loaded(f.array(7), [&](int k) { return f.minute_plane(k, 4); }));

        const QString kd = load_token('D', "22009KD", "010203");
        ASSERT_TRUE(evaluate_operand(f.rt, kd).ok());
        ASSERT_TRUE(load_array(direct.rt, 4, load_payload(kd)).ok());
        for (int a = 1; a <= 3; ++a) EXPECT_EQ(f.array(a), direct.array(a)) << a;

        // The period letter is read by the evaluator's entry.
        const Result<float> no_letter = evaluate_operand(f.rt, load_token('N', "03", "01"));
        // Letters D to M stand for the ten minute windows, 4 to 13, so N would be window 14 and is
        // refused.
        ASSERT_FALSE(no_letter.ok());
        EXPECT_EQ(no_letter.kind(), RunFault::Subscript);
        const Result<float> faulty = evaluate_operand(f.rt, load_token('D', "03", "11"));
        ASSERT_FALSE(faulty.ok());
        EXPECT_EQ(faulty.kind(), RunFault::Subscript);
    }
    // The history through the evaluator: the main runtime loads it, the back-test does not.
    LoadRuntime main, backtest(RuntimeKind::Backtest);
    for (LoadRuntime* f : {&main, &backtest}) {
        record_history(f->rt);
        ASSERT_TRUE(evaluate_operand(f->rt, load_token('D', "35Vb變數", "08")).ok());
    }
    EXPECT_TRUE(loaded(main.array(8), [](int k) { return float(10 + k); }));
    EXPECT_TRUE(untouched(backtest.array(8)));
}

// ---- one cell ----

TEST(ArrayCell, ReadsOneCellOfAnArray) {
    struct Case {
        const char* token;
        Outcome want;
    };
    // Two digits of array and three of cell follow 191. A cell field from 901 on names a variable,
    // whose value is rounded half to even: 2.5 becomes cell 2, which holds 1.5 * 2 = 3.
    const Case cases[] = {
        {"19101250", num(375)},
        {"19101901", num(10.5f)},  // Va = 7.4 names cell 7
        {"19101902", num(3)},      // Vb = 2.5 names cell 2
        {"19110251", num(-2)},
        {"19100000", num(0.25f)},  // array 0, cell 0
        {"19101252", err(RunFault::Subscript)},
        {"19111001", err(RunFault::Subscript)},
        {"191-1001", err(RunFault::Subscript)},
        {"19101932", err(RunFault::Subscript)},  // beyond slot 30
        {"19101903", err(RunFault::Overflow)},   // Vc beyond 16 bits
        {"191ab001", err(RunFault::TypeMismatch)},
        {"19101", err(RunFault::TypeMismatch)},  // no cell
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        StrategyRuntime rt(kind);
        VariableStore& v = rt.variables;
        v.numeric[0] = 7.4f;
        v.numeric[1] = 2.5f;
        // One million does not fit 16 bits, which end at 32767, so the overflow comes before the
        // range check that would give a subscript fault.
        v.numeric[2] = 1e6f;
        // Each cell holds 1.5 times its own number, so reading a wrong cell gives a wrong value:
        // cell 250 holds 375 and cell 7 holds 10.5.
        for (int k = 0; k <= kArrayCellLast; ++k) v.strategy_arrays[1][size_t(k)] = 1.5f * float(k);
        v.strategy_arrays[10][251] = -2;
        v.strategy_arrays[0][0] = 0.25f;
        for (const Case& c : cases) {
            EXPECT_TRUE(same_outcome(c.want, array_cell_value(rt, cell_payload(u(c.token))), {})) << c.token;
            EXPECT_TRUE(same_outcome(c.want, evaluate_operand(rt, u(c.token)), {})) << c.token;
        }
    }
}

}  // namespace
}  // namespace kavo::testing
