/*
 * Runs a kavo::ManualOrder against a BarBook of 40 bars and checks what it writes to the command
 * file and what it tells its window. A test fills order.inputs, arms the order in two clicks, then
 * feeds prices through tick_at(), which rewrites the newest bar, rebuilds the display bars and
 * calls order.tick(). A tick that finds its conditions met logs the order and writes the file; the
 * tick after it brings the arming back to Idle. Window and inputs outlive a case, so the loops
 * that tick clear both for each case.
 */
#include "orders/manual_order.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using kavo::ManualArming;
using kavo::ManualSide;

// Turns the calls of the window into lists, so that a test can count them and also see that
// nothing was said. A notice is kept as caption and detail joined by '|', so one without a detail
// ends in the bar, as "需停止策略執行!!|" does.
class RecordingWindow : public kavo::ManualOrderWindow {
public:
    void log_order(const QString& line) override { logged << line; }
    void play_wav(const QString& file_name) override { sounds << file_name; }
    void show_notice(const QString& caption, const QString& detail) override { notices << caption + u'|' + detail; }
    void message(const QString& text) override { messages << text; }
    QStringList logged, sounds, notices, messages;
};

// 40 five-minute bars of one day, high = close + 5, low = close - 5; the tests set the closes.
class ManualOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // command_file() looks in this folder, so it has to be there before the first order is
        // written.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("c")));
        bars.base_bars.count = 40;
        for (int i = 1; i <= 40; ++i) {
            auto& r = bars.base_bars.row(i);
            // Bar 1 falls at 530 minutes, stored as 8 * 100 + 50 = 850; bar 40 falls at 725
            // minutes, stored as 1205.
            const int minutes = 8 * 60 + 45 + 5 * i;
            r[kavo::kBarDate] = 1150302;
            r[kavo::kBarTime] = float(minutes / 60 * 100 + minutes % 60);
            r[kavo::kBarVolume] = 100;
        }
        // Count and times have to be set by now, because set_closes() ends in a rebuild of the
        // display bars.
        set_closes(6900);
        // A fixed clock makes the written order line the same on every run.
        order.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5)); };
    }
    // Touches the base bar alone. The display bars keep their old values until rebuild() runs,
    // which tick_at() and set_closes() do themselves.
    void set_close(int row, float close) {
        auto& r = bars.base_bars.row(row);
        r[kavo::kBarOpen] = r[kavo::kBarClose] = close;
        r[kavo::kBarHigh] = close + 5;
        r[kavo::kBarLow] = close - 5;
    }
    void set_closes(float close) {
        for (int i = 1; i <= 40; ++i) set_close(i, close);
        rebuild();
    }
    // The day index and the view come after the display bars, whose count the view takes. Forty
    // display bars for forty base bars mean that a row number names the same bar in both. A failed
    // ASSERT leaves this function but not its caller.
    void rebuild() {
        ASSERT_TRUE(bars.build_display_bars().ok());
        bars.build_day_index();
        bars.view.view_last_bar = bars.display_bars.count;
        ASSERT_EQ(bars.display_bars.count, 40);
    }
    // The newest bar takes a new price, as a live tick gives it, and the monitor ticks.
    void tick_at(float price) {
        // Bar 40 is rewritten, not followed by a 41st, so bars 38 and 39 stay the two bars before
        // the newest one.
        set_close(40, price);
        rebuild();
        order.tick();
    }
    // Arming takes two steps, Idle to Confirming and Confirming to armed. It has to start from
    // Idle.
    void arm() {
        order.start_click();
        order.confirm_click();
        ASSERT_TRUE(order.armed());
    }
    QString command_file() const {
        QFile f(root.path() + QStringLiteral("/c/cmd.txt"));
        // The mark tells a file that was never written from an empty one.
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<none>");
        return QString::fromLatin1(f.readAll());
    }

    // The order works on the fixture's own bars, drives and window, so these are declared before
    // it: members are built in this order and destroyed in reverse, the order first.
    QTemporaryDir root;
    kavo::DriveMapper drives{root.path()};
    kavo::RunnerFlags flags;
    kavo::BarBook bars{kavo::standard_session_times(), kavo::standard_period_steps(), flags};
    RecordingWindow window;
    kavo::ManualOrder order{bars, drives, kavo::CodePage::big5(), window};
};

