/*
 * Drives the parameter sweep of the back-test window from its list of loops to the rows it stores.
 * Each list row is a range for one of sys1 to sys6; on Yes the window runs the program once for
 * every combination, writes a row to table optm and reports the new values through a callback. The
 * tests answer the row editor from a queue and use that callback to look at the window, or to
 * click it, in the middle of a sweep. Running and stopping share one button, so a second click
 * during a run ends it.
 */
#include "backtest_window_fixture.h"

#include "support/utf8.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <deque>

using kavo::BacktestEnd;
using kavo::BacktestWindowSetup;
using kavo::OptimisationRow;
using kavo::OptimisationValues;
using kavo::Result;
using kavo::SweepEnd;
namespace db = kavo::db;

namespace {

// The bounds stay text because a bound need not be a number: 上1層 takes the value of the loop one
// level above.
OptimisationRow range(const char* start, const char* end, const char* step = "1") {
    OptimisationRow r;
    r[OptimisationRow::start_value] = u(start);
    r[OptimisationRow::end_value] = u(end);
    r[OptimisationRow::step_value] = u(step);
    return r;
}

// A long trade of one contract on a cycle of 3 x sys1 + sys2 + 5 bars.
const std::vector<std::string> kCycle = {"Vb = @0340D",
                                         "Va = Va + 1",
                                         "Vc = @2541 * 3 + @2542 + 5",
                                         "If Va Mod Vc = 1 Then",
                                         "@2501.多單建倉/1/Vb",
                                         "EndIf",
                                         "If Va Mod Vc = 0 Then",
                                         "@2503.多單平倉/1/Vb",
                                         "EndIf"};

struct OptmRow {
    // A loop that is not in the list is stored as -543, not as 0.
    std::array<double, 6> par{};
    double net = 0;     // fld1
    double trades = 0;  // fld7
    QString prg, prod, m1, period;
};

class BacktestSweepTest : public BacktestWindowFixture {
protected:
    int bar_count() const override { return 600; }  // ten trading days to 2026-03-13
    void adjust(BacktestWindowSetup& setup) override {
        // Takes the place of the row editor. It records the row it was opened with, nothing for a
        // new one, and returns the next queued answer; an empty queue means Cancel.
        setup.edit_optimisation_row = [this](const std::optional<OptimisationRow>& current) {
            edited.push_back(current);
            std::optional<OptimisationRow> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        };
        setup.optimisation_values_changed = [this](const OptimisationValues& v) {
            // The values are stored before the test's hook runs, so a hook that reads live_values
            // already finds the current combination in it.
            live_values.push_back(v);
            if (on_values) on_values();
        };
    }
    void SetUp() override {
        BacktestWindowFixture::SetUp();
        choose(kCycle, "cycle.rda");
        window->controls().first_date->setText(u("1150302"));
        window->controls().last_date->setText(u("1150313"));
        window->controls().quiet->setChecked(true);
    }

    // The answer must be queued before the click, because the editor is asked while the click is
    // handled.
    void add(const OptimisationRow& row) {
        answers.push_back(row);
        window->controls().row_add->click();
    }
    // Positions count from 1, like the sys numbers shown in the list.
    void select(int position) { window->controls().optimisation_list->item(position - 1)->setSelected(true); }
    QStringList entries() const {
        QStringList e;
        for (int i = 0; i < window->controls().optimisation_list->count(); ++i) e << window->controls().optimisation_list->item(i)->text();
        return e;
    }
    bool nothing_selected() const { return window->controls().optimisation_list->selectedItems().isEmpty(); }

    std::vector<OptmRow> optm_rows() {
        db::Database working = open("qupon1.fan");
        // Ordering by rowid returns the rows as they were written, which lets the tests check the
        // order of the combinations. The column numbers read below follow this list: 0 to 5 are
        // the parameters, 6 is fld1.
        auto st = working.prepare(u("SELECT par1, par2, par3, par4, par5, par6, fld1, fld7, prg, prod, m1, period FROM optm ORDER BY rowid"));
        EXPECT_TRUE(st.ok());
        std::vector<OptmRow> out;
        while (st) {
            Result<bool> more = st->step();
            if (!more || !*more) break;
            OptmRow r;
            for (int k = 0; k < 6; ++k) r.par[size_t(k)] = st->real(k);
            r.net = st->real(6);
            r.trades = st->real(7);
            r.prg = st->text(8);
            r.prod = st->text(9);
            r.m1 = st->text(10);
            r.period = st->text(11);
            out.push_back(r);
        }
        return out;
    }
    // Keeps sys1 and sys2 only, as no sweep here has more than two loops.
    std::vector<std::pair<double, double>> parameters(const std::vector<OptmRow>& rows) {
        std::vector<std::pair<double, double>> p;
        for (const OptmRow& r : rows) p.emplace_back(r.par[0], r.par[1]);
        return p;
    }
    void expect_idle_and_unlocked() {
        const auto& c = window->controls();
        EXPECT_TRUE(window->state().run_idle);
        for (QWidget* w : {c.row_add, c.row_change, c.row_delete, c.rows_clear, c.row_up, c.row_down, c.program_open})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(c.run->styleSheet().contains(u("128,255,128")));
    }

