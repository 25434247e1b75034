/*
 * Drives online mode against a working database, a loopback web server and fakes for the window,
 * the chart and the remote SQL source. The button or the automatic start switches it on; after
 * that a call of update_live_bars fetches bars from the selected source, merges them into the bar
 * book and tells the window and the chart. The hooks, the window and the chart write into one
 * shared list of calls, so a test can compare the order of events across them. Going online
 * through the helper clears that list, so what a test finds there came later.
 */
#include "online/online_mode.h"

#include "support/slot_of_minute_table.h"
#include "common/text_file.h"
#include "support/chart_painter_fake.h"
#include "support/import_boxes_fake.h"
#include "support/installation_fixture.h"
#include "support/loopback_http_server.h"
#include "marketdata/bar_store.h"
#include "marketdata/server_page.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <type_traits>

namespace {

using kavo::Lamp;
using kavo::OnlineMode;
using kavo::ReloadAnswer;
using Page = FixturePage;

// Answers what the bar buttons and online mode ask and records what they tell.
class FakeHooks {
public:
    explicit FakeHooks(QStringList& calls) : calls_(calls) {}
    // The lambdas read the fields when they are asked, so a test can change the source or the
    // running state long after the objects were built. They hold this object's address, which must
    // stay valid as long as the queries are used.
    kavo::ChartBarsQueries queries() {
        return {[this] { return source; }, [this] { return running; }};
    }
    // Serves both the bar controller and online mode, which share the first two signals. The
    // connections have no receiver object and end only with the teller, so the hooks must outlive
    // it.
    template <typename Teller>
    void listen(Teller& teller) {
        QObject::connect(&teller, &Teller::quote_source_selected, [this](int option) {
            calls_ << QStringLiteral("source %1").arg(option);
            // The choice is taken over as the real option buttons would do, so the next query
            // already answers with the source that a failover selected.
            source = option;
        });
        QObject::connect(&teller, &Teller::rerun_requested, [this] { calls_ << "rerun"; });
        // The row-drop signals are named only for online mode; a plain if would make the compiler
        // look for them in the controller too.
        if constexpr (std::is_same_v<Teller, OnlineMode>) {
            QObject::connect(&teller, &OnlineMode::base_bars_dropped,
                             [this](int k) { calls_ << QStringLiteral("base dropped %1").arg(k); });
            QObject::connect(&teller, &OnlineMode::display_bars_dropped,
                             [this](int k) { calls_ << QStringLiteral("display dropped %1").arg(k); });
        }
    }

    // The tests show what the options lead to: 4 and 5 ask the first and the second web host, 0
    // opens the quote intake, and 13 and 14 use the remote SQL source.
    int source = 4;
    bool running = false;

private:
    QStringList& calls_;
};

// Stands in for the main window in two ways. Plain states such as colours, enabled controls and
// timer intervals land in fields, where the last value counts. Events whose order matters land in
// the shared list of calls, so a test that compares the whole list is not disturbed by the states.
class FakeOnlineWindow : public kavo::OnlineWindow {
public:
    explicit FakeOnlineWindow(QStringList& calls) : calls_(calls) {}
    QString product_combo_text() const override { return combo; }
    void enable_product_combo(bool enabled) override { combo_enabled = enabled; }
    void product_changed(const kavo::InstanceProduct& product) override { label = product.label; }
    void show_online_colour(bool online) override { yellow = online; }
    void show_online_picture(bool online) override { online_picture = online; }
    void enable_source_options(bool enabled) override { options_enabled = enabled; }
    void enable_settings_button(bool enabled) override { calls_ << (enabled ? "C_sys on" : "C_sys off"); }
    // The whole sequence is kept, not just the last lamp, so that the passing red during a poll
    // can be checked.
    void set_lamp(Lamp lamp) override { lamps << int(lamp); }
    void fill_readout_white() override {}
    ReloadAnswer ask_reload() override {
        calls_ << "question";
        return answer;
    }
    void message(const QString& text) override { calls_ << QStringLiteral("message ") + text; }
    void show_poll_failure(const QString& text) override { calls_ << QStringLiteral("poll failure ") + text; }
    // Online mode hands over control here while it waits, which gives a test its chance to move
    // the clock, click the button or close the window from on_events. The hook also runs on passes
    // without a wait; waits counts just those that asked for one.
    void process_events(int wait_ms) override {
        if (wait_ms > 0) ++waits;
        if (on_events) on_events();
        QCoreApplication::processEvents();
    }
    void set_feed_interval(int ms) override { feed_interval = ms; }
    void enable_feed(bool enabled) override { feed_on = enabled; }
    void set_stall_interval(int ms) override { stall_interval = ms; }
    void set_heartbeat_interval(int ms) override { heartbeat_interval = ms; }
    bool open_intake(int source) override {
        calls_ << QStringLiteral("intake %1").arg(source);
        return intake_ok;
    }
    void close_intake() override { calls_ << "close intake"; }
    void leave_broker_library() override { calls_ << "leave library"; }
    void focus_main() override {}
    void start_watchdog_program() override { calls_ << "stpcall"; }
    void send_system_sms(const QString& text) override { sms << text; }
    QString broker_name() const override { return QStringLiteral("凱"); }
    int strategy_poll_interval() const override { return 20; }
    bool run_in_progress() const override { return false; }

