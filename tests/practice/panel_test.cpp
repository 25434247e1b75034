// F_test_ctrl over PracticeOrders and a few bars: its design values and place, the limits it lists,
// 開始測試 and the thinking time, the contract steps, the market and preset orders with the figures
// and lists that follow them, and the closing.
#include "practice/ui/practice_panel.h"

#include "practice/practice_session.h"
#include "support/label_fit.h"
#include "support/program_look.h"
#include "support/pump.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"
#include "support/window_click.h"
#include "widgets/message_box_notifier.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kavo;

namespace {

// Plays the owner of the panel: it passes changed figures on to the panel and, with an examination
// always running, collects the code of every reported order, which lets the tests read the
// sequence of orders from reports.
struct PanelOwner : PracticeWindow {
    explicit PanelOwner(BarBook& b) : book(b) {}
    void redraw_practice() override { ASSERT_TRUE(book.build_display_bars().ok()); }
    void add_order_line(const QString& line) override { lines << line; }
    // The main window shows the figures again in the panel.
    void panel_changed() override {
        // The QPointer turns null when the panel is deleted, so a change that arrives after
        // closing is ignored.
        if (panel) panel->show_panel();
    }
    bool exam_running() const override { return true; }
    void queue_report(const PracticeOrderReport& r) override { reports << r.op; }

    BarBook& book;
    QPointer<PracticePanelWindow> panel;
    QStringList lines;
    QStringList reports;
};

// Joins a real PracticeOrders to a real panel. Signals of the panel are counted here, and only the
// start signal is acted on as an owner would.
class PracticePanelTest : public ::testing::Test {
protected:
    PracticePanelTest() { book.period_index = 2; }
    // The panel was given pointers to orders, settings and notifier, so it is deleted while these
    // members still exist. Deleting null after a test that closed the panel is harmless.
    void TearDown() override { delete panel.data(); }

    // Builds a new panel from the current settings and connects it. Settings have to be filled in
    // before the call, and a test may call it again for another case, which deletes the previous
    // panel.
    void open() {
        delete panel.data();
        PracticePanelSetup s;
        s.orders = &orders;
        s.settings = &settings;
        s.notifier = &notifier;
        // Keeps the reasons given when the panel could not be placed; the opening test expects
        // none.
        s.placement_refused = [this](const QString& why) { refusals << why; };
        panel = new PracticePanelWindow(s);
        // Without this the owner would not forward panel_changed(), and the figures shown would
        // not follow the orders.
        window.panel = panel;
        QObject::connect(panel, &PracticePanelWindow::start_requested, [this] {
            ++starts;
            // The panel only asks for the start. Trading begins because the receiver of the signal
            // calls start_trading().
            orders.start_trading();
        });
        // Requests are counted and no bar is added, so a test that needs a new price calls
        // bar_at() itself.
        QObject::connect(panel, &PracticePanelWindow::next_bar_requested, [this] { ++next_bars; });
        QObject::connect(panel, &PracticePanelWindow::closed, [this](float score) { scores << score; });
    }
    // The newest shown bar closes at `close`; the panel follows it.
    void bar_at(float close) {
        // As rows are counted from 1, the raised count is the row of the new bar.
        auto& row = book.base_bars.row(++book.base_bars.count);
        row[kBarDate] = 1150302;
        // Times follow from the row: the first bar gets 905 and the second 910.
        row[kBarTime] = 900 + 5 * book.base_bars.count;
        row[kBarOpen] = row[kBarClose] = close;
        row[kBarHigh] = close + 5;
        row[kBarLow] = close - 5;
        // Adding a row changes nothing on screen, so the results are asked for here to bring the
        // figures up to the new close.
        orders.show_practice_pnl();
    }
    // Reads through the current panel, so it is valid only between open() and the deletion of that
    // panel.
    const PracticePanelControls& c() const { return panel->controls(); }