TEST(ManualTouch, ExactLevelOrCrossingFromASeenPrice) {
    struct Case {
        // A last price of 0 stands for no price seen yet. Taken as a price, 0 to 7010 would count
        // as rising through 7000.
        float last, price, level;
        bool touched;
    } cases[] = {
        {6990, 7010, 7000, true},   // rises through
        {7010, 6990, 7000, true},   // falls through
        {7010, 7020, 7000, false},  // stays above
        {6980, 6990, 7000, false},  // stays below
        {0, 7010, 7000, false},     // first tick after arming: nothing to cross from
        {0, 7000, 7000, true},      // first tick exactly on the level
        {6990, 7000, 7000, true},   // reaches it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kavo::manual_touch(c.last, c.price, c.level), c.touched) << c.last << " -> " << c.price;
    }
}

TEST_F(ManualOrderTest, LevelTouchedOnTheSecondTickWritesTheQuotedLine) {
    order.inputs.ticked[0] = true;
    arm();
    // The first tick after arming compares with 0, so 6990 is just remembered as the last price.
    tick_at(6990);
    EXPECT_TRUE(window.logged.isEmpty());
    EXPECT_EQ(order.last_price(), 6990.0f);
    tick_at(7010);
    ASSERT_EQ(window.logged.size(), 1);
    // The 7000 belongs to the order line, while the notice below shows 7010, the price of the tick
    // that crossed the level. The 0 before it is the position, since the side was left as it was.
    EXPECT_EQ(window.logged[0], QStringLiteral("手動下單 2026/03/02 09:30:05 0 7000"));
    // The file carries the logged line without its caption, in quotes and ended by CR LF.
    EXPECT_EQ(command_file(), QStringLiteral("\"2026/03/02 09:30:05 0 7000\"\r\n"));
    EXPECT_EQ(window.notices, QStringList{QStringLiteral("手動下單已完成!!|於09:30:05  價位:7010")});
    EXPECT_TRUE(order.order_sent());
    // The sound belongs to the winding down, one tick later.
    EXPECT_TRUE(window.sounds.isEmpty());

    // The next tick winds down; arming again watches afresh.
    tick_at(7010);
    EXPECT_EQ(order.arming(), ManualArming::Idle);
    EXPECT_EQ(window.sounds, QStringList{QStringLiteral("CHARGE.WAV")});
    EXPECT_EQ(window.logged.size(), 1);
    arm();
    // Arming puts the last price back to 0, so the 7010 below is again a first price past the
    // level and sends nothing.
    EXPECT_EQ(order.last_price(), 0.0f);
    EXPECT_FALSE(order.order_sent());
    tick_at(7010);
    EXPECT_EQ(window.logged.size(), 1);
}

TEST_F(ManualOrderTest, NoTouchAboveTheLevelNorOnAFirstTickPastIt) {
    order.inputs.ticked[0] = true;
    arm();
    tick_at(7010);
    tick_at(7020);
    EXPECT_TRUE(window.logged.isEmpty());
    EXPECT_EQ(command_file(), QStringLiteral("<none>"));
    // Without an order there is no winding down, and the watch goes on.
    EXPECT_TRUE(order.armed());
}

TEST_F(ManualOrderTest, OrWritesOnceForEachConditionThatHolds) {
    order.inputs.ticked[0] = true;   // touch 7000
    order.inputs.ticked[17] = true;  // above the highs of the two bars before (6905)
    arm();
    // 7000 is a first tick exactly on the level and is also above 6905, so both conditions hold.
    tick_at(7000);
    EXPECT_EQ(window.logged.size(), 2);
    // Two orders are logged but the file holds one line: the second write replaced the first.
    EXPECT_EQ(command_file(), QStringLiteral("\"2026/03/02 09:30:05 0 7000\"\r\n"));
}

TEST_F(ManualOrderTest, AndNeedsEveryTickedConditionAndNoneSendsAtOnce) {
    order.inputs.and_mode = true;
    arm();
    // With no condition ticked there is nothing left to wait for, so the first tick sends.
    tick_at(6900);
    EXPECT_EQ(window.logged.size(), 1);

    // Takes the winding-down tick, so that arm() starts from Idle again. The and_mode set above
    // stays on for the rest of the test.
    order.tick();
    window.logged.clear();
    order.inputs.ticked[0] = true;
    order.inputs.ticked[17] = true;
    arm();
    tick_at(7000);  // both hold: one order
    EXPECT_EQ(window.logged.size(), 1);
    order.tick();
    window.logged.clear();
    order.inputs.ticked[16] = true;  // below the lows as well: cannot hold together
    arm();
    tick_at(7000);
    EXPECT_TRUE(window.logged.isEmpty());
}

