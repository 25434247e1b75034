// The divergence table of two arrays in both runtimes, the turning points of one array and the
// consolidation boxes of a five-minute window, on hand-made arrays and bars, called directly
// and through their tokens.

#include "array_payloads.h"
#include "eval_fixture.h"
#include "indicator_window.h"
#include "strategy/eval/array_patterns.h"
#include "strategy/eval/value_functions.h"
#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kavo::testing {
namespace {

// Differs from the -1 of a reset cell and from the values 7, 8 and 9 that the divergence tokens
// ask for. It is a whole number, so the 16-bit index store can carry the same mark.
constexpr float kOldCell = 77;  // what a cell held before the call

// Whole numbers zero-padded to their widths, as the token's fields hold them.
QString digits(std::initializer_list<std::pair<int, int>> fields) {
    QString out;
    for (const auto& [value, width] : fields) {
        char buf[16];
        // The width counts the minus sign: -1 in two characters is "-1" and -10 in four is "-010".
        // A number too wide for its field is not cut and would shift the fields after it.
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        out += QLatin1String(buf);
    }
    return out;
}

QString divergence_token(int x, int y, int from, int to, int c, int d, int e, int f) {
    // The arrays start at index 3 and 5, the range at 7 and 11, the three values at 15, 19 and 23
    // and f at 27. Tests below cut or replace text at 15, 19 and 27, so a changed width has to be
    // followed there.
    return QStringLiteral("199") + digits({{x, 2}, {y, 2}, {from, 4}, {to, 4}, {c, 4}, {d, 4}, {e, 4}, {f, 4}});
}
QString turning_token(int source, int index, int from, int to, int w) {
    return QStringLiteral("200") + digits({{source, 2}, {index, 2}, {from, 3}, {to, 3}, {w, 3}});
}
QString box_token(char letter, int d, int w, int h) {
    return QStringLiteral("2020") + QChar(letter) + digits({{d, 3}, {w, 3}, {h, 3}});
}

// The box as the evaluator holds it, decoded from its token.
kavo::payload::ConsolidationFields box_of(const QString& token) {
    // Decoding does not judge the numbers: a height of "abc" still decodes here and is met later
    // by consolidation_box. A token that does not decode fails the test, which then goes on with
    // empty fields.
    const kavo::Result<kavo::payload::ConsolidationFields> box = kavo::payload::decode_consolidation_fields(token);
    EXPECT_TRUE(box.ok()) << token.toStdString();
    return box ? *box : kavo::payload::ConsolidationFields{};
}

StrategyArray& array_of(StrategyRuntime& rt, int a) { return rt.variables.strategy_arrays[size_t(a)]; }

void mark_stores(StrategyRuntime& rt) {
    rt.array_result.fill(kOldCell);
    rt.array_cell_index.fill(int16_t(kOldCell));
}

using CellValues = std::map<int, float>;

void set_cells(StrategyArray& a, const CellValues& cells) {
    a.fill(0);
    for (const auto& [cell, v] : cells) a[size_t(cell)] = v;
}

// ---- divergence table ----

constexpr int kX = 1, kY = 2;
constexpr float kTop = 7, kBottom = 8, kNone = 9;

// Cell k is judged against an older peak or trough of Y. With f = 4, cell 20 looks at cell 12:
// Y(12) = 10 is the highest within 4 cells, X(20) = 2 is above X(12) = 0 and Y(20) = 0 is below
// the peak. X went up without Y, which makes cell 20 a top.
struct DivergenceCase {
    const char* what;
    CellValues x, y;  // every other cell 0
    int from, to, f;
    CellValues expected;  // cells of c or d; every other cell 1 to 250 holds e
    // The call resets cells 1 to 250 to e, so this matters for the cells outside them. Cell 251 is
    // decided if it happens to hold e, which is why one case starts from 9 and its twin from 77.
    float before = kOldCell;  // what array_result held before the call
};

// The table of cells 1 to 251: e or what the case expects, cell 251 keeps what it held unless
// the case names it; cells 0 and 252 on are never written.
void expect_table(const StrategyRuntime& rt, const CellValues& expected, float before, const char* what) {
    for (int k = 0; k <= kArrayResultLast; ++k) {
        const auto it = expected.find(k);
        const float want = it != expected.end() ? it->second : (k >= 1 && k <= 250 ? kNone : before);
        ASSERT_EQ(rt.array_result[size_t(k)], want) << what << ", cell " << k;
    }
}

// Peak of Y at cell 12 for cell 20 with f = 4 unless a case says otherwise.
const std::vector<DivergenceCase> kMainCases = {
    {"top: Y peaks at k - 8, X rises at k above X there, Y below the peak", {{19, 1}, {20, 2}}, {{12, 10}}, 20, 20, 4, {{20, kTop}}},
    {"X falls at k: no top, and the troughs have X below X(k)", {{19, 3}, {20, 2}}, {{12, 10}}, 20, 20, 4, {}},
    {"X falls at k: a trough with X above X(k) and Y below Y(k) is a bottom", {{19, 3}, {20, 2}, {14, 5}}, {{12, 10}, {20, 1}}, 20, 20, 4, {{20, kBottom}}},
    {"a higher Y within f of the peak spoils it", {{19, 1}, {20, 2}, {8, 5}}, {{12, 10}, {8, 11}}, 20, 20, 4, {}},
    {"a higher Y more than f away does not", {{19, 1}, {20, 2}, {8, 5}}, {{12, 10}, {17, 11}}, 20, 20, 4, {{20, kTop}}},
    {"f = 0: the reference cell is k itself", {{19, 1}, {20, 2}}, {{12, 10}}, 20, 20, 0, {}},
    {"f < 0: no reference cell", {{19, 1}, {20, 2}}, {{12, 10}}, 20, 20, -4, {}},
    {"from > to: no cell is scanned", {{19, 1}, {20, 2}}, {{12, 10}}, 30, 10, 4, {}},
    {"the nearer trough decides before the older peak", {{29, 1}, {30, 1}, {26, 2}}, {{24, 10}, {26, -5}}, 30, 30, 2, {{30, kBottom}}},
    {"the older peak when the trough fails on X", {{29, 1}, {30, 1}}, {{24, 10}, {26, -5}}, 30, 30, 2, {{30, kTop}}},
    {"cell 12 with f = 5 reaches down to cell 1", {{12, 1}}, {{1, 10}}, 12, 12, 5, {{12, kTop}}},
    {"cell 251, not reset, is decided when it holds e", {{251, 1}}, {{243, 10}}, 251, 251, 4, {{251, kTop}}, kNone},
    {"cell 251 holding another value keeps it", {{251, 1}}, {{243, 10}}, 251, 251, 4, {}},
};

// For k = 30 and f = 2 the trough at 26 is tried first: X(26) = 2 above X(30) = 1 and Y(26) = -5
// below Y(30) = 0 make a bottom. Without that X the trough fails, and the peak at 24 makes a top
// although X(29) equals X(30), so an unchanged X does not count as falling.
TEST(ArrayDivergence, PeaksAndTroughsWithinFDecideEachCell) {
    for (const DivergenceCase& c : kMainCases) {
        StrategyRuntime rt(RuntimeKind::Main);
        set_cells(array_of(rt, kX), c.x);
        set_cells(array_of(rt, kY), c.y);
        rt.array_result.fill(c.before);
        const Status s = array_divergence(rt, pair_payload(divergence_token(kX, kY, c.from, c.to, int(kTop), int(kBottom), int(kNone), c.f)));
        ASSERT_TRUE(s.ok()) << c.what << ": " << s.error().toStdString();
        expect_table(rt, c.expected, c.before, c.what);
    }
}

TEST(ArrayDivergence, WholeRangeFromCellOneDoesNotFail) {
    // The reach of 3f below the first cell is cut at cell 1, not refused.
    StrategyRuntime rt(RuntimeKind::Main);
    set_cells(array_of(rt, kX), {{12, 1}});
    set_cells(array_of(rt, kY), {{1, 10}});
    // At cell 12 with f = 5 the reach would go down to 12 - 15 = -3. It is cut at cell 1, where
    // the peak lies, so the cell gets the same answer as when it is scanned alone.
    ASSERT_TRUE(array_divergence(rt, pair_payload(divergence_token(kX, kY, 1, 250, 7, 8, 9, 5))).ok());
    EXPECT_EQ(rt.array_result[12], kTop);
    EXPECT_EQ(rt.array_result[1], kNone);
}

struct BacktestCase {
    const char* what;
    CellValues x, y;
    // The back-test takes the two range fields as the nearest and farthest distance to look back,
    // not as the cells to scan; the cells it decides start at 5 whatever the fields hold.
    int near, far;  // the look-backs in the range fields
    CellValues expected;
    // Set where the same arrays also decide other cells and the case is about one of them. 0 means
    // that the whole table is checked.
    int only = 0;  // check this cell alone
};

// With distances 2 to 10, cell 50 is decided by cell 47: X rose from 0 to 1 while Y fell from 1 to
// 0, a top. From distance 4 on it is decided by cell 45, which held X 2 and Y -1: X fell while Y
// rose, a bottom.
const std::vector<BacktestCase> kBacktestCases = {
    {"bottom: X(k - A) above X(k), Y there below Y(k)", {{40, 5}}, {{80, 1}}, 40, 40, {{80, kBottom}}},
    {"cells 1 to 4 are never decided", {{4, 1}}, {{2, 1}}, 1, 3, {}},
    {"cell 5 is", {{5, 1}}, {{3, 1}}, 1, 3, {{5, kTop}}},
    {"the look-back stops at cell 1", {{5, 1}}, {{1, 1}}, 1, 100, {{5, kTop}}},
    {"the nearest look-back decides: a top", {{49, 1}, {50, 1}, {45, 2}}, {{47, 1}, {45, -1}}, 2, 10, {{50, kTop}}, 50},
    {"the nearest look-back decides: a bottom", {{49, 1}, {50, 1}, {45, 2}}, {{47, 1}, {45, -1}}, 4, 10, {{50, kBottom}}, 50},
};

TEST(ArrayDivergence, BacktestReadsLookBacksAndTestsNoPeak) {
    for (const BacktestCase& c : kBacktestCases) {
        StrategyRuntime rt(RuntimeKind::Backtest);
        set_cells(array_of(rt, kX), c.x);
        set_cells(array_of(rt, kY), c.y);
        mark_stores(rt);
        // The reach field is not read there: it may hold anything.
        const QString token = divergence_token(kX, kY, c.near, c.far, 7, 8, 9, 0).left(27) + QStringLiteral("abcd");
        const Status s = array_divergence(rt, pair_payload(token));
        ASSERT_TRUE(s.ok()) << c.what << ": " << s.error().toStdString();
        if (c.only) {
            EXPECT_EQ(rt.array_result[size_t(c.only)], c.expected.at(c.only)) << c.what;
            continue;
        }
        expect_table(rt, c.expected, kOldCell, c.what);
    }
}

TEST(ArrayDivergence, SameTokenMarksOtherCellsInEachRuntime) {
    // Main: Y peaks at 36 for cell 40 (f = 2); back-test: cell 80 looks back 40 cells to X(40).
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        StrategyRuntime rt(kind);
        set_cells(array_of(rt, kX), {{40, 5}});
        set_cells(array_of(rt, kY), {{36, 3}, {80, 1}});
        // 40.4 rounds to 40, so 0901 and the 0040 after it name a single cell for the main runtime
        // and a single distance for the back-test.
        rt.variables.numeric[0] = 40.4f;  // Va, the first field
        mark_stores(rt);
        const Result<float> got = evaluate_operand(rt, u("1990102090100400007000800090002"));
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, 0.0f);
        // In the main runtime X(40) = 5 is above X(36) and Y(40) below Y(36), a top. In the
        // back-test X(40) is above X(80) and Y(40) = 0 below Y(80) = 1, a bottom. Cell 76 meets
        // the 3 at cell 36 there, but X is 0 at both, so it stays at e.
        expect_table(rt, kind == RuntimeKind::Main ? CellValues{{40, kTop}} : CellValues{{80, kBottom}}, kOldCell,
                     kind == RuntimeKind::Main ? "main" : "back-test");
    }
}

