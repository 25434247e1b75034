/*
 * Checks how stored sweep results become what a user reads: a list of chosen columns turns into a
 * query over table optm, the rows found turn into cell texts, and the report turns into a
 * worksheet. The tests on OptmTableTest work against a new data base, filled by insert() and read
 * through report(). The plain tests cover the parts that need no data base: column keys and
 * captions, the list's buttons, the query text, number forms and the summary's texts.
 */
#include "backtest/optimisation_analysis.h"

#include "install/installation.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

using kavo::AnalysisReport;
using kavo::OptimisationSummary;
using kavo::PerformanceSheet;
using kavo::ReportCell;
using kavo::ReportColumn;
using kavo::ReportColumnList;
using kavo::Status;
using kavo::Worksheet;
using kavo::create_optm_table;
using kavo::figure_column;
using kavo::figure_short_name;
using kavo::find_optimisation_summary;
using kavo::generate_analysis_report;
using kavo::joined_parameters;
using kavo::kFigureButtons;
using kavo::kOptmParameters;
using kavo::kReportRowLimit;
using kavo::kStatsFigures;
using kavo::kUnusedParameter;
using kavo::parameter_column;
using kavo::put_analysis_sheet;
using kavo::report_cell_text;
using kavo::report_query;
using kavo::summary_parameter_line;
namespace db = kavo::db;

// Stands for a parameter level that is not in use. Its text in the reports is -543, and a joined
// parameter text stops at the first one after its first value.
constexpr float X = kUnusedParameter;

// A row for table optm with defaults that mean no parameters and zero figures, so a test sets just
// the values it goes on to assert.
struct OptmRow {
    std::array<float, kOptmParameters> par{X, X, X, X, X, X};
    std::map<int, double> fld;  // by column number; the others 0
    QString prg = u("t1.rda");
    // The leading space belongs to the text: the summary tests expect it back untrimmed.
    QString prod = u(" 台指期");
    QString m1 = u("2");
    QString period = u("1150102 ~ 1150313");
};

class OptmTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto opened = db::Database::open(dir.filePath(u("qupon1.fan")), u("test key"), db::Database::Mode::Create);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        // The handle sits in an optional because it can be made only once the file has been
        // opened; the tests then reach it through *db.
        db.emplace(*opened);
        ASSERT_TRUE(create_optm_table(*db).ok());
    }
    void TearDown() override {
        // The test's own handle goes before the cached ones are closed, and both go before dir's
        // destructor removes the directory with the file in it.
        db.reset();
        db::Database::close_cached();
    }

    // Writes the rows in one transaction, so their rowids follow the vector's order, which the
    // tests of unsorted reports rely on. A failed ASSERT leaves only this helper; the calling test
    // runs on.
    void insert(const std::vector<OptmRow>& rows) {
        QStringList names, marks;
        // The names are listed in the order the values are bound below: 6 parameters, 75 figures
        // and 4 texts, 85 columns in all. A change to one order needs the same change to the
        // other.
        for (int i = 1; i <= 6; ++i) names << QStringLiteral("par%1").arg(i);
        for (int i = 1; i <= 75; ++i) names << QStringLiteral("fld%1").arg(i);
        names << u("prg") << u("prod") << u("m1") << u("period");
        for (qsizetype i = 0; i < names.size(); ++i) marks << u("?");
        auto tx = db->begin();
        ASSERT_TRUE(tx.ok());
        for (const OptmRow& r : rows) {
            auto st = db->prepare(u("insert into optm (%1) values (%2)").arg(names.join(u','), marks.join(u',')));
            ASSERT_TRUE(st.ok()) << st.error().toStdString();
            // One index runs through the three loops: 1 to 6 for the parameters, 7 to 81 for the
            // figures, 82 to 85 for the texts.
            int p = 1;
            // The single is widened as it stands, so 0.1f is stored as about 0.100000001, not as
            // 0.1. Lookups and texts have to cope with that.
            for (float v : r.par) st->bind(p++, double(v));
            for (int i = 1; i <= 75; ++i) st->bind(p++, r.fld.count(i) ? r.fld.at(i) : 0.0);
            for (const QString* t : {&r.prg, &r.prod, &r.m1, &r.period}) st->bind(p++, *t);
            ASSERT_TRUE(st->run().ok());
        }
        ASSERT_TRUE(tx->commit().ok());
    }

    // ASSERT cannot be used in a function that returns a value, so a failure is recorded by EXPECT
    // and an empty report is handed back.
    AnalysisReport report(const std::vector<ReportColumn>& columns, const QString& count = u("30")) {
        auto made = generate_analysis_report(*db, columns, count);
        EXPECT_TRUE(made.ok()) << made.error().toStdString();
        return made.ok() ? *made : AnalysisReport{};
    }
    static QStringList column_texts(const AnalysisReport& r, int column) {
        QStringList texts;
        for (const auto& row : r.cells) texts << row[size_t(column)];
        return texts;
    }

    // Declared before db, so it is destroyed after it.
    QTemporaryDir dir;
    std::optional<db::Database> db;
};

