#include "app/strategy_control.h"

#include "app/chart_side.h"
#include "app/ui/chart_side_view.h"
#include "app/ui/import_panel.h"
#include "app/ui/main_window.h"
#include "app/ui/run_outputs_view.h"
#include "app/ui/strategy_panel.h"
#include "chart/ui/chart_area.h"
#include "chart/ui/picture_box.h"
#include "common/basic_number.h"
#include "common/text_file.h"
#include "sniper/sniper_compile.h"
#include "platform/dde_link.h"
#include "support/action_records.h"
#include "support/dde_peer.h"
#include "support/main_window_fixture.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "strategy/program/program_file.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <cmath>
#include <functional>

namespace {

using kavo::RunEnd;

class StrategyButtonsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        start_window();
        if (HasFatalFailure()) return;
        panel().answer_start_question = [] { return true; };
        panel().answer_prompt = [](std::array<QLineEdit*, 8>& boxes) { boxes[0]->setText(QStringLiteral("10")); };
    }
    kavo::StrategyRunner& runner() { return *window->strategy(); }
    kavo::StrategyPanel& panel() { return *window->strategy_panel(); }
    kavo::StrategyControl& control() { return *window->strategy_control(); }
    const kavo::ChartArea::Tools& tools() { return window->chart().tools(); }
    // The panes get their pictures when shown.
    void show_window() {
        window->show();
        ASSERT_TRUE(pump_until([&] {
            for (kavo::PictureBox* p : {window->chart().visible_chart(), window->chart().pane_picture(0)}) {
                if (p->size().isEmpty() || p->image().size() != p->size()) return false;
            }
            return true;
        }));
    }

    // A program of the given lines saved in the install folder.
    QString save_program(const char* name, const QList<kavo::TokenLine>& lines, const char* period = "102") {
        const kavo::DriveMapper drives(root.path());
        const QString path = QStringLiteral("c:\\mirvap\\") + QLatin1String(name);
        const kavo::Status written = kavo::write_program_file(drives, path, QStringLiteral("t"), QLatin1String(period),
                                                              lines, QString(), kavo::CodePage::big5());
        EXPECT_TRUE(written.ok()) << written.error().toStdString();
        return path;
    }

    // Runs a program of the setup over the chart: the marks it left on the bars in view, -1 when
    // the run did not end normally.
    int run_demo(const char* file) {
        control().load_program_file(QStringLiteral("c:\\mirvap\\") + QLatin1String(file));
        tools().program_exec->click();
        EXPECT_EQ(runner().last_end(), kavo::RunEnd::Normal) << runner().last_failure().toStdString();
        if (runner().last_end() != kavo::RunEnd::Normal) return -1;
        const kavo::ActionLog& log = runner().runtime.action_log;
        int marks = 0;
        for (int b = window->chart().view().view_first_bar; b <= window->bars().view.view_last_bar; ++b) marks += log.count(b);
        return marks;
    }

};

TEST_F(StrategyButtonsTest, StartAndStopTheDemoProgram) {
    for (QPushButton* b : {tools().program_open, tools().program_cancel, tools().program_exec}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo"));
    EXPECT_EQ(panel().program_label()->text(), QStringLiteral("demo.rda"));
    EXPECT_EQ(runner().program_name(), QStringLiteral("demo"));

    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_TRUE(runner().strategy_running);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
    EXPECT_EQ(tools().program_exec->text(), QStringLiteral("停止"));
    // Red by its palette: a style sheet would fill the pixmap cache at every repaint.
    EXPECT_TRUE(tools().program_exec->styleSheet().isEmpty());
    EXPECT_EQ(tools().program_exec->palette().color(QPalette::Button), QColor(160, 0, 0));
    EXPECT_FALSE(tools().program_open->isEnabled());
    EXPECT_FALSE(tools().program_cancel->isEnabled());
    EXPECT_EQ(panel().parameter_label(0)->text(), QStringLiteral("均線長度"));
    EXPECT_TRUE(panel().parameter_box(0)->isEnabled());
    EXPECT_FALSE(panel().parameter_box(1)->isEnabled());
    EXPECT_EQ(panel().parameter_box(0)->text(), QStringLiteral("10"));
    EXPECT_EQ(runner().runtime.variables.parameters[0], QStringLiteral("10"));
    EXPECT_GT(runner().bars_run, 0);
    // The average of the length asked is its step line, read out beside the chart, and the
    // bars in a row above it are shown in the information rows.
    const kavo::StrategyRuntime& rt = runner().runtime;
    EXPECT_EQ(rt.variables.numeric[3], 10.0f);
    EXPECT_GT(rt.shown_values.count(0), 0);
    EXPECT_TRUE(window->chart().value_label(-1, 0)->text().startsWith(QStringLiteral("均線  "))) << window->chart().value_label(-1, 0)->text().toStdString();
    EXPECT_EQ(window->chart_side()->row_label(0)->text(), QStringLiteral("站上均線根數"));
    EXPECT_EQ(window->chart_side()->row_label(1)->text(), kavo::single_text(rt.variables.numeric[2]));

    // While it runs, navigation runs the program again.
    const int bars_before = runner().bars_run;
    runner().bars_run = 0;
    window->chart().back_one();
    EXPECT_EQ(runner().last_end(), RunEnd::Normal);
    EXPECT_GT(runner().bars_run, 0);
    (void)bars_before;

    tools().program_exec->click();
    EXPECT_FALSE(runner().strategy_running);
    EXPECT_EQ(tools().program_exec->text(), QStringLiteral("執行"));
    EXPECT_EQ(tools().program_exec->palette(), tools().program_open->palette()) << "the button's own colours again";
    EXPECT_TRUE(tools().program_open->isEnabled());
}

TEST_F(StrategyButtonsTest, ARunFailureReturnsTheButtonAndSaysWhy) {
    control().load_program_file(save_program("fails.rda", {QStringLiteral("250x")}));
    tools().program_exec->click();
    EXPECT_EQ(runner().last_end(), RunEnd::RunFailure);
    EXPECT_FALSE(runner().strategy_running);
    EXPECT_EQ(tools().program_exec->text(), QStringLiteral("執行"));
    EXPECT_TRUE(tools().program_open->isEnabled());
    EXPECT_TRUE(notifier.messages.isEmpty());
    QLabel* error = window->chart().error_label();
    EXPECT_TRUE(error->isVisibleTo(window.get()));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("程式計算失敗："))) << error->text().toStdString();
}

