/*
 * Checks what the back-test window shows and writes once a run has ended: the drawn report, the
 * month buttons, the PDF page and the Excel workbooks. Most tests make the same run first, then
 * set the answers of the fake dialogs, click an output button and read the written file back.
 * Expected figures are computed anew from the window's own trades, so window and sheet are held
 * against the statistics code, not against fixed numbers. The dialogs' answers must be set before
 * the click, because the export asks for them while the click is handled.
 */
#include "backtest/ui/performance_report_painter.h"
#include "chart/ui/picture_box.h"
#include "backtest_window_fixture.h"
#include "support/utf8.h"
#include "support/xlsx_reader.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <map>

using kavo::BacktestEnd;
using kavo::BacktestTrade;
using kavo::PerformanceStats;
using kavo::PerformanceTexts;
using kavo::StatsSettings;
using kavo::all_trades;
using kavo::figure_sheet_number;
using kavo::kReportHeightTwips;
using kavo::kReportWidthTwips;
using kavo::long_trades;
using kavo::performance_texts;
using kavo::short_trades;
using kavo::to_pixels;
using kavo::trade_net_points;
using kavo::testing::XlsxSheet;
using kavo::testing::read_xlsx;
using kavo::testing::sheet_names;
namespace figure = kavo::figure;

namespace {

// The window after a run of a program with one long trade every ten bars over February and
// March of ROC year 115.
class BacktestReportTest : public BacktestWindowFixture {
protected:
    // At 60 bars a day this makes thirty trading days, the six weeks from 1150202 to 1150313 that
    // the run covers.
    int bar_count() const override { return 1800; }
    // The month buttons are used by index in the tests: 0 is all trades, 1 is 11502 and 2 is
    // 11503. The assertions on the button texts hold that order in place.
    void run() {
        choose(kEveryTenBars);
        c().first_date->setText(u("1150202"));
        c().last_date->setText(u("1150313"));
        window->run_clicked();
        ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished);
        ASSERT_EQ(c().months[1]->text(), u("11502"));
        ASSERT_EQ(c().months[2]->text(), u("11503"));
    }
    // The margin, the 200 and the default cost must equal what the window's own boxes hold, or
    // every comparison would be off. A function that returns a value cannot use ASSERT, so a
    // failed computation is recorded and empty statistics are returned.
    PerformanceStats expected_stats(const char* month, const char* cost = "3") {
        auto s = StatsSettings::read(u("100000"), u("200"), u(cost));
        auto stats = compute_statistics(rows(), *s, u(month));
        EXPECT_TRUE(stats.ok());
        return stats ? *stats : PerformanceStats{};
    }
    PerformanceTexts expected_texts(const char* month, const char* cost = "3") {
        return performance_texts(expected_stats(month, cost));
    }
    // A figure's cell in a sheet read back: the number its text shows, in its form's format.
    static void expect_figure(const XlsxSheet& sheet, const char* address, const PerformanceStats& stats, int kind, int fig,
                              const char* format) {
        SCOPED_TRACE(address);
        // The presence of the cell is asserted first, because at() throws for an address the sheet
        // lacks. The column goes with the kind of trade: B for all, C for long, D for short.
        ASSERT_EQ(sheet.types.count(u(address)), 1u);
        EXPECT_EQ(sheet.types.at(u(address)), u("n"));
        EXPECT_EQ(sheet.cells.at(u(address)).toDouble(), figure_sheet_number(fig, stats.at(kind, fig)));
        EXPECT_EQ(sheet.formats.at(u(address)), u(format));
    }
    // True only when all three are on. Its negation would also hold with just one of them off, so
    // the tests for the disabled state join the buttons with || instead.
    bool outputs_enabled() const {
        return c().print->isEnabled() && c().excel->isEnabled() && c().export_trades->isEnabled();
    }

    // The folder and whatever the test wrote in it are removed when the fixture is destroyed.
    QTemporaryDir out;
};

