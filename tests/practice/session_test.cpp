/*
 * Runs a PracticeSession against two loopback HTTP servers and a window double that keeps what the
 * session asks of it. A test serves a generated page of bars and starts the session, which loads
 * them but shows only those before the traded part. start_trading then reveals the first traded
 * bar, step one more at a time, and close_panel flattens the position and ends the practice. Two
 * case tables cover the choice of host and the kinds of reply, and scenario_bars is also tested on
 * plain cells.
 */
#include "practice/practice_session.h"

#include "common/roc_date.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <map>

#include "support/loopback_http_server.h"
#include "support/pump.h"
#include "support/qt_printers.h"
#include "support/recording_notifier.h"

using kavo::PracticeControl;
using kavo::ScenarioOutcome;

namespace {

// What the session reads from the window is a plain field a test can set; most calls to it leave a
// flag, a count or a list entry to check afterwards.
struct SessionWindow : kavo::PracticeSessionWindow {
    // PracticeWindow
    void redraw_practice() override {}
    void add_order_line(const QString& line) override { lines << line; }
    void panel_changed() override {}
    // Pending Qt events run first and the hook after them, which lets a test act in the middle of
    // a session call, as a timer or a click would.
    void process_events() override {
        QCoreApplication::processEvents();
        if (during_events) during_events();
    }
    // PracticeSessionWindow
    void stop_live_feed() override { ++feed_stops; }
    void set_control_enabled(PracticeControl c, bool on) override { enabled[c] = on; }
    void stop_strategy() override { running = false; }
    bool strategy_running() const override { return running; }
    void run_strategy() override { ++strategy_runs; }
    void show_busy_label(bool shown) override { busy_label = shown; }
    QString server_base1() const override { return base1; }
    QString server_base2() const override { return base2; }
    int quote_source() const override { return source; }
    // chosen lists only the changes made through this call. A test that sets source directly
    // leaves it empty, so the session's own switches can be told apart.
    void choose_quote_source(int index) override {
        source = index;
        chosen << index;
    }
    // Keeps the address, so a test can check which book is drawn, but copies the count, because
    // the book goes on changing after this call.
    void show_bars(const kavo::BarBook& bars) override {
        shown_book = &bars;
        shown_count = bars.base_bars.count;
    }
    void clear_order_lines() override { lines.clear(); }
    void open_panel() override { ++panel_opens; }
    void set_panel_caption(const QString& c) override { caption = c; }
    void practice_ended_changed(bool ended) override { ended_changes << ended; }

    // A control that was never set is not in the map and counts as unlocked.
    bool locked(PracticeControl c) const { return enabled.count(c) && !enabled.at(c); }