    // The order of these members matters as they refer to one another: the book takes runner, the
    // owner takes the book, and orders takes book, owner and notifier.
    RunnerFlags runner;
    BarBook book{standard_session_times(), standard_period_steps(), runner};
    PanelOwner window{book};
    RecordingNotifier notifier;
    PracticeOrders orders{book, window, notifier};
    PracticeSettings settings;
    QPointer<PracticePanelWindow> panel;
    QStringList refusals;
    int starts = 0;
    int next_bars = 0;
    QList<float> scores;
};

TEST_F(PracticePanelTest, OpensWithTheDesignValuesOnTopAtItsPlace) {
    open();
    EXPECT_EQ(panel->objectName(), QStringLiteral("F_test_ctrl"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("交易訓練控制面板"));
    EXPECT_EQ(panel->size(), twips(0, 0, 7095, 3255).size());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The two hints are joined into one mask, so the check fails if either button is present.
    EXPECT_FALSE(panel->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(panel->pos(), QPoint(105, 450));
    EXPECT_TRUE(refusals.isEmpty());

    struct Text {
        QWidget* control;
        const char* name;
        const char* text;
        bool enabled;
    };
    // QLabel and QLineEdit share no text() in a common base class, so each type is tried in turn.
    // Whatever is left has to be a button, push or radio, because the result of the last cast is
    // used directly.
    auto text_of = [](QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        return qobject_cast<QAbstractButton*>(w)->text();
    };
    // The four controls that trade or reveal a bar are disabled until the start, while the step
    // buttons and the whole preset part can be used at once.
    const Text texts[] = {
        {c().L_perm, "L_perm", "0", true},     {c().L_pos, "L_pos", "0", true},      {c().T_buy, "T_buy", "1", true},
        {c().C_buyu, "C_buyu", "▲", true},     {c().C_buyd, "C_buyd", "▼", true},    {c().C_buy, "C_buy", "買", false},
        {c().C_start, "C_start", "開始測試", true}, {c().C_zero, "C_zero", "平倉", false}, {c().T_sell, "T_sell", "1", true},
        {c().C_sellu, "C_sellu", "▲", true},   {c().C_selld, "C_selld", "▼", true},  {c().C_sell, "C_sell", "賣", false},
        {c().L_sec, "L_sec", "999", true},     {c().C_skip, "C_skip", "跳下根K線", false},
        {c().Opt_agn[1], "Opt_agn(1)", "多單", true}, {c().Opt_agn[0], "Opt_agn(0)", "空單", true},
        {c().T_agn, "T_agn", "0", true},       {c().T_agnn, "T_agnn", "1", true},   {c().C_sent, "C_sent", "送出", true},
        {c().C_del, "C_del", "刪除", true},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.name);
        // Fatal, since the lines below use the pointer.
        ASSERT_NE(t.control, nullptr);
        EXPECT_EQ(t.control->objectName(), QLatin1String(t.name));
        EXPECT_EQ(text_of(t.control), QString::fromUtf8(t.text));
        EXPECT_EQ(t.control->isEnabled(), t.enabled);
    }
    // Index 1 is the long side and index 0 the short side; long is chosen at first.
    EXPECT_TRUE(c().Opt_agn[1]->isChecked());
    EXPECT_TRUE(c().L_perm->font().bold());
    EXPECT_EQ(c().L_perm->font().pointSize(), 18);
    EXPECT_EQ(c().Lst_agn->count(), 0);
    EXPECT_FALSE(c().Timer1->isActive());
    // With default settings no limit is active, so the lines that would list them stay blank.
    for (QLabel* l : c().L_con) EXPECT_TRUE(l->text().isEmpty());
}

// In the program's own face, every limit at its largest and the figures as long as the trading
// makes them: a short of the most contracts the panel holds, at a loss and a fee per contract.
TEST_F(PracticePanelTest, EveryLabelShowsItsWholeTextWithTheLongestFigures) {
    // Set before the panel is built, so that the labels are measured in the face the program uses.
    ProgramLook look;
    settings.practice_max_on = true;
    settings.practice_max_lots = INT16_MAX;
    settings.practice_fee_on = true;
    settings.practice_fee_points = INT16_MAX;
    settings.practice_end_on = true;
    settings.practice_end_time = QStringLiteral("1345");
    settings.practice_strategy_allowed = true;
    settings.practice_think_on = true;
    settings.practice_think_secs = INT16_MAX;
    // Settings reach the panel through open(), but orders keeps rules of its own, which have to be
    // derived from the same settings.
    orders.rules = order_rules_of(settings);
    open();
    expect_labels_whole(*panel);

    bar_at(17000.5f);
    c().C_start->click();
    c().C_sell->click();
    bar_at(17000);
    // One contract is already short from 17000.5, so one less than the capacity fills the side
    // exactly. Selling at two prices also puts the long text with the half point into the list.
    c().T_sell->setText(QString::number(kOpenContractCapacity - 1));
    c().C_sell->click();
    bar_at(17100);
    EXPECT_EQ(c().L_pos->text(), QStringLiteral("-%1").arg(kOpenContractCapacity));
    // The allowed thinking time is at its largest, which makes this the widest countdown text.
    EXPECT_EQ(c().L_sec->text(), QString::number(INT16_MAX));
    expect_labels_whole(*panel);
    c().C_zero->click();
    // The fees are 200 times 32767, or 6553400. The loss at 17100 is 199 times 100 plus 99.5 for
    // the contract from 17000.5. Together that is -6573399.5, which the label shows as -6573400.
    EXPECT_EQ(c().L_perm->text(), QStringLiteral("-6573400"));
    expect_labels_whole(*panel);
}

// Active limits fill the lines from the top without gaps, so the end time takes the third line
// among four limits and the first when it stands alone. The thinking time and the hidden dates are
// set in the first case to show that they add no line.
TEST_F(PracticePanelTest, ListsTheActiveLimitsInTheirOrderFromTheFirstLine) {
    struct Case {
        const char* name;
        std::function<void(PracticeSettings&)> set;
        QStringList lines;
    };
    const Case cases[] = {
        {"all four",
         [](PracticeSettings& s) {
             s.practice_max_on = true;
             s.practice_max_lots = 3;
             s.practice_fee_on = true;
             s.practice_fee_points = 2;
             s.practice_end_on = true;
             s.practice_end_time = QStringLiteral("1345");
             s.practice_strategy_allowed = true;
             s.practice_think_on = true;  // never listed
             s.practice_hide_dates = true;
         },
         {QStringLiteral("最大部位限制3口"), QStringLiteral("每口交易扣除2點手續費"), QStringLiteral("固定於1345分K時結束交易"),
          QStringLiteral("可以執行交易策略檔")}},
        {"the end time only",
         [](PracticeSettings& s) {
             s.practice_end_on = true;
             s.practice_end_time = QStringLiteral("1300");
         },
         {QStringLiteral("固定於1300分K時結束交易"), {}, {}, {}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starts from the defaults again, so that limits of the previous case do not carry over.
        settings = PracticeSettings{};
        k.set(settings);
        open();
        QStringList shown;
        // Blank lines are collected too, which makes the comparison cover the position of each
        // text and the empty rest.
        for (QLabel* l : c().L_con) shown << l->text();
        EXPECT_EQ(shown, k.lines);
    }
}

// A notice must not be modal: the start button has to react while the box is still showing.
TEST_F(PracticePanelTest, ANoticeUpLeavesThePanelTakingClicks) {
    open();
    panel->show();
    // A poll's failure, told while the trainee works the panel.
    MessageBoxNotifier().notice(kavo::NoticeIcon::critical, QStringLiteral("Error: 1: 連線被拒"));
    // The notifier returns nothing and was only a temporary object, so the box, which outlives it,
    // is searched for among the top-level windows.
    QPointer<QMessageBox> notice;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) notice = box;
    }
    ASSERT_TRUE(notice);
    // QAbstractButton::click() would work even under a modal box and prove nothing, so the click
    // is made with window_click.
    window_click(*c().C_start);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(notice->isVisible());
    // The box is nobody's child here and would otherwise stay among the top-level windows for
    // later tests.
    delete notice.data();
}

// The count starts at the allowed seconds with the start button. A tick that would bring it to 0
// asks for the next bar and begins again, so 0 is not shown.
TEST_F(PracticePanelTest, StartEnablesTradingAndTheCountdownRestartsForEveryBar) {
    settings.practice_think_on = true;
    settings.practice_think_secs = 3;
    open();
    c().C_start->click();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(c().C_start->isEnabled());
    for (QPushButton* b : {c().C_buy, c().C_zero, c().C_sell, c().C_skip}) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(c().L_sec->text(), QStringLiteral("3"));
    EXPECT_TRUE(c().Timer1->isActive());
    EXPECT_EQ(c().Timer1->interval(), 1000);

    QStringList counts;
    for (int i = 0; i < 4; ++i) {
        // Ticks are called directly, which avoids waiting for the interval of Timer1 and keeps the
        // sequence exact.
        panel->countdown_tick();
        counts << c().L_sec->text();
    }
    // From 3, two ticks give 2 and 1, the third asks for a bar and returns to 3, and the fourth
    // gives 2. That is one request in four ticks.
    EXPECT_EQ(counts, (QStringList{"2", "1", "3", "2"}));
    EXPECT_EQ(next_bars, 1);

    // Skipping asks for a bar at once and restores the full time, here from 2 back to 3, without
    // stopping the timer.
    c().C_skip->click();
    EXPECT_EQ(next_bars, 2);
    EXPECT_EQ(c().L_sec->text(), QStringLiteral("3"));
    EXPECT_EQ(panel->think_seconds_left(), 3);
    EXPECT_TRUE(c().Timer1->isActive());
}

TEST_F(PracticePanelTest, WithoutAThinkingTimeOnlyTheButtonRevealsBars) {
    // Only the seconds are set and the switch stays off, so the number must have no effect: the
    // label keeps 999 and the timer does not start.
    settings.practice_think_secs = 3;
    open();
    c().C_start->click();
    EXPECT_FALSE(c().Timer1->isActive());
    c().C_skip->click();
    EXPECT_EQ(next_bars, 1);
    EXPECT_FALSE(c().Timer1->isActive());
    EXPECT_EQ(c().L_sec->text(), QStringLiteral("999"));
}

TEST_F(PracticePanelTest, TheContractStepsNeverGoBelowOne) {
    open();
    struct Case {
        const char* typed;
        bool up;
        const char* shown;
    };
    // A step down stops at 1, but it does not correct what was typed: 0 stays 0. Text that is not
    // a number is left alone in either direction.
    const Case cases[] = {{"1", true, "2"}, {"1", false, "1"}, {"5", false, "4"}, {"0", false, "0"}, {"x", true, "x"}};
    for (const Case& k : cases) {
        for (bool buy : {true, false}) {
            SCOPED_TRACE(std::string(k.typed) + (k.up ? " up" : " down") + (buy ? " buy" : " sell"));
            QLineEdit* box = buy ? c().T_buy : c().T_sell;
            box->setText(QString::fromUtf8(k.typed));
            (buy ? (k.up ? c().C_buyu : c().C_buyd) : (k.up ? c().C_sellu : c().C_selld))->click();
            EXPECT_EQ(box->text(), QString::fromUtf8(k.shown));
        }
    }
}

// Buys at 100 under a limit of 2, sells one at 110 for 10 points, and flattens the other at 80 for
// -20, so the total goes from 10 to -10 and its colour from red to green.
TEST_F(PracticePanelTest, MarketOrdersMoveTheFiguresAndTheirColour) {
    settings.practice_max_on = true;
    settings.practice_max_lots = 2;
    // The panel reads the settings and the orders obey their own rules, so the limit is entered in
    // both.
    orders.rules.max_on = true;
    orders.rules.max_lots = 2;
    open();
    bar_at(100);
    c().C_start->click();

    c().T_buy->setText(QStringLiteral("3"));
    c().C_buy->click();  // cut to the limit
    // The order is cut to 2, yet the box keeps the 3 that was typed; the accepted quantity is not
    // written back to it.
    EXPECT_EQ(c().T_buy->text(), QStringLiteral("3"));
    EXPECT_EQ(c().L_pos->text(), QStringLiteral("2"));
    // The list has one row for each open contract, not one for each order.
    EXPECT_EQ(c().Lst_test->count(), 2);

    bar_at(110);
    c().T_sell->setText(QStringLiteral("1"));
    c().C_sell->click();
    EXPECT_EQ(c().L_perm->text(), QStringLiteral("10"));
    EXPECT_EQ(c().L_perm->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(c().L_pos->text(), QStringLiteral("1"));

    bar_at(80);
    c().C_zero->click();
    EXPECT_EQ(c().L_perm->text(), QStringLiteral("-10"));
    EXPECT_EQ(c().L_perm->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(c().L_pos->text(), QStringLiteral("0"));
    EXPECT_EQ(c().Lst_test->count(), 0);
    EXPECT_EQ(window.reports, (QStringList{"B", "S", "Z"}));

    for (const char* typed : {"0", "-1", "abc"}) {
        SCOPED_TRACE(typed);
        notifier.clear();
        c().T_buy->setText(QString::fromUtf8(typed));
        c().C_buy->click();
        EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("委託口數錯誤!!")});
    }
    // Still the three orders from above: a refused quantity is told to the trainee but not
    // reported.
    EXPECT_EQ(window.reports.size(), 3);
}

TEST_F(PracticePanelTest, PresetOrdersJoinAndLeaveTheList) {
    open();
    struct Entry {
        bool short_side;
        const char* price;
        const char* lots;
    };
    for (const Entry& e : {Entry{true, "17000", "2"}, Entry{false, "16950.5", "1"}, Entry{false, "16900", "3"}}) {
        // The radio button, not the typed price, decides the side here. The panel then gives the
        // price a minus sign for a short, as the stored -17000 shows.
        c().Opt_agn[e.short_side ? 0 : 1]->setChecked(true);
        c().T_agn->setText(QString::fromUtf8(e.price));
        c().T_agnn->setText(QString::fromUtf8(e.lots));
        c().C_sent->click();
    }
    ASSERT_EQ(orders.presets.size(), 3);
    EXPECT_EQ(orders.presets[0].price, -17000.0f);
    EXPECT_EQ(orders.presets[0].lots, 2.0f);
    QStringList shown;
    for (int i = 0; i < c().Lst_agn->count(); ++i) shown << c().Lst_agn->item(i)->text();
    // The list on screen has to match the texts of panel() row by row, because the selected row
    // decides which order is deleted.
    EXPECT_EQ(shown, orders.panel().preset_orders);
    EXPECT_EQ(shown[0], QStringLiteral("委託空單 17000 2口"));

    c().C_del->click();  // nothing selected
    EXPECT_EQ(orders.presets.size(), 3);
    // List rows count from 0 while agn_del() counts from 1, so row 2 has to remove the third
    // order, the one at 16900. The check that 16950.5 remains catches a slip by one.
    c().Lst_agn->item(2)->setSelected(true);
    c().C_del->click();
    ASSERT_EQ(orders.presets.size(), 2);
    EXPECT_EQ(orders.presets[1].price, 16950.5f);
    EXPECT_EQ(c().Lst_agn->count(), 2);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// The same wrong entry is tried in two ways: sending it must refuse the order, and leaving the box
// must give the notice and bring the focus back.
TEST_F(PracticePanelTest, ThePresetBoxesAreCheckedOnLeavingAndBeforeSending) {
    struct Case {
        const char* name;
        const char* price;
        const char* lots;
        const char* message;
        // A pointer to a member, because every case opens a new panel with new controls; it is
        // applied to the current ones after open().
        QLineEdit* PracticePanelControls::*box;
    };
    const Case cases[] = {
        {"letters in the price", "abc", "1", "委託價格錯誤!!", &PracticePanelControls::T_agn},
        {"no contracts", "17000", "0", "委託口數錯誤!!", &PracticePanelControls::T_agnn},
        {"letters in the contracts", "17000", "two", "委託口數錯誤!!", &PracticePanelControls::T_agnn},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        open();
        panel->show();
        panel->activateWindow();
        // Focus changes reach a box only in an active window, and activation arrives through
        // events, so it is waited for.
        ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == panel; }));
        QLineEdit* box = c().*k.box;
        c().T_agn->setText(QString::fromUtf8(k.price));
        c().T_agnn->setText(QString::fromUtf8(k.lots));

        notifier.clear();
        // click() does not move the focus, so the single notice comes from the check before
        // sending and not from leaving a box.
        c().C_sent->click();
        EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf8(k.message)});
        EXPECT_TRUE(orders.presets.isEmpty());

        notifier.clear();
        // The faulty box needs the focus first, otherwise moving to T_buy would not count as
        // leaving it.
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pump_until([&] { return box->hasFocus(); }));
        c().T_buy->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pump_until([&] { return !notifier.messages.isEmpty(); }));
        EXPECT_EQ(notifier.messages, QStringList{QString::fromUtf8(k.message)});
        // The return of the focus may come after the notice, so it is waited for separately.
        EXPECT_TRUE(pump_until([&] { return box->hasFocus(); }));
    }
}