TEST_F(StrategyButtonsTest, AnEndlessLoopKeepsTheWindowAnsweringAndStops) {
    control().load_program_file(save_program("loop.rda", {QStringLiteral("100|008|100|000|0251"), QStringLiteral("02210")}));
    // The user presses the button again once the program has gone round its loop many times.
    RunWhen looping([this] { return runner().runtime.variables.numeric[0] > 1000; }, [this] { tools().program_exec->click(); });
    tools().program_exec->click();
    EXPECT_TRUE(looping.done());
    EXPECT_EQ(runner().last_end(), RunEnd::Stopped);
    EXPECT_FALSE(runner().strategy_running);
    EXPECT_FALSE(runner().run_in_progress);
    EXPECT_EQ(tools().program_exec->text(), QStringLiteral("執行"));
    EXPECT_TRUE(tools().program_open->isEnabled());
}

TEST_F(StrategyButtonsTest, AFreshRunShowsTheProgramsPeriod) {
    control().load_program_file(save_program("p15.rda", {QStringLiteral("100|008|0340F")}, "104"));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_EQ(window->bars().period_index, 4);
    EXPECT_EQ(window->chart().period_caption()->text(), QStringLiteral("15分鐘線"));
    // 120 five-minute bars make 40 bars of 15 minutes.
    EXPECT_EQ(window->bars().display_bars.count, 40);
    EXPECT_EQ(runner().runtime.variables.numeric[0], window->bars().display_bars(40, kavo::kBarClose));
}

TEST_F(StrategyButtonsTest, CancelledProgramDoesNotStart) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    tools().program_cancel->click();
    EXPECT_EQ(panel().program_label()->text(), QStringLiteral("無程式資料"));
    tools().program_exec->click();
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("無程式資料，無法執行!!")});
    EXPECT_FALSE(runner().strategy_running);
    EXPECT_EQ(tools().program_exec->text(), QStringLiteral("執行"));
}

TEST_F(StrategyButtonsTest, AFileThatDoesNotReadIsTold) {
    const QString damaged = folder() + QStringLiteral("/bad.rda");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program");
    f.close();
    control().load_program_file(QStringLiteral("c:\\mirvap\\bad.rda"));
    EXPECT_EQ(notifier.messages.size(), 1);
    notifier.clear();
    tools().program_exec->click();
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("無程式資料，無法執行!!")});
    EXPECT_FALSE(runner().strategy_running);
}

// A program file cut off (a full disk, a copy that stopped) is told and refused; the program
// loaded before stays loaded, with its label, and runs as it did.
TEST_F(StrategyButtonsTest, AProgramCutOffIsRefusedAndTheLoadedOneStays) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    const kavo::StrategyProgram before = runner().program;
    ASSERT_GT(before.line_count, 0);
    const QString cut = save_program("cut.rda", {QStringLiteral("100|008|0251"), QStringLiteral("101|008|0252"),
                                                 QStringLiteral("102|008|0253"), QStringLiteral("103|008|0254")});
    QFile file(folder() + QStringLiteral("/cut.rda"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    ASSERT_TRUE(file.resize(whole.lastIndexOf("\r\n", whole.size() - 3) + 2));
    file.close();

    EXPECT_FALSE(control().load_program_file(cut));
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(notifier.messages[0].contains(QStringLiteral("檔案不完整"))) << notifier.messages[0].toStdString();
    EXPECT_TRUE(notifier.messages[0].contains(cut)) << notifier.messages[0].toStdString();
    EXPECT_EQ(runner().program_path, QStringLiteral("c:\\mirvap\\demo.rda"));
    EXPECT_EQ(panel().program_label()->text(), QStringLiteral("demo.rda"));
    EXPECT_EQ(runner().program.line_count, before.line_count);
    EXPECT_EQ(runner().program.program_lines, before.program_lines);
    EXPECT_EQ(runner().program.program_title, before.program_title);

    notifier.clear();
    tools().program_exec->click();
    EXPECT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_TRUE(runner().strategy_running);
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
    tools().program_exec->click();
}

// The sniper's program cut off: the sniper does not start, and the program loaded before does
// not run in its place.
TEST_F(StrategyButtonsTest, ASniperProgramCutOffStartsNothing) {
    save_program("qtrd.rda", {QStringLiteral("100|008|0251")});
    QFile file(folder() + QStringLiteral("/qtrd.rda"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 4));
    file.close();
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    panel().answer_start_question = [] { return false; };
    tools().program_exec->click();
    EXPECT_FALSE(runner().strategy_running);
    EXPECT_FALSE(runner().sniper_mode);
    EXPECT_EQ(runner().last_end(), RunEnd::None);
    EXPECT_EQ(runner().program_name(), QStringLiteral("demo"));
    EXPECT_EQ(panel().program_label()->text(), QStringLiteral("demo.rda"));
    EXPECT_EQ(tools().program_exec->text(), QStringLiteral("執行"));
    ASSERT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(notifier.messages[0].contains(QStringLiteral("qtrd.rda"))) << notifier.messages[0].toStdString();
}

TEST_F(StrategyButtonsTest, SingleBarCountersAreSavedAtStopAndPutBackAtStart) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    runner().bar_slot_file_enabled = true;
    tools().program_exec->click();
    ASSERT_TRUE(runner().strategy_running);
    const int last = window->bars().view.view_last_bar;
    runner().runtime.bar_slots.at(3, last) = 5;
    tools().program_exec->click();

    const QString file = folder() + QStringLiteral("/demoTX5.dat");
    auto values = kavo::read_values(file, kavo::CodePage::big5());
    ASSERT_TRUE(values.ok()) << values.error().toStdString();
    const auto& bars = window->bars().display_bars;
    EXPECT_EQ(*values, (QStringList{QStringLiteral("3"), kavo::single_text(bars(last, kavo::kBarDate)),
                                    kavo::single_text(bars(last, kavo::kBarTime)), QStringLiteral("5")}));

    // The start clears the counters and puts the saved one back at its bar.
    runner().runtime.bar_slots.at(3, last) = 0;
    tools().program_exec->click();
    ASSERT_EQ(runner().loaded_slot_rows.size(), 1u);
    EXPECT_EQ(runner().runtime.bar_slots.at(3, last), 5);
}