    QString combo = QStringLiteral("TX 台指期");
    QString label;
    bool combo_enabled = true, yellow = false, online_picture = false, options_enabled = true;
    bool feed_on = false, intake_ok = true;
    // The feed interval starts at a value that no test expects, so a check for 1000 or 3000 cannot
    // pass without a call. For the stall and heartbeat intervals zero means that the timer is off.
    int feed_interval = 333, stall_interval = 0, heartbeat_interval = 0, waits = 0;
    ReloadAnswer answer = ReloadAnswer::No;
    QList<int> lamps;
    QStringList sms;
    std::function<void()> on_events;

private:
    QStringList& calls_;
};

// A remote SQL source without a network. It records what it was asked and returns the same rows at
// each poll, without filtering them by the last date and time, until the test changes them.
class FakeRemote : public kavo::RemoteBarSource {
public:
    bool test_connection(const QString& host) override {
        tested << host;
        return reachable;
    }
    kavo::Result<std::vector<kavo::RemoteBarRow>> poll(const QString& host, const QString& query, int last_date,
                                                       int last_time, const std::function<void()>& pump) override {
        asked << QStringLiteral("%1|%2|%3|%4").arg(host, query).arg(last_date).arg(last_time);
        if (!reachable) return kavo::fail(QStringLiteral("unreachable"));
        // The pump runs once per row, so events are handled between rows during a long read, and
        // not at all for an empty answer.
        for (size_t i = 0; i < rows.size(); ++i) pump();
        return rows;
    }
    bool reachable = true;
    std::vector<kavo::RemoteBarRow> rows;
    QStringList tested, asked;
};

// The common ground of the tests: an installation folder with sample bars, a web server with two
// host paths, the bar controller, and online mode on top of it. The clock and the date are plain
// fields that both read through lambdas, so a test moves time by assigning to them.
class OnlineModeTest : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        ASSERT_TRUE(server.listening());
        kavo::db::Database working = open("qupon1.fan");
        // This fills only the base bars. Tests that look at the display bars must call
        // build_display_bars themselves.
        ASSERT_TRUE(book.load_bars(working).ok());
        kavo::ChartBarsSetup bars_setup{working, open("qupon.fan"), kavo::DriveMapper(root.path()),
                                        kavo::CodePage::big5(), QStringLiteral("c:\\mirvap"),
                                        server.base() + QStringLiteral("h1/"), server.base() + QStringLiteral("h2/"),
                                        server.base() + QStringLiteral("data/")};
        controller = std::make_unique<kavo::ChartBarsController>(bars_setup, book, runner, pages, hooks.queries(), chart,
                                                                 picker);
        // Both tellers report to the same hooks, so a source change lands in the list whichever of
        // them asked for it.
        hooks.listen(*controller);
        controller->slot_bars = &slot_bars;
        controller->slot_of_minute = &slot_of_minute;
        controller->today = [this] { return today; };
        // This text means that no source is fixed: going online then keeps the source already
        // selected. The texts 主機1 and 主機2 would select option 4 or 5.
        settings.fixed_source = QStringLiteral("無");
        settings.stall_seconds = QStringLiteral("120");
        make_online(bars_setup.server_base1, bars_setup.server_base2);
    }

    // Online mode whose bar pages come from the two bases.
    void make_online(const QString& base1, const QString& base2) {
        kavo::OnlineSetup setup{open("qupon1.fan"),
                                kavo::DriveMapper(root.path()),
                                kavo::CodePage::big5(),
                                QStringLiteral("c:\\mirvap"),
                                base1,
                                base2,
                                {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3"),
                                 QStringLiteral("10.0.0.4")}};
        online = std::make_unique<OnlineMode>(setup, settings, book, runner, *controller, slot_bars, hooks.queries(), chart,
                                              window, &remote);
        hooks.listen(*online);
        online->now = [this] { return clock; };
        online->today = [this] { return today; };
    }

    // "date time close" of every row, in date and time order.
    QStringList ts5() {
        // Reads through a connection of its own, so it sees what was really stored and not the
        // bars held in memory. A row reads like B50313 1345 100.
        kavo::db::Database working = open("qupon1.fan");
        auto st = working.prepare(QStringLiteral("SELECT stk_date, stk_hhmm, stk_c FROM ts5 ORDER BY stk_date, stk_hhmm"));
        EXPECT_TRUE(st.ok());
        QStringList rows;
        while (*st->step()) rows << QStringLiteral("%1 %2 %3").arg(st->text(0), st->text(1)).arg(st->real(2));
        return rows;
    }

    int ts5_rows() {
        kavo::db::Database working = open("qupon1.fan");
        auto st = working.prepare(QStringLiteral("SELECT count(*) FROM ts5"));
        EXPECT_TRUE(st.ok() && *st->step());
        return int(st->integer(0));
    }

    QString heartbeat() const {
        // A missing file gives its own text, so a test can tell a heartbeat that was not written
        // from an empty file.
        QFile file(folder() + QStringLiteral("/moni.inf"));
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(none)");
        return QString::fromLatin1(file.readAll());
    }

    // Online through the button, answered No.
    void go_online() {
        // The button is a toggle, so online mode must be offline when this is called. A failed
        // assertion here leaves only this helper, not the test that called it. The list is cleared
        // last, which hides the question and the start-up calls from later checks.
        window.answer = ReloadAnswer::No;
        online->c_online_click();
        ASSERT_TRUE(online->online());
        calls.clear();
    }

    LoopbackHttpServer server;
    kavo::ServerPageClient pages;
    kavo::RunnerFlags runner;
    kavo::BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    // Declared before the hooks, the chart and the window because they keep references to it.
    // Likewise the fakes, the book and the settings come before the controller and online mode,
    // which are destroyed first.
    QStringList calls;
    FakeHooks hooks{calls};
    RecordingChart chart{calls};
    FakeOnlineWindow window{calls};
    FakeRemote remote;
    struct NoPicker : kavo::DateRangePicker {
        kavo::DateRangeChoice pick_date_range() override { return {}; }
    } picker;
    kavo::Settings settings;
    kavo::SlotBarTable slot_bars;
    const kavo::SlotOfMinuteTable& slot_of_minute = kavo::testing::slot_of_minute_table();
    std::unique_ptr<kavo::ChartBarsController> controller;
    std::unique_ptr<OnlineMode> online;
    QTime clock{10, 0, 0};
    // This is the day of the last sample bar, so by default the stored bars are not old and a poll
    // asks from that bar itself.
    QDate today{2026, 3, 13};
};