struct FaultCase {
    const char* what;
    RuntimeKind kind;
    QString token;
    RunFault fault;
};

TEST(ArrayDivergence, Faults) {
    const QString good = divergence_token(kX, kY, 1, 250, 7, 8, 9, 2);
    // Field 932 is slot 31 counted from 0, one past the last. A distance of -10 turns the
    // look-back into a look ahead, so a cell near the end asks for one beyond 251.
    const std::vector<FaultCase> cases = {
        {"array 11", RuntimeKind::Main, divergence_token(11, kY, 1, 250, 7, 8, 9, 2), RunFault::Subscript},
        {"Y array 11", RuntimeKind::Backtest, divergence_token(kX, 11, 1, 250, 7, 8, 9, 2), RunFault::Subscript},
        {"a negative array", RuntimeKind::Main, divergence_token(-1, kY, 1, 250, 7, 8, 9, 2), RunFault::Subscript},
        {"a variable slot above 30", RuntimeKind::Main, divergence_token(kX, kY, 1, 250, 7, 8, 9, 932), RunFault::Subscript},
        {"a range from cell 0", RuntimeKind::Main, divergence_token(kX, kY, 0, 250, 7, 8, 9, 2), RunFault::Subscript},
        {"a range to cell 252", RuntimeKind::Main, divergence_token(kX, kY, 1, 252, 7, 8, 9, 2), RunFault::Subscript},
        {"a value that is no number", RuntimeKind::Main, good.left(15) + QStringLiteral("  x ") + good.mid(19), RunFault::TypeMismatch},
        {"no reach field", RuntimeKind::Main, good.left(27), RunFault::TypeMismatch},
        {"3f beyond 16 bits", RuntimeKind::Main, divergence_token(kX, kY, 1, 250, 7, 8, 9, 901), RunFault::Overflow},
        {"a look-back beyond cell 251", RuntimeKind::Backtest, divergence_token(kX, kY, -10, 20, 7, 8, 9, 0), RunFault::Subscript},
    };
    for (const FaultCase& c : cases) {
        StrategyRuntime rt(c.kind);
        // 20000 itself fits 16 bits but three times that, 60000, does not, so the overflow comes
        // from 3f and not from reading the variable.
        rt.variables.numeric[0] = 20000;  // Va
        const Status s = array_divergence(rt, pair_payload(c.token));
        ASSERT_FALSE(s.ok()) << c.what;
        EXPECT_EQ(s.kind(), c.fault) << c.what << ": " << s.error().toStdString();
    }
    // The back-test window reads no reach field, so a token without one runs there.
    StrategyRuntime backtest(RuntimeKind::Backtest);
    EXPECT_TRUE(array_divergence(backtest, pair_payload(good.left(27))).ok());
}