// Sets the direction on a copy, past the rule of ReportColumnList that the joined parameters take
// none. That lets the query test hand report_query() a column the list would not produce.
ReportColumn sorted(ReportColumn c, const char* direction) {
    c.direction = u(direction);
    return c;
}

// The buttons count from 0 and the keys from 1. The figures come in three groups of 25: index 35
// is 25 + 10, so it is fld36, the eleventh figure of the second group, and carries the same name
// as index 10 under another prefix.
TEST(ReportColumnCatalogue, ButtonsGiveTheirKeysAndCaptions) {
    struct Case {
        ReportColumn column;
        const char* key;
        const char* caption;
    };
    const Case cases[] = {
        {figure_column(0), "fld1", "全部_總淨利金額"},     {figure_column(10), "fld11", "全部_最大連利點數"},
        {figure_column(35), "fld36", "多單_最大連利點數"}, {figure_column(41), "fld42", "多單_均次虧損點數"},
        {figure_column(74), "fld75", "空單_資金需求量"},   {parameter_column(0), "par1", "參數1"},
        {parameter_column(5), "par6", "參數6"},            {parameter_column(6), "par7", "全部參數字串"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.column.key, u(c.key));
        EXPECT_EQ(c.column.caption, u(c.caption)) << c.key;
        EXPECT_TRUE(c.column.direction.isEmpty());
    }
    for (int fig = 1; fig <= kStatsFigures; ++fig) EXPECT_LE(figure_short_name(fig).size(), 10) << fig;
}

TEST(ReportColumnListTest, ButtonsOfTheList) {
    ReportColumnList list;
    ASSERT_TRUE(list.add(figure_column(0)).ok());
    ASSERT_TRUE(list.add(parameter_column(0)).ok());
    ASSERT_TRUE(list.add(parameter_column(6)).ok());
    // A missing direction takes two full-width spaces, the width of 升冪, and a third separates it
    // from the caption, so the captions line up whether or not a column is sorted.
    EXPECT_EQ(list.entry_text(0), u("1. 　　　全部_總淨利金額"));
    EXPECT_EQ(list.entry_text(1), u("2. 　　　參數1"));

    list.set_direction(0, u("升冪"));
    EXPECT_EQ(list.entry_text(0), u("1. 升冪　全部_總淨利金額"));
    list.set_direction(0, u("降冪"));
    EXPECT_EQ(list.entries()[0].direction, u("降冪"));
    // The joined parameters are never sorted, and 無 clears whatever stands.
    list.set_direction(2, u("升冪"));
    EXPECT_TRUE(list.entries()[2].direction.isEmpty());
    list.set_direction(0, QString());
    EXPECT_TRUE(list.entries()[0].direction.isEmpty());

    // A move returns the index where the entry now stands, and at either end of the list that is
    // the index it was given. From fld1, par1, par7 the two real moves give fld1, par7, par1 and
    // then par7, fld1, par1.
    EXPECT_EQ(list.move_up(0), 0);
    EXPECT_EQ(list.move_down(2), 2);
    EXPECT_EQ(list.move_up(2), 1);
    EXPECT_EQ(list.entries()[1].key, u("par7"));
    EXPECT_EQ(list.move_down(0), 1);
    EXPECT_EQ(list.entries()[0].key, u("par7"));
    EXPECT_EQ(list.entries()[1].key, u("fld1"));

    list.remove(0);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.entries()[0].key, u("fld1"));
    EXPECT_EQ(list.entry_text(1), u("2. 　　　參數1"));
    // An index past the end changes nothing.
    list.remove(5);
    EXPECT_EQ(list.count(), 2);
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