TEST_F(StrategyButtonsTest, StopWritesTheHeartbeatWhenItsAlarmIsOn) {
    control().heartbeat_alarm = true;
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    tools().program_exec->click();
    tools().program_exec->click();
    auto values = kavo::read_values(folder() + QStringLiteral("/moni.inf"), kavo::CodePage::big5());
    ASSERT_TRUE(values.ok());
    EXPECT_EQ(*values, QStringList{QStringLiteral("-1")});
}

TEST_F(StrategyButtonsTest, TheFeedPollsFasterWhileAStrategyRuns) {
    struct Case {
        int source;
        int running, stopped;
    };
    // 國內外商品1 to 3 poll at the strategy's interval, 國內外商品4 at 20 ms; others keep theirs.
    const Case cases[] = {{9, 400, 400}, {13, 100, 400}, {15, 20, 400}, {4, 777, 777}};
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        control().quote_source = c.source;
        control().strategy_poll_interval = c.source == 13 ? 100 : 400;
        window->strategy_panel()->set_feed_interval(777);
        tools().program_exec->click();
        EXPECT_EQ(panel().feed_interval(), c.running);
        tools().program_exec->click();
        EXPECT_EQ(panel().feed_interval(), c.stopped);
    }
}

TEST_F(StrategyButtonsTest, TheSniperChoiceLoadsItsProgram) {
    save_program("qtrd.rda", {QStringLiteral("100|008|0251")});
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    panel().answer_start_question = [] { return false; };
    tools().program_exec->click();
    EXPECT_TRUE(runner().sniper_mode);
    EXPECT_EQ(panel().program_label()->text(), QStringLiteral("當沖狙擊策略"));
    EXPECT_EQ(runner().program_name(), QStringLiteral("qtrd"));
    EXPECT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_EQ(runner().runtime.variables.numeric[0], 1);
}

// What the sniper's 待命執行 writes is what 執行 answered 否 runs: a short entry on the newest bar.
TEST_F(StrategyButtonsTest, TheSniperProgramTradesFromTheNewestBar) {
    kavo::SniperSettings s = kavo::loaded_sniper_settings(QString());
    s.stop_loss = true;
    const auto lines = kavo::compile_day_trade(s, {QStringLiteral("017|0340D|009|0250|021")}, {});
    ASSERT_TRUE(lines.ok());
    save_program("qtrd.rda", *lines);
    panel().answer_start_question = [] { return false; };
    tools().program_exec->click();
    ASSERT_TRUE(runner().sniper_mode);
    EXPECT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    const kavo::PositionBook& book = runner().runtime.positions;
    ASSERT_EQ(book.count, 1);
    EXPECT_EQ(book.entry(1).direction, -1);
    const int last = window->bars().view.view_last_bar;
    EXPECT_EQ(book.entry(1).bar, last);
    EXPECT_EQ(runner().runtime.action_log.count(last), 1);
}

TEST_F(StrategyButtonsTest, LoadingAProgramOrTheSniperProgramClearsTheArrays) {
    auto& arrays = runner().runtime.variables.strategy_arrays;
    auto all_zero = [&] {
        for (const kavo::StrategyArray& a : arrays) {
            for (float v : a) {
                if (v != 0) return false;
            }
        }
        return true;
    };
    arrays[3][100] = 9;
    arrays[0][251] = 9;
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    EXPECT_TRUE(all_zero());
    save_program("qtrd.rda", {QStringLiteral("100|008|0251")});
    arrays[10][1] = 9;
    control().load_sniper_program();
    EXPECT_EQ(runner().program_name(), QStringLiteral("qtrd"));
    EXPECT_TRUE(all_zero());
}

TEST_F(StrategyButtonsTest, ThePromptsButtonEndsTheWaitAndTakesTheEntries) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    panel().answer_prompt = {};
    // The prompt is built when the run first asks.
    QLineEdit* box = nullptr;
    bool waited = false;
    QTimer::singleShot(0, window.get(), [&] {
        QPushButton* ok = panel().prompt_ok();
        box = panel().prompt_box(0);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("確      認"));
        waited = box->isVisibleTo(window.get());
        box->setText(QStringLiteral("12"));
        ok->click();
    });
    tools().program_exec->click();
    EXPECT_TRUE(waited);
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisibleTo(window.get()));
    EXPECT_EQ(runner().runtime.variables.parameters[0], QStringLiteral("12"));
    EXPECT_EQ(panel().parameter_box(0)->text(), QStringLiteral("12"));
}

