// The mean, EMA and standard deviation of an array over a range of cells, and the cross table of
// two arrays: direct calls on small hand-built arrays, and through the evaluator with real tokens.

#include "strategy/eval/array_statistics.h"

#include "array_payloads.h"
#include "eval_fixture.h"
#include "strategy/eval/value_functions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace kavo::testing {
namespace {

// No expected value in these tests equals -7, so a cell that still holds it after the call was not
// written.
constexpr float kUntouched = -7;  // what array_result held before the call
// These codes are the first three digits of a token; statistic() maps them to the direct calls.
constexpr int kMean = 261, kEma = 263, kStdDev = 264;
constexpr RuntimeKind kBothKinds[] = {RuntimeKind::Main, RuntimeKind::Backtest};

std::string kind_name(RuntimeKind kind) { return kind == RuntimeKind::Main ? " (main)" : " (back-test)"; }

// Filling array_result in the constructor makes every cell the call leaves alone recognisable.
// Each case builds its own instance, since cells written by an earlier call would hide a missing
// write.
struct ArrayRuntime {
    explicit ArrayRuntime(RuntimeKind kind) : rt(kind) { rt.array_result.fill(kUntouched); }
    // The index is the number the token carries: "04" in a token and array(4) here mean the same
    // array.
    StrategyArray& array(int a) { return rt.variables.strategy_arrays[size_t(a)]; }
    float cell(int i) const { return rt.array_result[size_t(i)]; }
    StrategyRuntime rt;
};

// Cells 1, 2, ... of `a` from `head`; the later cells hold their own number.
void fill_array(StrategyArray& a, const std::vector<float>& head) {
    // Cell 0 is set to 0 as well, although head starts at cell 1.
    for (int k = 0; k <= kArrayCellLast; ++k) a[size_t(k)] = float(k);
    // head[k] lands in cell k + 1, so {5, 7, 12, 2} fills cells 1 to 4 and cell 5 keeps the value
    // 5. There is no bounds check: head may have at most kArrayCellLast entries.
    for (size_t k = 0; k < head.size(); ++k) a[k + 1] = head[k];
}

// Uneven values around 100, so that every window differs from the next.
void fill_uneven(StrategyArray& a) {
    // The periods 7, 3 and 5 share no factor, so the pattern repeats only after 105 cells. Cell 1,
    // for example, is 100 + 1.37 + 0.11 - 0.53 = 100.95.
    for (int k = 0; k <= kArrayCellLast; ++k) a[size_t(k)] = 100.0f + float(k % 7) * 1.37f + float(k % 3) * 0.11f - float(k % 5) * 0.53f;
}

// 261, 263 or 264 over `array`, cells `from` to `to`, with n in its ten-character field.
QString range_token(int code, const char* array, const char* from, const char* to, const char* n) {
    // The fields have fixed widths, so the callers pass two digits for the array and three for
    // each bound. Mean, "03", "001", "250", "3" gives 26103001250 followed by 3 and nine spaces,
    // 21 characters in total. leftJustified pads a short n but does not cut a long one.
    return QString::number(code) + u(array) + u(from) + u(to) + u(n).leftJustified(10, u' ');
}

// Two digits for each array and four for each mark make 23 characters with the code. An empty last
// argument yields a token that ends before the fourth mark, which the fault test relies on.
QString cross_token(const char* x, const char* y, const char* up, const char* down, const char* above, const char* below) {
    return u("198") + u(x) + u(y) + u(up) + u(down) + u(above) + u(below);
}

using RangeStatistic = void (*)(StrategyRuntime&, const payload::ArrayRangeValue&);
// Any code other than kMean and kEma ends up at array_stddev, so callers must pass one of the
// three range codes; 198 has to be handled before calling this.
RangeStatistic statistic(int code) { return code == kMean ? array_mean : code == kEma ? array_ema : array_stddev; }

// Both ends are inclusive, and nothing is checked when first is greater than last.
void expect_untouched(const ArrayRuntime& t, int first, int last, const std::string& what) {
    for (int i = first; i <= last; ++i) EXPECT_EQ(t.cell(i), kUntouched) << what << ", cell " << i;
}

// The expected values are read from the source array after the call, and the comparison is exact:
// a copied cell must not be rounded or recomputed.
void expect_copies(ArrayRuntime& t, int array, int first, int last, const std::string& what) {
    for (int i = first; i <= last; ++i) EXPECT_EQ(t.cell(i), t.array(array)[size_t(i)]) << what << ", cell " << i;
}

// ---- the three range statistics ----

TEST(RangeStatistics, FromAboveToCopiesTheWholeSource) {
    // With from 200 and to 100 no cell lies inside the range, so all 250 cells take the copy path.
    // The length 3 is valid, which keeps this apart from the lengths that write nothing.
    for (int code : {kMean, kEma, kStdDev}) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = std::to_string(code) + kind_name(kind);
            ArrayRuntime t(kind);
            fill_uneven(t.array(4));
            statistic(code)(t.rt, range_value_payload(range_token(code, "04", "200", "100", "3")));
            expect_copies(t, 4, 1, 250, what);
            // Cell 0 and the cells above 250 lie outside what the statistics write, even when the
            // whole source is copied.
            EXPECT_EQ(t.cell(0), kUntouched) << what;
            expect_untouched(t, 251, kArrayResultLast, what);
        }
    }
}