// Ten columns is the limit, and repeats count towards it. A refused add returns the message for
// the user and leaves the ten entries as they were.
TEST(ReportColumnListTest, TheEleventhColumnIsRefusedAndTheSameColumnMayRepeat) {
    ReportColumnList list;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(list.add(figure_column(0)).ok());
    const Status eleventh = list.add(parameter_column(0));
    EXPECT_FALSE(eleventh.ok());
    EXPECT_EQ(eleventh.error(), u("報表欄位數量不可超過10個!!"));
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(list.entries()[9].key, u("fld1"));
}

// Sort keys follow their place in the list, whatever their kind, and columns without a direction
// drop out. The rowid at the end settles ties in stored order, so a sorted report comes out the
// same each time.
TEST(ReportQueryTest, TheListOrderSetsThePriority) {
    struct Case {
        std::vector<ReportColumn> columns;
        const char* sql;
    };
    // The last case gives a direction to the joined parameters, which are no column of the table:
    // the query skips that key and sorts by fld75 alone.
    const Case cases[] = {
        {{figure_column(0), parameter_column(1)}, "select * from optm"},
        {{sorted(figure_column(0), "降冪"), sorted(parameter_column(1), "升冪")},
         "select * from optm order by fld1 desc,par2,rowid"},
        {{sorted(parameter_column(1), "升冪"), figure_column(3), sorted(figure_column(0), "降冪")},
         "select * from optm order by par2,fld1 desc,rowid"},
        {{sorted(parameter_column(6), "升冪"), sorted(figure_column(74), "升冪")},
         "select * from optm order by fld75,rowid"},
    };
    for (const Case& c : cases) {
        auto sql = report_query(c.columns);
        ASSERT_TRUE(sql.ok());
        EXPECT_EQ(*sql, u(c.sql));
    }
    // Nothing outside the catalogue reaches the query.
    for (const char* key : {"fld0", "fld76", "par8", "fld1 desc; drop table optm", "fld01", "prg"}) {
        // Keys become part of the SQL text, so a key must match the catalogue's spelling exactly:
        // fld01 is refused, and so is prg although the table has that column.
        EXPECT_FALSE(report_query({{u(key), u("x"), QString()}}).ok()) << key;
    }
    // The direction also ends up in the SQL text, and an unknown one is an error instead of being
    // ignored.
    EXPECT_FALSE(report_query({{u("fld1"), u("x"), u("desc; drop table optm")}}).ok());
}