    QString base1, base2;
    int source = 0;
    QList<int> chosen;
    std::map<PracticeControl, bool> enabled;
    bool running = false;
    int strategy_runs = 0;
    int feed_stops = 0;
    bool busy_label = false;
    const kavo::BarBook* shown_book = nullptr;
    // Starts at -1, so that no call to show_bars differs from a call with an empty book.
    int shown_count = -1;
    int panel_opens = 0;
    QString caption;
    QStringList lines;
    QList<bool> ended_changes;
    std::function<void()> during_events;
};

constexpr PracticeControl kAllControls[] = {PracticeControl::Online,      PracticeControl::Reload,
                                            PracticeControl::History,     PracticeControl::StrategyRun,
                                            PracticeControl::StrategyOpen, PracticeControl::StrategyForget};

// Bar i (from 1): 60 a day from 08:50 to 13:45, from 2026-03-02 on; close 17000 + i.
float bar_date(int i) { return float(1150302 + (i - 1) / 60); }
int bar_time(int i) {
    // Bar 1 gives 525 + 5 = 530 minutes, written 850; bar 60 gives 525 + 300 = 825, written 1345;
    // bar 61 is back at 850 on the next day.
    const int minutes = 8 * 60 + 45 + 5 * ((i - 1) % 60 + 1);
    return minutes / 60 * 100 + minutes % 60;
}
// Cells in page order: date, time, open, high, low, close, change, volume. The close names the
// row, so bar 601 has open 17600, high 17604, low 17598 and close 17601. The date is a plain
// number plus whole days, so beyond 1800 bars it would run past the end of March and no longer be
// a real date.
QStringList bar_cells(int i) {
    const int close = 17000 + i;
    return {kavo::roc_date_text(int(bar_date(i))).value(), QString::number(bar_time(i)).rightJustified(4, u'0'),
            QString::number(close - 1),   QString::number(close + 3),
            QString::number(close - 3),   QString::number(close),
            QStringLiteral("1"),          QString::number(i)};
}
// first_rows go ahead of the bars, which is how a heading row gets into a page.
QByteArray scenario_page(int bars, const QList<QStringList>& first_rows = {}) {
    QList<QStringList> rows = first_rows;
    for (int i = 1; i <= bars; ++i) rows << bar_cells(i);
    return bar_page(rows);
}

// 600 bars before trading and 60 to trade, so a page of 660 fills it exactly. The date is that of
// bar 1: the letter B stands for 11, making B50302 the same day as 1150302.
kavo::PracticeSettings scenario() {
    kavo::PracticeSettings s;
    s.practice_date = QStringLiteral("B50302");
    s.practice_time = QStringLiteral("0850");
    s.practice_prod = QStringLiteral("tx5");
    s.practice_pre_bars = 600;
    s.practice_trade_bars = 60;
    return s;
}

class SessionTest : public ::testing::Test {
protected:
    // The stored closes are 1, 2 and 3, far from the scenario's 17000 and up, so a scenario bar
    // written into this book could not go unnoticed.
    SessionTest() {
        window.base1 = host1.base();
        window.base2 = host2.base();
        stored.base_bars.count = 3;
        for (int r = 1; r <= 3; ++r) stored.base_bars(r, kavo::kBarClose) = float(r);
    }

    ScenarioOutcome start(const kavo::PracticeSettings& s = scenario()) { return session.start(s); }
    // Reads the session's own book as it is now; window.shown_count is the count at the last
    // drawing.
    int shown() const { return session.bars().base_bars.count; }

    LoopbackHttpServer host1, host2;
    SessionWindow window;
    RecordingNotifier notifier;
    kavo::RunnerFlags runner;
    const kavo::SessionTimes sessions = kavo::standard_session_times();
    const kavo::PeriodSteps steps = kavo::standard_period_steps();
    // The product's own bars, as the main window holds them beside the session.
    kavo::BarBook stored{sessions, steps, runner};
    // Built last because it is given the members above. The bases are filled in only after this,
    // and again in the failover tests, so the session has to ask the window for them when it
    // loads.
    kavo::PracticeSession session{window, notifier, sessions, steps, runner};
};

// Follows one practice from load to closed panel. With source 0 host 2 is asked first, so serving
// the page there is enough and host 1 sees no request.
TEST_F(SessionTest, A660BarScenarioShows600ThenOneBarPerStepThenEnds) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    ASSERT_EQ(start(), ScenarioOutcome::Loaded);

    ASSERT_EQ(host2.requests.size(), 1);
    // Compares only the beginning, leaving out the value after NoCache.
    EXPECT_TRUE(host2.requests[0].startsWith("test712.asp?dte=B50302&tme=0850&prod=tx5&len=60&pre=600&NoCache="))
        << host2.requests[0].toStdString();
    EXPECT_TRUE(host1.requests.isEmpty());
    EXPECT_EQ(session.bar_total(), 660);
    EXPECT_EQ(shown(), 600);
    EXPECT_EQ(window.shown_count, 600);
    EXPECT_EQ(window.panel_opens, 1);
    EXPECT_FALSE(session.practice_ended());
    EXPECT_TRUE(session.practice_mode());
    EXPECT_EQ(window.feed_stops, 1);
    EXPECT_FALSE(window.busy_label);
    for (PracticeControl c : kAllControls) EXPECT_TRUE(window.locked(c)) << int(c);
    EXPECT_TRUE(notifier.messages.isEmpty());