TEST(RangeStatistics, LengthsThatWriteNothing) {
    struct Case {
        int code;
        const char* n;
        // The runtimes in which this length writes nothing; the other one is left out where it
        // behaves differently.
        std::vector<RuntimeKind> kinds;
    };
    // A negative mean length is listed for the main runtime alone because the back-test runtime
    // does write cells for it. A mean length of 0 is missing for both, as it writes cells before
    // it stops. The -0.25 row shows that the sign is tested before any rounding: rounded to 0, it
    // would have written the first cell.
    const std::vector<Case> cases = {
        {kEma, "0", {RuntimeKind::Main, RuntimeKind::Backtest}},
        {kEma, "-4", {RuntimeKind::Main, RuntimeKind::Backtest}},
        {kStdDev, "0", {RuntimeKind::Main, RuntimeKind::Backtest}},
        {kStdDev, "-0.5", {RuntimeKind::Main, RuntimeKind::Backtest}},
        {kMean, "-2", {RuntimeKind::Main}},
        {kMean, "-0.25", {RuntimeKind::Main}},
    };
    for (const Case& c : cases) {
        for (RuntimeKind kind : c.kinds) {
            const std::string what = std::to_string(c.code) + " n " + c.n + kind_name(kind);
            ArrayRuntime t(kind);
            fill_uneven(t.array(1));
            const Result<float> value = evaluate_operand(t.rt, range_token(c.code, "01", "001", "250", c.n));
            ASSERT_TRUE(value.ok()) << what;
            EXPECT_EQ(*value, 0) << what;
            expect_untouched(t, 0, kArrayResultLast, what);
        }
    }
}