TEST(ReportCellTextTest, NumbersInTheirDisplayForms) {
    // One element more than there are figures leaves index 0 unused, so fld[n] is column fldn.
    std::array<double, kFigureButtons + 1> fld{};
    fld[1] = -1234.5;
    fld[2] = 1234567.25;
    fld[7] = 12;
    fld[10] = 58.3333333333333;
    fld[26] = 0;
    fld[35] = 100;
    fld[50] = 98000;
    fld[69] = -2.5;
    fld[75] = 0.1;
    // 0.1f has to come out as 0.1, the short text of a single; written as a double it would show
    // the digits of its rounding.
    const std::array<float, kOptmParameters> par{0.1f, 20, -3, X, X, X};
    struct Case {
        const char* key;
        const char* text;
    };
    // The form depends on the figure's place in its group of 25. fld10 and fld35 (25 + 10) are
    // percentages and fld50 and fld75 are amounts. The $ goes before a minus sign, and zeros after
    // the point are not padded. A single parameter column shows an unused value as -543.
    const Case cases[] = {
        {"fld1", "$-1234.5"},  {"fld2", "1234567.25"}, {"fld7", "12"},   {"fld10", "58.3333333333333%"},
        {"fld26", "$0"},       {"fld35", "100%"},      {"fld50", "$98000"}, {"fld69", "-2.5%"},
        {"fld75", "$0.1"},     {"par1", "0.1"},        {"par3", "-3"},   {"par4", "-543"},
        {"par7", "0.1,20,-3"},
    };
    for (const Case& c : cases) EXPECT_EQ(report_cell_text(u(c.key), par, fld), u(c.text)) << c.key;
    // The first value is written whatever it is, and the text ends at the first unused one after
    // it. So six unused values give -543, and a value behind a gap, like the 3 in the last line,
    // is left out.
    EXPECT_EQ(joined_parameters({10, 5, X, X, X, X}), u("10,5"));
    EXPECT_EQ(joined_parameters({X, X, X, X, X, X}), u("-543"));
    EXPECT_EQ(joined_parameters({1, X, 3, X, X, X}), u("1"));
}

// No rows is a valid report and not an error; report() would record a failure otherwise.
TEST_F(OptmTableTest, AnEmptyTableGivesNoRows) {
    const AnalysisReport r = report({figure_column(0)});
    EXPECT_EQ(r.rows(), 0);
}

TEST_F(OptmTableTest, RowCountsAndRefusals) {
    std::vector<OptmRow> rows(5);
    for (int i = 0; i < 5; ++i) rows[size_t(i)].par[0] = float(i + 1);
    insert(rows);
    struct Case {
        const char* count;
        int rows;
    };
    // The count is a text read as a number and rounded half to even: 2.5 gives 2 rows and 3.5
    // gives 4. Zero and negative counts still give one row, and a count above the table's size
    // gives what is there.
    for (const Case& c : {Case{"30", 5}, Case{"3", 3}, Case{"2.5", 2}, Case{"3.5", 4}, Case{"0", 1}, Case{"-5", 1}})
        EXPECT_EQ(report({parameter_column(0)}, u(c.count)).rows(), c.rows) << c.count;

    auto words = generate_analysis_report(*db, {parameter_column(0)}, u("abc"));
    EXPECT_FALSE(words.ok());
    auto none = generate_analysis_report(*db, {}, u("30"));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), u("未輸入報表欄位!!"));
}

TEST_F(OptmTableTest, AtMostFiveHundredRows) {
    // One row more than the limit, so that the limit and not the size of the table ends the
    // report.
    std::vector<OptmRow> rows(kReportRowLimit + 1);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].par[0] = float(i);
    insert(rows);
    const AnalysisReport r = report({parameter_column(0)}, u("9999"));
    EXPECT_EQ(r.rows(), kReportRowLimit);
    // The values start at 0, so the 500th row shows 499.
    EXPECT_EQ(r.cells.back()[0], u("499"));
}