    // Row 601 lies past the count of 600 yet is already filled: the hidden bars wait in the table,
    // and a step only has to raise the count. Ten full days precede it, so it opens 1150312 at
    // 850.
    const kavo::BarTable& bars = session.bars().base_bars;
    EXPECT_EQ(bars(601, kavo::kBarDate), 1150312.0f);
    EXPECT_EQ(bars(601, kavo::kBarTime), 850.0f);
    EXPECT_EQ(bars(601, kavo::kBarOpen), 17600.0f);
    EXPECT_EQ(bars(601, kavo::kBarHigh), 17604.0f);
    EXPECT_EQ(bars(601, kavo::kBarLow), 17598.0f);
    EXPECT_EQ(bars(601, kavo::kBarClose), 17601.0f);
    EXPECT_EQ(bars(601, kavo::kBarChange), 1.0f);
    EXPECT_EQ(bars(601, kavo::kBarVolume), 601.0f);

    session.start_trading();
    EXPECT_EQ(shown(), 601);
    // 660 bars less the 601 shown leaves 59.
    EXPECT_EQ(window.caption, QStringLiteral("交易訓練控制面板 (尚餘 59 根五分K線)"));
    int lots = 2;
    ASSERT_EQ(session.orders().test_buy(lots), kavo::OrderOutcome::Done);
    // Begins at 2 because start_trading has already shown the first of the 60 traded bars.
    for (int step = 2; step <= 60; ++step) session.step();
    EXPECT_EQ(shown(), 660);
    EXPECT_EQ(window.caption, QStringLiteral("交易訓練控制面板 (尚餘 0 根五分K線)"));
    EXPECT_TRUE(window.locked(PracticeControl::Online));
    EXPECT_EQ(session.orders().panel().position, QStringLiteral("2"));

    session.step();  // the 61st: the end steps
    EXPECT_EQ(shown(), 660);
    EXPECT_FALSE(session.practice_mode());
    EXPECT_EQ(session.orders().panel().position, QStringLiteral("0"));
    // The open position is closed by a second trade at the close of the last bar, 17000 + 660,
    // recorded with lots 0.
    ASSERT_EQ(session.orders().trades().size(), 2);
    EXPECT_EQ(session.orders().trades()[1].lots, 0.0f);
    EXPECT_EQ(session.orders().trades()[1].price, 17660.0f);
    for (PracticeControl c : {PracticeControl::Online, PracticeControl::Reload, PracticeControl::History,
                              PracticeControl::StrategyRun})
        EXPECT_FALSE(window.locked(c)) << int(c);
    // These two stay locked after the last bar and are released only when the panel closes.
    EXPECT_TRUE(window.locked(PracticeControl::StrategyOpen));
    EXPECT_TRUE(window.locked(PracticeControl::StrategyForget));

    session.step();  // again: only the end steps, the position already flat
    EXPECT_EQ(session.orders().trades().size(), 2);
    EXPECT_FALSE(session.practice_ended());

    session.close_panel();
    EXPECT_TRUE(session.practice_ended());
    // The false dates from the beginning of the practice. Running out of bars adds nothing; the
    // true comes with closing the panel.
    EXPECT_EQ(window.ended_changes, (QList<bool>{false, true}));
    for (PracticeControl c : kAllControls) EXPECT_FALSE(window.locked(c)) << int(c);
}

TEST_F(SessionTest, TheStoredBarsNeverSeeTheScenario) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    ASSERT_EQ(start(), ScenarioOutcome::Loaded);
    session.start_trading();
    session.step();
    session.close_panel();

    // Compares addresses, not contents: the window must be drawing the session's book and not a
    // copy or the stored one.
    EXPECT_EQ(window.shown_book, &session.bars());
    EXPECT_EQ(stored.base_bars.count, 3);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(stored.base_bars(r, kavo::kBarClose), float(r));
    // Row 4 lies past the stored count, so this also catches a bar written there without the count
    // being raised.
    EXPECT_EQ(stored.base_bars(4, kavo::kBarClose), 0.0f);
}