// A fault in a field is swallowed before any cell is written, and the built-in answers 0.
TEST(RangeStatistics, AFaultInAFieldWritesNothing) {
    // Each payload follows the three-digit code directly: two characters for the array, three for
    // from, three for to and ten for n. Bounds above 900 name variables, 901 being slot 0 and 905
    // slot 4, so 932 asks for slot 31, one past the last slot, 30. For n the same reference is
    // written 9999932.
    const std::vector<std::pair<const char*, const char*>> fields = {
        // array, from, to, n in one string of 18 characters or fewer
        {"an array above 10", "11001250         3"},
        {"a negative array", "-1001250         3"},
        {"an array that is no number", "ab001250         3"},
        {"a from that is no number", "01x01250         3"},
        {"a from naming slot 31", "01932250         3"},
        {"a to naming slot 31", "01001932         3"},
        {"an n that is no number", "01001250       abc"},
        {"an n naming slot 31", "01001250   9999932"},
        {"no n at all", "01001250"},
        {"a from whose variable is beyond 16 bits", "01905250         3"},
    };
    for (int code : {kMean, kEma, kStdDev}) {
        for (const auto& [what, payload] : fields) {
            for (RuntimeKind kind : kBothKinds) {
                const std::string label = std::to_string(code) + ": " + what + kind_name(kind);
                ArrayRuntime t(kind);
                fill_uneven(t.array(1));
                // Read only by the row whose from is 905. 40000 exceeds 32767, the largest signed
                // 16-bit value, so the conversion faults.
                t.rt.variables.numeric[4] = 40000;  // Ve
                const Result<float> value = evaluate_operand(t.rt, QString::number(code) + u(payload));
                // The result must be a success even though a field faulted. The cross table
                // differs here: its field faults reach the caller as errors.
                ASSERT_TRUE(value.ok()) << label << ": " << value.error().toStdString();
                EXPECT_EQ(*value, 0) << label;
                expect_untouched(t, 0, kArrayResultLast, label);
            }
        }
    }
}

// Cells 100 and 101 hold the largest single, so a window that takes in both overflows its sum
// (and for the deviation a window that takes in one overflows its squares).
TEST(RangeStatistics, AFaultMidwayKeepsTheCellsAlreadyWritten) {
    struct Case {
        int code;
        // The first cell whose computation overflows; it and everything after it keep the old
        // value.
        int first_unwritten;
    };
    // With n = 2 the mean of cell 100 adds 1 to FLT_MAX, which still fits, while cell 101 adds
    // FLT_MAX twice. The EMA seed of cell i takes cells i - 20 and i - 19, so both large cells
    // meet in the seed at i = 120. The deviation fails at cell 100, where the mean is about half
    // of FLT_MAX and its squared distances exceed a single.
    for (const Case& c : {Case{kMean, 101}, Case{kEma, 120}, Case{kStdDev, 100}}) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = std::to_string(c.code) + kind_name(kind);
            ArrayRuntime t(kind);
            t.array(2).fill(1);
            t.array(2)[100] = t.array(2)[101] = FLT_MAX;
            const Result<float> value = evaluate_operand(t.rt, range_token(c.code, "02", "001", "250", "2"));
            ASSERT_TRUE(value.ok()) << what;
            EXPECT_EQ(*value, 0) << what;
            // Comparing against the marker is enough here, since the point is that earlier cells
            // survive the fault, not what they hold.
            for (int i = 1; i < c.first_unwritten; ++i) EXPECT_NE(t.cell(i), kUntouched) << what << ", cell " << i;
            expect_untouched(t, c.first_unwritten, kArrayResultLast, what);
        }
    }
}

// ---- mean ----

struct MeanCase {
    const char* what;
    std::vector<float> head;  // cells 1, 2, ... of array 3; the later cells hold their own number
    const char* from;
    const char* to;
    const char* n;
    // Pairs of cell number and expected value; cells not listed between 1 and 250 are not checked.
    std::vector<std::pair<int, float>> cells;
};

