// The basic array built-ins: sort, cell-wise arithmetic, range sum, shift, position in range and
// fill, on small hand-filled arrays; every cell of array_result that an operation must not write
// is checked to keep what was there.

#include "array_payloads.h"
#include "eval_fixture.h"
#include "strategy/eval/array_basic.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kavo::testing {
namespace {

// What array_result and array_cell_index hold before each call, so that an unwritten cell shows.
constexpr float kBefore = -77.0f;
// Negative like kBefore, so no real cell number can be taken for an untouched slot. It also turns
// up as an expected value: the sort that ends at cell 251 reports it, because that slot of the
// store is not renumbered first.
constexpr int16_t kIndexBefore = -7;
// Kept different from kIndexBefore, so a cell the sort never wrote (-3) can be told from one that
// received an untouched slot of array_cell_index (-7).
constexpr float kCellNumbersBefore = -3.0f;  // every cell of the cell-number array

// Has to run before the call under test; afterwards it would wipe out the very cells the checks
// look at.
void scribble(StrategyRuntime& rt) {
    rt.array_result.fill(kBefore);
    rt.array_cell_index.fill(kIndexBefore);
}

// Writes the values to consecutive cells and leaves the others as they were. Nothing here checks
// the bounds, so the caller must keep first + values.size() - 1 within kArrayCellLast.
void put(StrategyRuntime& rt, int array, int first, const std::vector<float>& values) {
    int k = first;
    for (float v : values) rt.variables.strategy_arrays[size_t(array)][size_t(k++)] = v;
}

// Cell k holds k, cells 0 and 251 included.
void counting(StrategyRuntime& rt, int array) {
    for (int k = 0; k <= kArrayCellLast; ++k) rt.variables.strategy_arrays[size_t(array)][size_t(k)] = float(k);
}

std::string at(const char* what, int cell) { return std::string(what) + ", cell " + std::to_string(cell); }

::testing::AssertionResult ends_as(const Status& status, std::optional<RunFault> fault) {
    // An absent fault means that success is expected. With a fault given, failing is not enough:
    // the kind has to match too, and a mismatch prints both the expected and the actual outcome.
    if (!fault) {
        if (status.ok()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "failed: " << status.error().toStdString();
    }
    if (!status.ok() && status.kind() == *fault) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << run_fault_name(*fault).toStdString() << ", got "
                                         << (status.ok() ? std::string("success") : status.error().toStdString());
}

// array_result cell by cell against `expected`, which answers kBefore for a cell left alone.
void expect_array_result(const StrategyRuntime& rt, const std::function<float(int)>& expected, const char* what) {
    // EXPECT rather than ASSERT, so one run lists each wrong cell instead of stopping at the
    // first. The comparison is exact, which means an expected fraction such as 33.33f must be the
    // very float the operation stores.
    for (int k = 0; k <= kArrayResultLast; ++k) EXPECT_EQ(rt.array_result[size_t(k)], expected(k)) << at(what, k);
}

// Turns a short list of written cells into the function expect_array_result asks for; a cell
// missing from the map must still hold kBefore. The map is moved into the closure, so the result
// stays valid after the argument is gone.
std::function<float(int)> cells(std::map<int, float> written) {
    return [written = std::move(written)](int k) {
        const auto it = written.find(k);
        return it == written.end() ? kBefore : it->second;
    };
}

// Reads as "no fault expected" in the case tables; ends_as takes it as success.
constexpr std::optional<RunFault> kFine = std::nullopt;
// ---- sort ----

struct SortCase {
    const char* what;
    int first_cell;  // where `values` go in array 1
    std::vector<float> values;
    // Both ends belong to the range, so 3 to 7 sorts five cells. When from is above to, the range
    // is empty.
    int from, to;
    char order;
    int cell_number_array;            // 0: none
    // The sorted run lands here whatever `from` is: a sort of cells 3 to 7 still fills cells 1 to
    // 5.
    std::vector<float> sorted;        // cells 1 on
    // The run is first sorted at its own cells and then moved down, so the part that the copy does
    // not cover stays visible. Sorting 3, 1, 2, 1, 5 in cells 3 to 7 gives 1, 1, 2, 3, 5 there;
    // after the move to cells 1 to 5, cell 6 still holds 3 and cell 7 holds 5.
    std::map<int, float> also;        // further cells written
    // The n-th entry is the source cell of the n-th sorted value and sits at cell from + n; unlike
    // the values, the cell numbers are not moved down to cell 1. Empty where nothing is reported.
    std::vector<float> cell_numbers;  // cells from..to of the cell-number array and array_cell_index
};

// Repeated values fix how ties come out. For 3, 1, 2, 1, 5 ascending, the two 1s come from cells 2
// and 4 in that order, giving 2, 4, 3, 1, 5. The descending case expects exactly that list
// backwards, 5, 1, 3, 4, 2, so there cell 4 comes before cell 2.
const std::vector<SortCase> kSortCases = {
    {"ascending, equal values keep their order", 1, {3, 1, 2, 1, 5}, 1, 5, 'A', 4, {1, 1, 2, 3, 5}, {}, {2, 4, 3, 1, 5}},
    {"descending, equal values keep their order", 1, {3, 1, 2, 1, 5}, 1, 5, 'D', 4, {5, 3, 2, 1, 1}, {}, {5, 1, 3, 4, 2}},
    {"any order letter but D is ascending", 1, {3, 1, 2}, 1, 3, 'd', 4, {1, 2, 3}, {}, {2, 3, 1}},
    {"cells 3 to 7 move down and leave the top of the sorted run", 3, {3, 1, 2, 1, 5}, 3, 7, 'A', 4,
     {1, 1, 2, 3, 5}, {{6, 3}, {7, 5}}, {4, 6, 5, 3, 7}},
    {"cells 5 to 8 keep the sorted run above its copy", 5, {4, 1, 3, 2}, 5, 8, 'A', 2, {1, 2, 3, 4},
     {{5, 1}, {6, 2}, {7, 3}, {8, 4}}, {6, 8, 7, 5}},
    {"without a cell-number array", 3, {3, 1, 2, 1, 5}, 3, 7, 'D', 0, {5, 3, 2, 1, 1}, {{6, 1}, {7, 1}}, {}},
    // Cell 251 holds no cell number of its own: the sort reports the number that was there.
    {"a range ending at 251 writes cell 251", 248, {7, 2, 9, 4}, 248, 251, 'A', 4, {2, 4, 7, 9},
     {{248, 2}, {249, 4}, {250, 7}, {251, 9}}, {249, float(kIndexBefore), 248, 250}},
    // Moving down by one from cell 0, every cell takes the one just written below it.
    {"a range from cell 0 spreads its smallest value", 0, {9, 4, 1, 3}, 0, 3, 'A', 0, {1, 1, 1, 1}, {{0, 1}}, {}},
    {"one cell", 9, {6}, 9, 9, 'A', 4, {6}, {{9, 6}}, {9}},
    {"from above to sorts nothing", 1, {3, 1, 2}, 3, 1, 'A', 4, {}, {}, {}},
};

TEST(ArraySort, ValuesMoveDownAndCellNumbersStay) {
    for (const SortCase& c : kSortCases) {
        StrategyRuntime rt(RuntimeKind::Main);
        scribble(rt);
        put(rt, 1, c.first_cell, c.values);
        // The cases name array 2, array 4 or none for the cell numbers. Filling both shows a write
        // to the wrong one, and shows that a sort without a cell-number array touches neither.
        for (int a : {2, 4}) rt.variables.strategy_arrays[size_t(a)].fill(kCellNumbersBefore);
        // A copy, not a reference, because it is compared with array 1 after the call to show that
        // sorting leaves its source array alone.
        const StrategyArray source = rt.variables.strategy_arrays[1];

        // ASSERT leaves the whole test on a failure, so the cases after a failing one do not run;
        // the checks below would mean nothing after a failed sort.
        ASSERT_TRUE(ends_as(sort_array(rt, 1, c.from, c.to, QChar(c.order), c.cell_number_array), kFine)) << c.what;

        std::map<int, float> written = c.also;
        // The vector counts from 0 and the cells from 1, hence the + 1. These entries go in after
        // `also`, so they would win if a case listed the same cell in both.
        for (size_t i = 0; i < c.sorted.size(); ++i) written[int(i) + 1] = c.sorted[i];
        expect_array_result(rt, cells(written), c.what);
        EXPECT_EQ(rt.variables.strategy_arrays[1], source) << c.what;

        for (int a : {2, 4}) {
            const StrategyArray& numbers = rt.variables.strategy_arrays[size_t(a)];
            for (int k = 0; k <= kArrayCellLast; ++k) {
                // Position within the range: with from = 3, cell 5 is n = 2, and in the "cells 3
                // to 7" case the third cell number, 5, is expected there. Cells below the range
                // give a negative n, which is why n >= 0 is tested before it is used as an index.
                const int n = k - c.from;
                const bool reported = a == c.cell_number_array && n >= 0 && n < int(c.cell_numbers.size());
                EXPECT_EQ(numbers[size_t(k)], reported ? c.cell_numbers[size_t(n)] : kCellNumbersBefore) << at(c.what, k);
            }
        }
        // With a cell-number array the store starts again from each cell's own number.
        for (int k = 0; k <= kArrayResultLast; ++k) {
            // Three outcomes per slot: inside the range the reported number, elsewhere in 1 to 250
            // the slot's own number, and otherwise the old content. This renumbering is expected
            // even when from is above to; without a cell-number array the store must not change at
            // all.
            const int n = k - c.from;
            int16_t expected = kIndexBefore;
            if (c.cell_number_array > 0) {
                if (n >= 0 && n < int(c.cell_numbers.size())) expected = int16_t(c.cell_numbers[size_t(n)]);
                else if (k >= 1 && k <= 250) expected = int16_t(k);
            }
            EXPECT_EQ(rt.array_cell_index[size_t(k)], expected) << at(c.what, k);
        }
    }
}

// Each case breaks one limit and keeps the other arguments valid, so the fault can be put down to
// that limit. Only the kind of fault is checked, not what the stores hold after the failure.
TEST(ArraySort, FailsOutsideTheStores) {
    struct Case {
        const char* what;
        int array, from, to, cell_numbers;
    };
    for (const Case& c : std::vector<Case>{{"a range beyond cell 251", 1, 250, 252, 0},
                                           {"a range below cell 0", 1, -1, 3, 0},
                                           {"array 11", 11, 1, 3, 0},
                                           {"a cell-number array 11", 1, 1, 3, 11}}) {
        StrategyRuntime rt(RuntimeKind::Main);
        EXPECT_TRUE(ends_as(sort_array(rt, c.array, c.from, c.to, u'A', c.cell_numbers), kSubscript)) << c.what;
    }
}

// ---- the token functions ----

struct ArrayTokenCase {
    const char* what;
    const char* token;
    std::optional<RunFault> fault;
    // Also checked when a fault is expected, so a case states how far the operation had got:
    // nothing written, the plain copy, or part of the range.
    std::function<float(int)> result;  // every cell of array_result afterwards
};

// Array 1 holds k in cell k, array 2 holds k - 3 (0 in cell 3), array 3 a shuffle with
// repeats; Va 2.5, Vb -2, Vc 0.25, Vd 6, Ve 1e38.
void prepare_arrays(StrategyRuntime& rt) {
    scribble(rt);
    counting(rt, 1);
    for (int k = 0; k <= kArrayCellLast; ++k) {
        // The 0 in cell 3 gives the division cases a zero divisor in the middle of a range, and
        // the cells below it give negative operands.
        rt.variables.strategy_arrays[2][size_t(k)] = float(k - 3);
        // Steps through 0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7 and then starts over, so each value from
        // 0 to 10 comes once in eleven cells and a long sort meets many ties.
        rt.variables.strategy_arrays[3][size_t(k)] = float(k * 37 % 11);
    }
    // Exactly halfway, so a cell or distance field 901 shows the rounding: half to even gives 2,
    // where rounding up would give 3.
    rt.variables.numeric[0] = 2.5f;
    rt.variables.numeric[1] = -2.0f;
    rt.variables.numeric[2] = 0.25f;
    rt.variables.numeric[3] = 6.0f;
    // Fits single precision itself, but 5 times it, 5e38, does not; the overflow case in the
    // arithmetic test relies on that.
    rt.variables.numeric[4] = 1e38f;
}

// Each case gets a fresh runtime, so no case sees another's writes. `call` decodes the token into
// the payload that its operation takes and runs it.
void run_token_cases(const std::vector<ArrayTokenCase>& cases, const std::function<Status(StrategyRuntime&, QStringView)>& call) {
    for (const ArrayTokenCase& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        prepare_arrays(rt);
        // EXPECT, so the cells are still compared when the status is wrong; together they show how
        // far the call got.
        EXPECT_TRUE(ends_as(call(rt, u(c.token)), c.fault)) << c.what;
        expect_array_result(rt, c.result, c.what);
    }
}

// Cells 1 to 250 hold array 1 (cell k = k) but where `in_range` gives a value.
std::function<float(int)> copy_but(int from, int to, std::function<float(int)> in_range) {
    // The range is asked first, so it may reach cells 0 and 251, which the plain copy leaves
    // alone. Everything is captured by value because the function is used after copy_but has
    // returned.
    return [=](int k) {
        if (k >= from && k <= to) return in_range(k);
        return k >= 1 && k <= 250 ? float(k) : kBefore;
    };
}
// The range 1 to 0 is empty, so the empty function passed here is never called; calling it would
// throw std::bad_function_call.
std::function<float(int)> copy_only() { return copy_but(1, 0, {}); }
const std::function<float(int)> kUnwritten = [](int) { return kBefore; };

// ---- arithmetic ----

TEST(ArrayArithmetic, OperatorsOnARangeOverTheCopy) {
    // A token gives the array in two digits, from and to in three each, the operator, then a blank
    // and an operand array or N and a ten-character constant. Unreadable fields and bad array
    // numbers fail before the copy, leaving kUnwritten. Faults met while working through the range
    // come after it: 250 to 252 has already written 251 and 252 to cells 250 and 251 when cell 252
    // fails.
    run_token_cases(
        {
            {"+ array 2", "19301002004+ 02", kFine, copy_but(2, 4, [](int k) { return float(2 * k - 3); })},
            {"- array 2", "19301002004- 02", kFine, copy_but(2, 4, [](int) { return 3.0f; })},
            {"* a constant", "19301001250*N       2.5", kFine, copy_but(1, 250, [](int k) { return 2.5f * float(k); })},
            {"/ array 2, 0 where it holds 0", "19301001005/ 02", kFine,
             copy_but(1, 5, [](int k) { return k == 3 ? 0.0f : float(double(k) / double(k - 3)); })},
            {"/ the constant 0", "19301010020/N         0", kFine, copy_but(10, 20, [](int) { return 0.0f; })},
            {"an unknown operator leaves the copy", "19301002004%N         7", kFine, copy_only()},
            {"the constant 9999901 + 2 is Vc", "19301001003+N   9999903", kFine, copy_but(1, 3, [](int k) { return float(k) + 0.25f; })},
            {"the constant 9999900 is a number", "19301001001+N   9999900", kFine, copy_but(1, 1, [](int) { return 9999901.0f; })},
            {"a cell 901 is Va, halves to even", "19301901004+N         1", kFine, copy_but(2, 4, [](int k) { return float(k + 1); })},
            {"cells 0 and 251 when the range names them", "19301000251+N         1", kFine,
             [](int k) { return k <= 251 ? float(k + 1) : kBefore; }},
            {"from above to: the copy", "19301005003+N         1", kFine, copy_only()},
            {"a range beyond cell 251 fails on reaching it", "19301250252+N         1", kSubscript,
             copy_but(250, 251, [](int k) { return float(k + 1); })},
            {"a result beyond single precision", "19301005005*N   9999905", RunFault::Overflow, copy_only()},
            {"array 11", "19311001005+ 02", kSubscript, kUnwritten},
            {"operand array 11", "19301001005+ 11", kSubscript, kUnwritten},
            {"a constant naming slot 49", "19301001005+N   9999950", kSubscript, kUnwritten},
            {"a cell field that is no number", "19301abc005+N         1", RunFault::TypeMismatch, kUnwritten},
            {"a constant field that is no number", "19301001005+N       abc", RunFault::TypeMismatch, kUnwritten},
            {"no operand array", "19301001005+", RunFault::TypeMismatch, kUnwritten},
        },
        [](StrategyRuntime& rt, QStringView token) { return array_arith(rt, operation_payload(token)); });
}

// ---- range sum ----

TEST(ArrayRangeSum, SumsInSinglePrecisionCellByCell) {
    struct Case {
        const char* what;
        const char* token;
        Outcome expected;
    };
    // The variable start shows the inclusive count: 901 is Va, 2.5 rounds to 2, and cells 2 to 250
    // of ones add up to 249. An empty range is a sum of 0, not a fault.
    const std::vector<Case> cases = {
        {"cells 1 to 250 of ones", "19403001250", num(250)},
        {"cells 0 to 251 of ones", "19403000251", num(252)},
        {"from 5 to 3", "19403005003", num(0)},
        {"from a variable cell: Va 2.5 is 2", "19403901250", num(249)},
        // 2^24 + 1 rounds back to 2^24 at each step; one rounding at the end would give 2^24 + 2.
        {"rounded after each addition", "19404001003", num(16777216.0f)},
        {"a sum beyond single precision", "19405001002", err(RunFault::Overflow)},
        {"a range beyond cell 251", "19403250252", err(kSubscript)},
        {"array 11", "19411001002", err(kSubscript)},
        {"a field that is no number", "19403001xyz", err(RunFault::TypeMismatch)},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        // The sum is handed back as the call's result, so array_result must come through
        // untouched, also when the sum fails.
        scribble(rt);
        rt.variables.numeric[0] = 2.5f;
        rt.variables.strategy_arrays[3].fill(1.0f);
        put(rt, 4, 1, {16777216.0f, 1, 1});
        // Each value fits single precision, but their sum of 6e38 does not, so the overflow can
        // come only from the addition.
        put(rt, 5, 1, {3e38f, 3e38f});
        EXPECT_TRUE(same_outcome(c.expected, array_range_sum(rt, range_payload(u(c.token))), {})) << c.what;
        expect_array_result(rt, kUnwritten, c.what);
    }
}

// ---- shift ----

constexpr float kFill = 0.5f;

// The fill wins over `elsewhere`, so it can be laid over copy_but or kUnwritten without cutting
// the range out of them first.
std::function<float(int)> filled(int from, int to, std::function<float(int)> elsewhere) {
    return [=](int k) { return k >= from && k <= to ? kFill : elsewhere(k); };
}

TEST(ArrayShift, RightAndLeftWithTheFill) {
    // The token holds the array, the direction letter, three digits of distance and a
    // ten-character fill. Right by 3 puts array cell 1 into result cell 4 and fills 1 to 3. The
    // fill runs outward from the near end, upward for R and downward for L, so a distance too
    // large fails only at the first cell outside: 352 fills 1 to 351 before the fault, and left by
    // 252 fills 250 down to 0.
    run_token_cases(
        {
            {"right by 3", "19501R003       0.5", kFine, filled(1, 3, copy_but(4, 250, [](int k) { return float(k - 3); }))},
            {"left by 3", "19501L003       0.5", kFine, filled(248, 250, copy_but(1, 247, [](int k) { return float(k + 3); }))},
            {"any letter but R shifts left", "19501r003       0.5", kFine,
             filled(248, 250, copy_but(1, 247, [](int k) { return float(k + 3); }))},
            {"right by 0 copies", "19501R000       0.5", kFine, copy_only()},
            {"left by 0 copies", "19501L000       0.5", kFine, copy_only()},
            {"right by 250 fills", "19501R250       0.5", kFine, filled(1, 250, kUnwritten)},
            {"left by 250 fills", "19501L250       0.5", kFine, filled(1, 250, kUnwritten)},
            {"right by 251 fills cell 251 too", "19501R251       0.5", kFine, filled(1, 251, kUnwritten)},
            {"left by 251 fills cell 0 too", "19501L251       0.5", kFine, filled(0, 250, kUnwritten)},
            {"right by 351 fills up to the last result cell", "19501R351       0.5", kFine, filled(1, 351, kUnwritten)},
            {"right by 352 fails past cell 351", "19501R352       0.5", kSubscript, filled(1, 351, kUnwritten)},
            {"left by 252 fails below cell 0", "19501L252       0.5", kSubscript, filled(0, 250, kUnwritten)},
            {"a distance 901 is Va, halves to even", "19501R901       0.5", kFine,
             filled(1, 2, copy_but(3, 250, [](int k) { return float(k - 2); }))},
            {"a fill 9999903 is Vc", "19501R001   9999903", kFine,
             [](int k) { return k == 1 ? 0.25f : k >= 2 && k <= 250 ? float(k - 1) : kBefore; }},
            // Vb -2: right by -2 writes cells 248 down to 0, then cell -1.
            {"right by a negative distance fails below cell 0", "19501R902       0.5", kSubscript,
             [](int k) { return k <= 248 ? float(k + 2) : kBefore; }},
            {"array 11", "19511R003       0.5", kSubscript, kUnwritten},
            {"a fill that is no number", "19501R003", RunFault::TypeMismatch, kUnwritten},
        },
        [](StrategyRuntime& rt, QStringView token) { return shift_array(rt, shift_payload(token)); });
}

// ---- position in range ----

TEST(ArrayRank, PercentWithTwoDecimalsCutDown) {
    struct Case {
        const char* what;
        int first_cell;  // where `values` go in array 6
        std::vector<float> values;
        const char* token;
        std::optional<RunFault> fault;
        // Cells not listed must keep kBefore: unlike arithmetic and fill, this operation does not
        // copy the array around its range.
        std::map<int, float> written;
    };
    // Each value is placed between the smallest and the largest of the range: for 10, 20, 40 the
    // middle one is (20 - 10) / (40 - 10), 33.33 percent. 66.666 becomes 66.66, so the decimals
    // are cut, not rounded. The extremes are needed before the first write, which is why a range
    // running past cell 251 leaves nothing behind. From 5 to 3 succeeds, while 300 to 3 fails
    // because cell 300 is read even for an empty range.
    const std::vector<Case> cases = {
        {"10, 15, 20", 1, {10, 15, 20}, "19606001003", kFine, {{1, 0}, {2, 50}, {3, 100}}},
        {"10, 20, 40", 1, {10, 20, 40}, "19606001003", kFine, {{1, 0}, {2, 33.33f}, {3, 100}}},
        {"10, 20, 15", 1, {10, 20, 15}, "19606001003", kFine, {{1, 0}, {2, 100}, {3, 50}}},
        {"two thirds is cut to 66.66", 1, {10, 30, 40}, "19606001003", kFine, {{1, 0}, {2, 66.66f}, {3, 100}}},
        {"below zero", 1, {-5, 5, 0}, "19606001003", kFine, {{1, 0}, {2, 100}, {3, 50}}},
        {"a range from cell 4 writes only its cells", 4, {10, 15, 20}, "19606004006", kFine, {{4, 0}, {5, 50}, {6, 100}}},
        {"a range ending at 251 writes cell 251", 249, {1, 2, 3}, "19606249251", kFine, {{249, 0}, {250, 50}, {251, 100}}},
        {"from above to writes nothing", 1, {1, 2, 3, 4, 5}, "19606005003", kFine, {}},
        {"equal cells divide 0 by 0", 1, {7, 7, 7}, "19606001003", RunFault::DivisionByZero, {}},
        {"an empty range still reads its first cell", 1, {1}, "19606300003", kSubscript, {}},
        {"a range beyond cell 251", 250, {1, 2}, "19606250252", kSubscript, {}},
        {"array 11", 1, {1}, "19611001003", kSubscript, {}},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        scribble(rt);
        put(rt, 6, c.first_cell, c.values);
        EXPECT_TRUE(ends_as(array_rank(rt, range_payload(u(c.token))), c.fault)) << c.what;
        expect_array_result(rt, cells(c.written), c.what);
    }
}

// ---- fill ----

TEST(ArrayFill, TheRangeTakesTheValueTheRestTheArray) {
    // The range is clipped to the copied cells: 0 to 251 fills only 1 to 250, whereas the same
    // range in arithmetic writes cells 0 and 251 as well. Both faults here are found before the
    // copy, so array_result stays as it was.
    run_token_cases(
        {
            {"cells 2 to 4", "19701002004       9.5", kFine, copy_but(2, 4, [](int) { return 9.5f; })},
            {"from 5 to 3 copies the array", "19701005003       9.5", kFine, copy_only()},
            {"cells 0 and 251 are never written", "19701000251       9.5", kFine, copy_but(1, 250, [](int) { return 9.5f; })},
            {"a cell 901 is Va, halves to even", "19701901003       9.5", kFine, copy_but(2, 3, [](int) { return 9.5f; })},
            {"a value 9999903 is Vc", "19701002004   9999903", kFine, copy_but(2, 4, [](int) { return 0.25f; })},
            {"array 11", "19711002004       9.5", kSubscript, kUnwritten},
            {"a value that is no number", "19701002004       abc", RunFault::TypeMismatch, kUnwritten},
        },
        [](StrategyRuntime& rt, QStringView token) { return fill_array(rt, range_value_payload(token)); });
}

// ---- through the evaluator ----

using DirectCall = std::function<Result<float>(StrategyRuntime&)>;

// Gives operations that return only a Status the shape of an evaluator result: 0 on success, the
// same failure otherwise. Both sides can then go through same_outcome.
Result<float> zero_on_success(const Status& s) {
    if (!s) return s.failure();
    return 0.0f;
}

// In the sort's token the cells come before the array: 19290190403D00 sorts array 3 from cell 901
// to 904, that is Va (2.5, so 2) to Vd (6), descending and without cell numbers. The other tokens
// name the array first.
struct EvaluatedCase {
    const char* token;
    // Null where the outcome alone is checked, as in the fault cases; the stores are not compared
    // then.
    DirectCall direct;
    Outcome expected;
};

// The evaluator reads the sort's fields itself; the others get the token's payload as it decodes it.
const std::vector<EvaluatedCase> kEvaluatedCases = {
    {"19200320003A04", [](StrategyRuntime& rt) { return zero_on_success(sort_array(rt, 3, 3, 200, u'A', 4)); }, num(0)},
    {"19200320003D", [](StrategyRuntime& rt) { return zero_on_success(sort_array(rt, 3, 3, 200, u'D', 0)); }, num(0)},
    {"19290190403D00", [](StrategyRuntime& rt) { return zero_on_success(sort_array(rt, 3, 2, 6, u'D', 0)); }, num(0)},
    {"19200125103A  ", [](StrategyRuntime& rt) { return zero_on_success(sort_array(rt, 3, 1, 251, u'A', 0)); }, num(0)},
    {"19200100511A", nullptr, err(kSubscript)},
    {"19200100501A11", nullptr, err(kSubscript)},
    {"192a0100501A", nullptr, err(RunFault::TypeMismatch)},
    {"19301002004+ 02", [](StrategyRuntime& rt) { return zero_on_success(array_arith(rt, operation_payload(u("19301002004+ 02")))); }, num(0)},
    {"19401001005", [](StrategyRuntime& rt) { return array_range_sum(rt, range_payload(u("19401001005"))); }, num(15)},
    {"19402001005", nullptr, num(0)},  // -2 - 1 + 0 + 1 + 2
    {"19411001005", nullptr, err(kSubscript)},
    {"19501R003   9999902", [](StrategyRuntime& rt) { return zero_on_success(shift_array(rt, shift_payload(u("19501R003   9999902")))); }, num(0)},
    {"19601001005", [](StrategyRuntime& rt) { return zero_on_success(array_rank(rt, range_payload(u("19601001005")))); }, num(0)},
    {"19601005005", nullptr, err(RunFault::DivisionByZero)},
    {"19701002004       9.5", [](StrategyRuntime& rt) { return zero_on_success(fill_array(rt, range_value_payload(u("19701002004       9.5")))); }, num(0)},
};

TEST(ArrayBasicEvaluated, TokensGiveTheDirectCallsInBothRuntimes) {
    for (const EvaluatedCase& c : kEvaluatedCases) {
        for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
            // Two runtimes of the same kind, prepared alike, so a difference afterwards can come
            // only from how the call was reached.
            StrategyRuntime direct(kind), evaluated(kind);
            prepare_arrays(direct);
            prepare_arrays(evaluated);
            const Result<float> got = evaluate_operand(evaluated, u(c.token));
            EXPECT_TRUE(same_outcome(c.expected, got, {})) << c.token;
            if (!c.direct) continue;
            EXPECT_TRUE(same_outcome(c.expected, c.direct(direct), {})) << c.token;
            // The return value is 0 for nearly all these operations and says little, so the stores
            // are compared whole. The strategy arrays belong to that, since a sort may write its
            // cell numbers into one of them.
            EXPECT_EQ(evaluated.array_result, direct.array_result) << c.token;
            EXPECT_EQ(evaluated.array_cell_index, direct.array_cell_index) << c.token;
            EXPECT_EQ(evaluated.variables.strategy_arrays, direct.variables.strategy_arrays) << c.token;
        }
    }
}

// The sort's token in one case of its own: what lands where, not only that it matches a call.
TEST(ArrayBasicEvaluated, SortTokenReportsCellNumbers) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        StrategyRuntime rt(kind);
        scribble(rt);
        put(rt, 3, 5, {4, 1, 3, 2});
        ASSERT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("19200500803A07")), {}));
        // Cells 5 to 8 keep the sorted run 1, 2, 3, 4 and cells 1 to 4 hold its copy, so the
        // expected value repeats every four cells: cell 6 gives 5 % 4 + 1 = 2.
        for (int k = 1; k <= 8; ++k) EXPECT_EQ(rt.array_result[size_t(k)], float((k - 1) % 4 + 1)) << k;
        // The cell numbers stay at the range's own cells in array 7: 1 came from cell 6, 2 from
        // cell 8, 3 from cell 7 and 4 from cell 5.
        for (int k = 5; k <= 8; ++k)
            EXPECT_EQ(rt.variables.strategy_arrays[7][size_t(k)], (std::vector<float>{6, 8, 7, 5}[size_t(k - 5)])) << k;
    }
}

}  // namespace
}  // namespace kavo::testing