TEST_F(OptmTableTest, SortsByTheListAndShowsEveryChosenColumn) {
    // A sweep over two parameters: (1,10) (1,20) (2,10) (2,20), net profit 5, 9, 9, -3.
    std::vector<OptmRow> rows(4);
    const float a[] = {1, 1, 2, 2}, b[] = {10, 20, 10, 20};
    const double net[] = {5, 9, 9, -3};
    for (size_t i = 0; i < 4; ++i) {
        rows[i].par[0] = a[i];
        rows[i].par[1] = b[i];
        rows[i].fld[1] = net[i];
        // Gives the rows 0, 25.5, 51 and 76.5, a different figure for each, which tells them apart
        // after sorting even where net profits tie.
        rows[i].fld[35] = 25.5 * double(i);
    }
    insert(rows);

    // The table's own order without a direction.
    AnalysisReport plain = report({parameter_column(6), figure_column(0)});
    EXPECT_EQ(column_texts(plain, 0), (QStringList{u("1,10"), u("1,20"), u("2,10"), u("2,20")}));
    EXPECT_EQ(column_texts(plain, 1), (QStringList{u("$5"), u("$9"), u("$9"), u("$-3")}));
    // The cells beyond the chosen columns are there but empty.
    EXPECT_EQ(plain.cells[0][2], QString());
    // The report keeps all six parameters of a row beside its cells, unused ones included,
    // whichever columns were chosen.
    EXPECT_EQ(plain.parameters[3], (std::array<QString, 6>{u("2"), u("20"), u("-543"), u("-543"), u("-543"), u("-543")}));

    // Net profit descending first, then the second parameter descending: ties of the first key
    // follow the second.
    ReportColumnList list;
    ASSERT_TRUE(list.add(parameter_column(1)).ok());
    ASSERT_TRUE(list.add(figure_column(0)).ok());
    ASSERT_TRUE(list.add(figure_column(34)).ok());
    // Net profit a second time, without a direction: it shows the same texts again and adds no
    // sort key.
    ASSERT_TRUE(list.add(figure_column(0)).ok());
    list.set_direction(0, u("降冪"));
    list.set_direction(1, u("降冪"));
    // The second parameter stands first here, so it is the main key. Its 20s come first with 9 and
    // -3, then its 10s with 9 and 5.
    AnalysisReport by_par = report(list.entries());
    EXPECT_EQ(column_texts(by_par, 0), (QStringList{u("20"), u("20"), u("10"), u("10")}));
    EXPECT_EQ(column_texts(by_par, 1), (QStringList{u("$9"), u("$-3"), u("$9"), u("$5")}));
    EXPECT_EQ(column_texts(by_par, 2), (QStringList{u("25.5%"), u("76.5%"), u("51%"), u("0%")}));
    EXPECT_EQ(column_texts(by_par, 3), column_texts(by_par, 1));

    // Swapping the two entries swaps the sort keys as well: net profit now leads, and the tie at 9
    // is settled by the second parameter, 20 before 10.
    EXPECT_EQ(list.move_down(0), 1);
    AnalysisReport by_net = report(list.entries());
    EXPECT_EQ(column_texts(by_net, 0), (QStringList{u("$9"), u("$9"), u("$5"), u("$-3")}));
    EXPECT_EQ(column_texts(by_net, 1), (QStringList{u("20"), u("10"), u("10"), u("20")}));

    // The headings of the grid.
    EXPECT_EQ(by_net.group_heading(0), u("全部"));
    EXPECT_EQ(by_net.group_heading(1), QString());
    EXPECT_EQ(by_net.group_heading(2), u("多單"));
    EXPECT_EQ(by_net.group_heading(4), QString());
    EXPECT_EQ(by_net.column_heading(0), u("總淨利金額"));
    EXPECT_EQ(by_net.column_heading(1), u("參數2"));
    EXPECT_EQ(by_net.column_heading(2), u("獲利交易百分比"));
    EXPECT_EQ(by_net.column_heading(9), QString());
}