// A window runs from i - (n - 1) to i. For n = 2.5, cell 10 starts at 8.5, rounded to 8, and sums
// 8 + 9 + 10 = 27; cell 11 starts at 9.5, rounded to 10, and sums 10 + 11 = 21. Cell 2 starts at
// 0.5, rounded to 0 and raised to 1. The sum is divided by n itself, however many cells the window
// holds.
const std::vector<MeanCase> kMeanCases = {
    {"n = 3: the divisor stays 3 near cell 1",
     {5, 7, 12, 2},
     "001", "250", "3",
     {{1, 5.0f / 3}, {2, 12.0f / 3}, {3, 24.0f / 3}, {4, 21.0f / 3}, {250, float(248 + 249 + 250) / 3}}},
    {"the sum is single precision and taken from the oldest cell",
     {16777216, 1, 1, 5},
     "001", "250", "3",
     // 2^24 + 1 rounds back to 2^24 twice; from the newest end or in double it would not
     {{2, 16777216.0f / 3}, {3, 16777216.0f / 3}, {4, 7.0f / 3}}},
    {"n = 2.5: the window starts at i - 1.5 rounded half to even, raised to 1",
     {},
     "001", "250", "2.5",
     {{1, 1 / 2.5f}, {2, 3 / 2.5f}, {3, 5 / 2.5f}, {10, 27 / 2.5f}, {11, 21 / 2.5f}}},
    {"the window reaches before the range; cells outside are copies",
     {},
     "005", "008", "3",
     {{4, 4}, {5, 12.0f / 3}, {8, 21.0f / 3}, {9, 9}, {250, 250}}},
    {"from, to and n from variables: Va 4.5 to 4, Vb 6.5 to 6, Vc 2.5 unrounded",
     {},
     "901", "902", "9999903",
     {{3, 3}, {4, 9 / 2.5f}, {5, 9 / 2.5f}, {6, 15 / 2.5f}, {7, 7}}},
};

TEST(ArrayMean, TrailingWindowsDividedByN) {
    for (const MeanCase& c : kMeanCases) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = c.what + kind_name(kind);
            ArrayRuntime t(kind);
            fill_array(t.array(3), c.head);
            // Set for every case but read only by the one that names 901, 902 and 9999903. Halves
            // tell the rounding apart: half up would turn 4.5 and 6.5 into 5 and 7, and the copies
            // at cells 3 and 7 frame the range 4 to 6.
            t.rt.variables.numeric[0] = 4.5f;
            t.rt.variables.numeric[1] = 6.5f;
            t.rt.variables.numeric[2] = 2.5f;
            array_mean(t.rt, range_value_payload(range_token(kMean, "03", c.from, c.to, c.n)));
            // The comparison is exact, so the table writes each expected value as one
            // single-precision division of the window sum.
            for (const auto& [cell, value] : c.cells) EXPECT_EQ(t.cell(cell), value) << what << ", cell " << cell;
            EXPECT_EQ(t.cell(0), kUntouched) << what;
            expect_untouched(t, 251, kArrayResultLast, what);
        }
    }
}

// The main runtime ignores a negative n; the back-test runtime divides empty windows by it.
TEST(ArrayMean, NegativeLengthDiffersBetweenTheRuntimes) {
    const QString token = range_token(kMean, "05", "010", "020", "-2");
    // Both paths must show the same difference between the runtimes, so it belongs to the built-in
    // and is not added by the evaluator.
    for (bool through_evaluator : {false, true}) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = std::string(through_evaluator ? "evaluated" : "direct") + kind_name(kind);
            ArrayRuntime t(kind);
            fill_uneven(t.array(5));
            if (through_evaluator) {
                const Result<float> value = evaluate_operand(t.rt, token);
                ASSERT_TRUE(value.ok()) << what;
                EXPECT_EQ(*value, 0) << what;
            } else {
                array_mean(t.rt, range_value_payload(token));
            }
            // In the main runtime even the cells outside the range are not copied, so there is
            // nothing more to compare.
            if (kind == RuntimeKind::Main) {
                expect_untouched(t, 0, kArrayResultLast, what);
                continue;
            }
            expect_copies(t, 5, 1, 9, what);
            // With n = -2 the window would start at i + 3, after its own end, so the sum is 0.
            // Dividing 0 by -2 gives -0, which compares equal to 0.
            for (int i = 10; i <= 20; ++i) EXPECT_EQ(t.cell(i), 0) << what << ", cell " << i;
            expect_copies(t, 5, 21, 250, what);
            expect_untouched(t, 251, kArrayResultLast, what);
        }
    }
}

