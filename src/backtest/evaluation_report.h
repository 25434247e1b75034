#pragma once
// The report of a signal-point evaluation: for every signal row, how the price moved over the
// five bars after it (close change, best and worst excursion) and a score with a colour class.

#include "backtest/trade_rows.h"
#include "common/result.h"
#include "marketdata/bar_table.h"
#include "platform/spreadsheet.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kEvaluationFollowBars = 5;
inline constexpr int kEvaluationRowsLast = 3000;  // the export table's rows

// The grid's ten heads, 序號 to 後5K線績效.
const QStringList& evaluation_heads();

struct EvaluationCell {
    QString text;                   // the colour code, then the four figures in their fields
    std::optional<uint32_t> back;   // RGB of the score's class; none for the neutral class
};

struct EvaluationRow {
    int seq = 0;
    int kind = 0;  // 1 long (多, red), -1 short (空, green), 0 a mark of neither side
    QString date;  // yy/mm/dd or yyy/mm/dd
    QString time;
    QString side;
    QString entry;
    // Follow-up bars 1 to 5; empty cells for a signal of neither side and for bars past the last.
    std::array<EvaluationCell, kEvaluationFollowBars> cells;
};

struct EvaluationReport {
    std::vector<EvaluationRow> rows;  // at most kEvaluationRowsLast, in seq order
    int left_out = 0;                 // signals beyond them
};

// The colour code of a score: "26", "38", "02", "35" or "04".
QString score_colour_code(int score);
std::optional<uint32_t> score_background(int score);
// A figure right-aligned in its field: seven characters, eight for a figure of one character.
QString figure_field(const QString& figure);

// The report of the signal rows (read by seq) over the bars they were found on. A row that is no
// signal row fails; so does a score beyond 16 bits.
Result<EvaluationReport> build_evaluation_report(const std::vector<BacktestTrade>& rows, const BarTable& bars);

// The export of the report: row 1 the heads of grid columns 1 to 9 in columns A to I, then one
// signal a row. A to D hold the date, time and side as texts and the entry price as a number;
// E to I each figure cell's text after its colour code, filled with the palette colour the code
// names. Columns A to I are fitted.
Status put_evaluation_sheet(Worksheet& sheet, const EvaluationReport& report);

}  // namespace kavo