    std::deque<OptimisationRow> answers;  // the editor's answers; none left: Cancel
    std::vector<std::optional<OptimisationRow>> edited;  // what the editor was opened with
    std::vector<OptimisationValues> live_values;
    std::function<void()> on_values;
};

TEST_F(BacktestSweepTest, TheListButtonsActOnTheSelectedRowAndLeaveNoneSelected) {
    const auto& c = window->controls();
    add(range("1", "3"));
    add(range("上1層", "9"));
    answers.push_back(range("5", "6"));
    c.row_add->click();  // the third row is 5 To 6
    EXPECT_EQ(edited, (std::vector<std::optional<OptimisationRow>>{std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(entries(), (QStringList{u("sys1= 1 To 3 Step 1"), u("sys2= 上1層 To 9 Step 1"), u("sys3= 5 To 6 Step 1")}));

    // 修改 opens the editor with the row and keeps its place; Cancel changes nothing.
    select(2);
    answers.push_back(range("2", "4", "上1層"));
    c.row_change->click();
    ASSERT_EQ(edited.size(), 4u);
    EXPECT_EQ(edited.back(), range("上1層", "9"));
    EXPECT_EQ(entries()[1], u("sys2= 2 To 4 Step 上1層"));
    EXPECT_TRUE(nothing_selected());
    select(1);
    // No answer is queued, so this is the Cancel case: the row is shown to the editor and stays as
    // it was.
    c.row_change->click();
    EXPECT_EQ(edited.back(), range("1", "3"));
    EXPECT_EQ(window->optimisation().count(), 3);
    EXPECT_EQ(entries()[0], u("sys1= 1 To 3 Step 1"));
    EXPECT_TRUE(nothing_selected());

    // With nothing selected 修改, 刪除 and the moves change nothing.
    const size_t asked = edited.size();
    for (QPushButton* b : {c.row_change, c.row_delete, c.row_up, c.row_down}) b->click();
    EXPECT_EQ(edited.size(), asked);
    EXPECT_EQ(window->optimisation().count(), 3);

    select(3);
    c.row_up->click();
    // The sys number belongs to the place, not to the row. The range 5 To 6 moves from third to
    // second and so becomes sys2.
    EXPECT_EQ(entries(), (QStringList{u("sys1= 1 To 3 Step 1"), u("sys2= 5 To 6 Step 1"), u("sys3= 2 To 4 Step 上1層")}));
    EXPECT_TRUE(nothing_selected());
    select(1);
    c.row_down->click();
    EXPECT_EQ(entries()[1], u("sys2= 1 To 3 Step 1"));
    select(3);
    c.row_down->click();  // the last row stays last
    EXPECT_EQ(entries()[2], u("sys3= 2 To 4 Step 上1層"));
    select(1);
    c.row_delete->click();
    EXPECT_EQ(entries(), (QStringList{u("sys1= 1 To 3 Step 1"), u("sys2= 2 To 4 Step 上1層")}));

    // Six rows at most: the seventh is refused before the editor opens.
    for (int i = 0; i < 4; ++i) add(range("1", "2"));
    ASSERT_EQ(window->optimisation().count(), 6);
    const size_t before = edited.size();
    // Clicked directly instead of through add, which would leave an unused answer in the queue
    // when the editor does not open.
    c.row_add->click();
    EXPECT_EQ(edited.size(), before);
    EXPECT_EQ(notifier.messages, QStringList{u("最佳化搜尋迴圈最多為6層!!")});
    EXPECT_EQ(entries().size(), 6);
    c.rows_clear->click();
    EXPECT_EQ(window->optimisation().count(), 0);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(BacktestSweepTest, YesSweepsTwoParametersIntoTableOptmAndLeavesTheLastValues) {
    add(range("1", "2"));
    add(range("上1層", "3"));  // a triangle: sys2 from sys1 to 3
    // The row buttons are locked while the sweep runs.
    bool locked_during_run = false;
    on_values = [&] { locked_during_run = !window->controls().row_add->isEnabled() && !window->controls().row_up->isEnabled(); };
    dialogs.yes = true;
    window->run_clicked();
    EXPECT_EQ(dialogs.asked, QStringList{u("注意: 執行最佳化掃描?")});
    ASSERT_TRUE(window->last_sweep());
    ASSERT_EQ(window->last_sweep()->end, SweepEnd::Finished) << window->last_sweep()->failure.message.toStdString();
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(u'\n').toStdString();
    EXPECT_TRUE(locked_during_run);

    const std::vector<OptmRow> rows = optm_rows();
    // The first row of the list is the outer loop. With sys1 = 1 sys2 runs from 1 to 3, with sys1
    // = 2 only from 2 to 3, which makes five combinations.
    EXPECT_EQ(parameters(rows), (std::vector<std::pair<double, double>>{{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}}));
    for (const OptmRow& r : rows) {
        for (int k = 2; k < 6; ++k) EXPECT_EQ(r.par[size_t(k)], -543);
        // Even the longest cycle, 3 x 2 + 3 + 5 = 14 bars, fits about 42 times into 600 bars.
        EXPECT_GT(r.trades, 5);
        EXPECT_EQ(r.prg, u("cycle.rda"));
        EXPECT_EQ(r.prod, u(" 台指期"));
        EXPECT_EQ(r.m1, u("3"));
        EXPECT_EQ(r.period, u("1150302 ~ 1150313"));
    }
    // Each cycle length trades differently.
    EXPECT_NE(rows[0].trades, rows[4].trades);

    EXPECT_EQ(window->controls().status->text(), u("回測完成!!"));
    expect_idle_and_unlocked();
    // Element 0 is not used by the loops: sys1 is at index 1 and sys2 at index 2.
    const OptimisationValues last{0, 2, 3, 0, 0, 0, 0};
    EXPECT_EQ(window->engine().runtime.optimisation_values, last);
    ASSERT_FALSE(live_values.empty());
    EXPECT_EQ(live_values.back(), last);
    // The report is the last combination's.
    EXPECT_EQ(window->performance().at(0, 1), rows.back().net);
    EXPECT_EQ(window->performance().at(0, 7), rows.back().trades);

    // No: a single back-test, which reads the values the sweep left.
    dialogs.yes = false;
    dialogs.asked.clear();
    window->run_clicked();
    EXPECT_EQ(dialogs.asked, QStringList{u("注意: 執行最佳化掃描?")});
    ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished);
    // The single run again has sys1 = 2 and sys2 = 3, so it must repeat the figures of the sweep's
    // last row.
    EXPECT_EQ(window->performance().at(0, 1), rows.back().net);
    EXPECT_EQ(window->performance().at(0, 7), rows.back().trades);
    EXPECT_EQ(optm_rows().size(), rows.size());  // the sweep's rows stay
}

TEST_F(BacktestSweepTest, NoRunsASingleBackTestAndAnEmptyListAsksNothing) {
    add(range("1", "5"));
    window->run_clicked();
    EXPECT_EQ(dialogs.asked, QStringList{u("注意: 執行最佳化掃描?")});
    EXPECT_FALSE(window->last_sweep());
    ASSERT_EQ(window->last_outcome().end, BacktestEnd::Finished);
    EXPECT_GT(window->last_outcome().rows, 0);
    EXPECT_TRUE(optm_rows().empty());
    EXPECT_FALSE(window->controls().months[1]->isHidden());  // a single back-test builds the months
    EXPECT_TRUE(live_values.empty());
    // Before any sweep built-in 254 reads 0: the cycle is 5 bars, one trade in every five.
    EXPECT_EQ(window->engine().runtime.optimisation_values, OptimisationValues{});
    const double single = window->performance().at(0, 7);
    // 600 bars in cycles of 5 give 120 trades; the margin of 3 leaves room for the ends of the
    // run.
    EXPECT_NEAR(single, 600.0 / 5, 3);

    window->controls().rows_clear->click();
    dialogs.asked.clear();
    window->run_clicked();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(window->last_outcome().end, BacktestEnd::Finished);
}

TEST_F(BacktestSweepTest, TheRunButtonStopsTheSweepAndKeepsTheRowsWritten) {
    // Forty combinations leave plenty to do when the stop comes after the second.
    add(range("1", "40"));
    dialogs.yes = true;
    // A click after the second row has gone in.
    on_values = [&] {
        // The idle check matters because the same button would start a new run once the sweep has
        // ended.
        if (live_values.size() == 2 && !window->state().run_idle) window->run_clicked();
    };
    window->run_clicked();
    ASSERT_TRUE(window->last_sweep());
    EXPECT_EQ(window->last_sweep()->end, SweepEnd::Stopped);
    EXPECT_EQ(parameters(optm_rows()), (std::vector<std::pair<double, double>>{{1, -543}, {2, -543}}));
    EXPECT_EQ(window->controls().status->text(), u("回測完成!!"));
    expect_idle_and_unlocked();
    // The combination the stop caught under way, when a worker had begun it, tells of it once.
    EXPECT_LE(notifier.messages.size(), 1);
    // Whether there is one message or none, no other text may be among them.
    EXPECT_EQ(notifier.messages.count(u("回測處理程序中止!!")), notifier.messages.size());
    notifier.clear();

    // A click during the first combination: the engine tells of the stop, and no row is written.
    on_values = nullptr;
    // The timer is set first because run_clicked returns only when the sweep is over. The queued
    // click is delivered as soon as the run handles events.
    QTimer::singleShot(0, window.get(), [this] { window->run_clicked(); });
    window->run_clicked();
    EXPECT_EQ(window->last_sweep()->end, SweepEnd::Stopped);
    EXPECT_EQ(notifier.messages, QStringList{u("回測處理程序中止!!")});
    // The two rows of the stopped sweep above are gone too, so a new sweep does not add to the old
    // table.
    EXPECT_TRUE(optm_rows().empty());
    EXPECT_EQ(window->controls().status->text(), u("回測完成!!"));
    expect_idle_and_unlocked();
}

}  // namespace