TEST_F(OptmTableTest, TheSheetHoldsCaptionsAndTheNumbersOfTheCellsInTheirFormats) {
    OptmRow row;
    row.par[0] = 3;
    row.par[1] = 0.1f;
    row.fld[25] = 1500;
    row.fld[10] = 42.37;
    row.fld[7] = 12;
    row.fld[2] = -12.3456;
    insert({row});
    const AnalysisReport r = report({figure_column(24), figure_column(9), figure_column(6), figure_column(1),
                                     parameter_column(1), parameter_column(6)});
    EXPECT_EQ(r.cells[0][1], u("42.37%"));  // the grid keeps its texts
    Worksheet sheet(u("Sheet1"));
    // The sheet gets numbers with a format where the grid has texts. A percentage is divided by
    // 100 to suit its format, so 42.37 is stored as 0.4237. The parameter 0.1f arrives as the
    // double 0.1, without the extra digits of a widened single.
    ASSERT_TRUE(put_analysis_sheet(sheet, r).ok());
    struct Case {
        const char* address;
        Worksheet::Value value;
        const char* format;
    };
    const Case cases[] = {
        {"A1", u("全部_資金需求量"), ""},  {"B1", u("全部_獲利交易百分比"), ""}, {"F1", u("全部參數字串"), ""},
        {"A2", 1500.0, "$#,##0.00"},        {"B2", 0.4237, "0.00%"},                {"C2", 12.0, "#,##0"},
        {"D2", -12.3456, "#,##0.00"},       {"E2", 0.1, ""},                       {"F2", u("3,0.1"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const Worksheet::Cell* cell = sheet.cell(u(c.address));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->value, c.value);
        EXPECT_EQ(cell->number_format, u(c.format));
    }
    // A caption row and one data row over six columns make 12 cells, and there is one width per
    // column.
    EXPECT_EQ(sheet.cells().size(), 12u);
    EXPECT_EQ(sheet.widths().size(), 6u);
}

TEST_F(OptmTableTest, TheSummaryFindsItsCombination) {
    OptmRow first, tenth, other;
    first.par = {0.1f, 5, X, X, X, X};
    // Every figure gets its own value, so one read from a wrong column shows up. Kind 2, figure 25
    // is column 2 * 25 + 25 = 75 and must read 112.5.
    for (int i = 1; i <= 75; ++i) first.fld[i] = i * 1.5;
    first.m1 = u("1.50");
    tenth = first;
    tenth.fld[1] = -1;  // the same combination again: the first row counts
    other.par = {0.2f, 5, X, X, X, X};
    // The row of another combination goes in first, so a lookup that just took the first row would
    // fail.
    insert({other, first, tenth});

    // The texts come as the report gives them. "0.1" has to match the stored 0.1f, so the
    // comparison must hold in single precision.
    auto found = find_optimisation_summary(*db, {u("0.1"), u("5"), u("-543"), u("-543"), u("-543"), u("-543")});
    ASSERT_TRUE(found.ok()) << found.error().toStdString();
    ASSERT_TRUE(found->has_value());
    const OptimisationSummary& s = **found;
    for (int kind = 0; kind < 3; ++kind)
        for (int fig = 1; fig <= 25; ++fig) EXPECT_EQ(s.stats.at(kind, fig), (kind * 25 + fig) * 1.5);
    EXPECT_EQ(s.program, u("t1.rda"));
    EXPECT_EQ(s.product_name, u(" 台指期"));
    // The stored cost 1.50 comes back as the number's own text, 1.5.
    EXPECT_EQ(s.cost, u("1.5"));
    EXPECT_EQ(s.period, u("1150102 ~ 1150313"));
    EXPECT_EQ(s.parameters[0], u("0.1"));

    // Each of these differs from the stored row in one place: another value, a 0 where the level
    // is unused, and a text that is no number. The last finds nothing too, and is no error.
    for (std::array<QString, 6> missing : {std::array<QString, 6>{u("0.1"), u("6"), u("-543"), u("-543"), u("-543"), u("-543")},
                                           std::array<QString, 6>{u("0.1"), u("5"), u("0"), u("-543"), u("-543"), u("-543")},
                                           std::array<QString, 6>{u("x"), u("5"), u("-543"), u("-543"), u("-543"), u("-543")}}) {
        auto none = find_optimisation_summary(*db, missing);
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none->has_value()) << missing[0].toStdString() << " " << missing[1].toStdString();
    }
}