// Closing early must flatten the sale made on bar 601 and end the practice without revealing the
// 59 bars left. The order lines are cleared as well.
TEST_F(SessionTest, ClosingBeforeTheLastBarKeepsTheRestHidden) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    ASSERT_EQ(start(), ScenarioOutcome::Loaded);
    session.start_trading();
    int lots = 1;
    ASSERT_EQ(session.orders().test_sell(lots), kavo::OrderOutcome::Done);
    session.close_panel();
    EXPECT_EQ(shown(), 601);
    EXPECT_EQ(session.orders().panel().position, QStringLiteral("0"));
    EXPECT_TRUE(session.practice_ended());
    EXPECT_FALSE(session.practice_mode());
    EXPECT_TRUE(window.lines.isEmpty());
}

// A step that arrives while an order is under way has to wait, or the order could be filled on a
// bar that was not shown when it was given.
TEST_F(SessionTest, AStepAskedForDuringAnOrderFollowsIt) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    ASSERT_EQ(start(), ScenarioOutcome::Loaded);
    session.start_trading();
    bool asked = false;
    window.during_events = [&] {
        // Events may run more than once within an order; without this guard each run would ask for
        // a further step.
        if (asked) return;
        asked = true;
        session.step();  // the countdown runs out while the order lets events run
        EXPECT_EQ(shown(), 601);
    };
    int lots = 1;
    ASSERT_EQ(session.orders().test_buy(lots), kavo::OrderOutcome::Done);
    window.during_events = nullptr;
    ASSERT_EQ(session.orders().trades().size(), 1);
    EXPECT_EQ(session.orders().trades()[0].row, 601);
    // The postponed step runs from the event loop, after test_buy has returned, so events must be
    // pumped until it does.
    ASSERT_TRUE(pump_until([&] { return shown() == 602; }));
    EXPECT_EQ(window.caption, QStringLiteral("交易訓練控制面板 (尚餘 58 根五分K線)"));
}

TEST_F(SessionTest, APresetOrderTheNewBarReachesIsFilledOnIt) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    kavo::PracticeSettings s = scenario();
    s.practice_max_on = true;
    s.practice_max_lots = 1;
    ASSERT_EQ(start(s), ScenarioOutcome::Loaded);
    // Both prices lie within bar 601, so both orders are reached by the first step. The first
    // fills at its own 17599 and uses up the one lot allowed; the second is dropped with the
    // message, so no preset remains.
    ASSERT_EQ(session.orders().agn_sent(17599, 1), kavo::OrderOutcome::Done);  // bar 601: 17598 .. 17604
    ASSERT_EQ(session.orders().agn_sent(17600, 1), kavo::OrderOutcome::Done);
    session.start_trading();
    EXPECT_TRUE(session.orders().presets.isEmpty());
    ASSERT_EQ(session.orders().trades().size(), 1);
    EXPECT_EQ(session.orders().trades()[0].price, 17599.0f);
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("超過最大口數(1口)限制!")});
}

TEST_F(SessionTest, APreviewShowsEveryBarAndOpensNoPanel) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    // The second argument asks for a preview: all 660 bars are shown at once, and no practice
    // begins that could later end.
    ASSERT_EQ(session.load(scenario(), true), ScenarioOutcome::Loaded);
    EXPECT_EQ(shown(), 660);
    EXPECT_EQ(window.panel_opens, 0);
    EXPECT_TRUE(window.ended_changes.isEmpty());
}

TEST_F(SessionTest, TheOrdersFollowTheSettings) {
    kavo::PracticeSettings s = scenario();
    s.practice_end_on = true;
    s.practice_end_time = QStringLiteral("1345");
    s.practice_max_on = true;
    s.practice_max_lots = 3;
    s.practice_fee_on = false;
    s.practice_fee_points = 2;
    s.practice_hide_dates = true;
    const kavo::PracticeOrderRules r = kavo::order_rules_of(s);
    EXPECT_TRUE(r.end_on);
    EXPECT_EQ(r.end_time, 1345);
    EXPECT_TRUE(r.max_on);
    EXPECT_EQ(r.max_lots, 3);
    // The switch decides, not the number: 2 points with the fee off give 0, and the same 2 apply
    // once it is on. The end time goes from text to the number 1345.
    EXPECT_EQ(r.fee_points, 0.0f);
    EXPECT_TRUE(r.hide_dates);
    s.practice_fee_on = true;
    EXPECT_EQ(kavo::order_rules_of(s).fee_points, 2.0f);
}