TEST(ArrayMean, ZeroLengthLeavesNotANumberInTheFirstCellOfTheRangeAndStops) {
    for (RuntimeKind kind : kBothKinds) {
        const std::string what = kind_name(kind);
        ArrayRuntime t(kind);
        fill_uneven(t.array(1));
        // With n = 0 the window starts at i + 1 and is empty, so cell 10 divides 0 by 0.
        const Result<float> value = evaluate_operand(t.rt, range_token(kMean, "01", "010", "020", "0"));
        ASSERT_TRUE(value.ok()) << what;
        EXPECT_EQ(*value, 0) << what;
        expect_copies(t, 1, 1, 9, what);
        // NaN is unequal to itself, so EXPECT_EQ could not test for it. Unlike the overflow case,
        // the failing cell is written before the calculation stops.
        EXPECT_TRUE(std::isnan(t.cell(10))) << what << ": " << t.cell(10);
        // The stop also cuts off the copies after the range: cells 21 to 250 stay untouched, not
        // just 11 to 20.
        expect_untouched(t, 11, kArrayResultLast, what);
    }
}

// ---- EMA ----

// A computed cell worked by hand: the seed over the named cells, then 19 steps, each rounded to
// single precision with its products carried in double.
float hand_ema(const StrategyArray& c, int seed_first, int seed_last, float n, int i) {
    // The seed is summed in single precision from the oldest cell; another order or a wider type
    // could change the last bits and break the exact comparisons.
    float sum = 0;
    for (int k = seed_first; k <= seed_last; ++k) sum = sum + c[size_t(k)];
    // The divisor is n and not the number of seed cells. Cells 2 to 4 with n = 2.5 are three cells
    // divided by 2.5.
    float e = float(double(sum) / double(n));
    // alpha is narrowed to single before use, so 1 - alpha below is taken from the rounded value.
    // For n = 10 it is 2 / 11.
    const float alpha = float(2.0 / (double(n) + 1));
    // The steps cover i - 18 to i, so the seed has to end at i - 19. For cell 31 the seed ends at
    // 12 and the steps run from 13 to 31.
    for (int k = i - 18; k <= i; ++k) e = float(double(alpha) * double(c[size_t(k)]) + (1.0 - double(alpha)) * double(e));
    return e;
}

TEST(ArrayEma, EveryCellSeedsAfreshNineteenCellsBack) {
    for (RuntimeKind kind : kBothKinds) {
        const std::string what = kind_name(kind);
        ArrayRuntime t(kind);
        StrategyArray& c = t.array(6);
        fill_uneven(c);
        array_ema(t.rt, range_value_payload(range_token(kEma, "06", "001", "250", "10")));

        // For n = 10 computation begins after cell 30, that is n + 20; up to there the source is
        // copied although the cells lie in the range.
        expect_copies(t, 6, 1, 30, what);
        // The ten seed cells 3 to 12 end 19 cells before 31. Moving on one cell moves the whole
        // seed window, giving 4 to 13 for cell 32.
        const float cell31 = hand_ema(c, 3, 12, 10, 31);
        EXPECT_EQ(t.cell(31), cell31) << what;
        EXPECT_EQ(t.cell(32), hand_ema(c, 4, 13, 10, 32)) << what;
        EXPECT_EQ(t.cell(250), hand_ema(c, 222, 231, 10, 250)) << what;

        // The fixture tells the steps apart from all-single steps and from an EMA carried on.
        float single_steps = 0;
        for (int k = 3; k <= 12; ++k) single_steps += c[size_t(k)];
        single_steps /= 10;
        const float alpha = 2.0f / 11;
        for (int k = 13; k <= 31; ++k) single_steps = alpha * c[size_t(k)] + (1 - alpha) * single_steps;
        EXPECT_NE(single_steps, cell31);
        // An EMA carried on would take cell 31's result and add one step with cell 32. The two
        // must differ, or the fixture could not show that each cell is seeded anew.
        EXPECT_NE(t.cell(32), float(double(alpha) * c[32] + (1.0 - double(alpha)) * double(cell31)));
        EXPECT_EQ(t.cell(251), kUntouched) << what;
    }
}