TEST(SummaryTextsTest, TheParameterLineEndsAtTheFirstUnusedValue) {
    struct Case {
        std::array<const char*, 6> params;
        const char* line;
    };
    // Unlike joined_parameters(), an unused first value gives an empty list here and not -543.
    const Case cases[] = {
        {{"10", "5", "-543", "-543", "-543", "-543"}, "最佳化參數 : 10 , 5"},
        {{"3", "-543", "7", "-543", "-543", "-543"}, "最佳化參數 : 3"},
        {{"1", "2", "3", "4", "5", "0.5"}, "最佳化參數 : 1 , 2 , 3 , 4 , 5 , 0.5"},
        {{"-543", "-543", "-543", "-543", "-543", "-543"}, "最佳化參數 : "},
    };
    for (const Case& c : cases) {
        std::array<QString, 6> params;
        for (int i = 0; i < 6; ++i) params[size_t(i)] = u(c.params[size_t(i)]);
        EXPECT_EQ(summary_parameter_line(params), u(c.line));
    }
}

TEST(SummaryTextsTest, TheSheetOfTheSummary) {
    OptimisationSummary s;
    s.parameters = {u("10"), u("5"), u("-543"), u("-543"), u("-543"), u("-543")};
    s.program = u("t1.rda");
    s.product_name = u(" 台指期");
    s.cost = u("1.5");
    s.period = u("1150102 ~ 1150313");
    // Kinds count from 0 and figures from 1, so these are the first and the last figure of the
    // sheet.
    s.stats.at(0, 1) = -1200;
    s.stats.at(2, 25) = 98000;
    const auto text = [](const char* t) { return ReportCell{u(t), QString()}; };
    const PerformanceSheet cells = summary_sheet(s, true);
    EXPECT_EQ(cells[1][0], text("回測程式 : t1.rda"));
    // Two spaces follow the colon, one from the label and one from the product name itself.
    EXPECT_EQ(cells[1][1], text("商品 :  台指期"));
    EXPECT_EQ(cells[1][2], text("交易手續費用 : 1.5 點"));
    EXPECT_EQ(cells[2][0], text("回測期間 : 1150102 ~ 1150313"));
    EXPECT_EQ(cells[2][2], text("最佳化參數 : 10 , 5"));
    for (auto [row, column] : {std::pair{1, 3}, {2, 1}, {2, 3}, {3, 0}}) EXPECT_EQ(cells[size_t(row)][size_t(column)], ReportCell{});
    // These five blank rows divide the figures into blocks. Rows 4 to 33 are 30 rows, and without
    // the blank ones there is room for the 25 figures: row 9 holds figure 6 and row 11 figure 7.
    for (int row : {10, 15, 20, 25, 29})
        for (int column = 0; column < 4; ++column) EXPECT_EQ(cells[size_t(row)][size_t(column)], ReportCell{}) << row;
    EXPECT_EQ(cells[4][0], text("總淨利金額"));
    EXPECT_EQ(cells[4][1], (ReportCell{-1200.0, u("$#,##0.00")}));
    // The column is the kind plus 1, as column 0 holds the names.
    EXPECT_EQ(cells[33][3], (ReportCell{98000.0, u("$#,##0.00")}));
    EXPECT_EQ(cells[11][1], (ReportCell{0.0, u("#,##0")}));

    // Before the drawing the value cells are empty.
    const PerformanceSheet early = summary_sheet(s, false);
    EXPECT_EQ(early[4][0], text("總淨利金額"));
    EXPECT_EQ(early[2][2], text("最佳化參數 : 10 , 5"));
    for (int row = 4; row <= 33; ++row)
        for (int column = 1; column < 4; ++column) EXPECT_EQ(early[size_t(row)][size_t(column)], ReportCell{}) << row;
}

}  // namespace