// --- the two hosts ---

enum class Host { Bars, Empty, Failed, Refused };

// Source 4 is host 1 and 5 is host 2; 0 stands for neither and asks host 2 first. When a chosen
// host gives no bars the choice moves to the other one, even if that one then fails too, as in
// NoReplyFromEither. With neither chosen, the source stays as it was.
struct FailoverCase {
    const char* name;
    int source;
    Host host1, host2;
    ScenarioOutcome outcome;
    QStringList asked;  // hosts in the order asked
    QList<int> chosen;
    int source_after;
};
// GoogleTest finds this by its signature and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const FailoverCase& c, std::ostream* os) { *os << c.name; }

const FailoverCase kFailoverCases[] = {
    {"Host1ChosenAndEmptyMovesToHost2", 4, Host::Empty, Host::Bars, ScenarioOutcome::Loaded, {"1", "2"}, {5}, 5},
    {"Host1ChosenAndRefusedMovesToHost2", 4, Host::Refused, Host::Bars, ScenarioOutcome::Loaded, {"2"}, {5}, 5},
    {"Host1ChosenAndFine", 4, Host::Bars, Host::Bars, ScenarioOutcome::Loaded, {"1"}, {}, 4},
    {"Host2ChosenAndFailedMovesToHost1", 5, Host::Bars, Host::Failed, ScenarioOutcome::Loaded, {"2", "1"}, {4}, 4},
    {"NeitherChosenAsksHost2ThenHost1", 0, Host::Bars, Host::Empty, ScenarioOutcome::Loaded, {"2", "1"}, {}, 0},
    {"NeitherChosenAndHost2Fine", 0, Host::Empty, Host::Bars, ScenarioOutcome::Loaded, {"2"}, {}, 0},
    {"NoReplyFromEither", 4, Host::Refused, Host::Refused, ScenarioOutcome::NoReply, {}, {5}, 5},
    {"EmptyFromBoth", 0, Host::Empty, Host::Failed, ScenarioOutcome::NoReply, {"2", "1"}, {}, 0},
};

class Failover : public SessionTest, public ::testing::WithParamInterface<FailoverCase> {
protected:
    QString serve(LoopbackHttpServer& server, Host host) {
        switch (host) {
        case Host::Bars: server.serve("test712.asp", FixturePage::ok(scenario_page(660))); break;
        case Host::Empty: server.serve("test712.asp", FixturePage::ok(bar_page({}))); break;
        case Host::Failed: server.serve("test712.asp", FixturePage::error(500)); break;
        // The base returned is not this server's own, so its request list stays empty. A refused
        // host is therefore absent from asked even when it was tried first.
        case Host::Refused: return LoopbackHttpServer::refused_base();
        }
        return server.base();
    }
};