TEST_F(StrategyButtonsTest, LoadingEmptiesThePreviousProgramsStores) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    kavo::StrategyRuntime& rt = runner().runtime;
    rt.bar_slots.at(0, 0) = 1;
    rt.bar_slots.at(kavo::kBarSlotLast, kavo::kBarCapacity) = 2;
    rt.variables.numeric[0] = 3;
    rt.variables.numeric[kavo::kNumericSlots - 1] = 4;
    rt.variables.text[9] = QStringLiteral("x");
    ASSERT_TRUE(rt.variables.assign_named(QStringLiteral("n"), 5).ok());
    rt.variables.strategy_arrays[kavo::kStrategyArrays][kavo::kArrayCellLast] = 6;
    rt.bar_output_counts.command_files[kavo::kBarCapacity] = 7;
    rt.bar_output_counts.sms[0] = 8;
    rt.positions.count = 1;
    rt.action_statements[0] = QStringLiteral("276");
    QLabel* row = panel().outputs_view().row_label(kavo::kProgramRowLabels - 1);
    row->show();

    save_program("abc.rda", {QStringLiteral("100|008|0251")});
    control().load_program_file(QStringLiteral("c:\\mirvap\\abc"));
    EXPECT_EQ(runner().program_path, QStringLiteral("c:\\mirvap\\abc.rda"));
    EXPECT_EQ(panel().program_label()->text(), QStringLiteral("abc.rda"));
    EXPECT_EQ(runner().program_name(), QStringLiteral("abc"));
    EXPECT_EQ(rt.bar_slots.at(0, 0), 0);
    EXPECT_EQ(rt.bar_slots.at(kavo::kBarSlotLast, kavo::kBarCapacity), 0);
    EXPECT_EQ(rt.variables.numeric[0], 0);
    EXPECT_EQ(rt.variables.numeric[kavo::kNumericSlots - 1], 0);
    EXPECT_TRUE(rt.variables.text[9].isEmpty());
    EXPECT_EQ(rt.variables.named_count, 0);
    EXPECT_EQ(rt.variables.named_values[1], 0);
    EXPECT_EQ(rt.variables.strategy_arrays[kavo::kStrategyArrays][kavo::kArrayCellLast], 0);
    EXPECT_EQ(rt.bar_output_counts.command_files[kavo::kBarCapacity], 0);
    EXPECT_EQ(rt.bar_output_counts.sms[0], 0);
    EXPECT_TRUE(row->isHidden());
    // The positions and what opened them outlive a load.
    EXPECT_EQ(rt.positions.count, 1);
    EXPECT_EQ(rt.action_statements[0], QStringLiteral("276"));
}

TEST_F(StrategyButtonsTest, APointInAFolderNameKeepsThePathAsItIs) {
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c/mirvap.x")));
    const kavo::Status written = kavo::write_program_file(kavo::DriveMapper(root.path()), QStringLiteral("c:\\mirvap.x\\abc"),
                                                          QStringLiteral("t"), QStringLiteral("102"), {QStringLiteral("017")},
                                                          QString(), kavo::CodePage::big5());
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    control().load_program_file(QStringLiteral("c:\\mirvap.x\\abc"));
    EXPECT_EQ(runner().program_path, QStringLiteral("c:\\mirvap.x\\abc"));
}

TEST_F(StrategyButtonsTest, ARunningProgramFollowsThePeriodOfTheChart) {
    // The open of a 30-minute bar is not the open of its last five-minute bar: a run that still
    // read the five-minute letter would show it.
    control().load_program_file(save_program("p5.rda", {QStringLiteral("100|008|0310D|000|0340D"), QStringLiteral("101|008|0340F")}, "102"));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    ASSERT_EQ(window->bars().period_index, 2);

    panel().switch_period(6);  // 5 to 30 minutes: 10, 15, 20, 30
    EXPECT_EQ(runner().program.line(1), QStringLiteral("100|008|0310H|000|0340H"));
    EXPECT_EQ(runner().program.line(2), QStringLiteral("101|008|0340J"));
    EXPECT_EQ(runner().program.program_period, 6);
    EXPECT_EQ(window->bars().period_index, 6);
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    const kavo::BarTable& bars = window->bars().display_bars;
    ASSERT_GT(bars.count, 0);
    EXPECT_EQ(runner().runtime.variables.numeric[0], bars(bars.count, kavo::kBarOpen) + bars(bars.count, kavo::kBarClose));

    panel().switch_period(3);  // back down to 10 minutes
    EXPECT_EQ(runner().program.line(1), QStringLiteral("100|008|0310E|000|0340E"));
    EXPECT_EQ(runner().program.program_period, 3);

    // Stopped, the program keeps its letters; the file keeps its own throughout.
    tools().program_exec->click();
    ASSERT_FALSE(runner().strategy_running);
    panel().switch_period(5);
    EXPECT_EQ(runner().program.line(1), QStringLiteral("100|008|0310E|000|0340E"));
    control().load_program_file(QStringLiteral("c:\\mirvap\\p5.rda"));
    EXPECT_EQ(runner().program.line(1), QStringLiteral("100|008|0310D|000|0340D"));
}

}  // namespace

namespace {

// The newest bar up to `last` with a record of the log, 0 for none.
int newest_marked_bar(const kavo::ActionLog& log, int first, int last) {
    for (int b = last; b >= first; --b) {
        if (log.count(b) > 0) return b;
    }
    return 0;
}

}  // namespace