// The side decides how the quantity is read: Close gives 0 whatever the quantity, Short turns 2
// into -2, Long keeps 4. The price is the text of the price box, half point included.
TEST_F(ManualOrderTest, PositionFollowsTheSide) {
    struct Case {
        ManualSide side;
        const char* quantity;
        const char* position;
    } cases[] = {{ManualSide::Close, "3", "0"}, {ManualSide::Short, "2", "-2"}, {ManualSide::Long, "4", "4"}};
    // order_line() is given its time, so the fixture's clock plays no part here.
    const QDateTime at(QDate(2026, 3, 2), QTime(13, 1, 2));
    for (const Case& c : cases) {
        order.inputs.side = c.side;
        order.inputs.quantity = QLatin1String(c.quantity);
        order.inputs.numbers[kavo::kManualPriceBox] = QStringLiteral("7012.5");
        kavo::Result<QString> line = order.order_line(at);
        ASSERT_TRUE(line.ok());
        EXPECT_EQ(*line, QStringLiteral("2026/03/02 13:01:02 ") + QLatin1String(c.position) + QStringLiteral(" 7012.5"));
    }
}

TEST_F(ManualOrderTest, BelowTheLowsOfTheBarsBefore) {
    order.inputs.ticked[16] = true;  // n = 2
    // No rebuild is needed here, because tick_at() rebuilds before the order looks at the bars.
    set_close(38, 6900);             // low 6895
    set_close(39, 6880);             // low 6875
    arm();
    tick_at(6885);  // below one low only
    EXPECT_TRUE(window.logged.isEmpty());
    // 6870 is below both 6895 and 6875. The newest bar does not count among the two: its own low
    // is then 6865, which the price cannot be below.
    tick_at(6870);
    EXPECT_EQ(window.logged.size(), 1);
}

TEST_F(ManualOrderTest, ArmingRefusedWhileAStrategyRuns) {
    bool running = true;
    // Captured by reference, so changing running below changes the answer at the next click.
    order.strategy_running = [&running] { return running; };
    order.start_click();
    EXPECT_EQ(order.arming(), ManualArming::Idle);
    EXPECT_EQ(window.notices, QStringList{QStringLiteral("需停止策略執行!!|")});
    // After a refused first step there is nothing to confirm, and the second click must not arm.
    order.confirm_click();
    EXPECT_FALSE(order.armed());

    // A strategy started between the two steps: the second refuses as the first does.
    window = {};
    running = false;
    order.start_click();
    ASSERT_EQ(order.arming(), ManualArming::Confirming);
    running = true;
    order.confirm_click();
    // The refusal at the second step goes back to Idle; it does not wait in Confirming.
    EXPECT_EQ(order.arming(), ManualArming::Idle);
    EXPECT_EQ(window.notices, QStringList{QStringLiteral("需停止策略執行!!|")});
}