TEST_P(Failover, AsksTheOtherHostOnce) {
    const FailoverCase& c = GetParam();
    window.base1 = serve(host1, c.host1);
    window.base2 = serve(host2, c.host2);
    window.source = c.source;
    EXPECT_EQ(start(), c.outcome);

    QStringList asked;
    // Requests arrive in order on each server; one host is asked at most once.
    EXPECT_LE(host1.requests.size(), 1);
    EXPECT_LE(host2.requests.size(), 1);
    // The servers keep separate lists, so the order between them cannot be observed; it is derived
    // from the source. What the lists do prove is which hosts were reached, and that none was
    // asked twice.
    const bool host2_first = c.source != 4;
    for (const QString& h : host2_first ? QStringList{"2", "1"} : QStringList{"1", "2"}) {
        if (!(h == "1" ? host1 : host2).requests.isEmpty()) asked << h;
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(window.chosen, c.chosen);
    EXPECT_EQ(window.source, c.source_after);

    if (c.outcome == ScenarioOutcome::Loaded) {
        EXPECT_EQ(shown(), 600);
        EXPECT_EQ(window.panel_opens, 1);
        EXPECT_TRUE(notifier.messages.isEmpty());
    } else {
        EXPECT_EQ(shown(), 0);
        EXPECT_EQ(window.panel_opens, 0);
        EXPECT_FALSE(session.practice_mode());
        EXPECT_FALSE(window.busy_label);
        // One message covers both hosts, not one for each.
        ASSERT_EQ(notifier.messages.size(), 1);
        EXPECT_EQ(notifier.messages[0], QStringLiteral("兩台主機皆未傳回交易訓練資料，請稍後再試!!"));
        for (PracticeControl k : kAllControls) EXPECT_FALSE(window.locked(k)) << int(k);
    }
}

// The case name becomes part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Hosts, Failover, ::testing::ValuesIn(kFailoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the reply ---

TEST(ScenarioBars, ReadsGroupsOfEightAndPassesOverHeadings) {
    struct Case {
        const char* name;
        QStringList cells;
        QList<float> dates;  // of the bars read
    };
    // A leading letter stands for the first two digits of the year, A for 10 and B for 11, so
    // A50715 reads as 1050715 and B00801 as 1100801. Six plain digits are taken as they are,
    // 980922.
    const QStringList bar1 = {"A50715", "0850", "1", "3", "0", "2", "1", "9"};
    const QStringList bar2 = {"980922", "0855", "1", "3", "0", "2", "1", "9"};
    const QStringList headings = {"日期", "時間", "開", "高", "低", "收", "漲跌", "量"};
    // Bars are cut in groups of eight. A lone empty cell at the end or a tail of three cells makes
    // no bar and no error, and a row of headings is passed over without losing the bar after it.
    const Case cases[] = {
        {"letter date", bar1 + QStringList{""}, {1050715}},
        {"six-digit date", bar2 + QStringList{""}, {980922}},
        {"decade letter B", QStringList{"B00801", "0850", "1", "1", "1", "1", "0", "0", ""}, {1100801}},
        {"headings first", headings + bar1 + bar2 + QStringList{""}, {1050715, 980922}},
        {"a short tail is no group", bar1 + QStringList{"A50716", "0900", "1"}, {1050715}},
        {"no cells", QStringList{""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bars = kavo::scenario_bars(c.cells);
        ASSERT_TRUE(bars.ok()) << bars.error().toStdString();
        QList<float> dates;
        for (const kavo::ScenarioBar& b : *bars) dates << b.date;
        EXPECT_EQ(dates, c.dates);
    }
    // Checks that the eight cells land in the right fields; 0, 1, 2 and 3 for low, open, close and
    // high would betray a swap.
    const auto first = kavo::scenario_bars(bar1);
    ASSERT_TRUE(first.ok());
    const kavo::ScenarioBar& b = first->front();
    EXPECT_EQ((std::array<float, 8>{b.date, b.time, b.open, b.high, b.low, b.close, b.change, b.volume}),
              (std::array<float, 8>{1050715, 850, 1, 3, 0, 2, 1, 9}));
}

// Unlike a heading row, a bad cell within a bar fails the whole reply. The second list has the
// letter O where its date needs a zero.
TEST(ScenarioBars, RefusesCellsThatMakeNoBar) {
    for (const QStringList& cells : {QStringList{"A50715", "0850", "abc", "3", "0", "2", "1", "9"},
                                     QStringList{"A5O715", "0850", "1", "3", "0", "2", "1", "9"}}) {
        const auto bars = kavo::scenario_bars(cells);
        ASSERT_FALSE(bars.ok()) << cells.join(",").toStdString();
        EXPECT_EQ(bars.kind(), kavo::ErrorKind::TypeMismatch);
    }
}

// page is UTF-8 as written here, shown is the bar count expected afterwards, and message stays
// empty for a reply that loads.
struct ReplyCase {
    const char* name;
    QByteArray page;
    ScenarioOutcome outcome;
    int shown;
    QString message;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// Fills a table with as many cells as the capacity constant says, a page that is already refused
// as too long.
QByteArray over_the_cell_list() {
    QByteArray page = "<table>";
    for (int i = 0; i < kavo::kScenarioCellCapacity; ++i) page += "<td>1</td>";
    return page + "</table>";
}

// The limit lies between 60 and 61 bars: the last 60 are kept for trading and at least one must be
// left to show before them, so 60 is refused and 61 loads with 61 - 60 = 1 shown. In NotANumber
// the x is the third cell, the number its message gives.
const ReplyCase kReplyCases[] = {
    {"HeadingsFirst",
     scenario_page(660, {{"日期", "時間", "開盤", "最高", "最低", "收盤", "漲跌", "量"}}),
     ScenarioOutcome::Loaded, 600, {}},
    {"TooFew", scenario_page(60), ScenarioOutcome::TooFew, 0,
     QStringLiteral("交易訓練資料只有 60 根K線，不足訓練的 60 根，請改選日期或時間!!")},
    {"OneMoreThanTraded", scenario_page(61), ScenarioOutcome::Loaded, 1, {}},
    {"LongerThanTheCellList", over_the_cell_list(), ScenarioOutcome::TooLong, 0,
     QStringLiteral("交易訓練資料超過 40000 格，無法載入!!")},
    {"NotANumber", bar_page({{"B50302", "0850", "x", "1", "1", "1", "0", "0"}}), ScenarioOutcome::Malformed, 0,
     QStringLiteral("交易訓練資料第 3 格「x」不是數字，無法載入!!")},
};

class Reply : public SessionTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Reply, IsTakenOrRefusedWithItsControlsReleased) {
    const ReplyCase& c = GetParam();
    // The cases are written in UTF-8 and encoded as Big5 here, so the Chinese headings reach the
    // session in that code page.
    const QByteArray page = kavo::CodePage::big5().encode(QString::fromUtf8(c.page)).value();
    host2.serve("test712.asp", FixturePage::ok(page));
    // Both hosts give the same page, so the outcome does not depend on which one is asked or on a
    // second try.
    host1.serve("test712.asp", FixturePage::ok(page));
    EXPECT_EQ(start(), c.outcome);
    EXPECT_EQ(shown(), c.shown);
    if (c.outcome == ScenarioOutcome::Loaded) {
        EXPECT_TRUE(notifier.messages.isEmpty());
        // The first row holds bar 1 even when headings came before it, so headings take up no row.
        EXPECT_EQ(session.bars().base_bars(1, kavo::kBarClose), 17001.0f);
        return;
    }
    EXPECT_EQ(notifier.messages, QStringList{c.message});
    EXPECT_EQ(session.bar_total(), 0);
    // A refused reply must leave no trace in the table, not merely a count of 0.
    EXPECT_EQ(session.bars().base_bars(1, kavo::kBarClose), 0.0f);
    EXPECT_EQ(window.panel_opens, 0);
    EXPECT_FALSE(session.practice_mode());
    for (PracticeControl k : kAllControls) EXPECT_FALSE(window.locked(k)) << int(k);
}

INSTANTIATE_TEST_SUITE_P(Pages, Reply, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second reply has 10 bars, fewer than the 60 to trade. It has to be judged before the table
// is touched, so the earlier 660 bars, the 600 shown and even the hidden last row stay as they
// were.
TEST_F(SessionTest, ARefusedReplyLeavesTheLoadedScenario) {
    host2.serve("test712.asp", FixturePage::ok(scenario_page(660)));
    ASSERT_EQ(start(), ScenarioOutcome::Loaded);
    host2.serve("test712.asp", FixturePage::ok(scenario_page(10)));
    host1.serve("test712.asp", FixturePage::ok(scenario_page(10)));
    EXPECT_EQ(start(), ScenarioOutcome::TooFew);
    EXPECT_EQ(session.bar_total(), 660);
    EXPECT_EQ(shown(), 600);
    EXPECT_EQ(session.bars().base_bars(660, kavo::kBarClose), 17660.0f);
}

}  // namespace