TEST(ArrayEma, FractionalLengthAndAPartialRange) {
    for (RuntimeKind kind : kBothKinds) {
        const std::string what = kind_name(kind);
        ArrayRuntime t(kind);
        StrategyArray& c = t.array(7);
        fill_uneven(c);
        array_ema(t.rt, range_value_payload(range_token(kEma, "07", "001", "040", "2.5")));
        // Computed beyond 22.5; the seed of cell 23 starts at 2.5, rounded half to even to 2.
        expect_copies(t, 7, 1, 22, what);
        EXPECT_EQ(t.cell(23), hand_ema(c, 2, 4, 2.5f, 23)) << what;
        EXPECT_EQ(t.cell(40), hand_ema(c, 19, 21, 2.5f, 40)) << what;
        expect_copies(t, 7, 41, 250, what);
    }
}

// ---- standard deviation ----

TEST(ArrayStdDev, SampleDeviationOfTheLastNCells) {
    struct Case {
        const char* what;
        std::vector<float> head;
        // The expected value of the one computed cell; cells 1 to 5 and those after the range are
        // copies.
        float cell6;
    };
    // Cells 2 to 6 of the second case: their squares summed in single would end elsewhere.
    const float spread[] = {58.823f, 65.224f, 54.152f, 60.553f, 66.954f};
    // This repeats the calculation in the precision the test expects: sum and mean in single, each
    // squared distance in double, and the running total rounded back to single after every
    // addition.
    float sum = 0;
    for (float v : spread) sum = sum + v;
    const float mean = sum / 5;
    float squares = 0, single_squares = 0;
    for (float v : spread) {
        squares = float(double(squares) + (double(v) - mean) * (double(v) - mean));
        single_squares = single_squares + (v - mean) * (v - mean);
    }
    // Sample deviation: the divisor is n - 1, here 4 for five cells.
    const float deviation = float(std::sqrt(double(squares) / 4));
    // Guards the chosen numbers: if both ways of summing gave the same deviation, the second case
    // would prove nothing.
    ASSERT_NE(deviation, std::sqrt(single_squares / 4));
    // The leading 9 sits in cell 1, just outside the window of cells 2 to 6, so a window one cell
    // too long would change the result. For 1 to 5 the mean is 3, the squares add up to 10, and 10
    // / 4 is 2.5.
    const std::vector<Case> cases = {
        {"1 to 5", {9, 1, 2, 3, 4, 5}, float(std::sqrt(2.5))},
        {"squares in double", {9, 58.823f, 65.224f, 54.152f, 60.553f, 66.954f}, deviation},
    };
    for (const Case& c : cases) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = c.what + kind_name(kind);
            ArrayRuntime t(kind);
            fill_array(t.array(8), c.head);
            array_stddev(t.rt, range_value_payload(range_token(kStdDev, "08", "001", "006", "5")));
            expect_copies(t, 8, 1, 5, what);
            EXPECT_EQ(t.cell(6), c.cell6) << what;
            expect_copies(t, 8, 7, 250, what);
        }
    }
}

TEST(ArrayStdDev, LengthOneStopsBeforeTheFirstComputedCell) {
    for (RuntimeKind kind : kBothKinds) {
        const std::string what = kind_name(kind);
        ArrayRuntime t(kind);
        fill_uneven(t.array(1));
        // With n = 1 the divisor n - 1 is 0. Cell 1 is still a copy, and cell 2, the first to be
        // computed, stops the run without being written.
        const Result<float> value = evaluate_operand(t.rt, range_token(kStdDev, "01", "001", "250", "1"));
        ASSERT_TRUE(value.ok()) << what;
        EXPECT_EQ(*value, 0) << what;
        expect_copies(t, 1, 1, 1, what);
        expect_untouched(t, 2, kArrayResultLast, what);
    }
}

// ---- cross table ----

struct CrossCase {
    const char* what;
    // Unlike MeanCase::head, index 0 is cell 0 here, because the first comparison looks back at
    // it.
    std::vector<float> x;  // cells 0, 1, ...; every later cell of both arrays is 0
    std::vector<float> y;
    std::vector<float> cells;  // cells 1, 2, ...; kUntouched where nothing is written
};

