/*
 * Checks how signal rows are scored against the bars that follow them and how the result is put on
 * a worksheet. follow_bars and signal build a bar table and a row that points at its first bar.
 * build_evaluation_report gives the signal a cell per later bar, holding a colour code, close
 * change, best, worst and score, and put_evaluation_sheet writes the rows under a line of heads.
 * The tests go from whole worked cells to the bounds of single rules, then to the sheet.
 */
#include "backtest/evaluation_report.h"

#include "support/qt_printers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using kavo::BacktestTrade;
using kavo::BarTable;
using kavo::EvaluationRow;
using kavo::build_evaluation_report;
using kavo::figure_field;
using kavo::kBarClose;
using kavo::kBarDate;
using kavo::kBarHigh;
using kavo::kBarLow;
using kavo::kBarTime;
using kavo::kEvaluationRowsLast;
using kavo::Worksheet;
using kavo::put_evaluation_sheet;
using kavo::score_colour_code;

namespace {

struct Bar {
    float high, low, close;
};

// Bars 1 to n after a signal bar 0 that closed at the entry.
BarTable follow_bars(float entry, std::initializer_list<Bar> bars) {
    BarTable t(20);
    t(1, kBarDate) = 1050705;
    t(1, kBarTime) = 905;
    t(1, kBarHigh) = t(1, kBarLow) = t(1, kBarClose) = entry;
    // Row 1 is the signal bar, so the first listed bar goes to row 2 and the final count is the
    // number listed plus one.
    int k = 1;
    for (const Bar& b : bars) {
        ++k;
        t(k, kBarHigh) = b.high;
        t(k, kBarLow) = b.low;
        t(k, kBarClose) = b.close;
    }
    t.count = int16_t(k);
    return t;
}

// in_k = 1 ties the row to the signal bar of follow_bars. Kind 1 is a long, -1 a short and 0 a
// mark of neither side, which gets no figures.
BacktestTrade signal(int seq, int kind, float entry, float date = 1050705, float time = 905) {
    BacktestTrade r;
    r.signal = true;
    r.seq = seq;
    r.kind = int16_t(kind);
    r.in_date = date;
    r.in_tme = time;
    r.in_k = 1;
    r.in_prc = entry;
    r.qty = 1;
    return r;
}

// The two-character colour code stands directly before the first field; the sheet test relies on
// that when it cuts the code off with mid(2).
QString cell(const char* code, const char* change, const char* best, const char* worst, const char* score) {
    return u(code) + figure_field(u(change)) + u("  ") + figure_field(u(best)) + u("  ") + figure_field(u(worst)) + u("  ") +
           figure_field(u(score));
}

TEST(EvaluationReport, TheWorkedExamples) {
    const BarTable rising = follow_bars(100, {{106, 98, 105}});
    auto report = build_evaluation_report({signal(1, 1, 100)}, rising);
    ASSERT_TRUE(report.ok()) << report.error().toStdString();
    ASSERT_EQ(report->rows.size(), 1u);
    const EvaluationRow& r = report->rows[0];
    EXPECT_EQ(r.side, u("多"));
    EXPECT_EQ(r.date, u("105/07/05"));
    EXPECT_EQ(r.time, u("905"));
    EXPECT_EQ(r.entry, u("100"));
    // Base 20, as the low stays within 3 of the entry and the close is above it, plus ten for each
    // point of the close beyond 2: 20 + (5 - 2) x 10 = 50.
    EXPECT_EQ(r.cells[0].text, cell("38", "5", "6", "-2", "50"));
    EXPECT_EQ(r.cells[0].back, 0xFFC8FFu);
    EXPECT_TRUE(r.cells[1].text.isEmpty());  // no second bar

    const BarTable falling = follow_bars(100, {{101, 90, 94}, {93, 88, 92}});
    report = build_evaluation_report({signal(1, 1, 100)}, falling);
    ASSERT_TRUE(report.ok());
    // The low is 10 under the entry, 6 beyond the 4 that go without a deduction, at 15 a point:
    // -90.
    EXPECT_EQ(report->rows[0].cells[0].text, cell("35", "-6", "1", "-10", "-90"));
    // Best and worst cover the bars so far, so best stays 1 from bar 1. The score goes on from
    // -90: the close is 2 under bar 1's close (-20) and the low 2 under bar 1's low (-20).
    EXPECT_EQ(report->rows[0].cells[1].text, cell("04", "-8", "1", "-12", "-130"));
    EXPECT_EQ(report->rows[0].cells[1].back, 0x48FF48u);
}

TEST(EvaluationReport, FirstBarRulesAtTheirBounds) {
    struct Case {
        const char* name;
        int kind;
        Bar bar;
        int score;
    };
    const Case cases[] = {
        {"long, low exactly 3 below keeps the base", 1, {101, 97, 101}, 20},
        {"long, close exactly at the entry: base 10", 1, {101, 98, 100}, 10},
        {"long, close exactly 2 above: no bonus", 1, {103, 99, 102}, 20},
        {"long, low exactly 4 below: no base, no deduction", 1, {101, 96, 101}, 0},
        {"long, low 5 below deducts 15", 1, {101, 95, 101}, -15},
        {"short, high exactly 3 above keeps the base", -1, {103, 99, 99}, 20},
        {"short, close at the entry: base 10", -1, {102, 99, 100}, 10},
        {"short, close 3 below adds 10", -1, {100, 96, 97}, 30},
        {"short, high 6 above deducts 30", -1, {106, 99, 101}, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = build_evaluation_report({signal(1, c.kind, 100)}, follow_bars(100, {c.bar}));
        ASSERT_TRUE(report.ok());
        // The score is the last field. Its padding is compared too, so an expected 0 cannot match
        // a cell that ends in 10 or 20.
        EXPECT_TRUE(report->rows[0].cells[0].text.endsWith(figure_field(QString::number(c.score))))
            << report->rows[0].cells[0].text.toStdString();
    }
}

TEST(EvaluationReport, LaterBarsAddTheirCloseChangeAndDeductNewExtremes) {
    // Long at 100: bar 1 closes 101 (20); bar 2 closes 103 (+20); bar 3 closes 100 (-10) on a new
    // low 97, below bar 2's 99 and the entry (-20); bars 4 and 5 close 104 (+30 each).
    const BarTable t = follow_bars(100, {{102, 99, 101}, {104, 99, 103}, {101, 97, 100}, {105, 100, 104}, {105, 103, 104}});
    // A later close counts against bar 1's close, not against the bar before it, at ten a point:
    // 103 - 101 gives +20, 100 - 101 gives -10, and 104 - 101 gives +30 twice, though bar 5 closes
    // where bar 4 did.
    auto report = build_evaluation_report({signal(1, 1, 100)}, t);
    ASSERT_TRUE(report.ok());
    const auto& cells = report->rows[0].cells;
    EXPECT_EQ(cells[1].text, cell("38", "3", "4", "-1", "40"));
    EXPECT_EQ(cells[2].text, cell("02", "0", "4", "-3", "10"));
    EXPECT_EQ(cells[3].text, cell("38", "4", "5", "-3", "40"));
    EXPECT_EQ(cells[4].text, cell("38", "4", "5", "-3", "70"));
}

TEST(EvaluationReport, ColourClassesAndFields) {
    // The limits 30 and 100 belong to the milder class on both sides, so the colour changes at 31
    // and 101, and at -31 and -101.
    const std::pair<int, const char*> classes[] = {{30, "02"},  {-30, "02"}, {31, "38"},   {100, "38"},
                                                   {101, "26"}, {-31, "35"}, {-100, "35"}, {-101, "04"}};
    for (const auto& [score, code] : classes) EXPECT_EQ(score_colour_code(score), u(code)) << score;
    EXPECT_EQ(figure_field(u("5")), u("       5"));
    EXPECT_EQ(figure_field(u("-5")), u("     -5"));
    // Figures of seven digits or more get no padding and are not cut, so a long one can widen its
    // cell.
    EXPECT_EQ(figure_field(u("1234567")), u("1234567"));
    EXPECT_EQ(figure_field(u("12345678")), u("12345678"));
}

TEST(EvaluationReport, RowsOfEveryKindAndTheLimit) {
    const BarTable t = follow_bars(100, {{101, 99, 100}});
    auto report = build_evaluation_report({signal(1, 0, 100, 980101, 850), signal(2, -1, 100), signal(3, 1, 100)}, t);
    ASSERT_TRUE(report.ok());
    ASSERT_EQ(report->rows.size(), 3u);
    EXPECT_EQ(report->rows[0].date, u("98/01/01"));
    EXPECT_TRUE(report->rows[0].side.isEmpty());
    EXPECT_TRUE(report->rows[0].cells[0].text.isEmpty());
    EXPECT_EQ(report->rows[1].side, u("空"));
    EXPECT_FALSE(report->rows[1].cells[0].text.isEmpty());

    std::vector<BacktestTrade> many;
    for (int s = 1; s <= kEvaluationRowsLast + 2; ++s) many.push_back(signal(s, 1, 100));
    report = build_evaluation_report(many, t);
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->rows.size(), size_t(kEvaluationRowsLast));
    // Rows past the limit are dropped and counted while the report still succeeds; a row without
    // the signal flag, as below, fails the whole report.
    EXPECT_EQ(report->left_out, 2);

    BacktestTrade trade = signal(1, 1, 100);
    trade.signal = false;
    EXPECT_FALSE(build_evaluation_report({trade}, t).ok());
}

TEST(EvaluationReport, TheSheetHoldsTheHeadsWholeAndEachFigureCellInItsCodesColour) {
    const BarTable falling = follow_bars(100, {{101, 90, 94}, {93, 88, 92}});
    auto report = build_evaluation_report(
        {signal(1, 1, 100), signal(2, -1, 100), signal(3, 0, 17825.5f, 980101, 850)}, falling);
    ASSERT_TRUE(report.ok());
    Worksheet sheet(u("Sheet1"));
    ASSERT_TRUE(put_evaluation_sheet(sheet, *report).ok());

    struct Case {
        const char* address;
        Worksheet::Value value;
        int fill;
    };
    const QString long1 = cell("35", "-6", "1", "-10", "-90");
    const QString long2 = cell("04", "-8", "1", "-12", "-130");
    // The same fall is a gain for the short: change 6, best 10 from the low 90, worst -1 from the
    // high 101, score 20 + (6 - 2) x 10 = 60.
    const QString short1 = cell("38", "6", "10", "-1", "60");
    // The expected fill is the cell's colour code read as a number, 04 becoming 4, and 0 where a
    // cell has no code.
    const Case cases[] = {
        {"A1", u("日  期"), 0},         {"D1", u("成本價"), 0},        {"E1", u("後1K線績效"), 0},
        {"I1", u("後5K線績效"), 0},     {"A2", u("105/07/05"), 0},     {"B2", u("905"), 0},
        {"C2", u("多"), 0},             {"D2", 100.0, 0},              {"E2", long1.mid(2), 35},
        {"F2", long2.mid(2), 4},        {"C3", u("空"), 0},            {"E3", short1.mid(2), 38},
        {"A4", u("98/01/01"), 0},       {"B4", u("850"), 0},           {"D4", 17825.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const Worksheet::Cell* at = sheet.cell(u(c.address));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->value, c.value);
        EXPECT_EQ(at->fill, c.fill);
        EXPECT_TRUE(at->number_format.isEmpty());
    }
    // No third bar after the signals, and no figures for a mark of neither side.
    for (const char* empty : {"G2", "I2", "G3", "C4", "E4", "I4", "A5", "J1"}) EXPECT_EQ(sheet.cell(u(empty)), nullptr) << empty;
    EXPECT_EQ(sheet.widths().size(), 9u);
    EXPECT_GE(sheet.widths().at(4), kavo::text_columns(long1.mid(2)));
}

}  // namespace