// The age is today's day of the year minus that of the last bar, 72 for 13 March: 75 - 72 = 3
// reloads, 74 - 72 = 2 does not, and 3 January gives 3 - 72 = -69, which does not either. The
// answer Yes alone is therefore not enough.
TEST_F(OnlineModeTest, GoingOnlineAsksAndReloadsOnlyOldBarsKeepingThemStored) {
    struct Case {
        const char* name;
        QDate today;
        ReloadAnswer answer;
        bool reload;  // the next poll asks for all bars
    };
    // The sample bars end on 13 March; the age counts days of the year.
    const Case cases[] = {
        {"three days old, yes", {2026, 3, 16}, ReloadAnswer::Yes, true},
        {"two days old, yes", {2026, 3, 15}, ReloadAnswer::Yes, false},
        {"three days old, no", {2026, 3, 16}, ReloadAnswer::No, false},
        {"a new year: negative age", {2027, 1, 3}, ReloadAnswer::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier round may have set the shown bar count to zero and has written to the table,
        // so each round rebuilds the display bars and stores the base bars again.
        ASSERT_TRUE(book.build_display_bars().ok());
        kavo::db::Database working = open("qupon1.fan");
        ASSERT_TRUE(kavo::store_bars(working, book.base_bars).ok());
        const QStringList before = ts5();
        ASSERT_FALSE(before.isEmpty());
        today = c.today;
        window.answer = c.answer;
        online->c_online_click();
        EXPECT_TRUE(online->online());
        // Nothing has come yet: the stored bars stay whole.
        EXPECT_EQ(ts5(), before);
        // A shown bar count of zero is how the reload is requested: nothing is deleted now, but
        // the next poll asks for the whole history.
        EXPECT_EQ(book.view.shown_bar_count == 0, c.reload);
        EXPECT_TRUE(controller->seed_slot_bars);
        EXPECT_TRUE(runner.fresh_run);
        EXPECT_TRUE(window.feed_on);
        EXPECT_EQ(window.feed_interval, 1000);
        EXPECT_FALSE(window.combo_enabled);
        EXPECT_FALSE(window.options_enabled);
        EXPECT_TRUE(window.yellow);
        EXPECT_TRUE(window.online_picture);
        // The round must end offline, since the next click would otherwise switch off instead of
        // on.
        online->c_online_click();  // offline again, which stores the bars
        EXPECT_FALSE(online->online());
        EXPECT_EQ(ts5_rows(), book.base_bars.count);
    }
}

// The fixed source is applied before the question is asked, so option 5 stays selected even though
// the user cancels. Nothing follows the question in the list: no intake is opened and no message
// is shown.
TEST_F(OnlineModeTest, CancelStaysOfflineAndKeepsAFixedSource) {
    settings.fixed_source = QStringLiteral("主機2");
    window.answer = ReloadAnswer::Cancel;
    online->c_online_click();
    EXPECT_FALSE(online->online());
    EXPECT_EQ(hooks.source, 5);
    EXPECT_TRUE(window.options_enabled);
    EXPECT_TRUE(window.combo_enabled);
    EXPECT_FALSE(window.yellow);
    EXPECT_FALSE(window.feed_on);
    EXPECT_EQ(calls, (QStringList{"source 5", "question"}));
}

TEST_F(OnlineModeTest, FixedSourceAlreadySelectedChangesNothing) {
    settings.fixed_source = QStringLiteral("主機1");
    go_online();
    EXPECT_EQ(hooks.source, 4);
    EXPECT_FALSE(calls.contains(QStringLiteral("source 4")));
}

// The product is read from the combo box at the click. Its text splits after the code: TE becomes
// the code and the rest, with its leading space, the label. The controller and the bar book must
// end up with the same product index, or bars of one product would be handled as another's.
TEST_F(OnlineModeTest, TheButtonTakesTheComboProduct) {
    window.combo = QStringLiteral("TE 電子期");
    go_online();
    EXPECT_EQ(controller->product.code, QStringLiteral("TE"));
    EXPECT_EQ(controller->product.product_index, 2);
    EXPECT_EQ(controller->product.sql_query, QStringLiteral("select * from dbo.min5 where stk_no = 'TE'"));
    EXPECT_EQ(window.label, QStringLiteral(" 電子期"));
    EXPECT_EQ(book.product_index, 2);
}

// Both kinds of source fail after the question and end alike: the intake is closed, even where it
// was not opened, and the lamp is black. The source options come back so that the user can choose
// another one, while the product combo stays disabled.
TEST_F(OnlineModeTest, AnUnavailableSourceFailsAndLeavesTheComboDisabled) {
    struct Case {
        const char* name;
        int source;
        bool intake_ok;
        bool sql_reachable;
        QStringList calls;
    };
    const Case cases[] = {
        {"quote program missing", 0, false, true, {"question", "intake 0", "close intake", "message 尚未開啟期貨報價軟體!!"}},
        {"remote SQL unreachable", 14, true, false, {"question", "close intake", "message 尚未開啟期貨報價軟體!!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        hooks.source = c.source;
        window.intake_ok = c.intake_ok;
        remote.reachable = c.sql_reachable;
        window.answer = ReloadAnswer::No;
        online->c_online_click();
        EXPECT_FALSE(online->online());
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(window.feed_on);
        EXPECT_FALSE(window.combo_enabled);
        EXPECT_TRUE(window.options_enabled);
        EXPECT_FALSE(window.online_picture);
        EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
        // The failed attempt left the combo disabled, so it is set back by hand to give the next
        // case the same start.
        window.combo_enabled = true;
    }
    // One entry after two rounds: the intake source does not test an SQL connection, and option 14
    // tests the second of the four hosts.
    EXPECT_EQ(remote.tested, QStringList{"10.0.0.2"});
}

// Both flags are on, so the stall watch and the heartbeat run together. Since the strategy is
// already running, going online starts them without waiting for strategy_switched.
TEST_F(OnlineModeTest, WatchdogsStartWithARunningStrategyAndStopOffline) {
    settings.alarm_flags[3] = 1;
    settings.alarm_flags[7] = 1;
    hooks.running = true;
    clock = QTime(9, 30, 15, 500);
    go_online();
    EXPECT_EQ(window.stall_interval, 1000);
    EXPECT_EQ(window.heartbeat_interval, 3000);
    // The file holds the seconds since midnight with their fraction: 9 * 3600 + 30 * 60 + 15.5 =
    // 34215.5. Going offline writes -1 instead, so a reader can tell a deliberate stop from a
    // heartbeat that froze.
    EXPECT_EQ(heartbeat(), QStringLiteral("34215.5\r\n"));

    clock = QTime(9, 30, 18);
    online->heartbeat_tick();
    EXPECT_EQ(heartbeat(), QStringLiteral("34218\r\n"));

    online->c_online_click();
    EXPECT_EQ(window.stall_interval, 0);
    EXPECT_EQ(window.heartbeat_interval, 0);
    EXPECT_EQ(heartbeat(), QStringLiteral("-1\r\n"));
    clock = QTime(9, 31, 0);
    online->heartbeat_tick();  // offline: the file stays
    EXPECT_EQ(heartbeat(), QStringLiteral("-1\r\n"));
}

TEST_F(OnlineModeTest, WatchdogsWaitForTheStrategyWhenOnline) {
    settings.alarm_flags[3] = 1;
    settings.alarm_flags[7] = 1;
    go_online();
    // Online without a running strategy starts neither timer and leaves no heartbeat file.
    EXPECT_EQ(window.stall_interval, 0);
    EXPECT_EQ(heartbeat(), QStringLiteral("(none)"));
    // The query must already answer true when the switch is reported, as it would in the real
    // window.
    hooks.running = true;
    online->strategy_switched(true);
    // The first stall interval is 3000 when the strategy starts while online, against 1000 when
    // going online finds it running.
    EXPECT_EQ(window.stall_interval, 3000);
    EXPECT_EQ(window.heartbeat_interval, 3000);
    EXPECT_TRUE(calls.contains(QStringLiteral("stpcall")));
    online->strategy_switched(false);
    EXPECT_EQ(window.stall_interval, 0);
    EXPECT_EQ(window.heartbeat_interval, 0);
}

// The watch compares the volume of the newest display bar between ticks and measures the time
// since it last moved. The limit comes from the settings, 120 seconds here. After a message it
// stays quiet until it is started again, even though the volume still stands still three minutes
// later.
TEST_F(OnlineModeTest, StallSendsOneMessageInsideTradingHours) {
    settings.alarm_flags[3] = 1;
    hooks.running = true;
    // The ticks read the newest display bar, so there must be one before the first of them.
    ASSERT_TRUE(book.build_display_bars().ok());
    clock = QTime(8, 59, 0);
    go_online();
    struct Tick {
        QTime clock;
        float volume;
        int messages;
    };
    const Tick ticks[] = {
        {{9, 0, 0}, 5, 0},     // the volume moved: the watch restarts
        {{9, 1, 59}, 5, 0},    // 119 s
        {{9, 2, 0}, 5, 1},     // 120 s: the message
        {{9, 5, 0}, 5, 1},     // one per start
        {{13, 45, 0}, 5, 1},
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.clock.toString().toStdString());
        clock = t.clock;
        book.display_bars(book.display_bars.count, kavo::kBarVolume) = t.volume;
        online->stall_tick();
        EXPECT_EQ(window.sms.size(), t.messages);
    }
    // The text is put together from the broker's name and the configured seconds, so changing
    // either in the fixture changes what is expected here.
    EXPECT_EQ(window.sms.first(), QStringLiteral("凱-報價停滯超過120秒!!"));
}

// Going online 600 seconds before the tested time makes the silence far longer than the limit of
// 120 seconds. The times lie at the opening minute, at the close and in the evening.
TEST_F(OnlineModeTest, StallNeverFiresOutsideTheWatch) {
    settings.alarm_flags[3] = 1;
    hooks.running = true;
    ASSERT_TRUE(book.build_display_bars().ok());
    for (QTime t : {QTime(8, 45, 0), QTime(8, 45, 59), QTime(13, 45, 0), QTime(20, 0, 0)}) {
        clock = t.addSecs(-600);
        go_online();
        clock = t;
        online->stall_tick();
        clock = t.addSecs(30);  // still outside the watch, or the same minute
        online->stall_tick();
        // Switches off again, because go_online clicks the same button in the next round.
        online->c_online_click();
    }
    EXPECT_TRUE(window.sms.isEmpty());
}

// The window opens at 06:00:00, two simulated seconds after the start. The clock moves only while
// online mode is waiting, so the exact final time shows that it went on at the first second
// allowed and not later.
TEST_F(OnlineModeTest, AutomaticStartWaitsForTheClockWindow) {
    clock = QTime(5, 59, 58);
    window.on_events = [this] {
        if (online->waiting_for_window()) clock = clock.addSecs(1);
    };
    online->go_online_at_start();
    EXPECT_EQ(clock, QTime(6, 0, 0));
    EXPECT_TRUE(online->online());
    EXPECT_FALSE(online->waiting_for_window());
    EXPECT_TRUE(window.feed_on);
    // The automatic start begins with a feed interval of 3000, against 1000 after a click, and it
    // does not ask whether to reload.
    EXPECT_EQ(window.feed_interval, 3000);
    EXPECT_FALSE(calls.contains(QStringLiteral("question")));
    // The settings button is off from before the wait until the start is through, so it must be
    // the first and the last entry in the list.
    EXPECT_EQ(calls.first(), QStringLiteral("C_sys off"));
    EXPECT_EQ(calls.last(), QStringLiteral("C_sys on"));
    EXPECT_TRUE(controller->seed_slot_bars);
}

// The clock stands at 14:00:01, outside the window, and does not move, so nothing but the click on
// the third pass can end the wait. The click counts as going offline, and that is why the bars are
// stored.
TEST_F(OnlineModeTest, AClickWhileTheAutomaticStartWaitsGoesOffline) {
    clock = QTime(14, 0, 1);
    int passes = 0;
    window.on_events = [&] {
        if (++passes == 3) online->c_online_click();
    };
    // A mark in the slot table: a start that went on would have reset it.
    slot_bars(5, kavo::kSlotClose) = 9;
    online->go_online_at_start();
    EXPECT_FALSE(online->online());
    EXPECT_FALSE(window.feed_on);
    EXPECT_EQ(slot_bars(5, kavo::kSlotClose), 9.0f);  // the start never went on
    EXPECT_EQ(calls.last(), QStringLiteral("C_sys on"));
    EXPECT_EQ(ts5_rows(), book.base_bars.count);
    // The loop asks for a wait in its passes and so does not spin at full speed for hours.
    EXPECT_GT(window.waits, 0);
}

// The clock is fixed at 03:00, so the loop would run forever if closing the window did not end it.
// The feed must then stay off, as there is no window left to serve.
TEST_F(OnlineModeTest, TheWindowClosingEndsTheWait) {
    clock = QTime(3, 0, 0);
    window.on_events = [this] { online->window_closed(); };
    online->go_online_at_start();
    EXPECT_FALSE(window.feed_on);
}

// Adds what a poll needs: built display bars and short timeouts. The page timeout of 400 ms is far
// below the client's own 2000 ms, so a page that takes 1500 ms is given up by online mode and not
// by the client.
class LivePollTest : public OnlineModeTest {
protected:
    void SetUp() override {
        OnlineModeTest::SetUp();
        pages.set_timeout_ms(2000);
        online->page_timeout_ms = 400;
        ASSERT_TRUE(book.build_display_bars().ok());
        last_date = int(book.base_bars(book.base_bars.count, kavo::kBarDate));
    }
    // The queries of the server requests, without the random keys.
    QStringList asked() const {
        QStringList out;
        // The part from NoCache on differs at each request and is cut off; path, date, time and
        // product remain to be compared.
        for (const QString& r : server.requests) out << r.section(QStringLiteral("&NoCache="), 0, 0);
        return out;
    }
    int last_date = 0;
};

// An empty page from the first host makes the same poll ask the second with the same query, and
// the second stays selected. The page repeats the 13:45 bar, which replaces the stored one, and
// adds one for 08:50, so the count grows by one and not by two.
TEST_F(LivePollTest, BarPageFromTheLastBarWithFailoverWhenEmpty) {
    go_online();
    controller->seed_slot_bars = false;
    // Sample bars end on 13 March at 13:45; today is that day, so the last bar itself comes again.
    const QByteArray newer = bar_page({bar("B50313", "1345", "100"), bar("B50316", "0850", "101")});
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(""));
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::ok(newer));
    const int before = book.base_bars.count;

    online->update_live_bars();

    EXPECT_EQ(asked(), (QStringList{"h1/qupon11.asp?dte=B50313&tme=1345&prod=TX",
                                    "h2/qupon11.asp?dte=B50313&tme=1345&prod=TX"}));
    EXPECT_EQ(hooks.source, 5);
    EXPECT_EQ(book.base_bars.count, before + 1);
    EXPECT_EQ(book.base_bars(book.base_bars.count, kavo::kBarClose), 101.0f);
    // Red stands for the poll in progress and black for its good end; a failed poll would end in
    // yellow.
    EXPECT_EQ(window.lamps, (QList<int>{int(Lamp::Red), int(Lamp::Black)}));
    EXPECT_TRUE(calls.contains(QStringLiteral("redraw")));
    EXPECT_FALSE(calls.contains(QStringLiteral("rerun")));
}