TEST_F(StrategyButtonsTest, TheCrossDemoMarksItsTurnsAndOrdersOnTheNewestBar) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo_cross.rda"));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    const kavo::ActionLog& log = runner().runtime.action_log;
    const int first = window->chart().view().view_first_bar, last = window->bars().view.view_last_bar;

    // Turns alternate: long marks below the bar, short ones above, one a bar at most.
    QStringList turns;
    for (int b = first; b <= last; ++b) {
        ASSERT_LE(log.count(b), 1) << b;
        if (log.count(b) == 1) turns << kavo::action_record_text(log.record(b, 1));
    }
    ASSERT_GE(turns.size(), 2);
    for (int i = 0; i < turns.size(); ++i) {
        EXPECT_TRUE(turns[i] == QStringLiteral("1/65535/D/多") || turns[i] == QStringLiteral("1/16776960/U/空")) << turns[i].toStdString();
        if (i > 0) {
            EXPECT_NE(turns[i], turns[i - 1]) << i;
        }
    }
    const int side = turns.back().endsWith(QStringLiteral("多")) ? 1 : -1;
    EXPECT_EQ(runner().runtime.positions.side(), side);
    // Both colours of marks are on the chart.
    const QImage& chart = window->chart().back_buffer();
    int yellow = 0, cyan = 0;
    for (int y = 0; y < chart.height(); ++y) {
        for (int x = 0; x < chart.width(); ++x) {
            const QColor c = chart.pixelColor(x, y);
            yellow += c == QColor(255, 255, 0);
            cyan += c == QColor(0, 255, 255);
        }
    }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(cyan, 0);
    // Orders go out on the newest bar only, and the newest bar had no turn.
    const int turn_bar = newest_marked_bar(log, first, last);
    ASSERT_GT(turn_bar, 0);
    ASSERT_LT(turn_bar, last) << "the demo bars end on a turn";
    EXPECT_EQ(window->order_list()->count(), 0);

    // Scrolled back to the last turn and started afresh, the turn is on the newest bar: it writes
    // the command file and lists its order.
    tools().program_exec->click();
    ASSERT_FALSE(runner().strategy_running);
    while (window->bars().view.view_last_bar > turn_bar) window->chart().back_one();
    ASSERT_EQ(window->bars().view.view_last_bar, turn_bar);
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo_cross.rda"));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    ASSERT_EQ(window->order_list()->count(), 1);
    const QString order = window->order_list()->item(0)->text();
    EXPECT_TRUE(order.endsWith(QStringLiteral(" 1 收盤價"))) << order.toStdString();
    QFile command(root.path() + QStringLiteral("/c/cmd.txt"));
    ASSERT_TRUE(command.open(QIODevice::ReadOnly));
    const auto written = kavo::CodePage::big5().decode(command.readAll());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(order.mid(9), *written);  // the list's time stamp in front
}

namespace {

int pixels_coloured(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    }
    return n;
}

}  // namespace

TEST_F(StrategyButtonsTest, TheDrawingDemoDrawsOnTheChartAndInTheFirstPane) {
    show_window();
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo_draw.rda"));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    const kavo::ActionLog& log = runner().runtime.action_log;
    const int last = window->bars().view.view_last_bar;
    // Every bar logs its box and step line; the crossings add a ray and a word.
    QSet<QChar> types;
    for (int b = window->chart().view().view_first_bar; b <= last; ++b) {
        for (const QString& r : action_record_texts(log.records(b))) types.insert(r[0]);
    }
    EXPECT_TRUE(types.contains(u'4') && types.contains(u'5')) << types.size();
    EXPECT_TRUE(types.contains(u'3') && types.contains(u'2')) << "the demo bars hold no crossing";
    const kavo::ProgramPlot& plot = runner().runtime.program_plot;
    EXPECT_GT(plot.count(0), 0);
    EXPECT_EQ(plot.count(1), 0);
    EXPECT_EQ(runner().runtime.shown_values.count(0), runner().runtime.shown_values.count(3));

    // The yellow step line on the chart, the red one in the first pane, the read-out beside
    // the chart.
    EXPECT_GT(pixels_coloured(window->chart().back_buffer(), QColor(255, 255, 0)), 100);
    EXPECT_GT(pixels_coloured(window->chart().pane_picture(0)->image(), QColor(255, 0, 0)), 50);
    // The first pane shows the program's indicator under the program's name for it.
    EXPECT_EQ(window->chart().pane_indicator[0], 13);
    EXPECT_EQ(window->chart_side()->model().pane_names[0], QStringLiteral("均線差值"));
    QLabel* readout = window->chart().value_label(-1, 0);
    EXPECT_FALSE(readout->isHidden());
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("5均  "))) << readout->text().toStdString();

    // Over an earlier bar the cross-hair reads that bar's row of the shown values, not the newest.
    window->chart().crosshair_on = true;
    kavo::PictureBox* picture = window->chart().visible_chart();
    const int bar = last - 3;
    const double x = window->chart().view().x_left(bar, last, picture->width() * kavo::kTwipsPerPixel) +
                     window->chart().view().pitch() / 2;
    QMouseEvent move(QEvent::MouseMove, QPointF(x / kavo::kTwipsPerPixel, 10), picture->mapToGlobal(QPointF(x / kavo::kTwipsPerPixel, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &move);
    const float average = runner().runtime.shown_values.value(0, runner().runtime.shown_values.count(0) - 3);
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("5均  ") + kavo::single_text(average))) << readout->text().toStdString();
    EXPECT_NE(readout->text(), QStringLiteral("5均  ") + kavo::single_text(runner().runtime.shown_values.value(0, runner().runtime.shown_values.count(0))));
    window->chart().crosshair_on = false;

    // A rerun paints the same chart; only the start has painted the averages once more over it.
    const QImage once = window->chart().back_buffer().copy();
    window->chart().back_one();
    window->chart().forward_one();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_NE(window->chart().back_buffer(), once);
    window->chart().repaint_averages();
    EXPECT_EQ(window->chart().back_buffer(), once);
}

