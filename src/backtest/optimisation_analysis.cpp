/*
 * Builds the ranked result table of a sweep from table optm, writes it to a worksheet, and looks
 * up the one row behind a single-page summary. Columns travel as keys such as fld31 or par2 with a
 * caption and a sort direction; the key alone decides which value is read and how it is shown.
 * generate_analysis_report turns the column list into a query, steps through the rows and fills
 * parallel lists of texts, numbers and parameter texts, which put_analysis_sheet then writes. The
 * summary path is separate: find_optimisation_summary matches a row on its six parameters, and
 * summary_sheet lays it out.
 */
#include "backtest/optimisation_analysis.h"

#include "common/basic_number.h"

#include <cmath>

namespace kavo {

namespace {

// Each name is two characters long, and AnalysisReport cuts figure captions on that basis: two
// characters of group, an underscore, then the figure's name. A name of another length would break
// both headings.
constexpr const char16_t* kGroupNames[kStatsKinds] = {u"全部", u"多單", u"空單"};
const QString kAscending = QStringLiteral("升冪");
const QString kDescending = QStringLiteral("降冪");
const QString kFullWidthSpace = QString(QChar(0x3000));

// Keys as the catalogue writes them: "fld" 1 to 75, "par" 1 to 7; nothing else names a column.
std::optional<int> key_number(const QString& key, QStringView prefix, int last) {
    if (!key.startsWith(prefix)) return std::nullopt;
    bool ok = false;
    const int n = key.mid(prefix.size()).toInt(&ok);
    // Rebuilding the key from its number demands the exact spelling: "fld07" parses as 7 but is
    // refused because it is not "fld7". report_query copies accepted keys into the SQL text, so
    // this comparison is what keeps other text out of it.
    if (!ok || n < 1 || n > last || key != prefix.toString() + QString::number(n)) return std::nullopt;
    return n;
}

// Unlike joined_parameters, this keeps all six values, those of unused parameters included.
std::array<QString, kOptmParameters> parameter_texts(const std::array<float, kOptmParameters>& p) {
    std::array<QString, kOptmParameters> texts;
    for (int i = 0; i < kOptmParameters; ++i) texts[size_t(i)] = single_text(p[size_t(i)]);
    return texts;
}

}  // namespace

// Figures without a case of their own take their caption from figure_table, indexed by the figure
// number with no range check, so fig must be 1 to kStatsFigures.
QString figure_short_name(int fig) {
    switch (fig) {
    case figure::max_win_streak_points: return QStringLiteral("最大連利點數");
    case figure::max_loss_streak_points: return QStringLiteral("最大連虧點數");
    case figure::max_win_streak_count: return QStringLiteral("最大連利次數");
    case figure::max_loss_streak_count: return QStringLiteral("最大連虧次數");
    case figure::avg_trade_points: return QStringLiteral("均次交易點數");
    case figure::avg_win_points: return QStringLiteral("均次獲利點數");
    case figure::avg_loss_points: return QStringLiteral("均次虧損點數");
    default: return QString::fromUtf16(figure_table()[size_t(fig)].caption);
    }
}

// Integer division gives the group and the remainder the figure. With 25 figures a group, button
// 30 is group 1 and figure 6, hence key fld31 and a caption starting with 多單_. A button of
// kFigureButtons or more would read past kGroupNames.
ReportColumn figure_column(int button) {
    const int group = button / kStatsFigures;
    const int fig = button % kStatsFigures + 1;
    return {QStringLiteral("fld%1").arg(group * kStatsFigures + fig),
            QString::fromUtf16(kGroupNames[group]) + u'_' + figure_short_name(fig), QString()};
}

// par7 names no column that the report's query reads; its text is put together from par1 to par6
// when a cell is shown.
ReportColumn parameter_column(int button) {
    if (button == kOptmParameters) return {QStringLiteral("par7"), QStringLiteral("全部參數字串"), QString()};
    return {QStringLiteral("par%1").arg(button + 1), QStringLiteral("參數%1").arg(button + 1), QString()};
}

Status ReportColumnList::add(const ReportColumn& column) {
    if (count() >= kReportColumnLimit) return fail(QStringLiteral("報表欄位數量不可超過10個!!"));
    ReportColumn entry = column;
    // A new entry starts unsorted, whatever direction the caller's column carried.
    entry.direction.clear();
    entries_.push_back(std::move(entry));
    return {};
}

void ReportColumnList::set_direction(int index, const QString& direction) {
    if (index < 0 || index >= count()) return;
    ReportColumn& entry = entries_[size_t(index)];
    // Only a non-empty direction is refused for the joined text, so clearing works on every entry.
    if (!direction.isEmpty() && !entry.sortable()) return;
    entry.direction = direction;
}

void ReportColumnList::remove(int index) {
    if (index < 0 || index >= count()) return;
    entries_.erase(entries_.begin() + index);
}

int ReportColumnList::move_up(int index) {
    if (index < 1 || index >= count()) return index;
    std::swap(entries_[size_t(index)], entries_[size_t(index - 1)]);
    return index - 1;
}

int ReportColumnList::move_down(int index) {
    if (index < 0 || index + 1 >= count()) return index;
    std::swap(entries_[size_t(index)], entries_[size_t(index + 1)]);
    return index + 1;
}

// The index must be in range; unlike the methods that change the list, this one does not check it.
QString ReportColumnList::entry_text(int index) const {
    const ReportColumn& e = entries_[size_t(index)];
    // Two full-width spaces stand in for the two-character direction, so the captions line up
    // whether an entry is sorted or not.
    const QString direction = e.direction.isEmpty() ? kFullWidthSpace + kFullWidthSpace : e.direction;
    return QString::number(index + 1) + QStringLiteral(". ") + direction + kFullWidthSpace + e.caption;
}

// Sort priority follows the list order: fld1 descending before par2 ascending gives "select * from
// optm order by fld1 desc,par2,rowid". Unsorted columns add nothing to the text, but their keys
// are still checked.
Result<QString> report_query(const std::vector<ReportColumn>& columns) {
    QStringList order;
    for (const ReportColumn& c : columns) {
        const bool figure = key_number(c.key, u"fld", kFigureButtons).has_value();
        const bool parameter = key_number(c.key, u"par", kOptmParameters + 1).has_value();
        if (!figure && !parameter) return fail(QStringLiteral("報表欄位不明：%1").arg(c.key));
        // The joined text is passed over even if a direction was set on it directly, since there
        // is no such column to sort by.
        if (c.direction.isEmpty() || !c.sortable()) continue;
        if (c.direction != kAscending && c.direction != kDescending)
            return fail(QStringLiteral("排序方式不明：%1").arg(c.direction));
        order << (c.direction == kDescending ? c.key + QStringLiteral(" desc") : c.key);
    }
    QString sql = QStringLiteral("select * from optm");
    // rowid as the last key settles ties by table order. With no sorted entry there is no order
    // clause at all.
    if (!order.isEmpty()) sql += QStringLiteral(" order by ") + order.join(u',') + QStringLiteral(",rowid");
    return sql;
}

// The first value is written untested, so the text holds at least one number. Values 10, 5, -543,
// 7 give "10,5": whatever follows the first unused parameter is dropped. The exact comparison
// works because -543 has an exact single-precision form.
QString joined_parameters(const std::array<float, kOptmParameters>& parameters) {
    QString text = single_text(parameters[0]);
    for (int i = 1; i < kOptmParameters; ++i) {
        if (parameters[size_t(i)] == kUnusedParameter) break;
        text += u',' + single_text(parameters[size_t(i)]);
    }
    return text;
}

QString report_cell_text(const QString& key, const std::array<float, kOptmParameters>& parameters,
                         const std::array<double, kFigureButtons + 1>& figures) {
    if (std::optional<int> n = key_number(key, u"fld", kFigureButtons)) {
        const QString number = double_text(figures[size_t(*n)]);
        // The three groups repeat the same figures, so the form is looked up by position within
        // the group: fld31 gives 30 mod 25 + 1 = 6.
        const FigureForm form = figure_table()[size_t((*n - 1) % kStatsFigures + 1)].form;
        if (form == FigureForm::money) return u'$' + number;
        if (form == FigureForm::percent) return number + u'%';
        return number;
    }
    if (key == u"par7") return joined_parameters(parameters);
    if (std::optional<int> n = key_number(key, u"par", kOptmParameters)) return single_text(parameters[size_t(*n - 1)]);
    return QString();
}

std::optional<double> report_cell_number(const QString& key, const std::array<float, kOptmParameters>& parameters,
                                         const std::array<double, kFigureButtons + 1>& figures) {
    if (std::optional<int> n = key_number(key, u"fld", kFigureButtons)) {
        // The number is read back from the displayed text instead of being taken from the figure
        // itself, so the sheet's value agrees with what the grid shows.
        const QString shown = double_text(figures[size_t(*n)]);
        if (figure_table()[size_t((*n - 1) % kStatsFigures + 1)].form != FigureForm::percent) return read_number(shown);
        // The decimal number of the hundredths, as a spreadsheet reads "42.37%".
        if (!shown.contains(u'E')) return read_number(shown + QStringLiteral("E-2"));
        // A text that already has an exponent cannot take a second one, so this case divides after
        // reading.
        const std::optional<double> number = read_number(shown);
        return number ? std::optional<double>(*number / 100) : std::nullopt;
    }
    if (std::optional<int> n = key_number(key, u"par", kOptmParameters))
        return read_number(single_text(parameters[size_t(*n - 1)]));
    return std::nullopt;
}

QString report_number_format(const QString& key) {
    if (std::optional<int> n = key_number(key, u"fld", kFigureButtons))
        return figure_number_format(figure_table()[size_t((*n - 1) % kStatsFigures + 1)].form);
    return QString();
}

QString AnalysisReport::group_heading(int column) const {
    // Cutting the caption only makes sense for figures; a parameter's caption has no group part.
    if (column < 0 || column >= int(columns.size()) || !columns[size_t(column)].is_figure()) return QString();
    return columns[size_t(column)].caption.left(2);
}

QString AnalysisReport::column_heading(int column) const {
    if (column < 0 || column >= int(columns.size())) return QString();
    const ReportColumn& c = columns[size_t(column)];
    // Position 3 is the first character after the group name and underscore: 全部_總淨利金額 gives 總淨利金額.
    return c.is_figure() ? c.caption.mid(3, 10) : c.caption;
}

Result<AnalysisReport> generate_analysis_report(db::Database& working, const std::vector<ReportColumn>& columns,
                                                const QString& row_count_text) {
    if (columns.empty()) return fail(QStringLiteral("未輸入報表欄位!!"));
    // Each result row has kReportColumnLimit slots, and the cell loop below indexes them by column
    // without a further check.
    if (int(columns.size()) > kReportColumnLimit) return fail(QStringLiteral("報表欄位數量不可超過10個!!"));
    Result<QString> sql = report_query(columns);
    if (!sql) return sql.failure();
    const std::optional<double> wanted = read_number(row_count_text);
    // Text that is no number and a number that to_int32 refuses end in the same failure.
    const std::optional<int32_t> limit = wanted ? to_int32(*wanted) : std::nullopt;
    if (!limit) return fail(QStringLiteral("資料筆數必須為數字!!"), ErrorKind::InvalidArgument);

    // Only the columns the report reads, by name, in a fixed order.
    QStringList names;
    // This order fixes the positions used when reading a row: par1 to par6 at 0 to 5, then fld1 at
    // 6 up to fld75 at 80. Change it only together with the two read loops.
    for (int i = 1; i <= kOptmParameters; ++i) names << QStringLiteral("par%1").arg(i);
    for (int i = 1; i <= kFigureButtons; ++i) names << QStringLiteral("fld%1").arg(i);
    QString query = *sql;
    // Relies on report_query starting its text with exactly "select *"; the order clause behind it
    // is kept.
    query.replace(0, QStringLiteral("select *").size(), QStringLiteral("select ") + names.join(u','));
    Result<db::Statement> st = working.prepare(query);
    if (!st) return st.failure();

    AnalysisReport report;
    report.columns = columns;
    for (;;) {
        Result<bool> row = st->step();
        if (!row) return row.failure();
        if (!*row) break;
        std::array<float, kOptmParameters> par{};
        // A missing value counts as 0, here and for the figures.
        for (int i = 0; i < kOptmParameters; ++i) par[size_t(i)] = float(st->number(i).value_or(0));
        std::array<double, kFigureButtons + 1> fld{};
        // Slot 0 stays unused so that the index equals the number in the key: fld[31] is fld31.
        for (int i = 1; i <= kFigureButtons; ++i) fld[size_t(i)] = st->number(kOptmParameters + i - 1).value_or(0);
        std::array<QString, kReportColumnLimit> cells;
        std::array<std::optional<double>, kReportColumnLimit> numbers;
        for (size_t c = 0; c < columns.size(); ++c) {
            cells[c] = report_cell_text(columns[c].key, par, fld);
            numbers[c] = report_cell_number(columns[c].key, par, fld);
        }
        report.cells.push_back(std::move(cells));
        report.numbers.push_back(numbers);
        report.parameters.push_back(parameter_texts(par));
        // The test follows the row: a count of 0 or less still takes one.
        if (report.rows() >= *limit || report.rows() >= kReportRowLimit) break;
    }
    return report;
}

Status put_analysis_sheet(Worksheet& sheet, const AnalysisReport& report) {
    // All ten columns are written in each row, so those beyond the chosen ones receive empty text.
    for (int c = 0; c < kReportColumnLimit; ++c) {
        const QString caption = c < int(report.columns.size()) ? report.columns[size_t(c)].caption : QString();
        if (Status ok = sheet.set(column_letters(c) + u'1', caption); !ok) return ok;
    }
    for (int r = 0; r < report.rows(); ++r) {
        for (int c = 0; c < kReportColumnLimit; ++c) {
            const QString address = column_letters(c) + QString::number(r + 2);
            // The size test lets a report whose numbers list is shorter than its cells be written
            // as texts. The column's key is read only where a number exists, and
            // generate_analysis_report sets numbers for chosen columns only.
            const std::optional<double> number =
                size_t(r) < report.numbers.size() ? report.numbers[size_t(r)][size_t(c)] : std::nullopt;
            Status ok = number ? sheet.set(address, *number, report_number_format(report.columns[size_t(c)].key))
                               : sheet.set(address, report.cells[size_t(r)][size_t(c)]);
            if (!ok) return ok;
        }
    }
    return sheet.fit_columns(u"A:J");
}

Result<std::optional<OptimisationSummary>> find_optimisation_summary(
    db::Database& working, const std::array<QString, kOptmParameters>& parameters) {
    // Each text is rounded to single precision and widened again: 0.1 becomes about 0.10000000149,
    // which equals a stored single but not the double 0.1.
    std::array<double, kOptmParameters> wanted{};
    for (int i = 0; i < kOptmParameters; ++i) {
        const std::optional<double> v = read_number(parameters[size_t(i)]);
        const std::optional<float> single = v ? checked_single(*v) : std::nullopt;
        // A text that cannot be a single-precision number matches no row, so this is an empty
        // result and not a failure.
        if (!single) return std::optional<OptimisationSummary>();
        wanted[size_t(i)] = double(*single);
    }
    QStringList names, where;
    // The 75 figures come first, so fld1 is at position 0 and prg, prod, m1 and period follow at
    // kFigureButtons onwards.
    for (int i = 1; i <= kFigureButtons; ++i) names << QStringLiteral("fld%1").arg(i);
    names << QStringLiteral("prg") << QStringLiteral("prod") << QStringLiteral("m1") << QStringLiteral("period");
    for (int i = 1; i <= kOptmParameters; ++i) where << QStringLiteral("par%1 = ?").arg(i);
    Result<db::Statement> st = working.prepare(QStringLiteral("select %1 from optm where %2 order by rowid limit 1")
                                                   .arg(names.join(u','), where.join(QStringLiteral(" and "))));
    if (!st) return st.failure();
    // Bound parameters count from 1, result columns from 0.
    for (int i = 0; i < kOptmParameters; ++i) st->bind(i + 1, wanted[size_t(i)]);
    Result<bool> row = st->step();
    if (!row) return row.failure();
    if (!*row) return std::optional<OptimisationSummary>();
    OptimisationSummary s;
    s.parameters = parameters;
    // Undoes the numbering of figure_column: kind 1, figure 6 is read from position 30, which
    // holds fld31.
    for (int kind = 0; kind < kStatsKinds; ++kind)
        for (int fig = 1; fig <= kStatsFigures; ++fig)
            s.stats.at(kind, fig) = st->number(kind * kStatsFigures + fig - 1).value_or(0);
    s.program = st->text(kFigureButtons);
    s.product_name = st->text(kFigureButtons + 1);
    // A cost text that cannot be read counts as 0.
    s.cost = single_text(to_single(read_number(st->text(kFigureButtons + 2)).value_or(0)));
    s.period = st->text(kFigureButtons + 3);
    return std::optional<OptimisationSummary>(std::move(s));
}

QString summary_parameter_line(const std::array<QString, kOptmParameters>& parameters) {
    QString line = QStringLiteral("最佳化參數 : ");
    for (int i = 0; i < kOptmParameters; ++i) {
        // The comparison is on the text, so only the spelling "-543" ends the line. If the first
        // parameter is unused, nothing follows the heading, whereas joined_parameters would still
        // write it.
        if (parameters[size_t(i)] == u"-543") break;
        if (i > 0) line += QStringLiteral(" , ");
        line += parameters[size_t(i)];
    }
    return line;
}

PerformanceSheet summary_sheet(const OptimisationSummary& summary, bool drawn) {
    ReportHeader header;
    header.program = summary.program;
    header.product_name = summary.product_name;
    header.cost = summary.cost;
    PerformanceSheet cells = performance_sheet(header, summary.stats);
    // Replaces the whole row that performance_sheet laid out here with the test period and the
    // parameter line.
    cells[2] = {ReportCell{QStringLiteral("回測期間 : ") + summary.period, QString()}, ReportCell{},
                ReportCell{summary_parameter_line(summary.parameters), QString()}, ReportCell{}};
    if (!drawn) {
        // Only the captions: the figures come with the drawing.
        for (int row = 4; row <= kReportSheetRows; ++row)
            for (int column = 1; column < 4; ++column) cells[size_t(row)][size_t(column)] = ReportCell{};
    }
    return cells;
}

}  // namespace kavo