// The reply would take 1500 ms and is dropped after 400. The failover also works from the second
// host back to the first: option 5 becomes 4.
TEST_F(LivePollTest, APageThatNeverComesCountsAsEmpty) {
    go_online();
    hooks.source = 5;
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::slow(bar_page({bar("B50313", "1345", "100")}), 1500));
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page({bar("B50316", "0850", "101")})));
    online->update_live_bars();
    EXPECT_EQ(asked().size(), 2);
    EXPECT_EQ(hooks.source, 4);
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
}

// The last bar closed its day at 13:45, so the next one to ask for is 08:50 of the following
// calendar day, whether or not that day trades. No bar may exist yet, so an empty page is accepted
// from the first host and the source stays.
TEST_F(LivePollTest, FirstBarOfANewDayAsksOnceAndAllBarsRebuildTheDayIndex) {
    go_online();
    today = QDate(2026, 3, 16);  // the last bar is the 13th's 13:45: ask from the 14th's 08:50
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(""));
    online->update_live_bars();
    EXPECT_EQ(asked(), QStringList{"h1/qupon11.asp?dte=B50314&tme=0850&prod=TX"});
    EXPECT_EQ(hooks.source, 4);

    server.requests.clear();
    // With a count of zero the poll asks for all bars, marked by the date 999999. An empty answer
    // to that is not accepted, so the second host is asked too.
    book.view.shown_bar_count = 0;
    online->update_live_bars();
    EXPECT_EQ(asked(), (QStringList{"h1/qupon11.asp?dte=999999&tme=0900&prod=TX",
                                    "h2/qupon11.asp?dte=999999&tme=0900&prod=TX"}));
}