// A program loaded after another starts from a clean chart: the read-out and the program
// indicator the first one left go, and a pane it switched shows its own indicator again. A
// choice the user made since is the user's and stays.
TEST_F(StrategyButtonsTest, ANewProgramStartsFromACleanChartAndThePanesOwnIndicators) {
    show_window();
    struct Case {
        const char* what;
        int user_choice;  // -1: the user chose nothing after the drawing demo
        int expected_pane0;
    };
    const int own = window->chart().pane_indicator[0];
    ASSERT_NE(own, 13);
    for (const Case& c : {Case{"as the drawing demo left it", -1, own}, Case{"after the user chose KD", 1, 1}}) {
        SCOPED_TRACE(c.what);
        control().load_program_file(QStringLiteral("c:\\mirvap\\demo_draw.rda"));
        tools().program_exec->click();
        ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
        tools().program_exec->click();  // stopped: the chart keeps what the program drew
        ASSERT_EQ(window->chart().pane_indicator[0], 13);
        QLabel* readout = window->chart().value_label(-1, 0);
        ASSERT_TRUE(readout->text().startsWith(QStringLiteral("5均"))) << readout->text().toStdString();
        if (c.user_choice >= 0) { ASSERT_TRUE(window->chart_side()->choose_indicator(0, c.user_choice).ok()); }

        control().load_program_file(QStringLiteral("c:\\mirvap\\demo_dmi.rda"));
        EXPECT_TRUE(readout->text().isEmpty()) << readout->text().toStdString();
        EXPECT_EQ(runner().runtime.program_plot.count(0), 0);
        EXPECT_EQ(runner().runtime.shown_values.count(0), 0);
        EXPECT_EQ(window->chart().pane_indicator[0], c.expected_pane0);
        EXPECT_EQ(window->chart_side()->model().pane_names[0], QString::fromUtf16(kavo::pane_indicator_info(c.expected_pane0)->label));
        tools().program_exec->click();
        ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
        EXPECT_EQ(window->chart().pane_indicator[0], c.expected_pane0);
        tools().program_exec->click();
        // The next round starts from the pane's own indicator again.
        ASSERT_TRUE(window->chart_side()->choose_indicator(0, own).ok());
    }
}

// A parameter declared with a number refuses a word in the prompt, which stays open and says
// which one; a number then runs the program.
TEST_F(StrategyButtonsTest, ThePromptRefusesAWordForANumberParameter) {
    control().load_program_file(QStringLiteral("c:\\mirvap\\demo.rda"));
    panel().answer_prompt = {};
    // The prompt is built when the run first asks.
    QPushButton* ok = nullptr;
    QLineEdit* box = nullptr;
    QLabel* heading = nullptr;
    QStringList seen;
    bool open_after_refusal = false;
    QTimer::singleShot(0, window.get(), [&] {
        ok = panel().prompt_ok();
        box = panel().prompt_box(0);
        heading = panel().prompt_heading();
        ASSERT_NE(ok, nullptr);
        for (const char* word : {"abc", "", "1O"}) {
            box->setText(QLatin1String(word));
            ok->click();
            seen << heading->text();
        }
        open_after_refusal = box->isVisibleTo(window.get());
        box->setText(QStringLiteral(" 12 "));
        ok->click();
    });
    tools().program_exec->click();
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(seen, QStringList(3, QStringLiteral("均線長度必須為數字!!")));
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_EQ(runner().runtime.variables.parameters[0], QStringLiteral(" 12 "));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisibleTo(window.get()));
    tools().program_exec->click();
    // The next prompt starts with its own heading.
    QTimer::singleShot(0, window.get(), [&] {
        seen = {heading->text()};
        ok->click();
    });
    tools().program_exec->click();
    EXPECT_EQ(seen, QStringList{QStringLiteral("請輸入策略參數")});
}

TEST_F(StrategyButtonsTest, TheIndicatorDemoRunsDmiCciAndSarOverTheChart) {
    const int turns = run_demo("demo_dmi.rda");
    ASSERT_GE(turns, 0);
    EXPECT_GT(turns, 0) << "no bar of the demo data trends by DMI and CCI";
    // On the newest bar the window is full: DMI, CCI and SAR hold values, not their fills, and
    // exactly one side of the SAR holds a stop unless the bar turned.
    const auto& v = runner().runtime.variables.numeric;
    for (int slot : {0, 1, 2}) EXPECT_NE(v[size_t(slot)], 999.0f) << slot;
    EXPECT_NE(v[3], 999.0f);
    EXPECT_GT(std::max(v[5], v[6]), 0.0f);
    EXPECT_NE(v[5], -1.0f);
}

TEST_F(StrategyButtonsTest, AProgramSeesTheProductTheChartShows) {
    // Va = (the product shown is TX), Vb = (it is TE).
    control().load_program_file(save_program("product.rda", {QStringLiteral("100|008|279TX 台指期"), QStringLiteral("101|008|279TE 電子期")}));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_EQ(runner().runtime.variables.numeric[0], 1.0f);
    EXPECT_EQ(runner().runtime.variables.numeric[1], 0.0f);
    window->chart().product_combo()->setCurrentText(QStringLiteral("TE 電子期"));
    EXPECT_EQ(runner().runtime.product_caption, QStringLiteral("TE 電子期"));
    // The window's input box, shared values and clock reach the runtime too.
    EXPECT_NE(runner().runtime.prompter, nullptr);
    EXPECT_NE(runner().runtime.shared_values, nullptr);
}

TEST_F(StrategyButtonsTest, ASharedValueReadsBackWhatTheStatementStored) {
    // Va = the value under "k1" before the first store; then 12.5 stored and read into Vb.
    control().load_program_file(save_program(
        "shared.rda", {QStringLiteral("100|008|281k1"), QStringLiteral("281k1|008|02512.5"), QStringLiteral("101|008|281k1")}));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    const auto& v = runner().runtime.variables.numeric;
    EXPECT_EQ(v[1], 12.5f);
    EXPECT_EQ(v[0], 12.5f);  // every bar after the first reads the stored value
}

TEST_F(StrategyButtonsTest, TheArrayDemoLoadsMeansAndCrossesArraysOverTheChart) {
    const int turns = run_demo("demo_array.rda");
    ASSERT_GE(turns, 0);
    EXPECT_GT(turns, 0) << "the 5- and 20-cell means of the demo closes never cross";
    // On the newest bar: the means are the arrays' newest cells, the cross table's cell one of
    // its four values, and the close's place in its 20-cell range a level from 0 to 100.
    const kavo::VariableStore& vars = runner().runtime.variables;
    const auto& v = vars.numeric;
    const auto& close = vars.strategy_arrays[1];
    EXPECT_GT(close[250], 0.0f);
    float sum = 0;
    for (int k = 231; k <= 250; ++k) sum += close[size_t(k)];
    EXPECT_FLOAT_EQ(v[1], sum / 20);  // Vb, the 20-cell mean
    EXPECT_EQ(v[0], vars.strategy_arrays[2][250]);
    EXPECT_TRUE(v[2] >= 1 && v[2] <= 4) << v[2];
    EXPECT_EQ(v[2] == 3 || v[2] == 1, v[0] > v[1]);
    EXPECT_GE(v[3], 0.0f);
    EXPECT_LE(v[3], 100.0f);
}

