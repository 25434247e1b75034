/*
 * Moves the program between following live prices and standing offline, and carries out each poll
 * that brings new bars. The button or the automatic start sets online_mode_, settles the quote
 * source, sets the feed interval and opens what that source needs. From then on update_live_bars
 * wraps poll_steps, which brings bars into book_.base_bars, captures imported values, rebuilds the
 * display bars and redraws the chart. Starts and polls share quote_source_failed, which turns a
 * start back or makes a poll change its source. Window events run in the middle of several methods
 * and may destroy this object, so those methods hold a copy of alive_ and test it before touching
 * a member again.
 */
#include "online/online_mode.h"

#include "common/basic_number.h"
#include "common/roc_date.h"
#include "common/text_file.h"
#include "marketdata/bar_store.h"
#include "marketdata/products.h"
#include "marketdata/quote_sources.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <utility>

namespace kavo {

namespace {

// Milliseconds between ticks of the stall watchdog: one second when going online starts it, three
// when a strategy switched on while online does.
constexpr int kStallIntervalOnline = 1000;
constexpr int kStallIntervalStrategy = 3000;
constexpr int kHeartbeatInterval = 3000;
// The automatic start looks at the clock this often while it waits.
constexpr int kWindowWaitMs = 200;

// Gives 0 for a source that is not remote SQL, so callers can use the result as a condition. Real
// hosts count from 1 and index host_addresses as host - 1.
int remote_host_of(int source) {
    const QuoteSource& info = quote_source(source);
    return info.kind == QuoteKind::RemoteSql ? info.host : 0;
}

}  // namespace

OnlineMode::OnlineMode(OnlineSetup setup, const Settings& settings, BarBook& book, RunnerFlags& runner,
                       ChartBarsController& bar_buttons, SlotBarTable& slot_bars, ChartBarsQueries queries,
                       ChartPainter& chart, OnlineWindow& window, RemoteBarSource* remote)
    : setup_(std::move(setup)),
      settings_(settings),
      book_(book),
      runner_(runner),
      bar_buttons_(bar_buttons),
      slot_bars_(slot_bars),
      queries_(std::move(queries)),
      chart_(chart),
      window_(window),
      remote_(remote) {}

// A method further up the stack may still be waiting in process_events. Its own shared copy of the
// flag outlives this object, so it can read false here and return.
OnlineMode::~OnlineMode() { *alive_ = false; }

// Seconds since midnight with the milliseconds as a fraction: 09:00:00.500 gives 32400.5. The
// count starts again at midnight, so differences hold only within one day.
float OnlineMode::clock_seconds() const { return to_single(now().msecsSinceStartOfDay() / 1000.0); }

// The combo is read before either turn, so going offline takes over its product too. Nothing may
// touch a member after go_online returns, because the events it runs may have closed the window.
void OnlineMode::c_online_click() {
    product_from_combo();
    if (online_mode_) go_offline();
    else go_online();
}

void OnlineMode::product_from_combo() {
    const QString text = window_.product_combo_text();
    const QString code = text.left(3).trimmed();
    InstanceProduct& product = bar_buttons_.product;
    // Index 0 means that the code is not a known product. The query, the index and the known flag
    // then keep their earlier values, and the period boundaries below are built from that earlier
    // index, while code, caption and label follow the combo.
    if (const int index = product_index_of(code)) {
        product.sql_query = product_sql_query(index);
        product.product_index = index;
        product.known = true;
    }
    book_.product_index = product.product_index;
    book_.build_period_boundaries(product.product_index);
    product.code = code;
    product.caption = text;
    product.label = product_label(code, text);
    window_.product_changed(product);
}

void OnlineMode::go_offline() {
    window_.show_online_picture(false);
    online_mode_ = false;
    reload_pending_ = false;
    auto_online_waiting_ = false;
    auto_online_go_ = false;
    window_.enable_product_combo(true);
    window_.enable_feed(false);
    window_.close_intake();
    window_.show_online_colour(false);
    window_.set_lamp(Lamp::Black);
    window_.enable_source_options(true);
    if (queries_.quote_source() == kBrokerLibrarySource) window_.leave_broker_library();
    if (settings_.alarm_flags[3] == 1) window_.set_stall_interval(0);
    if (settings_.alarm_flags[7] == 1) {
        window_.set_heartbeat_interval(0);
        write_heartbeat(false);
    }
    // The base bars, with all that the polls merged into them, go to the working database on
    // leaving. A failure is only reported, since the mode has already changed by now.
    if (Status stored = store_bars(setup_.working, book_.base_bars); !stored) window_.message(stored.error());
    window_.process_events();
}

// The setting 無 (none) leaves the source alone, and so does a caption that matches no source. The
// change itself is made by whoever receives the signal, which is why both starts ask queries_ for
// the source after this call and not before.
void OnlineMode::choose_fixed_source() {
    if (settings_.fixed_source == QStringLiteral("無")) return;
    for (int i = 0; i < kQuoteSourceCount; ++i) {
        if (settings_.fixed_source == QString::fromUtf16(quote_source(i).caption)) {
            if (queries_.quote_source() != i) emit quote_source_selected(i);
            return;
        }
    }
}

// Bars are numbered from 1, so the newest stands at shown.count. With no bars, or a date that does
// not convert, the age is 0 and no reload follows. A newest bar from day 100 of the year seen on
// day 103 gives 3.
int OnlineMode::reload_age_days() const {
    const BarTable& shown = book_.display_bars;
    if (shown.count < 1) return 0;
    const std::optional<RocDate> newest = roc_date_from_number(int(shown(shown.count, kBarDate)));
    const QDate date = newest ? roc_to_gregorian(*newest) : QDate();
    if (!date.isValid()) return 0;
    // Day-of-year numbers, not dates: across a new year the age is negative.
    return today().dayOfYear() - date.dayOfYear();
}

void OnlineMode::go_online() {
    const std::shared_ptr<bool> alive = alive_;
    online_mode_ = true;
    reload_pending_ = false;
    window_.show_online_colour(true);
    window_.enable_product_combo(false);
    book_.fold_incremental = false;
    choose_fixed_source();
    window_.enable_source_options(false);
    const int days = reload_age_days();
    switch (window_.ask_reload()) {
    // Cancel takes back the flag and the locks set before the question. Nothing has been opened
    // yet, so there is no feed or intake to stop.
    case ReloadAnswer::Cancel:
        online_mode_ = false;
        window_.show_online_colour(false);
        window_.enable_source_options(true);
        window_.enable_product_combo(true);
        return;
    case ReloadAnswer::Yes:
        // ts5 keeps the old bars until the new ones have come (poll_steps): a download that
        // fails, or a copy killed before it ends, leaves them.
        if (days > 2) {
            // The zero count goes into live_request at the next poll, and reload_pending_ makes
            // the poll that brings bars store them. A newest bar two days old gets neither, so Yes
            // then goes on as No does; one three days old gets both.
            reload_pending_ = true;
            book_.view.shown_bar_count = 0;
        }
        break;
    case ReloadAnswer::No:
        break;
    }
    // While this is set, a source with an intake is polled through the bar page, which supplies
    // the bars from before the intake opened. poll_bar_page clears it, and the slot table is
    // copied from then on.
    bar_buttons_.seed_slot_bars = true;
    skip_import_capture = true;
    runner_.fresh_run = true;
    import_capture_row = 0;
    window_.show_online_picture(true);
    window_.process_events();
    if (!*alive) return;

    const int source = queries_.quote_source();
    const bool running = queries_.strategy_running();
    window_.set_feed_interval(online_feed_interval(source, OnlineStart::Button, running, window_.strategy_poll_interval()));
    // The broker library has its feed enabled before its intake opens, the other sources after
    // theirs. If the start fails, online_failed stops the feed in either case.
    if (source == kBrokerLibrarySource) window_.enable_feed(true);
    quote_source_failed = false;
    if (has_intake(source)) {
        if (!window_.open_intake(source)) quote_source_failed = true;
        window_.focus_main();
    }
    if (source != kBrokerLibrarySource) window_.enable_feed(true);
    // For a remote SQL source the connection test decides: the flag is cleared, then set again
    // when there is no remote source object or the host fails the test. Host 1 takes
    // host_addresses[0].
    if (const int host = remote_host_of(source)) {
        quote_source_failed = false;
        const QString& address = setup_.host_addresses[size_t(host - 1)];
        if (!remote_ || !remote_->test_connection(address)) quote_source_failed = true;
    }
    window_.fill_readout_white();
    window_.process_events();
    if (!*alive) return;
    // Without a running strategy the watchdogs stay off for now; strategy_switched starts them
    // when one is switched on while online.
    if (!quote_source_failed) {
        if (queries_.strategy_running()) start_watchdogs(kStallIntervalOnline);
    } else {
        online_failed();
    }
    window_.process_events();
}

// The product combo stays disabled, as it always has after a failed start.
void OnlineMode::online_failed() {
    online_mode_ = false;
    window_.enable_feed(false);
    window_.close_intake();
    window_.show_online_colour(false);
    window_.set_lamp(Lamp::Black);
    window_.message(QString::fromUtf16(kQuoteProgramMissing));
    window_.enable_source_options(true);
    window_.show_online_picture(false);
}

void OnlineMode::start_watchdogs(int stall_interval) {
    // Flag 3 governs the stall alarm and flag 7 the heartbeat. Each timer is started and stopped
    // under the same flag, so a change to one of these tests has to be made in go_offline and
    // strategy_switched too.
    if (settings_.alarm_flags[3] == 1) {
        stall_timer_start_ = clock_seconds();
        stall_alarm_sent_ = false;
        // With -1 as the last volume, the first stall_tick sees an ordinary volume as a change and
        // begins its count from that moment.
        stall_last_volume_ = -1;
        window_.set_stall_interval(stall_interval);
    }
    if (settings_.alarm_flags[7] == 1) {
        // The heartbeat is written before the outside program is started, so that the program need
        // not wait for the first timer tick to find a current value.
        write_heartbeat(true);
        window_.set_heartbeat_interval(kHeartbeatInterval);
        window_.start_watchdog_program();
    }
}

void OnlineMode::go_online_at_start() {
    const std::shared_ptr<bool> alive = alive_;
    online_mode_ = true;
    window_.show_online_colour(true);
    window_.enable_product_combo(false);
    window_.show_online_picture(true);
    window_.enable_settings_button(false);
    // The first flag keeps the loop going; the second tells a wait ended by the clock from one
    // that was called off. go_offline and window_closed clear both from inside process_events, so
    // the loop ends and the start below is skipped.
    auto_online_waiting_ = true;
    auto_online_go_ = true;
    while (auto_online_waiting_) {
        const QString t = now().toString(QStringLiteral("hhmmss"));
        // Six-digit clock texts compare in time order and both ends belong to the window: with a
        // start of 060000, 055959 goes on waiting and 060000 ends the wait. The start must not be
        // later than the end, or no time of day would match.
        if (setup_.window_start <= t && t <= setup_.window_end) auto_online_waiting_ = false;
        // While waiting, the pause keeps the loop from spinning; once the time has come, pending
        // events run without any wait.
        window_.process_events(auto_online_waiting_ ? kWindowWaitMs : 0);
        if (!*alive) return;
    }
    if (auto_online_go_) {
        // Rows 0 to 60 inclusive are emptied before the feed runs, so no slot values from before
        // the start are left to be copied into the bars. The start by button leaves this table as
        // it is.
        for (int row = 0; row <= 60; ++row) {
            for (int column = 0; column < kSlotColumnCount; ++column) slot_bars_(row, column) = 0;
        }
        choose_fixed_source();
        window_.enable_source_options(false);
        bar_buttons_.seed_slot_bars = true;
        const int source = queries_.quote_source();
        window_.set_feed_interval(
            online_feed_interval(source, OnlineStart::Automatic, queries_.strategy_running(), window_.strategy_poll_interval()));
        // Here the feed is enabled before the intake for every source, and a remote host gets no
        // test connection first: its errors come out through the polls.
        window_.enable_feed(true);
        quote_source_failed = false;
        if (has_intake(source)) {
            if (!window_.open_intake(source)) quote_source_failed = true;
            window_.focus_main();
        }
        window_.fill_readout_white();
        window_.process_events();
        if (!*alive) return;
        if (quote_source_failed) online_failed();
        else if (queries_.strategy_running()) start_watchdogs(kStallIntervalOnline);
    }
    // Reached after a start, a failed start and a wait that was called off, so the button locked
    // above is released in each case.
    window_.enable_settings_button(true);
}

void OnlineMode::window_closed() {
    auto_online_waiting_ = false;
    auto_online_go_ = false;
}

// Unlike go_offline, this stores no bars and leaves the product combo, the source options and the
// watchdog timers as they are.
void OnlineMode::leave_for_bar_buttons(bool reset_picture) {
    online_mode_ = false;
    reload_pending_ = false;
    window_.enable_feed(false);
    window_.show_online_colour(false);
    window_.set_lamp(Lamp::Black);
    if (reset_picture) window_.show_online_picture(false);
}

// Starting the watchdogs needs online mode, stopping them does not: the timers are halted whatever
// the mode.
void OnlineMode::strategy_switched(bool running) {
    if (running) {
        if (online_mode_) start_watchdogs(kStallIntervalStrategy);
        return;
    }
    // The heartbeat's -1 at a stop is the strategy control's.
    if (settings_.alarm_flags[3] == 1) window_.set_stall_interval(0);
    if (settings_.alarm_flags[7] == 1) window_.set_heartbeat_interval(0);
}

// The file holds a single number: the seconds since midnight at the time of writing, or -1 for a
// deliberate stop. A path that cannot be mapped and a failed write are both only logged, so a
// heartbeat problem never interrupts the caller.
void OnlineMode::write_heartbeat(bool alive) {
    Result<QString> file = setup_.drives.host_path(heartbeat_file());
    const QString value = alive ? single_text(clock_seconds()) : QStringLiteral("-1");
    Status written = file ? write_values(*file, {FileValue::number(value)}, setup_.code_page) : Status(file.failure());
    if (!written) qWarning().noquote() << "heartbeat file:" << written.error();
}

// When the strategy or online mode is off, the file is left untouched and its time grows old.
void OnlineMode::heartbeat_tick() {
    if (queries_.strategy_running() && online_mode_) write_heartbeat(true);
}

void OnlineMode::stall_tick() {
    const QString hhnn = now().toString(QStringLiteral("hhmm"));
    const BarTable& shown = book_.display_bars;
    const float volume = shown(shown.count, kBarVolume);
    // The stall count runs from 08:46 up to and including 13:44, and only while the volume stands
    // still; otherwise each tick starts it again. Four-digit clock texts compare in time order.
    if (hhnn <= QLatin1String("0845") || hhnn > QLatin1String("1344") || double(volume) != double(stall_last_volume_)) {
        stall_timer_start_ = clock_seconds();
        stall_last_volume_ = to_int32(volume).value_or(-1);
        return;
    }
    const double limit = read_number(settings_.stall_seconds).value_or(0);
    // With a limit of 60, the first tick that finds at least 60 seconds without a change sends the
    // message. A later change in volume restarts the count but not the sent flag, so one start of
    // the watchdogs sends at most one message.
    if (limit > double(clock_seconds()) - double(stall_timer_start_) || stall_alarm_sent_) return;
    stall_alarm_sent_ = true;
    window_.send_system_sms(window_.broker_name() + QStringLiteral("-報價停滯超過") + settings_.stall_seconds +
                            QStringLiteral("秒!!"));
}

void OnlineMode::update_live_bars() {
    // process_events below can deliver the next feed tick while this poll is still at work. That
    // tick is dropped here, as two polls at once would change the same bar tables.
    if (live_poll_busy_) return;
    const std::shared_ptr<bool> alive = alive_;
    live_poll_busy_ = true;
    window_.set_lamp(Lamp::Red);
    window_.process_events();
    if (!*alive) return;
    const Status done = poll_steps();
    // A failure from poll_steps may mean that the window is gone, so this test must come before
    // the result is used to set the lamp.
    if (!*alive) return;
    window_.set_lamp(done ? Lamp::Black : Lamp::Yellow);
    if (!done) {
        qWarning().noquote() << "live poll:" << done.error();
        // Once for each run of failed polls: the chart may stand still meanwhile.
        if (!poll_failure_shown_) window_.show_poll_failure(QStringLiteral("報價更新失敗：") + done.error());
        poll_failure_shown_ = true;
    } else {
        poll_failure_shown_ = false;
    }
    live_poll_busy_ = false;
}

Status OnlineMode::poll_steps() {
    const std::shared_ptr<bool> alive = alive_;
    // After an intake failure the poll asks for host 2's page source and sets the feed to one
    // second with a strategy running, three without. The source is read further down, so this same
    // poll can already use the new one.
    if (quote_source_failed) {
        emit quote_source_selected(kSourceHost2);
        window_.set_feed_interval(queries_.strategy_running() ? 1000 : 3000);
    }
    // What is kept by bar follows the bars when the tables give way at their old end: to the
    // room made here or to a merge that brought more bars than there was room for.
    const BarAnchor base_anchor = anchor_bar(book_.base_bars);
    const BarAnchor display_anchor = anchor_bar(book_.display_bars);
    make_room(book_.base_bars, kLiveRoomRows);
    const int source = queries_.quote_source();
    const LiveRequest request = live_request(book_.base_bars, source, book_.view.shown_bar_count, today());
    // Bars come by one of three roads: rows from a remote database, the current slot of the
    // intake's table, or a bar page. The page also serves an intake source whose first bars are
    // still due.
    Result<bool> came = false;
    if (is_remote_sql(source)) {
        came = poll_remote_sql(source);
    } else if (has_intake(source) && !bar_buttons_.seed_slot_bars) {
        const std::optional<RocDate> day = roc_from_gregorian(today());
        came = copy_current_slot(book_.base_bars, slot_bars_, day ? roc_date_number(*day) : 0);
    } else {
        came = poll_bar_page(request);
    }
    if (!*alive) return fail(QStringLiteral("window closed"));
    // This comes before the poll's own error is examined: rows may have left the table even though
    // the fetch failed, and what is kept by bar must move with them in that case too.
    if (const int dropped = rows_given_way(book_.base_bars, base_anchor); dropped > 0) {
        book_.base_rows_dropped(dropped);
        emit base_bars_dropped(dropped);
    }
    if (!came) return came.failure();
    if (reload_pending_ && *came) {
        // The reload's bars have come: now they replace the old ones in ts5, in one transaction.
        if (Status stored = store_bars(setup_.working, book_.base_bars); !stored) return stored;
        // Cleared only once the bars are stored. A poll that brings nothing, or a store that
        // fails, leaves the reload pending for a later poll.
        reload_pending_ = false;
    }

    if (skip_import_capture) {
        skip_import_capture = false;
    } else if (Status captured = capture_imports(); !captured) {
        return captured;
    }

    if (Status built = book_.build_display_bars(); !built) return built;
    if (const int dropped = rows_given_way(book_.display_bars, display_anchor); dropped > 0) {
        // Rows are numbered from the oldest, so dropping some shifts the rest down: row 300
        // becomes 295 after 5 are dropped. A result of 0 makes the next capture begin again at the
        // last bar.
        import_capture_row = std::max(0, import_capture_row - dropped);
        emit display_bars_dropped(dropped);
    }
    chart_.redraw_all();
    if (queries_.strategy_running() && !window_.run_in_progress()) {
        emit rerun_requested();
        // The rerun yields to window events: the window may have gone meanwhile.
        if (!*alive) return fail(QStringLiteral("window closed"));
        // The rerun has shown its drawings; the averages go on top of them.
        chart_.paint_moving_averages();
        chart_.present_chart();
    }
    return {};
}

// The bar that has just moved on keeps the boxes' last texts; the newest bar takes them now.
Status OnlineMode::capture_imports() {
    const int last = book_.view.view_last_bar;
    if (import_capture_row == 0) import_capture_row = last;
    // If the row was 120 and the last bar is now 121, row 120 is captured once more, then 121
    // becomes the row and is captured below. A failure at 120 leaves the row there, so the next
    // poll tries it again.
    if (last != import_capture_row) {
        if (imports) {
            if (Status captured = imports->capture_row(import_capture_row); !captured) return captured;
        }
        import_capture_row = last;
    }
    return imports ? imports->capture_row(last) : Status();
}

Result<bool> OnlineMode::poll_remote_sql(int source) {
    const int host = remote_host_of(source);
    if (!remote_) return fail(QStringLiteral("沒有遠端資料庫的連線"));
    const BarTable& base = book_.base_bars;
    // An empty table has no last bar, and the query is then given 0 for both date and time.
    const int last_date = base.count > 0 ? int(base(base.count, kBarDate)) : 0;
    const int last_time = base.count > 0 ? int(base(base.count, kBarTime)) : 0;
    const std::shared_ptr<bool> alive = alive_;
    // The callback keeps events running during the query and holds its own copy of the flag,
    // because the window may close while the query goes on calling it.
    Result<std::vector<RemoteBarRow>> rows =
        remote_->poll(setup_.host_addresses[size_t(host - 1)], bar_buttons_.product.sql_query, last_date, last_time,
                      [this, alive] {
                          if (*alive) window_.process_events();
                      });
    if (!*alive) return fail(QStringLiteral("window closed"));
    if (!rows) return rows.failure();
    if (Status merged = merge_remote_rows(book_.base_bars, *rows); !merged) return merged.failure();
    // True means that rows came, not that the merge changed anything.
    return !rows->empty();
}

Result<bool> OnlineMode::poll_bar_page(const LiveRequest& request) {
    const std::shared_ptr<bool> alive = alive_;
    // Request and NotFound errors count as a page with 0 bars, while other errors end the poll.
    // After the page call only locals are used, so the alive test can wait until this has
    // returned.
    auto fetch = [&](const QString& base) -> Result<int> {
        Result<PageParse> got = bar_buttons_.poll_bar_page(base, request.dte, request.tme(), page_timeout_ms);
        if (got) return int(got->page_bar_count);
        // A page that failed or never came brought no bars: the other host is asked then too.
        if (got.kind() == ErrorKind::Request || got.kind() == ErrorKind::NotFound) {
            qWarning().noquote() << "live poll:" << got.error();
            return 0;
        }
        return got.failure();
    };
    // A source other than host 1 reads host 2's page, including an intake source that is here for
    // its first bars.
    const bool host1 = queries_.quote_source() == kSourceHost1;
    Result<int> count = fetch(host1 ? setup_.server_base1 : setup_.server_base2);
    if (!*alive) return fail(QStringLiteral("window closed"));
    if (!count) return count.failure();
    if (request.t != QLatin1String("850") && *count == 0) {
        // Read before the signal, since its receiver may change the selected source. With host 1
        // selected, host 2 is asked for and the second attempt reads server_base2; there is no
        // third.
        const bool now_host1 = queries_.quote_source() == kSourceHost1;
        emit quote_source_selected(now_host1 ? kSourceHost2 : kSourceHost1);
        window_.process_events();
        if (!*alive) return fail(QStringLiteral("window closed"));
        count = fetch(now_host1 ? setup_.server_base2 : setup_.server_base1);
        if (!*alive) return fail(QStringLiteral("window closed"));
        if (!count) return count.failure();
    }
    if (request.all_bars()) book_.build_day_index();
    // Also reached when the page held no bars. A poll that returned an error above leaves the flag
    // set, so the next one takes this road again.
    bar_buttons_.seed_slot_bars = false;
    return *count > 0;
}

std::optional<QString> online_picture_file(const DriveMapper& drives, const QString& base_folder, bool online) {
    const QString name = online ? QStringLiteral("\\m01_1.jpg") : QStringLiteral("\\m01.jpg");
    Result<QString> file = drives.host_path(base_folder + name);
    if (file && QFileInfo::exists(*file)) return *file;
    return std::nullopt;
}

// The program is started detached and so keeps running when this process ends. A path that cannot
// be mapped or a file that is not executable is passed over silently.
void launch_watchdog_program(const DriveMapper& drives, const QString& base_folder) {
    Result<QString> file = drives.host_path(base_folder + QStringLiteral("\\stpcall.exe"));
    if (file && QFileInfo(*file).isExecutable()) (void)QProcess::startDetached(*file, {});
}

}  // namespace kavo