TEST_F(BacktestReportTest, ARunDrawsTheReportOfAllTradesAndAMonthButtonThatMonths) {
    EXPECT_FALSE(c().print->isEnabled() || c().excel->isEnabled() || c().export_trades->isEnabled());
    // A failed run draws no report and enables no outputs.
    c().first_date->setText(u("115/02/02"));
    window->run_clicked();
    EXPECT_EQ(notifier.messages, QStringList{u("回測處理失敗!!")});
    EXPECT_FALSE(c().print->isEnabled() || c().excel->isEnabled() || c().export_trades->isEnabled());
    notifier.clear();
    run();
    EXPECT_TRUE(outputs_enabled());
    const QImage picture = c().report->image();
    EXPECT_EQ(picture.size(), QSize(to_pixels(kReportWidthTwips), to_pixels(kReportHeightTwips)));
    EXPECT_EQ(picture.pixelColor(3, 3), QColor(0, 128, 255));
    EXPECT_EQ(window->performance_texts(), expected_texts("全部"));
    const double all_count = window->performance().at(all_trades, figure::trade_count);
    EXPECT_EQ(all_count, double(rows().size()));

    c().months[2]->click();
    EXPECT_EQ(window->state().report_month, u("11503"));
    EXPECT_EQ(window->performance_texts(), expected_texts("11503"));
    // The trades are spread over February and March, so one month must hold fewer than the whole.
    EXPECT_LT(window->performance().at(all_trades, figure::trade_count), all_count);
    EXPECT_NE(c().report->image(), picture);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

TEST_F(BacktestReportTest, SettingsThatAreNoNumbersKeepThePreviousReportSilently) {
    run();
    const QImage before = c().report->image();
    const PerformanceTexts texts = window->performance_texts();
    // The 0 is a readable number but is refused as a margin just like the text. A cost of 0,
    // further down, is accepted.
    for (const char* margin : {"abc", "0"}) {
        c().margin->setText(u(margin));
        // Had the margin been taken, this click would have switched the report to 11502, so an
        // unchanged picture shows that the computation was given up.
        c().months[1]->click();
        EXPECT_EQ(c().report->image(), before) << margin;
        EXPECT_EQ(window->performance_texts(), texts) << margin;
    }
    EXPECT_TRUE(notifier.messages.isEmpty());
    c().margin->setText(u("100000"));
    c().cost->setText(u("0"));
    c().months[0]->click();
    EXPECT_EQ(window->performance_texts(), expected_texts("全部", "0"));
}

TEST_F(BacktestReportTest, PrintingWithoutAPrinterWritesTheReportPagePdf) {
    run();
    // The name has no extension; the export adds .pdf itself.
    dialogs.save_to = out.filePath(u("report"));
    c().print->click();
    EXPECT_TRUE(notifier.messages.isEmpty());
    QFile pdf(out.filePath(u("report.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
}

TEST_F(BacktestReportTest, TheReportOfEveryMonthOnYesWithTheLastMonthFirst) {
    run();
    dialogs.yes = true;
    dialogs.save_to = out.filePath(u("績效"));
    const PerformanceStats march = expected_stats("11503");
    const PerformanceStats all = expected_stats("全部");
    c().excel->click();
    // The save dialog is recorded in the same list after this question, so only the first entry is
    // looked at.
    EXPECT_EQ(dialogs.asked.value(0), u("注意: 輸出全部分月報表?"));
    const QString path = out.filePath(u("績效.xlsx"));
    EXPECT_EQ(dialogs.opened, QStringList{path});
    const auto sheets = read_xlsx(path);
    // The months run backwards and the sheet of all trades comes last, so sheets[0] is March and
    // sheets[2] the whole run.
    ASSERT_EQ(sheet_names(sheets), (QStringList{u("11503"), u("11502"), u("全部")}));
    EXPECT_EQ(sheets[0].cells.at(u("B2")), u("  (11503月份分報表)"));
    expect_figure(sheets[0], "B4", march, all_trades, figure::net_profit_money, "$#,##0.00");
    expect_figure(sheets[0], "C33", march, long_trades, figure::capital_required, "$#,##0.00");
    expect_figure(sheets[0], "B14", march, all_trades, figure::win_rate_pct, "0.00%");
    // Only a month's sheet carries the month line in B2; on the sheet of all trades the cell is
    // absent, not empty.
    EXPECT_EQ(sheets[2].cells.count(u("B2")), 0u);
    EXPECT_EQ(sheets[2].cells.at(u("A1")), u("回測程式 : bt.rda"));
    EXPECT_EQ(sheets[2].cells.at(u("A2")), u("回測期間 : 1150202 ~ 1150313"));
    EXPECT_EQ(sheets[2].cells.at(u("D3")), u("空單"));
    EXPECT_EQ(sheets[2].cells.at(u("A30")), u("最大部位口數"));
    expect_figure(sheets[2], "B11", all, all_trades, figure::trade_count, "#,##0");
    // The program makes long trades only, so the short column holds the figures of no trades at
    // all. They must still be written as numbers with their format.
    expect_figure(sheets[2], "D5", all, short_trades, figure::net_profit_points, "#,##0.00");
    EXPECT_EQ(sheets[2].types.at(u("A30")), u("s"));
    EXPECT_EQ(sheets[2].widths.size(), 4u);
    // Back on all trades, with its button lit.
    EXPECT_EQ(window->state().report_month, u("全部"));
    EXPECT_EQ(c().month->text(), u("全部"));
    EXPECT_EQ(window->performance_texts(), performance_texts(all));
    EXPECT_EQ(c().months[0]->styleSheet(), u("background: rgb(255,255,0);"));
    EXPECT_TRUE(c().months[1]->styleSheet().isEmpty());
}

TEST_F(BacktestReportTest, TheReportOfTheMonthInViewWithoutAQuestion) {
    run();
    dialogs.save_to = out.filePath(u("a.xlsx"));
    c().excel->click();  // No: the report in view
    EXPECT_EQ(sheet_names(read_xlsx(dialogs.save_to)), QStringList{u("全部")});

    c().months[1]->click();
    // Cleared so that the list holds just what the next click asks. With a single month in view
    // the question about all months is left out and only the save dialog remains, recorded as
    // title, suggested name and filter.
    dialogs.asked.clear();
    dialogs.save_to = out.filePath(u("b.xlsx"));
    c().excel->click();
    EXPECT_EQ(dialogs.asked, QStringList{u("報表輸出至Excel | 績效報表.xlsx | Excel 活頁簿 (*.xlsx)")});
    const auto sheets = read_xlsx(dialogs.save_to);
    ASSERT_EQ(sheet_names(sheets), QStringList{u("11502")});
    EXPECT_EQ(sheets[0].cells.at(u("B2")), u("  (11502月份分報表)"));
    expect_figure(sheets[0], "D4", expected_stats("11502"), short_trades, figure::net_profit_money, "$#,##0.00");
    EXPECT_EQ(window->state().report_month, u("11502"));
}

TEST_F(BacktestReportTest, TheTradeListOfTheMonthWithTheCostOfTheLastComputation) {
    run();
    c().months[2]->click();
    c().cost->setText(u("10"));  // reaches the list only at the next computation
    dialogs.save_to = out.filePath(u("trades.xlsx"));
    c().export_trades->click();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    const auto sheets = read_xlsx(dialogs.save_to);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& cells = sheets[0].cells;
    EXPECT_EQ(cells.at(u("A1")), u("序號"));
    EXPECT_EQ(cells.at(u("J1")), u("績效"));
    std::vector<BacktestTrade> march;
    for (const BacktestTrade& r : rows()) {
        // A trade belongs to the month in which it was closed: one opened on 1150227 and closed on
        // 1150302 would be listed under March.
        if (r.out_date >= 1150301 && r.out_date <= 1150331) march.push_back(r);
    }
    ASSERT_FALSE(march.empty());
    for (size_t i = 0; i < march.size(); ++i) {
        SCOPED_TRACE(i);
        // Row 1 holds the headings, so the first trade is in row 2.
        const QString row = QString::number(i + 2);
        EXPECT_EQ(cells.at(u("A") + row).toInt(), march[i].seq);
        EXPECT_EQ(cells.at(u("D") + row).toDouble(), march[i].out_date);
        EXPECT_EQ(cells.at(u("F") + row), u("多"));
        // The expected cost is 3, not the 10 typed after the month was computed. The cost box
        // alone does not alter the list.
        EXPECT_DOUBLE_EQ(cells.at(u("J") + row).toDouble(), trade_net_points(march[i], 3));
        EXPECT_EQ(sheets[0].formats.at(u("J") + row), u("#,##0.00"));
        EXPECT_EQ(sheets[0].formats.count(u("D") + row), 0u);  // a date stays a plain number
    }
    // The row after the last trade must be empty, which shows that no February trade was added at
    // the end.
    EXPECT_EQ(cells.count(u("A") + QString::number(march.size() + 2)), 0u);
}

TEST_F(BacktestReportTest, AfterAnEvaluationTheReportButtonWritesTheEvaluationTableInItsColoursWithoutAQuestion) {
    // A long signal on every twentieth bar and a short one on every thirtieth; no back-test before.
    choose({"Va = Va + 1", "If Va Mod 20 = 0 Then", "@024U▲0", "EndIf", "If Va Mod 30 = 0 Then", "@024D▼0", "EndIf"});
    c().first_date->setText(u("1150302"));
    c().last_date->setText(u("1150313"));
    c().evaluate->click();
    const int n = window->state().evaluation_row_count;
    // Ten days of 60 bars give about 30 long and 20 short signals, so more than ten rows is a low
    // bar that still rules out an almost empty table.
    ASSERT_GT(n, 10);
    ASSERT_TRUE(c().excel->isEnabled());
    dialogs.save_to = out.filePath(u("評估"));
    c().excel->click();
    EXPECT_EQ(dialogs.asked, QStringList{u("報表輸出至Excel | 條件點位評估.xlsx | Excel 活頁簿 (*.xlsx)")});
    const QString path = out.filePath(u("評估.xlsx"));
    ASSERT_EQ(dialogs.opened, QStringList{path});
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    const auto sheets = read_xlsx(path);
    ASSERT_EQ(sheet_names(sheets), QStringList{u("Sheet1")});
    const XlsxSheet& sheet = sheets[0];

    const QTableWidget* grid = c().evaluation;
    // Grid row 0 holds the headings, and grid column 0 is not exported. Grid column 1 therefore
    // lands in sheet column A and grid column 9 in column I.
    const auto grid_text = [&](int row, int column) { return grid->item(row, column)->text(); };
    // A performance cell of the grid begins with a two-character colour code, which the export
    // turns into a fill. A text starting with 26 gets the fill FF00FF, and the sheet shows only
    // what follows the code. A code missing from this map makes at() throw and so fails the test.
    const std::map<QString, QString> palette = {{u("26"), u("FF00FF")}, {u("38"), u("FF99CC")}, {u("02"), u("FFFFFF")},
                                                {u("35"), u("CCFFCC")}, {u("04"), u("00FF00")}};
    for (int column = 1; column <= 9; ++column) {
        const QString at = kavo::column_letters(column - 1) + u("1");
        EXPECT_EQ(sheet.cells.at(at), grid_text(0, column)) << at.toStdString();
        EXPECT_EQ(sheet.fills.count(at), 0u) << at.toStdString();
    }
    EXPECT_EQ(sheet.cells.at(u("I1")), u("後5K線績效"));
    QSet<QString> codes;
    for (int r = 1; r <= n; ++r) {
        const QString row = QString::number(r + 1);
        SCOPED_TRACE(row.toStdString());
        for (int column = 1; column <= 3; ++column) {
            const QString at = kavo::column_letters(column - 1) + row;
            EXPECT_EQ(sheet.cells.at(at), grid_text(r, column));
            EXPECT_EQ(sheet.types.at(at), u("s"));
        }
        // The fourth column is the only one written as a number; the three before it and the
        // performance cells are text.
        EXPECT_EQ(sheet.types.at(u("D") + row), u("n"));
        EXPECT_EQ(sheet.cells.at(u("D") + row).toDouble(), grid_text(r, 4).toDouble());
        // The five performance columns: k = 0 is grid column 5 and sheet column E, k = 4 is grid
        // column 9 and sheet column I.
        for (int k = 0; k < 5; ++k) {
            const QString at = kavo::column_letters(4 + k) + row;
            const QString shown = grid_text(r, 5 + k);
            if (shown.isEmpty()) {
                // An empty grid cell may leave neither a text nor a fill behind. Adding the two
                // counts tests both at once.
                EXPECT_EQ(sheet.cells.count(at) + sheet.fills.count(at), 0u) << at.toStdString();
                continue;
            }
            EXPECT_EQ(sheet.cells.at(at), shown.mid(2)) << at.toStdString();
            EXPECT_EQ(sheet.types.at(at), u("s"));
            EXPECT_EQ(sheet.fills.at(at), palette.at(shown.left(2))) << at.toStdString();
            codes << shown.left(2);
        }
    }
    // With a single colour in the table, an export that gave every cell the same fill would pass,
    // so at least two codes must have occurred.
    EXPECT_GE(codes.size(), 2);
    EXPECT_EQ(sheet.cells.count(u("A") + QString::number(n + 2)), 0u);
    EXPECT_EQ(sheet.widths.size(), 9u);

    // A back-test puts the performance report back in the export.
    choose(kEveryTenBars);
    c().first_date->setText(u("1150202"));
    window->run_clicked();
    // The back-test has dropped the evaluation rows, and the same button must now write the
    // performance report again.
    ASSERT_EQ(window->state().evaluation_row_count, 0);
    dialogs.asked.clear();
    dialogs.save_to = out.filePath(u("report.xlsx"));
    c().excel->click();
    EXPECT_EQ(dialogs.asked.value(0), u("注意: 輸出全部分月報表?"));
    // The dialogs still answer No here, so only the report in view is written.
    EXPECT_EQ(sheet_names(read_xlsx(dialogs.save_to)), QStringList{u("全部")});

    // An evaluation after it leaves the back-test's other outputs off.
    choose({"Va = Va + 1", "If Va Mod 20 = 0 Then", "@024U▲0", "EndIf"});
    c().evaluate->click();
    ASSERT_GT(window->state().evaluation_row_count, 0);
    // The export stays on for the evaluation table, but printing and the trade list belong to a
    // back-test and must go off, although one was run just before.
    EXPECT_TRUE(c().excel->isEnabled());
    EXPECT_FALSE(c().print->isEnabled());
    EXPECT_FALSE(c().export_trades->isEnabled());
}

TEST_F(BacktestReportTest, AWorkbookNoProgramOpensIsToldWhereItWasSaved) {
    run();
    // Makes the fake refuse to open the workbook. The file is written all the same, so the user is
    // told its path instead of seeing it.
    dialogs.opens = false;
    dialogs.save_to = out.filePath(u("report.xlsx"));
    c().excel->click();
    EXPECT_EQ(notifier.messages, QStringList{u("已儲存至：") + dialogs.save_to});
    dialogs.save_to = out.filePath(u("trades.xlsx"));
    c().export_trades->click();
    EXPECT_EQ(notifier.messages.value(1), u("已儲存至：") + dialogs.save_to);
    // An attempt is recorded even when it fails, hence two entries.
    EXPECT_EQ(dialogs.opened.size(), 2);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), (QStringList{u("report.xlsx"), u("trades.xlsx")}));
}

TEST_F(BacktestReportTest, AnExportThatCannotBeWrittenIsToldAndLeavesNoFile) {
    run();
    // A plain file is put where the save path needs a folder. Writing to plain/x.xlsx then fails
    // whatever rights the user running the tests has.
    QFile plain(out.filePath(u("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    dialogs.save_to = out.filePath(u("plain/x.xlsx"));
    c().excel->click();
    c().export_trades->click();
    ASSERT_EQ(notifier.messages.size(), 2);
    for (const QString& text : notifier.messages) EXPECT_TRUE(text.startsWith(u("無法寫入檔案："))) << text.toStdString();
    EXPECT_TRUE(dialogs.opened.isEmpty());
    // Only the blocking file may be there, so a failed export leaves no partly written workbook.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u("plain")});

    dialogs.save_to.clear();  // cancelled: nothing happens
    c().export_trades->click();
    EXPECT_EQ(notifier.messages.size(), 2);
}

}  // namespace