TEST_F(StrategyButtonsTest, TheRangeDemoRunsRangesBandsAndAmplitudeOverTheChart) {
    const int turns = run_demo("demo_range.rda");
    ASSERT_GE(turns, 0);
    EXPECT_GT(turns, 0) << "no close of the demo data breaks out of its range and band";
    // On the newest bar the window is full: the range's high over its runner-up over its low,
    // the runner-up low above that, a band around its middle, an amplitude with a value.
    const auto& v = runner().runtime.variables.numeric;
    EXPECT_GE(v[2], v[3]);   // Vc, Vd
    EXPECT_GT(v[3], v[5]);   // Vd, Vf
    EXPECT_GE(v[6], v[5]);   // Vg, Vf
    EXPECT_LT(v[6], 99999);  // a runner-up, not the start value
    EXPECT_GT(v[7], v[1]);   // Vh, Vb
    EXPECT_LT(v[8], v[1]);   // Vi, Vb
    EXPECT_GT(v[9], 0);      // Vj
    EXPECT_FLOAT_EQ(v[9], std::nearbyint((double(v[2]) - v[5]) / v[5] * 10000) / 100);
}

TEST_F(StrategyButtonsTest, TheGeneratorDemoRunsItsCompiledSectionsOverTheChart) {
    const int marks = run_demo("demo_generator.rda");
    ASSERT_GE(marks, 0);
    EXPECT_GT(marks, 0) << "the compiled average crosses never enter";
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'|').toStdString();
}

TEST_F(StrategyButtonsTest, TheImportDemoImportsTheQuoteServersPriceAndVolume) {
    // Whether a demo quote server publishes here or not, the two items are the run's.
    ASSERT_GE(run_demo("demo_import.rda"), 0);
    const kavo::ImportedInfoTable& imports = *window->imported_info();
    if (imports.link_count() == 2) {
        EXPECT_EQ(imports.link(1).topic, QStringLiteral("KAVOQ|QUOTE"));
        EXPECT_EQ(imports.link(2).item, QStringLiteral("TX.volume"));
    } else {
        ASSERT_EQ(imports.fallback_count(), 2);
        EXPECT_EQ(imports.fallback(1).topic, QStringLiteral("KAVOQ|QUOTE"));
        EXPECT_EQ(imports.fallback(2).item, QStringLiteral("TX.volume"));
    }
}

namespace {

TEST_F(StrategyButtonsTest, AnImportedItemNoProgramPublishesIsReadFromItsHistoryFile) {
    kavo::ImportedInfoTable& imports = *window->imported_info();
    const auto& bars = window->bars().display_bars;
    const int last = bars.count;
    const QString history = folder() + QStringLiteral("/NOAPPtx52.dat");
    ASSERT_TRUE(kavo::write_lines(history,
                                  {kavo::single_text(bars(last, kavo::kBarDate)), kavo::single_text(bars(last, kavo::kBarTime)),
                                   QStringLiteral("42")},
                                  kavo::CodePage::big5())
                    .ok());
    // Va = the item now, Vb = the item a bar back.
    control().load_program_file(save_program(
        "imported.rda", {QStringLiteral("100|008|2720/NOAPP=t/x/c"), QStringLiteral("101|008|2721/NOAPP=t/x/c")}));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    EXPECT_EQ(runner().runtime.variables.numeric[0], 42.0f);
    EXPECT_EQ(runner().runtime.variables.numeric[1], 0.0f);
    EXPECT_EQ(imports.link_count(), 0);
    ASSERT_EQ(imports.fallback_count(), 1);
    EXPECT_EQ(imports.fallback(1).topic, QStringLiteral("NOAPP|t"));
    EXPECT_FALSE(window->import_panel()->isVisible());
    // A stop saves only linked items; the next start forgets the fallback and reads the file again.
    tools().program_exec->click();
    EXPECT_EQ(kavo::read_lines(history, kavo::CodePage::big5())->size(), 3);
    tools().program_exec->click();
    EXPECT_EQ(imports.fallback_count(), 1);
    EXPECT_EQ(runner().runtime.variables.numeric[0], 42.0f);
}

}  // namespace