// The marks are 11 for up, 22 for down, 33 for above and 44 for below. A cross needs strict
// inequality on both sides: in the first case cell 2 ties at 2, so cell 3 is merely above and gets
// 33. Equal cells get no mark.
const std::vector<CrossCase> kCrossCases = {
    {"a touch is no cross", {0, 1, 2, 3}, {0, 2, 2, 2}, {44, kUntouched, 33}},
    {"up-cross", {0, 1, 3}, {0, 2, 2}, {44, 11}},
    {"down-cross", {0, 3, 1}, {0, 2, 2}, {33, 22}},
    {"leaving an equal cell downward is no cross", {0, 2, 2, 1}, {0, 2, 2, 2}, {kUntouched, kUntouched, 44}},
    {"cell 1 compares with cell 0: down", {5, 1}, {0, 2}, {22}},
    {"cell 1 compares with cell 0: up", {-1, 3}, {0, 2}, {11}},
    {"two arrays of zeros", {}, {}, {}},
};

TEST(ArrayCross, MarksSidesAndStrictChangesOfSide) {
    for (const CrossCase& c : kCrossCases) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = c.what + kind_name(kind);
            ArrayRuntime t(kind);
            for (size_t k = 0; k < c.x.size(); ++k) t.array(9)[k] = c.x[k];
            for (size_t k = 0; k < c.y.size(); ++k) t.array(10)[k] = c.y[k];
            ASSERT_TRUE(array_cross(t.rt, pair_payload(cross_token("09", "10", "0011", "0022", "0033", "0044")))) << what;
            EXPECT_EQ(t.cell(0), kUntouched) << what;
            // Past the listed cells both arrays are 0, a tie, so nothing may be written there.
            for (size_t i = 1; i <= 250; ++i)
                EXPECT_EQ(t.cell(int(i)), i <= c.cells.size() ? c.cells[i - 1] : kUntouched) << what << ", cell " << i;
            expect_untouched(t, 251, kArrayResultLast, what);
        }
    }
}

TEST(ArrayCross, ValuesAboveNineHundredNameVariables) {
    ArrayRuntime t(RuntimeKind::Main);
    // The values run below, up, down, below, up. Cell 6 is 0 in both arrays and stays unmarked.
    const std::vector<float> x = {0, 1, 3, 1, 0, 3}, y = {0, 2, 2, 2, 2, 2};
    for (size_t k = 0; k < x.size(); ++k) {
        t.array(0)[k] = x[k];
        t.array(1)[k] = y[k];
    }
    // As marks, 6.5 becomes 6 and 7.5 becomes 8; rounding half up would give 7 for the first.
    t.rt.variables.numeric[0] = 6.5f;   // Va, halves to even
    t.rt.variables.numeric[1] = 7.5f;   // Vb
    // 0900 is still a plain number, since variables start at 0901; cells 1 and 4 therefore hold
    // 900 itself.
    ASSERT_TRUE(array_cross(t.rt, pair_payload(cross_token("00", "01", "0901", "0902", "0931", "0900"))));
    EXPECT_EQ(t.cell(1), 900);  // below
    EXPECT_EQ(t.cell(2), 6);    // up
    EXPECT_EQ(t.cell(3), 8);    // down
    EXPECT_EQ(t.cell(4), 900);  // below
    EXPECT_EQ(t.cell(5), 6);    // up
    EXPECT_EQ(t.cell(6), kUntouched);
    ArrayRuntime above(RuntimeKind::Backtest);
    // Cell 0 is equal in both arrays, so cell 1 counts as above rather than as an up-cross and
    // takes the third mark, 0931.
    above.array(2)[1] = 3;
    above.rt.variables.numeric[30] = -2.4f;  // the last slot
    ASSERT_TRUE(array_cross(above.rt, pair_payload(cross_token("02", "03", "0001", "0002", "0931", "0004"))));
    EXPECT_EQ(above.cell(1), -2);
}