// Closing with a position reports a flatten and no separate close: two longs from 100 at 104 score
// 8. Closing while flat reports the close instead, with a score of 0.
TEST_F(PracticePanelTest, ClosingFlattensAnOpenPositionOrReportsTheCloseAndGivesTheScore) {
    struct Case {
        const char* name;
        int lots;  // bought at 100 before the close at 104
        QStringList reports;
        float score;
    };
    const Case cases[] = {
        {"long 2", 2, {"B", "Z"}, 8},
        {"flat", 0, {"X"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        window.reports.clear();
        scores.clear();
        // Both cases share one book. Setting the count back makes bar_at() write from row 1 again,
        // so each case has its own two bars.
        book.base_bars.count = 0;
        open();
        bar_at(100);
        c().C_start->click();
        if (k.lots) {
            c().T_buy->setText(QString::number(k.lots));
            c().C_buy->click();
        }
        bar_at(104);
        panel->show();
        panel->close();
        // The closed panel is deleted later through a posted event, and no event loop is running,
        // so that event is delivered by hand. The QPointer then shows that the panel is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(window.reports, k.reports);
        // Comparing the whole list also proves that closed was sent once and not twice.
        EXPECT_EQ(scores, QList<float>{k.score});
    }
}

// The number of bars left is added behind the design caption, which stays in front unchanged.
TEST_F(PracticePanelTest, TheCaptionCountsTheBarsLeft) {
    open();
    panel->show_bars_left(12);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("交易訓練控制面板 (尚餘 12 根五分K線)"));
}

}  // namespace