// A cell that is no number fails the whole poll: the lamp turns yellow and the strategy is not run
// on doubtful bars. The failure leaves no lasting state, so the next good page ends in black and a
// rerun.
TEST_F(LivePollTest, ABadPageTurnsTheLampYellow) {
    go_online();
    hooks.running = true;
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page({bar("B50313", "1345", "x")})));
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Yellow));
    EXPECT_FALSE(calls.contains(QStringLiteral("rerun")));
    // The next tick polls again.
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page({bar("B50313", "1345", "100")})));
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
    EXPECT_TRUE(calls.contains(QStringLiteral("rerun")));
}

// The rerun draws over the fresh chart, so the averages must follow it, and the finished picture
// is presented last. Comparing the list to its end also proves that nothing is drawn after that.
TEST_F(LivePollTest, TheAveragesGoOverTheRerunsDrawings) {
    go_online();
    hooks.running = true;
    calls.clear();
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page({bar("B50313", "1345", "100")})));
    online->update_live_bars();
    const qsizetype rerun = calls.indexOf(QStringLiteral("rerun"));
    // At least 1, because the comparison starts one entry before the rerun.
    ASSERT_GE(rerun, 1);
    EXPECT_EQ(calls.mid(rerun - 1), (QStringList{"redraw", "rerun", "averages", "present"}));
}

// The 13:45 bar of the 13th again, without its open: its cells shift into those of the next bar.
QByteArray missing_cell_page() {
    QStringList shifted = bar("B50313", "1345", "100");
    shifted.removeAt(2);
    return bar_page({shifted, bar("B50316", "0850", "101")});
}

