#pragma once
// The ranked table of an optimisation sweep's results (最佳化結果分析) and the one-page summary
// of one combination (回測績效表), both read from table optm. The columns a report shows and
// sorts by come from a fixed catalogue, so no text of the user ever reaches the query.

#include "backtest/performance_report.h"
#include "backtest/performance_stats.h"
#include "common/result.h"
#include "platform/database.h"
#include "platform/spreadsheet.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kReportColumnLimit = 10;
inline constexpr int kReportRowLimit = 500;
inline constexpr int kOptmParameters = 6;
// The value of a parameter that the sweep did not vary.
inline constexpr float kUnusedParameter = -543;

struct ReportColumn {
    QString key;        // "fld1" to "fld75", "par1" to "par6", "par7" for the joined parameters
    QString caption;    // "全部_總淨利金額", "參數1", "全部參數字串"
    QString direction;  // "升冪", "降冪" or empty

    bool is_figure() const { return key.startsWith(u"fld"); }
    bool sortable() const { return key != u"par7"; }
    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

inline constexpr int kFigureButtons = kStatsKinds * kStatsFigures;
// Button n (0 to 74): figure n mod 25 + 1 of all, long or short trades for n div 25 = 0, 1, 2.
ReportColumn figure_column(int button);
// Button n (0 to 6): parameters 1 to 6, then the joined text.
inline constexpr int kParameterButtons = kOptmParameters + 1;
ReportColumn parameter_column(int button);
// The short name of figure 1 to 25 in the captions ("最大連利點數").
QString figure_short_name(int fig);

// The chosen columns of the list, with the list's buttons. An index counts from 0.
class ReportColumnList {
public:
    const std::vector<ReportColumn>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    // Fails with "報表欄位數量不可超過10個!!" when ten are chosen; the list stays.
    Status add(const ReportColumn& column);
    // 升冪 and 降冪 leave the joined parameter text as it is; 無 clears every entry.
    void set_direction(int index, const QString& direction);
    void remove(int index);
    void clear() { entries_.clear(); }
    // Swaps with the entry above or below; the moved entry's new index, or `index` when it stays.
    int move_up(int index);
    int move_down(int index);
    // "1. 升冪　全部_總淨利金額", "2. 　　　參數1".
    QString entry_text(int index) const;

private:
    std::vector<ReportColumn> entries_;
};

// "select * from optm", then the sorted entries in list order; ties keep the table's order.
// An entry whose key is not in the catalogue fails.
Result<QString> report_query(const std::vector<ReportColumn>& columns);

// "10,5": par1 and the parameters after it up to the first -543 of par2 to par6.
QString joined_parameters(const std::array<float, kOptmParameters>& parameters);
// The display text of a column for one optm row.
QString report_cell_text(const QString& key, const std::array<float, kOptmParameters>& parameters,
                         const std::array<double, kFigureButtons + 1>& figures);
// The number a spreadsheet reads from that text, a percentage as a fraction of 1; nothing for
// the joined parameters, which are no number.
std::optional<double> report_cell_number(const QString& key, const std::array<float, kOptmParameters>& parameters,
                                         const std::array<double, kFigureButtons + 1>& figures);
// The format code of a column's numbers: its figure's form's; empty for a parameter.
QString report_number_format(const QString& key);

struct AnalysisReport {
    std::vector<ReportColumn> columns;  // the chosen ones, as when the report was generated
    // Per result row: the texts of the chosen columns, then those of par1 to par6.
    std::vector<std::array<QString, kReportColumnLimit>> cells;
    // Beside them, the numbers of the cells that are numbers.
    std::vector<std::array<std::optional<double>, kReportColumnLimit>> numbers;
    std::vector<std::array<QString, kOptmParameters>> parameters;
    int rows() const { return int(cells.size()); }

    // Grid row 0 over column c: "全部", "多單" or "空單" for a figure, else empty.
    QString group_heading(int column) const;
    // Grid row 1: a figure's short name (at most ten characters), the caption of a parameter.
    QString column_heading(int column) const;
};

// `row_count_text` is T_recd: rounded to a whole number; at least one row comes when the table
// has any, and at most kReportRowLimit. A count that is no whole number and a query that fails
// fail. No chosen column fails with "未輸入報表欄位!!".
Result<AnalysisReport> generate_analysis_report(db::Database& working, const std::vector<ReportColumn>& columns,
                                                const QString& row_count_text);

// Row 1: the captions of the ten columns (empty beyond the chosen ones); a result row a line from
// row 2, its numbers as numbers in their column's format; then columns A to J fitted.
Status put_analysis_sheet(Worksheet& sheet, const AnalysisReport& report);

// ---- the summary of one combination -------------------------------------------------------

struct OptimisationSummary {
    std::array<QString, kOptmParameters> parameters;  // as handed over: "10", "-543"
    PerformanceStats stats;
    QString program;
    QString product_name;
    QString cost;    // m1 as a single-precision number's text
    QString period;
};

// The first optm row whose par1 to par6 are the texts' numbers stored as single precision, so
// that a value such as 0.1 finds its row. Nothing when no row matches or a text is no number.
Result<std::optional<OptimisationSummary>> find_optimisation_summary(
    db::Database& working, const std::array<QString, kOptmParameters>& parameters);

// "最佳化參數 : 10 , 5": the texts up to the first one that is "-543".
QString summary_parameter_line(const std::array<QString, kOptmParameters>& parameters);

// The export: the back-test report's sheet with the summary's header; the figures only once they
// are `drawn`.
PerformanceSheet summary_sheet(const OptimisationSummary& summary, bool drawn);

}  // namespace kavo
