/*
 * Follows the results of a parameter sweep from the data base to the reports on them. The fixture
 * writes four combinations into the table optm, and the windows read them back through
 * open_working, so the expected figures follow from the net amounts 500, 900, -300 and 100. In the
 * analysis window the column buttons fill a list, start turns that list into a grid, and a double
 * click on a data row opens the summary of its combination, whose values appear only once it is
 * drawn. Files to save, workbooks to open and messages go through fakes that the test sets and
 * reads.
 */
#include "backtest/ui/optimisation_analysis_window.h"

#include "backtest/ui/backtest_window.h"
#include "backtest/ui/optimisation_summary_window.h"
#include "chart/ui/picture_box.h"
#include "support/installation_fixture.h"
#include "support/program_words.h"
#include "support/qt_app.h"
#include "report_dialogs_fake.h"
#include "support/recording_notifier.h"
#include "support/utf8.h"
#include "support/xlsx_reader.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <tuple>

using kavo::BacktestWindow;
using kavo::BacktestWindowSetup;
using kavo::DriveMapper;
using kavo::OptimisationAnalysisWindow;
using kavo::OptimisationSummaryWindow;
using kavo::OptimisationWindowSetup;
using kavo::Result;
using kavo::fail;
using kavo::kTwipsPerPixel;
using kavo::kUnusedParameter;
using kavo::summary_row;
using kavo::to_pixels;
namespace db = kavo::db;