TEST(ArrayCross, FaultsFailTheRun) {
    const std::vector<std::pair<QString, RunFault>> cases = {
        {cross_token("11", "02", "0011", "0022", "0033", "0044"), RunFault::Subscript},
        {cross_token("-1", "02", "0011", "0022", "0033", "0044"), RunFault::Subscript},
        {cross_token("01", "ab", "0011", "0022", "0033", "0044"), RunFault::TypeMismatch},
        {cross_token("01", "02", "0932", "0022", "0033", "0044"), RunFault::Subscript},  // slot 31
        {cross_token("01", "02", "0011", "0022", "0033", "x044"), RunFault::TypeMismatch},
        {cross_token("01", "02", "0011", "0022", "0033", ""), RunFault::TypeMismatch},
        {cross_token("01", "02", "0011", "0905", "0033", "0044"), RunFault::Overflow},  // Ve 40000
    };
    for (const auto& [token, fault] : cases) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = token.toStdString() + kind_name(kind);
            ArrayRuntime t(kind);
            // The only difference between arrays 1 and 2 is cell 5, which would need just the
            // above mark. The faults in the up, down and below fields must still fail the run, so
            // the marks are resolved whether or not a cell uses them, and before any cell is
            // written.
            t.array(1)[5] = 3;
            t.rt.variables.numeric[4] = 40000;
            const Result<float> got = evaluate_operand(t.rt, token);
            EXPECT_TRUE(same_outcome(err(fault), got, {})) << what;
            expect_untouched(t, 0, kArrayResultLast, what);
        }
    }
}

// ---- through the evaluator ----

TEST(ArrayStatistics, TokensThroughTheEvaluatorMatchTheirDirectCalls) {
    const std::vector<QString> tokens = {
        range_token(kMean, "01", "003", "240", "4"),   range_token(kMean, "00", "001", "250", "9999903"),
        range_token(kEma, "02", "030", "250", "5"),    range_token(kStdDev, "01", "010", "200", "7.5"),
        cross_token("01", "02", "0901", "0002", "0003", "0004"),
    };
    for (const QString& token : tokens) {
        for (RuntimeKind kind : kBothKinds) {
            const std::string what = token.toStdString() + kind_name(kind);
            // Both runtimes get identical arrays and variables, so a difference in the results can
            // come only from the path taken.
            ArrayRuntime direct(kind), evaluated(kind);
            for (ArrayRuntime* t : {&direct, &evaluated}) {
                fill_uneven(t->array(0));
                fill_uneven(t->array(1));
                // Array 2 must not tie with array 1 at any of cells 1 to 250, because the cross
                // table leaves ties unwritten and the count at the end expects 250.
                for (int k = 0; k <= kArrayCellLast; ++k) t->array(2)[size_t(k)] = 102.5f + float(k % 4) - float(k % 9) * 0.25f;
                t->rt.variables.numeric[0] = 17;
                t->rt.variables.numeric[2] = 3.5f;
            }
            // The leading three digits choose the direct call: 198 is the cross table and the rest
            // go through statistic().
            const int code = token.left(3).toInt();
            if (code == 198) ASSERT_TRUE(array_cross(direct.rt, pair_payload(token))) << what;
            else statistic(code)(direct.rt, range_value_payload(token));
            const Result<float> value = evaluate_operand(evaluated.rt, token);
            ASSERT_TRUE(value.ok()) << what << ": " << value.error().toStdString();
            EXPECT_EQ(*value, 0) << what;
            // Compares the whole result array, including cell 0 and the cells above 250, so a
            // stray write on one path shows up too.
            EXPECT_EQ(evaluated.rt.array_result, direct.rt.array_result) << what;
            // Equal arrays alone would also pass if neither path wrote anything; the count rules
            // that out.
            int written = 0;
            for (int i = 1; i <= 250; ++i) written += direct.cell(i) != kUntouched;
            EXPECT_EQ(written, 250) << what;
        }
    }
}

}  // namespace
}  // namespace kavo::testing