namespace {

// The boxes in automatic mode link again once their publisher is back; a box set to none does not.
TEST(ImportPanelLinks, ABoxWhosePublisherWentAwayLinksAgainWhenItIsBack) {
    kavo::testing::PeerThread peer;
    kavo::testing::PeerPublisher publisher(peer);
    const QString application = kavo::testing::unique_application();
    ASSERT_TRUE(publisher.start(application).ok());
    publisher.publish(QStringLiteral("QUOTE"), QStringLiteral("TX.close"), QStringLiteral("17000"));
    kavo::ImportPanel panel;
    for (int box : {0, 1}) {
        panel.set_link(box, application + QStringLiteral("|QUOTE"), QStringLiteral("TX.close"));
        ASSERT_TRUE(panel.link_automatic(box).ok());
    }
    int lost = 0;
    QObject::connect(&panel.link(0), &kavo::DdeLink::lost, [&lost] { ++lost; });

    publisher.stop();
    ASSERT_TRUE(pump_until([&] { return !panel.link(0).is_open() && !panel.link(1).is_open(); }));
    EXPECT_EQ(lost, 1);
    panel.unlink(1);
    EXPECT_EQ(panel.box(0)->text(), QStringLiteral("17000"));

    ASSERT_TRUE(publisher.start(application).ok());
    publisher.publish(QStringLiteral("QUOTE"), QStringLiteral("TX.close"), QStringLiteral("17100"));
    ASSERT_TRUE(pump_until([&] { return panel.link(0).is_open(); }));
    EXPECT_EQ(panel.box(0)->text(), QStringLiteral("17100"));
    publisher.publish(QStringLiteral("QUOTE"), QStringLiteral("TX.close"), QStringLiteral("17101"));
    ASSERT_TRUE(pump_until([&] { return panel.box(0)->text() == QStringLiteral("17101"); }));
    EXPECT_FALSE(panel.link(1).is_open());
    EXPECT_EQ(panel.box(1)->text(), QStringLiteral("17000"));
}

// P_dde makes its title, boxes and links when a box is first used: whichever use comes first, it
// then holds what a panel used at once holds, at the size it was given before.
TEST(ImportPanelBoxes, AreMadeWhenABoxIsFirstUsed) {
    auto controls = [](const kavo::ImportPanel& panel) {
        QStringList shown;
        for (const QWidget* w : panel.findChildren<QWidget*>()) {
            const auto* edit = qobject_cast<const QLineEdit*>(w);
            const auto* label = qobject_cast<const QLabel*>(w);
            const QRect g = w->geometry();
            shown << QStringLiteral("%1 %2,%3 %4x%5 %6 %7 %8")
                         .arg(QLatin1String(w->metaObject()->className()))
                         .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                         .arg(edit ? edit->text() : label ? label->text() : QString())
                         .arg(edit && edit->isReadOnly())
                         .arg(w->styleSheet());
        }
        return shown;
    };
    kavo::ImportPanel used_at_once;
    used_at_once.set_text(0, QStringLiteral("0"));
    used_at_once.set_panel_size(4395, 4275, 900);
    struct Case {
        const char* what;
        std::function<void(kavo::ImportPanel&)> first_use;
    };
    const Case cases[] = {
        {"a caption", [](kavo::ImportPanel& p) { p.set_caption(3, QStringLiteral("標題")); }},
        {"a text", [](kavo::ImportPanel& p) { p.set_text(3, QStringLiteral("0")); }},
        {"a link", [](kavo::ImportPanel& p) { p.set_link(3, QStringLiteral("NOAPP|t"), QStringLiteral("x")); }},
        {"an unlink", [](kavo::ImportPanel& p) { p.unlink(3); }},
        {"the panel shown", [](kavo::ImportPanel& p) { p.show_panel(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kavo::ImportPanel panel;
        EXPECT_EQ(panel.title(), nullptr);
        EXPECT_EQ(panel.text(5), QStringLiteral("0"));
        panel.show_panel(false);
        EXPECT_EQ(panel.box(5), nullptr);
        panel.set_panel_size(4395, 4275, 900);
        c.first_use(panel);
        ASSERT_NE(panel.box(5), nullptr);
        EXPECT_EQ(panel.size(), used_at_once.size());
        EXPECT_EQ(controls(panel), controls(used_at_once));
        EXPECT_FALSE(panel.link(5).is_open());
    }
}

TEST_F(StrategyButtonsTest, AnImportedItemLinksItsBoxFollowsThePublisherAndIsSavedAtTheStop) {
    kavo::testing::PeerThread peer;
    kavo::DdePublisher* publisher = nullptr;
    const QString application = kavo::testing::unique_application();
    peer.run([&] {
        publisher = new kavo::DdePublisher;
        ASSERT_TRUE(publisher->listen(application).ok());
        publisher->publish(QStringLiteral("QUOTE"), QStringLiteral("TX.close"), QStringLiteral("17,250"));
    });
    kavo::ImportedInfoTable& imports = *window->imported_info();
    kavo::ImportPanel& panel = *window->import_panel();
    // Va = the item at the bar.
    control().load_program_file(save_program(
        "linked.rda", {QStringLiteral("100|008|2720/") + application + QStringLiteral("=QUOTE/TX.close/成交價")}));
    tools().program_exec->click();
    ASSERT_EQ(runner().last_end(), RunEnd::Normal) << runner().last_failure().toStdString();
    ASSERT_EQ(imports.link_count(), 1);
    EXPECT_EQ(imports.link(1).topic, application + QStringLiteral("|QUOTE"));
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.title()->text(), QStringLiteral("引    入    資    訊"));
    EXPECT_EQ(panel.caption_label(0)->text(), QStringLiteral("成交價"));
    EXPECT_EQ(panel.box(0)->text(), QStringLiteral("17,250"));
    EXPECT_EQ(runner().runtime.variables.numeric[0], 0.0f);  // nothing captured yet

    // The box follows the item; a live poll keeps its number at the newest bar.
    peer.run([&] { publisher->publish(QStringLiteral("QUOTE"), QStringLiteral("TX.close"), QStringLiteral("17,251")); });
    ASSERT_TRUE(pump_until([&] { return panel.box(0)->text() == QStringLiteral("17,251"); }));
    const auto& bars = window->bars().display_bars;
    const int last = bars.count;
    ASSERT_TRUE(imports.capture_row(last).ok());
    control().rerun();
    EXPECT_EQ(runner().runtime.variables.numeric[0], 17251.0f);

    // The stop cuts the link, hides the panel and saves the item from its first value on.
    tools().program_exec->click();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(panel.link(0).is_open());
    const QString file = *kavo::DriveMapper(root.path()).host_path(imports.history_file(imports.link(1).key));
    EXPECT_EQ(*kavo::read_values(file, kavo::CodePage::big5()),
              (QStringList{kavo::single_text(bars(last, kavo::kBarDate)), kavo::single_text(bars(last, kavo::kBarTime)),
                           QStringLiteral("17251")}));

    // The next start takes the value back from the file.
    tools().program_exec->click();
    EXPECT_EQ(runner().runtime.variables.numeric[0], 17251.0f);
    tools().program_exec->click();
    peer.run([&] { delete publisher; });
}

}  // namespace