TEST_F(ManualOrderTest, BadInputShowsAMessageWritesNothingAndDisarms) {
    struct Case {
        const char* name;
        std::function<void(kavo::ManualOrder&)> set;
        kavo::DrawnLines lines;
    };
    kavo::DrawnLines flat;
    flat.count = 1;
    // Both ends of the line lie at bar 30, so a slope would be 100 points over 0 bars. Lines are
    // counted from 1, which makes number 2 in the case below a line that is not there.
    flat.lines[1] = {0, 30, 7000, 30, 7100};
    // The number of a box is not the number of its condition: ticked[16] goes with numbers[22],
    // and ticked[8] with numbers[9].
    const Case cases[] = {
        {"fractional quantity", [](auto& o) { o.inputs.side = ManualSide::Long, o.inputs.quantity = QStringLiteral("1.5"), o.inputs.ticked[20] = true; }, {}},
        {"zero quantity", [](auto& o) { o.inputs.side = ManualSide::Short, o.inputs.quantity = QStringLiteral("0"), o.inputs.ticked[20] = true; }, {}},
        {"unwritable file", [](auto& o) { o.inputs.command_file = QStringLiteral("c:\\no\\such\\cmd.txt"), o.inputs.ticked[20] = true; }, {}},
        {"no such line", [](auto& o) { o.inputs.ticked[3] = true, o.inputs.numbers[3] = QStringLiteral("2"); }, flat},
        {"line without slope", [](auto& o) { o.inputs.ticked[3] = true; }, flat},
        {"zero bars", [](auto& o) { o.inputs.ticked[16] = true, o.inputs.numbers[22] = QStringLiteral("0"); }, {}},
        {"negative length", [](auto& o) { o.inputs.ticked[8] = true, o.inputs.numbers[9] = QStringLiteral("-5"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = {};
        order.inputs = {};
        c.set(order);
        order.drawn_lines = [&c] { return c.lines; };
        // Arming succeeds with the bad input, which is met at the tick.
        arm();
        tick_at(7000);
        EXPECT_EQ(window.messages.size(), 1);
        EXPECT_TRUE(window.logged.isEmpty());
        EXPECT_TRUE(window.notices.isEmpty());
        // Disarmed, the order cannot bring up the same message again at each following tick.
        EXPECT_EQ(order.arming(), ManualArming::Idle);
        EXPECT_EQ(command_file(), QStringLiteral("<none>"));
    }
}

// Four bars on one side of the rest, then a jump across: the short average crosses the long one
// at the newest bar, and the newest close leaves the Bollinger band on the side of the jump.
TEST_F(ManualOrderTest, CrossConditionsTellTheDirectionAndBandsTheSide) {
    struct Case {
        float before, jump;
        int condition;
        bool holds;
    } cases[] = {
        {6900, 7500, 8, true},  {6900, 7500, 9, false},  {7100, 6500, 9, true},  {7100, 6500, 8, false},
        {6900, 7500, 14, true}, {6900, 7500, 15, false}, {7100, 6500, 15, true}, {7100, 6500, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        window = {};
        order.inputs = {};
        order.inputs.ticked[size_t(c.condition)] = true;
        set_closes(7000);
        // Four closes off 7000 pull the short average to one side before the jump. tick_at()
        // rebuilds for them.
        for (int row = 36; row <= 39; ++row) set_close(row, c.before);
        arm();
        tick_at(c.jump);
        EXPECT_EQ(window.logged.size(), c.holds ? 1 : 0);
        // Tells a condition that does not hold from one that could not be worked out.
        EXPECT_TRUE(window.messages.isEmpty());
        // A case that sent nothing may leave the order armed; this click takes it back, so that
        // the next arm() can go through both steps.
        if (order.armed()) order.start_click();
    }
}

// J is 3K - 2D of the newest entry; with too few bars for its length K = D = -1, so J = -1,
// whatever J an earlier, shorter KD of the same tick left behind.
TEST_F(ManualOrderTest, KdjFromKAndDEvenWithTooFewBars) {
    // One order needs both conditions: 50 is above -1000, and 3 * -1 - 2 * -1 = -1 is below -0.5.
    // A J of 50 left over from the first would fail the second.
    order.inputs.and_mode = true;
    order.inputs.ticked[12] = true;  // n = 9 over 40 bars: J = 50 on these bars
    order.inputs.numbers[17] = QStringLiteral("-1000");
    order.inputs.ticked[13] = true;  // n = 30 needs 60 bars
    order.inputs.numbers[18] = QStringLiteral("30");
    order.inputs.numbers[19] = QStringLiteral("-0.5");
    arm();
    tick_at(6900);
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_EQ(window.logged.size(), 1);
}

TEST_F(ManualOrderTest, DrawnLineReadAtTheRightMostBar) {
    kavo::DrawnLines lines;
    lines.count = 1;
    // The line rises 50 points over 5 bars, 10 a bar, so five bars past bar 35 it stands at 6950 +
    // 50. The ticks 6990 and 7005 lie on either side of that.
    lines.lines[1] = {1, 30, 6900, 35, 6950};  // 7000 at bar 40
    order.drawn_lines = [lines] { return lines; };
    order.inputs.ticked[3] = true;
    arm();
    tick_at(6990);
    tick_at(7005);
    EXPECT_EQ(window.logged.size(), 1);
}

}  // namespace