TEST_F(LivePollTest, APageMissingACellLeavesTheBarsAsTheyWere) {
    go_online();
    hooks.running = true;
    const QStringList stored = ts5();
    // Copies the rows in memory for the comparison. The table counts from 1 and its rows lie next
    // to each other; the end pointer is one past the last row, so bar i is found at before[i - 1].
    const std::vector<kavo::BarTable::Row> before(&book.base_bars.row(1), &book.base_bars.row(book.base_bars.count) + 1);
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(missing_cell_page()));
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Yellow));
    ASSERT_EQ(book.base_bars.count, int(before.size()));
    // Comparing complete rows catches a page that was merged in part before its error was found.
    for (int i = 1; i <= book.base_bars.count; ++i) EXPECT_EQ(book.base_bars.row(i), before[size_t(i - 1)]) << "bar " << i;
    EXPECT_FALSE(calls.contains(QStringLiteral("rerun")));
    EXPECT_EQ(ts5(), stored);
}

// One way a full reload can go: the replies of the two hosts and whether the stored bars may be
// replaced. When the hosts are unreachable the two pages are not used.
struct OnlineReloadCase {
    const char* name;
    bool unreachable;  // no server behind either base
    Page host1, host2;
    bool replaced;     // else ts5 keeps the old bars
};

// Lets the test library print the case's name in a failure instead of its raw bytes.
void PrintTo(const OnlineReloadCase& c, std::ostream* os) { *os << c.name; }

class OnlineReload : public LivePollTest, public ::testing::WithParamInterface<OnlineReloadCase> {};

TEST_P(OnlineReload, StoresTheNewBarsOnlyOnceTheyCame) {
    const OnlineReloadCase& c = GetParam();
    // Must come before going online, since it puts a new object in the place of the old one.
    if (c.unreachable) make_online(LoopbackHttpServer::refused_base(), LoopbackHttpServer::refused_base());
    server.serve(QStringLiteral("h1/qupon11.asp"), c.host1);
    server.serve(QStringLiteral("h2/qupon11.asp"), c.host2);
    const QStringList before = ts5();
    ASSERT_EQ(before.size(), bar_count());
    today = QDate(2026, 3, 16);  // the stored bars are three days old
    window.answer = ReloadAnswer::Yes;
    online->c_online_click();
    ASSERT_TRUE(online->online());
    // The reload has only been requested at this point; deleting the table now would lose the
    // history if both hosts failed.
    EXPECT_EQ(ts5(), before);

    online->update_live_bars();

    // Refused connections do not reach the server, so its list of requests is empty and has no
    // first entry.
    if (!c.unreachable) {
        EXPECT_EQ(asked().first(), QStringLiteral("h1/qupon11.asp?dte=999999&tme=0900&prod=TX"));
    }
    if (!c.replaced) {
        EXPECT_EQ(ts5(), before);
        EXPECT_EQ(book.base_bars.count, bar_count());
        online->c_online_click();  // offline: the bars of the chart, still the old ones
        EXPECT_EQ(ts5(), before);
        return;
    }
    // The page's bars are merged into the chart's and stored at once, before going offline.
    QStringList after = before;
    // The page's 13:45 bar takes the place of the stored one, and the 08:50 bar of the 16th is
    // appended after it.
    after.last() = QStringLiteral("B50313 1345 100");
    after << QStringLiteral("B50316 0850 101");
    EXPECT_EQ(ts5(), after);
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
}

// A reload counts as failed for refused or dropped connections, error replies, pages without bars
// and a page with a cell missing. An error text in a cell counts as a page without bars. In the
// last case an error from the first host does no harm, because the second brings the bars.
INSTANTIATE_TEST_SUITE_P(
    Replies, OnlineReload,
    ::testing::Values(
        OnlineReloadCase{"HostsUnreachable", true, Page::ok(""), Page::ok(""), false},
        OnlineReloadCase{"ErrorReplies", false, Page::error(500), Page::error(503), false},
        OnlineReloadCase{"ConnectionsDropped", false, Page::closed(), Page::closed(), false},
        OnlineReloadCase{"EmptyPages", false, Page::ok(""), Page::ok("<td>Error</td>"), false},
        OnlineReloadCase{"APageMissingACell", false, Page::ok(missing_cell_page()), Page::ok(""), false},
        OnlineReloadCase{"TheSecondHostBringsTheBars", false, Page::error(500),
                   Page::ok(bar_page({bar("B50313", "1345", "100"), bar("B50316", "0850", "101")})), true}),
    [](const auto& info) { return std::string(info.param.name); });

// When the intake reports its failure, the next poll leaves option 0 for the second web host, sets
// the feed interval to 1000 and fetches the page in the same call, so no tick is lost.
TEST_F(LivePollTest, AFailedIntakeFallsBackToHost2) {
    go_online();
    hooks.source = 0;
    online->quote_source_failed = true;
    hooks.running = true;
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::ok(bar_page({bar("B50313", "1345", "100")})));
    online->update_live_bars();
    EXPECT_EQ(hooks.source, 5);
    EXPECT_EQ(window.feed_interval, 1000);
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests[0].startsWith(QStringLiteral("h2/qupon11.asp")));
}

// While the seed flag is set, an intake source first fetches all bars from the second web host to
// fill the gap before its own quotes. The poll clears the flag, and from then on the current slot
// is copied into the book without a request.
TEST_F(LivePollTest, AnIntakeSourceSeedsFromThePageThenCopiesTheSlot) {
    go_online();
    hooks.source = 0;
    controller->seed_slot_bars = true;
    today = QDate(2026, 3, 16);
    server.serve(QStringLiteral("h2/qupon11.asp"), Page::ok(bar_page({bar("B50316", "0850", "101")})));
    online->update_live_bars();
    EXPECT_EQ(asked(), QStringList{"h2/qupon11.asp?dte=999999&tme=0900&prod=TX"});
    EXPECT_FALSE(controller->seed_slot_bars);

    const int before = book.base_bars.count;
    server.requests.clear();
    slot_bars.current_slot = 2;
    // The slot starts with the time, 855, and holds the close, 102, in its fifth column. It has no
    // date; the bar gets today's, with the year counted from 1911: 2026 - 1911 = 115 gives
    // 1150316.
    const float slot[] = {855, 101, 103, 100, 102, 0, 12};
    for (int column = 0; column < 7; ++column) slot_bars(2, column) = slot[column];
    online->update_live_bars();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(book.base_bars.count, before + 1);
    EXPECT_EQ(book.base_bars(book.base_bars.count, kavo::kBarTime), 855.0f);
    EXPECT_EQ(book.base_bars(book.base_bars.count, kavo::kBarDate), 1150316.0f);
}