// ---- turning points ----

constexpr int kSource = 1, kIndex = 3;

struct TurningCase {
    const char* what;
    std::function<float(int)> value;  // cell 0 to 251
    int from, to, w;
    std::vector<int> lows, highs;  // cells, newest first
};

std::vector<int> descending(int first, int last, int step = 1) {
    std::vector<int> out;
    for (int i = first; i >= last; i -= step) out.push_back(i);
    return out;
}

// The tested cells run from from + w up to to - 1. A tie with an older cell rules a point out, a
// tie with a newer one does not: of the 3s at cells 11 and 12 the older is the low, and the 10s
// that follow have their high at 14. Lows end at 100 but highs go on: 250 of them fill table cells
// 101 to 350.
const std::vector<TurningCase> kTurningCases = {
    {"flat bottom 5, 3, 3, 6: the older 3 is the low",
     [](int k) { return k >= 10 && k <= 13 ? std::array<float, 4>{5, 3, 3, 6}[size_t(k - 10)] : 10.0f; }, 2, 20, 1, {11}, {14}},
    {"flat top 5, 7, 7, 4: the older 7 is the high",
     [](int k) { return k >= 10 && k <= 13 ? std::array<float, 4>{5, 7, 7, 4}[size_t(k - 10)] : 0.0f; }, 2, 20, 1, {14}, {11}},
    {"to = 250: cell 250 is neither tested nor inside a window",
     [](int k) { return k == 250 ? 0.0f : k == 249 ? 1.0f : 10.0f; }, 240, 250, 3, {249}, {}},
    {"to = 251: cell 250 is tested against older cells only",
     [](int k) { return k == 250 ? 0.0f : k == 249 ? 1.0f : 10.0f; }, 240, 251, 3, {250, 249}, {}},
    {"to = 252: the window of cell 251 ends at 249, so it is empty",
     [](int k) { return k == 251 ? 5.0f : k == 250 ? 0.0f : k == 249 ? 1.0f : 10.0f; }, 240, 252, 1, {251, 250, 249}, {251}},
    {"w = 0: every tested cell is both, the newest 100 lows and every high",
     [](int k) { return float(k); }, 1, 251, 0, descending(250, 151), descending(250, 1)},
    {"more than 100 lows: the newest 100, and every high",
     [](int k) { return k % 2 ? 0.0f : 1.0f; }, 1, 250, 1, descending(249, 51, 2), descending(248, 2, 2)},
    {"from + w beyond to - 1: nothing is tested", [](int k) { return float(k % 3); }, 10, 15, 5, {}, {}},
    {"w < 0: empty windows, down to cell from + w", [](int k) { return float(k % 3); }, 5, 8, -2, {7, 6, 5, 4, 3}, {7, 6, 5, 4, 3}},
};

