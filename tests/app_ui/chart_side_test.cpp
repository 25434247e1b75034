/*
 * Drives the text rows and indicator panes beside the chart in two ways. Tests built on the window
 * fixture hand a small program of token lines to the strategy runner of a started window, then
 * check the labels, the settings in memory and the rows stored in qupon.fan. The others build a
 * ChartSide directly on two arrays that it changes in place: three indicator codes, one for each
 * pane, and nine parameters. Parameter k of pane p sits at index p + 3 * k in that second array.
 * Stored settings rows are named by indicator and pane, such as macd1 for pane 1.
 */
#include "app/chart_side.h"

#include "app/ui/chart_side_view.h"
#include "app/ui/main_window.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "common/basic_number.h"
#include "settings/settings.h"
#include "support/main_window_fixture.h"
#include "support/qt_app.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The main window of a fresh installation, running programs given as token lines.
class ChartSideTest : public MainWindowFixture {
protected:
    void start() { start_window(); }
    // Loads the lines as one program on the bar period the window currently shows, runs it through
    // the strategy panel's hosts and expects a normal end. It returns void because ASSERT_EQ needs
    // that. A failed assertion leaves only this helper, so the calling test is marked as failed
    // but still carries on.
    void run(const QStringList& lines) {
        kavo::StrategyProgram program;
        program.line_count = int(lines.size());
        for (int i = 0; i < lines.size(); ++i) program.program_lines[i] = lines[i];
        program.program_period = window->bars().period_index;
        kavo::StrategyRunner& runner = *window->strategy();
        runner.load_program(program, QStringLiteral("c:\\mirvap\\side.rda"));
        runner.flags().fresh_run = true;
        runner.run(window->strategy_panel()->run_hosts());
        ASSERT_EQ(runner.last_end(), kavo::RunEnd::Normal) << runner.last_failure().toStdString();
    }
    QLabel* row(int r) { return window->chart_side()->row_label(r); }
    // Looks the label up by its object name, so this yields null if the chart names its labels
    // differently.
    QLabel* pane_name(int p) { return window->chart().findChild<QLabel*>(QStringLiteral("L_d1_name_%1").arg(p)); }
    // Reads the row from the data base file and not from the window's memory, which proves that a
    // value was really stored. A missing row comes back as nullopt.
    std::optional<kavo::SettingRow> setting(const char* key) {
        return *kavo::SettingsTable(open("qupon.fan")).read(QLatin1String(key));
    }

};

}  // namespace