// Option 13 asks the third SQL host, with the product's query and the date and time of the last
// bar. When the source then fails, the lamp turns yellow and the bars merged before stay.
TEST_F(LivePollTest, RemoteSqlRowsAreMerged) {
    go_online();
    hooks.source = 13;
    // The later bar comes first on purpose: the merge must put 850 before 855.
    remote.rows = {{1150316, 855, 101, 103, 100, 102.5f, 30}, {1150316, 850, 100, 101, 99, 100.5f, 20}};
    const int before = book.base_bars.count;
    online->update_live_bars();
    ASSERT_EQ(remote.asked.size(), 1);
    EXPECT_EQ(remote.asked[0], QStringLiteral("10.0.0.3|select * from dbo.min5 where stk_no = 'TX'|%1|1345").arg(last_date));
    ASSERT_EQ(book.base_bars.count, before + 2);
    EXPECT_EQ(book.base_bars(before + 1, kavo::kBarTime), 850.0f);
    EXPECT_EQ(book.base_bars(before + 2, kavo::kBarClose), 102.5f);
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));

    remote.reachable = false;
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Yellow));
    EXPECT_EQ(book.base_bars.count, before + 2);
}

}  // namespace

namespace {

TEST_F(LivePollTest, AFullTableStillTakesTheNewBar) {
    go_online();
    // 16000 bars: the sample bars at the end, copies of the oldest one before them.
    const int sample = book.base_bars.count;
    // Copies from the last row down, so that where the old and the new place overlap, a row is
    // read before it is overwritten.
    for (int i = sample; i >= 1; --i) book.base_bars.row(kavo::kBarCapacity - sample + i) = book.base_bars.row(i);
    for (int i = 1; i <= kavo::kBarCapacity - sample; ++i) book.base_bars.row(i) = book.base_bars.row(kavo::kBarCapacity - sample + 1);
    book.base_bars.count = kavo::kBarCapacity;
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page({bar("B50313", "1345", "100"), bar("B50316", "0850", "101")})));
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
    // A full table first gives up kLiveRoomRows of its oldest rows. The 13:45 bar then replaces
    // its earlier self, and the 08:50 bar is the one row added.
    EXPECT_EQ(book.base_bars.count, kavo::kBarCapacity - kavo::kLiveRoomRows + 1);
    EXPECT_EQ(book.base_bars(book.base_bars.count, kavo::kBarClose), 101.0f);
}

// A night's gap or a fast feed brings more bars than the room kept: the table gives way for all
// of them, the window hears by how many rows, and the next poll goes on from the newest bar.
TEST_F(LivePollTest, APollIntoAFullTableMakesAllTheRoomItsBarsNeed) {
    go_online();
    // From here on the test builds a full table whose dates rise, so the bars dropped from its
    // front are the oldest ones.
    controller->seed_slot_bars = false;
    const int sample = book.base_bars.count;
    for (int i = sample; i >= 1; --i) book.base_bars.row(kavo::kBarCapacity - sample + i) = book.base_bars.row(i);
    for (int i = 1; i <= kavo::kBarCapacity - sample; ++i) {
        book.base_bars.row(i) = book.base_bars.row(kavo::kBarCapacity - sample + 1);
        // 60 bars share a date, and the numbers need only rise and stay below those of the sample
        // bars; they are not all calendar dates. A float holds whole numbers of this size exactly.
        book.base_bars(i, kavo::kBarDate) = float(1100101 + i / 60);
    }
    book.base_bars.count = kavo::kBarCapacity;
    ASSERT_TRUE(book.build_display_bars().ok());

    QList<QStringList> bars = {bar("B50313", "1345", "100")};
    for (int k = 0; k < 500; ++k) {
        // A day has 60 five-minute bars from 08:50 to 13:45. For k = 499 this gives day 24 and 530
        // + 95 = 625 minutes, which is 10:25, with a close of 699.
        const int day = 16 + k / 60, minutes = 8 * 60 + 50 + 5 * (k % 60);
        const QString close = QString::number(200 + k);
        bars.append({QStringLiteral("B503%1").arg(day), QStringLiteral("%1").arg((minutes / 60) * 100 + minutes % 60, 4, 10, QChar(u'0')),
                     close, close, close, close, QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("1")});
    }
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page(bars)));
    online->update_live_bars();

    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
    const int count = book.base_bars.count;
    ASSERT_LE(count, kavo::kBarCapacity);
    EXPECT_EQ(book.base_bars(count, kavo::kBarClose), 699.0f);
    // The 500 new bars must stand at the end without a gap: the first of them, with close 200,
    // lies 499 rows before the last.
    EXPECT_EQ(book.base_bars(count - 499, kavo::kBarClose), 200.0f);
    EXPECT_EQ(book.display_bars.count, count);
    // The table held its capacity and gained 500 rows, as the 13:45 bar was only replaced; what is
    // missing from that sum was dropped. Base and display bars must lose the same number, or the
    // row numbers held elsewhere would point to different bars.
    const int dropped = kavo::kBarCapacity + 500 - count;
    EXPECT_TRUE(calls.contains(QStringLiteral("base dropped %1").arg(dropped))) << calls.join(u'|').toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("display dropped %1").arg(dropped))) << calls.join(u'|').toStdString();
    EXPECT_EQ(book.day_index.back().last_row, float(count));

    calls.clear();
    // Both bars are later than the 10:25 bar of the 24th that ended the poll before.
    server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(bar_page({bar("B50324", "1345", "700"), bar("B50325", "0850", "701")})));
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
    EXPECT_EQ(book.base_bars(book.base_bars.count, kavo::kBarClose), 701.0f);
}