TEST(ArrayTurningPoints, LowsThenHighsNewestFirstWithTheirCells) {
    for (const TurningCase& c : kTurningCases) {
        StrategyRuntime rt(RuntimeKind::Main);
        StrategyArray& a = array_of(rt, kSource);
        for (int k = 0; k <= kArrayCellLast; ++k) a[size_t(k)] = c.value(k);
        mark_stores(rt);
        array_of(rt, kIndex).fill(kOldCell);
        const Status s = array_turning_points(rt, points_payload(turning_token(kSource, kIndex, c.from, c.to, c.w)));
        ASSERT_TRUE(s.ok()) << c.what << ": " << s.error().toStdString();

        std::vector<int> want(kArrayResultLast + 1, -2);  // -2: untouched
        for (int k = 1; k <= 250; ++k) want[size_t(k)] = -1;
        for (size_t n = 0; n < c.lows.size() && n < 100; ++n) want[1 + n] = c.lows[n];
        // There is no limit as for the lows: the 151st high lands in cell 251, past the part of
        // the table that is reset.
        for (size_t n = 0; n < c.highs.size(); ++n) want[101 + n] = c.highs[n];
        for (int k = 0; k <= kArrayResultLast; ++k) {
            const int cell = want[size_t(k)];
            const float value = cell == -2 ? kOldCell : cell == -1 ? -1.0f : c.value(cell);
            const int16_t index = int16_t(cell == -2 ? int(kOldCell) : cell);
            ASSERT_EQ(rt.array_result[size_t(k)], value) << c.what << ", cell " << k;
            ASSERT_EQ(rt.array_cell_index[size_t(k)], index) << c.what << ", cell " << k;
            if (k <= kArrayCellLast) {
                // The index array gets the indexes of cells 1 to 250 and keeps its cells 0 and
                // 251, so it misses the highs after the 150th.
                ASSERT_EQ(array_of(rt, kIndex)[size_t(k)], k >= 1 && k <= 250 ? float(index) : kOldCell) << c.what << ", cell " << k;
            }
        }
    }
}