namespace {

// Stands in the parameter columns that the sweep does not use. It is read back as the text -543,
// which the combinations below have to spell out.
constexpr float X = kUnusedParameter;

class OptimisationWindowsTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        // Opens the data base anew on each call and holds the fixture, so copies of the set-up
        // read the same installation.
        setup.open_working = [this]() -> Result<db::Database> {
            return db::Database::open(folder() + u("/qupon1.fan"), config.db_key);
        };
        setup.notifier = &notifier;
        setup.report_dialogs = &dialogs;
        // A sweep over two parameters: (1,10) (1,20) (2,10) (2,20).
        db::Database working = open("qupon1.fan");
        const float a[] = {1, 1, 2, 2}, b[] = {10, 20, 10, 20};
        const double net[] = {500, 900, -300, 100};
        for (int i = 0; i < 4; ++i) {
            // The order of the names fixes the bind numbers below: 1 to 6 are the parameters, 7 to
            // 10 the figures and 11 to 14 the texts. A further column needs its own question mark
            // and bind.
            QStringList names{u("par1"), u("par2"), u("par3"), u("par4"), u("par5"), u("par6"), u("fld1"), u("fld26"),
                              u("fld51"), u("fld7"), u("prg"), u("prod"), u("m1"), u("period")};
            auto st = working.prepare(u("insert into optm (%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(names.join(u',')));
            ASSERT_TRUE(st.ok());
            st->bind(1, double(a[i])).bind(2, double(b[i]));
            for (int p = 3; p <= 6; ++p) st->bind(p, double(X));
            // Figures come in groups of 25 for all, long and short trades, so fld1, fld26 and
            // fld51 are the same item three times. They add up: 500 is 700 for long and -200 for
            // short. Only the first group gets item 7, the 12.
            st->bind(7, net[i]).bind(8, net[i] + 200).bind(9, -200.0).bind(10, 12.0);
            st->bind(11, u("t1.rda")).bind(12, u(" 台指期")).bind(13, u("2")).bind(14, u("1150102 ~ 1150313"));
            ASSERT_TRUE(st->run().ok());
        }
    }
    void TearDown() override {
        // The window goes first, while the installation that it reads is still there.
        window.reset();
        InstallationFixture::TearDown();
    }
    // Made on the first call and the same window afterwards, so changes to the set-up belong
    // before that call.
    OptimisationAnalysisWindow& analysis() {
        if (!window) {
            window = std::make_unique<OptimisationAnalysisWindow>(setup);
            window->show();
        }
        return *window;
    }
    // A place without an item reads as an empty text, so the checks do not tell a missing cell
    // from a blank one.
    static QString cell(const QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    static QStringList list_texts(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }
    static int tinted(const QImage& image, double x, double y, double width, bool (*test)(QColor)) {
        int n = 0;
        // All measures are in twips. The band is 250 twips high, and its end is left out on both
        // axes.
        for (int py = int(y / kTwipsPerPixel); py < int((y + 250) / kTwipsPerPixel); ++py)
            for (int px = int(x / kTwipsPerPixel); px < int((x + width) / kTwipsPerPixel); ++px) n += test(image.pixelColor(px, py));
        return n;
    }
    // Greys have differences of 0 and the blue 0,128,255 has negative ones, so neither counts as
    // red.
    static bool reddish(QColor c) { return c.red() - c.green() > 60 && c.red() - c.blue() > 60; }

    OptimisationWindowSetup setup;
    RecordingNotifier notifier;
    FakeReportDialogs dialogs;
    std::unique_ptr<OptimisationAnalysisWindow> window;
};

TEST_F(OptimisationWindowsTest, TheListButtons) {
    auto& w = analysis();
    const auto& c = w.controls();
    EXPECT_EQ(w.windowTitle(), u("最佳化結果分析"));
    EXPECT_EQ(c.grid->rowCount(), 35);
    EXPECT_EQ(c.row_count->text(), u("30"));

    // Figure buttons follow the groups of 25: 0 is the first item for all trades, and 35 is place
    // 10 of the long group. After the six single parameters, button 6 stands for all of them as
    // one text.
    c.figures[0]->click();
    c.figures[35]->click();
    c.parameters[6]->click();
    EXPECT_EQ(list_texts(c.list), (QStringList{u("1. 　　　全部_總淨利金額"), u("2. 　　　多單_最大連利點數"), u("3. 　　　全部參數字串")}));
    EXPECT_TRUE(c.list->selectedItems().isEmpty());

    // Buttons without a selected entry do nothing.
    c.descending->click();
    c.remove->click();
    EXPECT_EQ(c.list->count(), 3);

    c.list->item(1)->setSelected(true);
    c.descending->click();
    EXPECT_EQ(c.list->item(1)->text(), u("2. 降冪　多單_最大連利點數"));
    EXPECT_TRUE(c.list->item(1)->isSelected());
    // Entries are numbered by place, so moving up renews the numbers, while the sort mark and the
    // selection go along with the entry.
    c.up->click();
    EXPECT_EQ(list_texts(c.list).first(), u("1. 降冪　多單_最大連利點數"));
    EXPECT_TRUE(c.list->item(0)->isSelected());
    c.unsorted->click();
    EXPECT_EQ(c.list->item(0)->text(), u("1. 　　　多單_最大連利點數"));

    c.list->item(0)->setSelected(false);
    c.list->item(2)->setSelected(true);
    // The column of all parameters takes no sort mark: its text stays as it was.
    c.ascending->click();
    EXPECT_EQ(c.list->item(2)->text(), u("3. 　　　全部參數字串"));
    c.remove->click();
    EXPECT_EQ(c.list->count(), 2);
    EXPECT_TRUE(c.list->selectedItems().isEmpty());

    // Two entries are left, so eight more reach the limit of ten, and the next click is refused.
    // The same column may be chosen more than once.
    for (int i = 0; i < 8; ++i) c.parameters[0]->click();
    EXPECT_TRUE(notifier.messages.isEmpty());
    c.figures[74]->click();
    EXPECT_EQ(notifier.messages, QStringList{u("報表欄位數量不可超過10個!!")});
    EXPECT_EQ(w.columns().count(), 10);
    c.clear->click();
    EXPECT_EQ(c.list->count(), 0);
    EXPECT_EQ(w.columns().count(), 0);
}

TEST_F(OptimisationWindowsTest, RefusalsLeaveTheGrid) {
    auto& w = analysis();
    const auto& c = w.controls();
    c.start->click();
    EXPECT_EQ(notifier.messages, QStringList{u("未輸入報表欄位!!")});
    EXPECT_FALSE(w.report().has_value());

    c.row_count->setText(u("abc"));
    EXPECT_FALSE(w.check_row_count());
    EXPECT_EQ(notifier.messages.last(), u("資料筆數必須為數字!!"));
    c.parameters[0]->click();
    // A column is chosen now, so it is the row count alone that stops the report, and the grid
    // keeps its 35 rows.
    c.start->click();
    EXPECT_FALSE(w.report().has_value());
    EXPECT_EQ(c.grid->rowCount(), 35);
    c.row_count->setText(u("2"));
    EXPECT_TRUE(w.check_row_count());
    c.start->click();
    ASSERT_TRUE(w.report().has_value());
    // Two heading rows and the two data rows asked for, although the table has four combinations.
    EXPECT_EQ(c.grid->rowCount(), 4);
}

TEST_F(OptimisationWindowsTest, TheGridItsExportAndTheSummaryOfARow) {
    auto& w = analysis();
    const auto& c = w.controls();
    c.parameters[6]->click();
    c.figures[0]->click();
    // Place 9 of the long group. Its column, fld35, is not written in SetUp and shows as 0% below.
    c.figures[9 + 25]->click();
    c.list->item(1)->setSelected(true);
    c.descending->click();
    c.start->click();
    ASSERT_TRUE(w.report().has_value());

    // Two heading rows and four combinations; the 30 in the row count box is only an upper limit.
    ASSERT_EQ(c.grid->rowCount(), 6);
    EXPECT_EQ(cell(c.grid, 0, 0), QString());
    // The upper heading row names the group of a figure. The parameter text belongs to none, so
    // its cell is blank.
    EXPECT_EQ(cell(c.grid, 0, 1), u("全部"));
    EXPECT_EQ(cell(c.grid, 0, 2), u("多單"));
    EXPECT_EQ(cell(c.grid, 1, 0), u("全部參數字串"));
    EXPECT_EQ(cell(c.grid, 1, 1), u("總淨利金額"));
    EXPECT_EQ(cell(c.grid, 1, 2), u("獲利交易百分比"));
    EXPECT_EQ(cell(c.grid, 1, 3), QString());
    QStringList order, net;
    for (int r = 2; r < 6; ++r) {
        order << cell(c.grid, r, 0);
        net << cell(c.grid, r, 1);
    }
    // Falling net amounts 900, 500, 100 and -300 put the combinations in this order, which is not
    // the one they were written in.
    EXPECT_EQ(order, (QStringList{u("1,20"), u("1,10"), u("2,20"), u("2,10")}));
    EXPECT_EQ(net, (QStringList{u("$900"), u("$500"), u("$100"), u("$-300")}));
    EXPECT_EQ(cell(c.grid, 2, 2), u("0%"));
    EXPECT_EQ(c.grid->item(2, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(c.grid->item(1, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(c.grid->columnWidth(0), to_pixels(1140));
    EXPECT_EQ(c.grid->rowHeight(1), to_pixels(400));

    // The export writes what the grid shows.
    QTemporaryDir out;
    // Given without an ending; the file opened below has .xlsx added.
    dialogs.save_to = out.filePath(u("analysis"));
    c.excel->click();
    ASSERT_EQ(dialogs.opened, QStringList{out.filePath(u("analysis.xlsx"))});
    const auto sheets = kavo::testing::read_xlsx(dialogs.opened[0]);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& cells = sheets[0].cells;
    // The sheet joins the grid's two heading rows into one, as in 全部_總淨利金額. Grid row 2, counted
    // from 0, is therefore sheet row 2, counted from 1, and so on down to row 5.
    EXPECT_EQ(cells.at(u("A1")), u("全部參數字串"));
    EXPECT_EQ(cells.at(u("B1")), u("全部_總淨利金額"));
    EXPECT_EQ(cells.at(u("C1")), u("多單_獲利交易百分比"));
    EXPECT_EQ(cells.count(u("D1")), 0u);
    EXPECT_EQ(cells.at(u("A2")), u("1,20"));
    // The parameters are stored as text, so that "1,20" cannot be taken for a number. Amounts are
    // stored as bare numbers, and their look comes from the cell format.
    EXPECT_EQ(sheets[0].types.at(u("A2")), u("s"));
    EXPECT_EQ(cells.at(u("B5")), u("-300"));
    EXPECT_EQ(sheets[0].types.at(u("B5")), u("n"));
    EXPECT_EQ(sheets[0].formats.at(u("B5")), u("$#,##0.00"));
    EXPECT_EQ(sheets[0].formats.at(u("C2")), u("0.00%"));
    EXPECT_EQ(cells.count(u("A6")), 0u);

    // The heading rows open nothing; a data row opens its combination.
    w.open_summary(0);
    w.open_summary(1);
    EXPECT_EQ(w.summary(), nullptr);
    // Only the row matters: column 3 lies beyond the three filled ones, and row 5 still opens its
    // combination, 2 and 10.
    emit c.grid->cellDoubleClicked(5, 3);
    ASSERT_NE(w.summary(), nullptr);
    OptimisationSummaryWindow* s = w.summary();
    EXPECT_EQ(s->windowTitle(), u("回測績效表"));
    EXPECT_EQ(s->summary().parameters, (std::array<QString, 6>{u("2"), u("10"), u("-543"), u("-543"), u("-543"), u("-543")}));
    EXPECT_EQ(s->size(), QSize(to_pixels(11415), to_pixels(10635)));
    EXPECT_EQ(s->timer()->interval(), 100);
    EXPECT_TRUE(s->timer()->isActive());
    // The window exists with its timer running, but its values stay empty until the drawing.
    EXPECT_EQ(s->texts()[0][1], QString());

    s->draw();
    EXPECT_FALSE(s->timer()->isActive());
    // The first index is the group and the second the item, so [g][k] is the column fld(25g + k):
    // [1][1] is fld26, which holds -300 + 200 = -100.
    EXPECT_EQ(s->texts()[0][1], u("$-300.00"));
    EXPECT_EQ(s->texts()[1][1], u("$-100.00"));
    EXPECT_EQ(s->texts()[0][7], u("12"));
    const QImage& image = s->picture()->image();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 128, 255));
    EXPECT_EQ(image.pixelColor(image.width() - 2, to_pixels(290)), QColor(0, 128, 255));
    // Item 1 in red for all, long and short trades (-300, -100, -200); item 7 is 12 in grey.
    for (double x : {4000.0, 6700.0, 9400.0}) EXPECT_GT(tinted(image, x, summary_row(1), 1500, reddish), 0) << x;
    // A value that is not negative has no red, which shows that the check above does not simply
    // count every text.
    EXPECT_EQ(tinted(image, 4000, summary_row(7), 1500, reddish), 0);

    // The same combination only comes forward; another replaces it.
    emit c.grid->cellDoubleClicked(5, 0);
    EXPECT_EQ(w.summary(), s);
    // Row 2 is the combination 1 and 20. The pointer s belongs to the summary before it and is not
    // used from here on.
    emit c.grid->cellDoubleClicked(2, 0);
    ASSERT_NE(w.summary(), nullptr);
    EXPECT_EQ(w.summary()->summary().parameters[1], u("20"));
    EXPECT_EQ(w.summary()->summary().parameters[0], u("1"));
}

TEST_F(OptimisationWindowsTest, AWorkbookNoProgramOpensIsToldWhereItWasSaved) {
    QTemporaryDir out;
    // The fake now reports that nothing could open the workbook; the file is written all the same,
    // and the message gives its full path.
    dialogs.opens = false;
    auto& w = analysis();
    w.controls().figures[0]->click();
    w.controls().start->click();
    dialogs.save_to = out.filePath(u("analysis.xlsx"));
    w.controls().excel->click();
    EXPECT_EQ(notifier.messages, QStringList{u("已儲存至：") + dialogs.save_to});

    const std::array<QString, 6> params{u("1"), u("20"), u("-543"), u("-543"), u("-543"), u("-543")};
    // load finds the combination through the set-up alone, with no analysis window. The caller
    // owns what it returns, and a null pointer means that there is no summary to show.
    std::unique_ptr<OptimisationSummaryWindow> s(OptimisationSummaryWindow::load(setup, params));
    ASSERT_NE(s, nullptr);
    dialogs.save_to = out.filePath(u("summary.xlsx"));
    s->excel_button()->click();
    EXPECT_EQ(notifier.messages, (QStringList{u("已儲存至：") + out.filePath(u("analysis.xlsx")), u("已儲存至：") + dialogs.save_to}));
    EXPECT_TRUE(QFile::exists(dialogs.save_to));
}

TEST_F(OptimisationWindowsTest, TheSummaryPrintsAndExportsAsDrawn) {
    const std::array<QString, 6> params{u("1"), u("20"), u("-543"), u("-543"), u("-543"), u("-543")};
    std::unique_ptr<OptimisationSummaryWindow> s(OptimisationSummaryWindow::load(setup, params));
    ASSERT_NE(s, nullptr);
    s->show();

    // Before the drawing the values are not there yet.
    QTemporaryDir out;
    dialogs.save_to = out.filePath(u("early.xlsx"));
    // An export before the drawing has the item names but no figures, since it writes the texts
    // the window holds at that moment.
    s->excel_button()->click();
    ASSERT_EQ(dialogs.opened.size(), 1);
    auto early = kavo::testing::read_xlsx(dialogs.opened[0]);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].cells.at(u("A4")), u("總淨利金額"));
    EXPECT_EQ(early[0].cells.count(u("B4")), 0u);

    s->draw();
    dialogs.save_to = out.filePath(u("summary.xlsx"));
    s->excel_button()->click();
    ASSERT_EQ(dialogs.opened.size(), 2);
    const auto sheets = kavo::testing::read_xlsx(dialogs.opened[1]);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& cells = sheets[0].cells;
    EXPECT_EQ(cells.at(u("A1")), u("回測程式 : t1.rda"));
    // The stored product name begins with a blank, which gives the second one after the colon.
    EXPECT_EQ(cells.at(u("B1")), u("商品 :  台指期"));
    EXPECT_EQ(cells.at(u("C1")), u("交易手續費用 : 2 點"));
    EXPECT_EQ(cells.at(u("A2")), u("回測期間 : 1150102 ~ 1150313"));
    // Only the two parameters in use are listed; those at -543 are left out.
    EXPECT_EQ(cells.at(u("C2")), u("最佳化參數 : 1 , 20"));
    EXPECT_EQ(cells.at(u("B3")), u("全部"));
    // The figures as numbers in the formats of their texts.
    for (auto [address, value, format] : {std::tuple{"B4", "900", "$#,##0.00"}, {"C4", "1100", "$#,##0.00"},
                                          {"D4", "-200", "$#,##0.00"}, {"B11", "12", "#,##0"}, {"B14", "0", "0.00%"}}) {
        // For the combination 1 and 20 the net is 900, so long is 900 + 200 = 1100 and short is
        // -200. B14 is item 10, which SetUp does not write, hence the 0.
        SCOPED_TRACE(address);
        EXPECT_EQ(cells.at(u(address)), u(value));
        EXPECT_EQ(sheets[0].types.at(u(address)), u("n"));
        EXPECT_EQ(sheets[0].formats.at(u(address)), u(format));
    }
    EXPECT_EQ(sheets[0].types.at(u("A4")), u("s"));
    // Items 1 to 6 take rows 4 to 9, and the blank row 10 sets them apart from item 7 in row 11.
    EXPECT_EQ(cells.count(u("A10")), 0u);

    // No printer: the picture goes to the PDF file chosen.
    dialogs.save_to = out.filePath(u("summary.pdf"));
    s->print_button()->click();
    QFile pdf(out.filePath(u("summary.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
}

TEST_F(OptimisationWindowsTest, NoWindowForACombinationThatIsNotThere) {
    // All six parameters have to match. The first set has a value that the sweep never took; the
    // second has 0 where the stored row has the mark for unused.
    for (const std::array<QString, 6>& params : {std::array<QString, 6>{u("3"), u("10"), u("-543"), u("-543"), u("-543"), u("-543")},
                                                 std::array<QString, 6>{u("1"), u("10"), u("0"), u("-543"), u("-543"), u("-543")}}) {
        std::unique_ptr<OptimisationSummaryWindow> s(OptimisationSummaryWindow::load(setup, params));
        EXPECT_EQ(s, nullptr);
    }
    // A copy, so that only this load meets the failing data base. The failure comes back as a null
    // pointer too.
    OptimisationWindowSetup broken = setup;
    broken.open_working = []() -> Result<db::Database> { return fail(u("no data base")); };
    std::unique_ptr<OptimisationSummaryWindow> s(
        OptimisationSummaryWindow::load(broken, {u("1"), u("10"), u("-543"), u("-543"), u("-543"), u("-543")}));
    EXPECT_EQ(s, nullptr);
}

TEST_F(OptimisationWindowsTest, TheBacktestWindowOpensTheAnalysis) {
    DriveMapper drives(root.path());
    // No open_working is given here; the back-test window has to lead its analysis to the data
    // base from the drives, folder, instance and key.
    BacktestWindowSetup bt;
    bt.drives = &drives;
    bt.base_folder = u("c:\\mirvap");
    bt.instance_no = u("1");
    bt.db_key = config.db_key;
    bt.notifier = &notifier;
    bt.report_dialogs = &dialogs;
    BacktestWindow backtest(std::move(bt));
    QPushButton* button = backtest.controls().optimise;
    ASSERT_TRUE(button->isEnabled());
    button->click();
    auto* opened = backtest.findChild<OptimisationAnalysisWindow*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    // A second click must find the window that is already there, or there would be two children of
    // this type.
    button->click();
    EXPECT_EQ(backtest.findChildren<OptimisationAnalysisWindow*>().size(), 1);

    // Its reports read the installation's working data base.
    opened->controls().parameters[0]->click();
    opened->controls().start->click();
    ASSERT_TRUE(opened->report().has_value());
    // Counts the combinations without the heading rows, which belong to the grid alone.
    EXPECT_EQ(opened->report()->rows(), 4);
}

}  // namespace