// The intake's slot bar, too, goes into a full table, and the rows given way are told.
TEST_F(LivePollTest, TheSlotCopyAtCapacity) {
    go_online();
    hooks.source = 0;
    controller->seed_slot_bars = false;
    today = QDate(2026, 3, 16);
    for (int i = 1; i <= kavo::kBarCapacity; ++i) {
        // These dates reach 1100101 + 266 at the most, well before the 16th of March 1150316, so
        // the slot is taken as a new bar and not as an update of an old one.
        book.base_bars(i, kavo::kBarDate) = float(1100101 + i / 60);
        book.base_bars(i, kavo::kBarTime) = float(850 + i % 60);
        book.base_bars(i, kavo::kBarClose) = 100;
    }
    book.base_bars.count = kavo::kBarCapacity;
    ASSERT_TRUE(book.build_display_bars().ok());
    slot_bars.current_slot = 2;
    const float slot[] = {855, 101, 103, 100, 102, 0, 12};
    for (int column = 0; column < 7; ++column) slot_bars(2, column) = slot[column];
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));
    // The slot copy makes room by the same kLiveRoomRows as a page does and then adds its one bar.
    ASSERT_EQ(book.base_bars.count, kavo::kBarCapacity - kavo::kLiveRoomRows + 1);
    EXPECT_EQ(book.base_bars(book.base_bars.count, kavo::kBarClose), 102.0f);
    EXPECT_TRUE(calls.contains(QStringLiteral("base dropped %1").arg(kavo::kLiveRoomRows)));
    EXPECT_TRUE(calls.contains(QStringLiteral("display dropped %1").arg(kavo::kLiveRoomRows)));
}

// A chart that stands still says why, once for each run of failed polls.
TEST_F(LivePollTest, FailedPollsAreShownOnceARun) {
    go_online();
    auto failures = [&] { return calls.filter(QStringLiteral("poll failure ")).size(); };
    const QByteArray bad = bar_page({bar("B50313", "1345", "x")});
    const QByteArray good = bar_page({bar("B50313", "1345", "100")});
    // The first two bad pages form one run and give one text; the good page ends the run, so the
    // last bad one is told again. That makes two texts for three failures.
    for (const QByteArray& page : {bad, bad, good, bad}) {
        server.serve(QStringLiteral("h1/qupon11.asp"), Page::ok(page));
        online->update_live_bars();
    }
    EXPECT_EQ(failures(), 2);
    EXPECT_TRUE(calls.filter(QStringLiteral("poll failure ")).first().contains(QStringLiteral("K線網頁資料錯誤")));
}

}  // namespace

namespace {

TEST_F(LivePollTest, EachPollCopiesTheImportBoxesIntoTheBarTheyBelongTo) {
    kavo::testing::FakeImportBoxes boxes;
    boxes.answer_all = true;
    const int16_t period = 2;
    kavo::ImportedInfoTable imports(book.display_bars, period, boxes, kavo::DriveMapper(root.path()),
                                    kavo::CodePage::big5(), QStringLiteral("c:\\mirvap"));
    imports.register_import_link(QStringLiteral("量"), QStringLiteral("KAVOQ|QUOTE"), QStringLiteral("TX.volume"));
    ASSERT_EQ(imports.link_count(), 1);
    // Online mode gets the address of a local object, which must live until the last poll of this
    // test.
    online->imports = &imports;
    go_online();
    // The remote source has no rows yet, so a poll succeeds without bringing a bar and the import
    // step can be watched alone.
    hooks.source = 13;
    const int last = book.view.view_last_bar;
    ASSERT_GT(last, 0);

    // The first poll online leaves the boxes alone.
    boxes.texts[0] = QStringLiteral("7");
    online->update_live_bars();
    EXPECT_EQ(imports.value(0, last), 0.0f);
    // Then each poll writes the newest bar.
    boxes.texts[0] = QStringLiteral("1,200");
    // The comma is read as a thousands separator, so the text gives 1200.
    online->update_live_bars();
    EXPECT_EQ(imports.value(0, last), 1200.0f);
    // A new bar came in that poll: the next keeps the texts for the bar before and starts the new one.
    remote.rows = {{1150316, 850, 100, 101, 99, 100.5f, 20}};
    online->update_live_bars();
    ASSERT_EQ(book.view.view_last_bar, last + 1);
    boxes.texts[0] = QStringLiteral("1,250");
    remote.rows.clear();
    // The bar that arrived in the poll before is still unwritten, so this poll puts 1250 both into
    // the bar it leaves and into the new one. The next poll writes just the new bar, and the older
    // one keeps its 1250.
    online->update_live_bars();
    EXPECT_EQ(imports.value(0, last), 1250.0f);
    EXPECT_EQ(imports.value(0, last + 1), 1250.0f);
    boxes.texts[0] = QStringLiteral("1,260");
    online->update_live_bars();
    EXPECT_EQ(imports.value(0, last), 1250.0f);
    EXPECT_EQ(imports.value(0, last + 1), 1260.0f);
    EXPECT_EQ(window.lamps.last(), int(Lamp::Black));

    // A text that is no number ends the poll as a failed poll does.
    boxes.texts[0] = QStringLiteral("1-2");
    online->update_live_bars();
    EXPECT_EQ(window.lamps.last(), int(Lamp::Yellow));
}

}  // namespace

namespace {

TEST_F(OnlineModeTest, TheOnlineButtonsPictureIsTheInstalledFileOfItsState) {
    const kavo::DriveMapper drives(root.path());
    const QString base = QStringLiteral("c:\\mirvap");
    // Both pictures are removed first, so the result does not depend on which of them the
    // installation brought along.
    QFile::remove(folder() + QStringLiteral("/m01.jpg"));
    QFile::remove(folder() + QStringLiteral("/m01_1.jpg"));
    // An empty file is enough, since the function looks for the file and does not read the
    // picture.
    QFile picture(folder() + QStringLiteral("/m01_1.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    const std::optional<QString> online_file = kavo::online_picture_file(drives, base, true);
    ASSERT_TRUE(online_file.has_value());
    // The path found through the drive mapping may be spelled differently from the folder's own,
    // so the resolved paths are compared.
    EXPECT_EQ(QFileInfo(*online_file).canonicalFilePath(), QFileInfo(picture).canonicalFilePath());
    // Without its file the button shows its caption instead.
    EXPECT_FALSE(kavo::online_picture_file(drives, base, false).has_value());
}

}  // namespace