TEST_F(ChartSideTest, RowsShowTextFontColoursAndAlignment) {
    start();
    ASSERT_EQ(window->chart_side()->model().rows.size(), 22u);
    // Va counts the bars; row 3 shows it on the last bar only, row 21 on every bar.
    run({QStringLiteral("100|008|100|000|0251"),
         QStringLiteral("2203/inp2/14/1/1/&Va/Serif/255/65280/2/1"),
         QStringLiteral("22021/inp2/8/0/0/右側/Sans/16711680/0/1/0")});
    const QString bars_run = kavo::single_text(window->strategy()->runtime.variables.numeric[0]);
    // With a count of 1 the last bar would also be the first, and the check on row 3 would prove
    // little.
    ASSERT_NE(bars_run, QStringLiteral("1"));

    // Token 2203 addresses row 3, followed by size 14 and the bold and italic switches. Colours
    // are numbers with red in the lowest byte: 255 is pure red, and 65280, which is 0xFF00, is
    // pure green.
    QLabel* three = row(3);
    EXPECT_EQ(three->text(), bars_run);
    EXPECT_EQ(three->font().family(), QStringLiteral("Serif"));
    EXPECT_EQ(three->font().pointSize(), 14);
    EXPECT_TRUE(three->font().bold());
    EXPECT_TRUE(three->font().italic());
    EXPECT_EQ(three->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(three->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(three->alignment() & Qt::AlignRight);

    // The row number after 220 may have two digits, so 22021 is row 21. Its colour 16711680 is
    // 0xFF0000, which gives blue in this byte order, and 0 gives the black background.
    QLabel* last = row(21);
    EXPECT_EQ(last->text(), QStringLiteral("右側"));
    EXPECT_EQ(last->font().pointSize(), 8);
    EXPECT_FALSE(last->font().bold());
    EXPECT_EQ(last->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(last->palette().color(QPalette::Window), Qt::black);
    EXPECT_TRUE(last->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(row(4)->text(), QString()) << "other rows stay as they were";

    // The clear button empties every row onto white; the looks stay, and a run writes again.
    window->chart().tools().clear->click();
    for (int r = 0; r < 22; ++r) {
        EXPECT_EQ(row(r)->text(), QString()) << r;
        EXPECT_EQ(row(r)->palette().color(QPalette::Window), Qt::white) << r;
    }
    EXPECT_EQ(row(3)->font().pointSize(), 14);
    // This program names row 7 only, so the text of row 3 must not return from the first run.
    run({QStringLiteral("2207/inp2/9/0/0/again/Sans/0/16777215/0/1")});
    EXPECT_EQ(row(7)->text(), QStringLiteral("again"));
    EXPECT_EQ(row(3)->text(), QString());
}

// The colour field holds the word red where a number is needed, so the run fails there. Size, bold
// and family are already applied by then. The text is still missing although it stands before the
// font name in the line, so the label's text is set later than the order of the fields suggests.
// The program is loaded by hand because run() insists on a normal end.
TEST_F(ChartSideTest, AFailureMidwayLeavesWhatWasSetBefore) {
    start();
    kavo::StrategyRunner& runner = *window->strategy();
    kavo::StrategyProgram program;
    program.line_count = 1;
    program.program_lines[0] = QStringLiteral("2202/inp2/16/1/0/never/Serif/red/0/0/1");
    program.program_period = window->bars().period_index;
    runner.load_program(program, QStringLiteral("c:\\mirvap\\side.rda"));
    runner.flags().fresh_run = true;
    runner.run(window->strategy_panel()->run_hosts());
    EXPECT_EQ(runner.last_end(), kavo::RunEnd::RunFailure);
    EXPECT_EQ(row(2)->font().pointSize(), 16);
    EXPECT_TRUE(row(2)->font().bold());
    EXPECT_EQ(row(2)->font().family(), QStringLiteral("Serif"));
    EXPECT_EQ(row(2)->text(), QString());
}

// Token 222N addresses pane N - 1, and the number before the dot is the indicator code, so
// 2223/10.DMI puts code 10 into pane 2.
TEST_F(ChartSideTest, PanesSwitchAndTheirParametersAreStored) {
    struct Case {
        const char* line;
        int pane;
        int code;
        const char16_t* name;
        std::array<int16_t, 3> params;  // of the pane after the run
        const char* key;                // its settings row, nullptr when it has none
        const char* stored;
    };
    // Fractions are rounded before they are stored: 9.5 becomes 10, and MACD in pane 1 is saved as
    // 012026010, three digits for each parameter. The dmi2 row keeps only the first parameter, 14,
    // although all three are in memory.
    const Case cases[] = {
        {"2223/10.DMI/14/9/9", 2, 10, u"ＤＭＩ", {14, 9, 9}, "dmi2", "14"},
        {"2222/2.MACD/12/26/9.5", 1, 2, u"ＭＡＣＤ", {12, 26, 10}, "macd1", "012026010"},
        {"2221/3.RSI/7/14/0", 0, 3, u"ＲＳＩ", {7, 14, 0}, "rsin0", "007014000"},
        {"2222/8.OBV/5/6/7", 1, 8, u"ＯＢＶ", {5, 6, 7}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        start();
        run({QLatin1String(c.line)});
        const kavo::Settings& s = window->state().settings;
        EXPECT_EQ(s.pane_indicator[size_t(c.pane)], c.code);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s.pane_params[size_t(c.pane + 3 * k)], c.params[size_t(k)]) << k;
        EXPECT_EQ(pane_name(c.pane)->text(), QString::fromUtf16(c.name));
        if (c.key) {
            ASSERT_TRUE(setting(c.key).has_value());
            EXPECT_EQ(setting(c.key)->url, QLatin1String(c.stored));
        }
        // The next case starts a new window on the same installation, so the old window and the
        // cached data base have to go first.
        window.reset();
        kavo::db::Database::close_cached();
    }
    // OBV takes its parameters in memory but leaves no row behind.
    EXPECT_FALSE(setting("obv1").has_value());
}

TEST_F(ChartSideTest, TheProgramIndicatorNamesItsPaneAndTheChoiceOutlivesTheWindow) {
    start();
    run({QStringLiteral("2213自訂指標"), QStringLiteral("2221/1.KD/5/9/9")});
    EXPECT_EQ(pane_name(2)->text(), QStringLiteral("自訂指標"));
    EXPECT_EQ(pane_name(0)->text(), QStringLiteral("ＫＤ"));
    EXPECT_EQ(window->chart_side()->model().pane_names[2], QStringLiteral("自訂指標"));
    EXPECT_EQ(window->chart().pane_indicator[2], 13);  // the chart paints the program's figures there
    EXPECT_EQ(setting("kd0")->url, QStringLiteral("5"));
    window->close();
    // The row pt is checked after close() and holds two digits for each pane: 01 for KD in pane 0,
    // 01 for pane 1 and 13 for the program's indicator in pane 2.
    EXPECT_EQ(setting("pt")->url, QStringLiteral("010113"));
}

TEST(ChartSideModel, BadPanesAndCodesChangeNothingAndRowlessIndicatorsReadNone) {
    std::array<int16_t, 3> codes{0, 1, 2};
    std::array<int16_t, 9> params{};
    kavo::ChartSide side(codes, params);
    // Pane 3 and code 14 lie just past the accepted ranges, as panes run from 0 to 2 and 13 is
    // still accepted below.
    EXPECT_FALSE(side.choose_indicator(3, 1, nullptr).ok());
    EXPECT_FALSE(side.choose_indicator(0, 14, nullptr).ok());
    EXPECT_EQ(codes, (std::array<int16_t, 3>{0, 1, 2}));
    // The program's indicator and OBV read no row.
    ASSERT_TRUE(side.choose_indicator(1, 13, nullptr).ok());
    EXPECT_EQ(side.pane_names[1], QStringLiteral("程式"));
    ASSERT_TRUE(side.choose_indicator(0, 8, nullptr).ok());
    EXPECT_EQ(codes, (std::array<int16_t, 3>{8, 13, 2}));
    EXPECT_EQ(params, (std::array<int16_t, 9>{}));
    // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The three values of
    // pane 1 land at indexes 1, 4 and 7, and a negative value is kept.
    ASSERT_TRUE(side.set_params(1, 2.5f, 3.5f, -1, nullptr).ok());
    EXPECT_EQ(params[1], 2);
    EXPECT_EQ(params[4], 4);
    EXPECT_EQ(params[7], -1);
}

// No window is started here: the fixture only supplies the data base. The row 005010015 is split
// into 5, 10 and 15 for pane 1. The absent mtm0 row is written as 015010 and used at once, while
// text that is no number makes the choice fail.
TEST_F(ChartSideTest, ChoosingLoadsTheStoredRowAndAMissingOneGetsItsDefault) {
    kavo::SettingsTable table(open("qupon.fan"));
    ASSERT_TRUE(table.save(QStringLiteral("macd1"), {QStringLiteral("005010015"), {}, {}, {}}).ok());
    ASSERT_TRUE(table.save(QStringLiteral("psy2"), {QStringLiteral("bad"), {}, {}, {}}).ok());
    std::array<int16_t, 3> codes{0, 1, 2};
    std::array<int16_t, 9> params{};
    kavo::ChartSide side(codes, params);
    ASSERT_TRUE(side.choose_indicator(1, 2, &table).ok());
    EXPECT_EQ(params[1], 5);
    EXPECT_EQ(params[4], 10);
    EXPECT_EQ(params[7], 15);
    ASSERT_TRUE(side.choose_indicator(0, 7, &table).ok());
    EXPECT_EQ(setting("mtm0")->url, QStringLiteral("015010"));
    EXPECT_EQ(params[0], 15);
    EXPECT_EQ(params[3], 10);
    EXPECT_FALSE(side.choose_indicator(2, 9, &table).ok()) << "a row that holds no number";
}