TEST(ArrayTurningPoints, NoIndexArrayWritesNoArray) {
    StrategyRuntime rt(RuntimeKind::Main);
    for (int k = 0; k <= kArrayCellLast; ++k) array_of(rt, kSource)[size_t(k)] = float(k % 2);
    for (int a = 0; a <= kStrategyArrays; ++a)
        if (a != kSource) array_of(rt, a).fill(kOldCell);
    // An index field of 00 means no array rather than array 0, which exists and is checked with
    // the others.
    ASSERT_TRUE(array_turning_points(rt, points_payload(turning_token(kSource, 0, 1, 250, 1))).ok());
    EXPECT_EQ(rt.array_cell_index[1], 248);  // cell 249 holds 1: the newest low is 248
    for (int a = 0; a <= kStrategyArrays; ++a)
        if (a != kSource) {
            EXPECT_EQ(array_of(rt, a)[100], kOldCell) << a;
        }
}

TEST(ArrayTurningPoints, HighsPastCell351FailAfterFillingIt) {
    StrategyRuntime rt(RuntimeKind::Main);
    for (int k = 0; k <= kArrayCellLast; ++k) array_of(rt, kSource)[size_t(k)] = float(k);
    // Cells 251 down to 0 are all highs with w = 0: the 252nd has no cell.
    const Status s = array_turning_points(rt, points_payload(turning_token(kSource, 0, 0, 252, 0)));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.kind(), RunFault::Subscript);
    EXPECT_EQ(rt.array_result[101], 251.0f);
    // The newest high, cell 251, goes to place 101 and each older one a place further, so the
    // 251st high is cell 1 in place 351. Cell 0 would need place 352; the call fails there, and
    // what was written stays.
    EXPECT_EQ(rt.array_result[351], 1.0f);
    EXPECT_EQ(rt.array_cell_index[351], 1);
}

TEST(ArrayTurningPoints, Faults) {
    // The oldest tested cell is from + w, so 0 with a reach of -1 asks for cell -1. The faulty
    // reach is put in at index 13, where the field w begins.
    const std::vector<FaultCase> cases = {
        {"source array 11", RuntimeKind::Main, turning_token(11, 0, 1, 250, 1), RunFault::Subscript},
        {"index array 11", RuntimeKind::Backtest, turning_token(kSource, 11, 1, 250, 1), RunFault::Subscript},
        {"a variable slot above 30", RuntimeKind::Main, turning_token(kSource, 0, 932, 250, 1), RunFault::Subscript},
        {"from + w below 0", RuntimeKind::Main, turning_token(kSource, 0, 0, 250, -1), RunFault::Subscript},
        {"to above 252", RuntimeKind::Backtest, turning_token(kSource, 0, 1, 253, 1), RunFault::Subscript},
        {"a reach that is no number", RuntimeKind::Main, turning_token(kSource, 0, 1, 250, 1).left(13) + QStringLiteral(" x "), RunFault::TypeMismatch},
        {"no index array field", RuntimeKind::Main, QStringLiteral("20001"), RunFault::TypeMismatch},
    };
    for (const FaultCase& c : cases) {
        StrategyRuntime rt(c.kind);
        const Status s = array_turning_points(rt, points_payload(c.token));
        ASSERT_FALSE(s.ok()) << c.what;
        EXPECT_EQ(s.kind(), c.fault) << c.what << ": " << s.error().toStdString();
    }
}

TEST(ArrayTurningPoints, TokenAnswersZeroAlikeInBothRuntimes) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        StrategyRuntime rt(kind);
        StrategyArray& a = array_of(rt, kSource);
        a.fill(10);
        a[8] = 4;
        a[15] = 12;
        // The reach matters to the answer: with w = 1 cell 9 would be a high as well, since it has
        // the 4 before it and an equal 10 after it.
        rt.variables.numeric[1] = 2.5f;  // Vb: w 2, halves to even
        // The fields are source 01, index array 03, the range 002 to 020 and w from variable 902,
        // so cells 4 to 19 are tested.
        const Result<float> got = evaluate_operand(rt, u("2000103002020902"));
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, 0.0f);
        EXPECT_EQ(rt.array_result[1], 4.0f);
        EXPECT_EQ(rt.array_cell_index[1], 8);
        EXPECT_EQ(rt.array_result[2], -1.0f);
        EXPECT_EQ(rt.array_result[101], 12.0f);
        EXPECT_EQ(rt.array_cell_index[101], 15);
        EXPECT_EQ(rt.array_result[102], -1.0f);
        EXPECT_EQ(array_of(rt, kIndex)[1], 8.0f);
        EXPECT_EQ(array_of(rt, kIndex)[101], 15.0f);
    }
}

// ---- consolidation boxes ----

// 250 bars of the five-minute window, all open = close = high = low = level; bar p is at
// position p.
std::vector<Bar> flat_bars(float level) { return std::vector<Bar>(kBars, Bar{level, level, level, 0, 0, level}); }
Bar& bar_at_position(std::vector<Bar>& bars, int p) { return bars[size_t(p - 1)]; }

void set_minute_bars(StrategyRuntime& rt, const std::vector<Bar>& bars) {
    auto& rows = rt.windows.minute_bars[0];
    rows.clear();
    for (const Bar& b : bars) {
        std::array<float, kMinutePlanes> row{};
        row[1] = b.open;
        row[2] = b.high;
        row[3] = b.low;
        row[4] = b.close;
        rows.push_back(row);
    }
    rt.windows.minute[0] = WindowView::of_rows(rows, int(rows.size()));
}

struct Record {
    // Record n fills cells 4n - 3 to 4n: record 1 is cells 1 to 4, and record 26 begins at cell
    // 101.
    int number;
    std::array<float, 4> cells;  // bars back, length, top, bottom
};

// Records first, first + 1, ... of boxes `back`, `back` + 1, ... bars back.
std::vector<Record> run_of(int first, int count, int back, float length, float top, float bottom) {
    std::vector<Record> out;
    for (int n = 0; n < count; ++n) out.push_back({first + n, {float(back + n), length, top, bottom}});
    return out;
}
std::vector<Record> operator+(std::vector<Record> a, const std::vector<Record>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Cells 1 to 250 hold -1 where no record lies; cells of records past 250 hold their values,
// every other cell what it held.
void expect_records(const StrategyRuntime& rt, const std::vector<Record>& records, const char* what) {
    std::vector<float> want(kArrayResultLast + 1, kOldCell);
    for (int k = 1; k <= 250; ++k) want[size_t(k)] = -1;
    // Record 88 covers cells 349 to 352 and the table ends at 351, so the bottom of that box is
    // dropped from what is expected.
    for (const Record& r : records)
        for (int j = 0; j < 4; ++j)
            if (4 * r.number - 3 + j <= kArrayResultLast) want[size_t(4 * r.number - 3 + j)] = r.cells[size_t(j)];
    for (int k = 0; k <= kArrayResultLast; ++k) ASSERT_EQ(rt.array_result[size_t(k)], want[size_t(k)]) << what << ", cell " << k;
}

struct BoxCase {
    const char* what;
    std::function<void(std::vector<Bar>&)> shape;  // of flat bars at 100
    // The end of the box moves back from the newest bar by 0 to d bars; w is the least length and
    // h the greatest height.
    int d, w, h;
    std::vector<Record> records;
};

void five_bar_box(std::vector<Bar>& bars) {
    for (Bar& b : bars) b = Bar{200, 200, 200, 0, 0, 200};
    // Opens and closes alternate between 100 and 102 while highs and lows reach 103 and 99. The
    // expected top and bottom are 102 and 100, so the bodies make the box. Its height of 2 equals
    // h and is still allowed, and bar 245 at 200 ends it after five bars.
    for (int p = 246; p <= 250; ++p) bar_at_position(bars, p) = Bar{p % 2 ? 102.0f : 100.0f, 103, 99, 0, 0, p % 2 ? 100.0f : 102.0f};
}

void all_zero(std::vector<Bar>& bars) { bars = flat_bars(0); }

// Records from 1 on are boxes with an unbroken bottom, those from 26 on boxes with an unbroken
// top. With all bars at 0 and w = 200 a box spans 216 bars: the one ending 35 bars back, at
// position 215, starts at position 0, and the next would start at -1. So 36 tops are written
// before the call stops.
const std::vector<BoxCase> kBoxCases = {
    {"c = 250, d = 0: one box, as record 1 and as record 26", five_bar_box, 0, 3, 2,
     {{1, {0, 5, 102, 100}}, {26, {0, 5, 102, 100}}}},
    {"a box shorter than w gives no record", five_bar_box, 0, 6, 2, {}},
    {"the extension ends w + 15 bars back: w + 16 bars", [](std::vector<Bar>&) {}, 0, 3, 2,
     {{1, {0, 19, 100, 100}}, {26, {0, 19, 100, 100}}}},
    {"a height above h only before rounding to single precision stays in the box",
     [](std::vector<Bar>& bars) {
         for (Bar& b : bars) b = Bar{2, 2, 2, 0, 0, 2};
         // 2 - (-1e-8) is slightly above 2 in double precision but exactly 2 as a float, so this
         // bar stays inside and becomes the bottom.
         bar_at_position(bars, 245) = Bar{-1e-8f, -1e-8f, -1e-8f, 0, 0, -1e-8f};
     },
     0, 3, 2, {{1, {0, 19, 2, -1e-8f}}, {26, {0, 19, 2, -1e-8f}}}},
    {"a high two bars after the box breaks its top; the bar right after it is not examined",
     [](std::vector<Bar>& bars) { bar_at_position(bars, 250).high = 105; }, 2, 3, 2,
     run_of(1, 3, 0, 19, 100, 100) + run_of(26, 2, 0, 19, 100, 100)},
    {"a low two bars after the box breaks its bottom",
     [](std::vector<Bar>& bars) { bar_at_position(bars, 250).low = 95; }, 2, 3, 2,
     run_of(1, 2, 0, 19, 100, 100) + run_of(26, 3, 0, 19, 100, 100)},
    {"more than 25 unbroken bottoms: the newest 25; the tops go on", [](std::vector<Bar>&) {}, 40, 3, 2,
     run_of(1, 25, 0, 19, 100, 100) + run_of(26, 41, 0, 19, 100, 100)},
    {"record 88 is written up to cell 351, then the call stops", [](std::vector<Bar>&) {}, 100, 3, 2,
     run_of(1, 25, 0, 19, 100, 100) + run_of(26, 63, 0, 19, 100, 100)},
    // Position 0 holds no bar and reads 0: bars at 0 let a box reach it.
    {"an extension below position 0 stops the call, keeping the records before", all_zero, 40, 200, 2,
     run_of(1, 25, 0, 216, 0, 0) + run_of(26, 36, 0, 216, 0, 0)},
    {"an extension below position 0 at the first box leaves -1", all_zero, 0, 240, 2, {}},
    {"position 0 reads 0 and ends a box of bars at 100 before the extension leaves the window",
     [](std::vector<Bar>&) {}, 0, 240, 2, {{1, {0, 250, 100, 100}}, {26, {0, 250, 100, 100}}}},
};

TEST(ConsolidationBox, RecordsOfUnbrokenBottomsAndTops) {
    for (const BoxCase& c : kBoxCases) {
        StrategyRuntime rt(RuntimeKind::Main);
        std::vector<Bar> bars = flat_bars(100);
        c.shape(bars);
        set_minute_bars(rt, bars);
        mark_stores(rt);
        // The call reports nothing to check here, so a stop on the way shows in the table alone:
        // records written before it stay, and reset cells without a record hold -1.
        consolidation_box(rt, box_of(box_token('D', c.d, c.w, c.h)));
        expect_records(rt, c.records, c.what);
    }
}

TEST(ConsolidationBox, WindowsWithoutBarsAndFaultsWriteNoBox) {
    struct Case {
        const char* what;
        int window;
        QString token;
        bool reset;  // cells 1 to 250 hold -1; otherwise nothing is written
    };
    // A missing window or an unreadable number ends the call before the reset, so the table keeps
    // 77. A window that gives no bars is met after the reset and leaves -1. Window E is empty
    // because set_minute_bars fills just the five-minute one.
    const std::vector<Case> cases = {
        {"the day window", 1, box_token('A', 0, 3, 2), true},
        {"the month window", 3, box_token('C', 5, 3, 2), true},
        {"an empty minute window", 5, box_token('E', 0, 3, 2), true},
        {"no window number", 0, box_token('Z', 0, 3, 2), false},
        {"a height that is no number", kFiveMinutes, box_token('D', 0, 3, 2).left(11) + QStringLiteral("abc"), false},
        {"a variable slot above 30", kFiveMinutes, box_token('D', 932, 3, 2), false},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt(RuntimeKind::Main);
        set_minute_bars(rt, flat_bars(100));
        // Bars in the long windows would make boxes; they are not read.
        for (auto& rows : rt.windows.long_bars) rows.assign(kBars, [] { LongBar b{}; b[1] = b[2] = b[3] = b[4] = 100; return b; }());
        for (int w = 0; w < kLongWindows; ++w) rt.windows.long_windows[size_t(w)] = WindowView::of_rows(rt.windows.long_bars[size_t(w)], kBars);
        mark_stores(rt);
        consolidation_box(rt, box_of(c.token));
        for (int k = 0; k <= kArrayResultLast; ++k)
            ASSERT_EQ(rt.array_result[size_t(k)], c.reset && k >= 1 && k <= 250 ? -1.0f : kOldCell) << c.what << ", cell " << k;
    }
}

TEST(ConsolidationBox, TokenAnswersZeroAlikeInBothRuntimes) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        StrategyRuntime rt(kind);
        set_minute_bars(rt, flat_bars(100));
        // 1.4 rounds to 1, so the boxes ending 0 and 1 bars back are examined, which makes two
        // records of each kind.
        rt.variables.numeric[0] = 1.4f;  // Va: d 1
        mark_stores(rt);
        const Result<float> got = evaluate_operand(rt, u("2020D901003002"));
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, 0.0f);
        expect_records(rt, run_of(1, 2, 0, 19, 100, 100) + run_of(26, 2, 0, 19, 100, 100), "five minutes");

        mark_stores(rt);
        const Result<float> day = evaluate_operand(rt, u("2020A000003002"));
        ASSERT_TRUE(day.ok()) << day.error().toStdString();
        EXPECT_EQ(*day, 0.0f);
        expect_records(rt, {}, "day");
    }
}

}  // namespace
}  // namespace kavo::testing
