#pragma once
// Online mode: the main window follows live prices. The button C_online enters and leaves it,
// start-up can enter it by itself inside a time window, every feed tick then polls the quote
// source for the newest bars, and two watchdogs run beside it: one text message when the volume
// stops moving during trading hours, and the heartbeat file moni.inf for an outside watchdog.

#include "common/code_page.h"
#include "marketdata/bar_book.h"
#include "marketdata/chart_bars.h"
#include "marketdata/live_bars.h"
#include "marketdata/remote_sql.h"
#include "marketdata/slot_bars.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "settings/settings.h"
#include "strategy/runtime/imported_info.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kReloadQuestion = u"重新下載K線資料?";
inline constexpr const char16_t* kReloadQuestionCaption = u"注意";
inline constexpr const char16_t* kQuoteProgramMissing = u"尚未開啟期貨報價軟體!!";

enum class Lamp { Black, Red, Yellow };
enum class ReloadAnswer { Yes, No, Cancel };

// What online mode changes in the window beyond the bar buttons' hooks.
class OnlineWindow {
public:
    virtual ~OnlineWindow() = default;
    virtual QString product_combo_text() const = 0;
    virtual void enable_product_combo(bool enabled) = 0;
    // The product of the chart changed: its label L_stk and the copies the window keeps.
    virtual void product_changed(const InstanceProduct& product) = 0;
    // C_online: yellow while online, the button face otherwise.
    virtual void show_online_colour(bool online) = 0;
    // C_online's picture: m01_1.jpg online, m01.jpg offline.
    virtual void show_online_picture(bool online) = 0;
    virtual void enable_source_options(bool enabled) = 0;   // the sixteen source options
    virtual void enable_settings_button(bool enabled) = 0;  // C_sys
    virtual void set_lamp(Lamp lamp) = 0;                   // Shp1
    virtual void fill_readout_white() = 0;                  // P_main_r
    virtual ReloadAnswer ask_reload() = 0;                  // kReloadQuestion
    virtual void message(const QString& text) = 0;
    // A live poll failed: said where the chart shows it, without waiting for the user.
    virtual void show_poll_failure(const QString& text) = 0;
    // Lets pending events run; with `wait_ms` it first waits up to that long for one.
    virtual void process_events(int wait_ms = 0) = 0;
    virtual void set_feed_interval(int ms) = 0;      // Timer4
    virtual void enable_feed(bool enabled) = 0;
    virtual void set_stall_interval(int ms) = 0;     // Timer8; 0 stops it
    virtual void set_heartbeat_interval(int ms) = 0; // Timer9; 0 stops it
    // The quote intake for a DDE or broker-library source; false when nothing can serve it.
    virtual bool open_intake(int source) = 0;
    virtual void close_intake() = 0;
    // The broker library leaves its quote monitor (source 7 going offline).
    virtual void leave_broker_library() = 0;
    virtual void focus_main() = 0;
    // base_folder\stpcall.exe, minimised; its outcome is not examined.
    virtual void start_watchdog_program() = 0;
    virtual void send_system_sms(const QString& text) = 0;
    virtual QString broker_name() const = 0;         // the order panel's broker combo
    virtual int strategy_poll_interval() const = 0;
    virtual bool run_in_progress() const = 0;
};

struct OnlineSetup {
    db::Database working;  // qupon<N>.fan
    DriveMapper drives;
    CodePage code_page = CodePage::big5();
    QString base_folder;   // Windows form
    QString server_base1;
    QString server_base2;
    std::array<QString, 4> host_addresses;  // remote SQL hosts 1 to 4
    QString window_start = QStringLiteral("060000");  // the automatic start's clock window
    QString window_end = QStringLiteral("140000");
};

// What a poll changes beyond the window it tells by its signals, as the bar buttons do.
class OnlineMode : public QObject {
    Q_OBJECT
public:
    OnlineMode(OnlineSetup setup, const Settings& settings, BarBook& book, RunnerFlags& runner,
               ChartBarsController& bar_buttons, SlotBarTable& slot_bars, ChartBarsQueries queries,
               ChartPainter& chart, OnlineWindow& window, RemoteBarSource* remote);
    ~OnlineMode() override;

    std::function<QTime()> now = [] { return QTime::currentTime(); };
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    bool online() const { return online_mode_; }
    bool waiting_for_window() const { return auto_online_waiting_; }
    // Set by the intake when its quote program or library fails.
    bool quote_source_failed = false;
    // The first poll after going online (and after start-up) skips the imported values.
    bool skip_import_capture = true;
    // The display bar whose imported values the polls capture; 0 before the first capture.
    int import_capture_row = 0;
    // The strategy's imported DDE items, whose boxes each poll copies into their bar's row.
    ImportedInfoTable* imports = nullptr;
    // A live bar page that has not come after this long is given up.
    int page_timeout_ms = 3000;

    // F_main.C_online.Click: the product of the combo, then offline when online, else online.
    void c_online_click();
    // The automatic start: online at once, polling from the first moment inside the clock window.
    void go_online_at_start();
    // One live poll (the feed tick while online).
    void update_live_bars();
    // Timer8 and Timer9.
    void stall_tick();
    void heartbeat_tick();
    // The strategy was switched on or off: the watchdogs follow while online.
    void strategy_switched(bool running);
    // The bar buttons leave online mode on their own terms (the intake stays).
    void leave_for_bar_buttons(bool reset_picture);
    // The window closes: a waiting automatic start gives up.
    void window_closed();

    // An edited host code takes effect from the next poll or download of that host.
    void set_host_addresses(const std::array<QString, 4>& addresses) { setup_.host_addresses = addresses; }
    QString heartbeat_file() const { return setup_.base_folder + QStringLiteral("\\moni.inf"); }

signals:
    // A poll switches the host as a user's click on its option does.
    void quote_source_selected(int option);
    void rerun_requested();
    // The tables gave way at their old end: the oldest k five-minute bars, or k display bars,
    // left them; what the window keeps by bar follows.
    void base_bars_dropped(int k);
    void display_bars_dropped(int k);

private:
    void product_from_combo();
    void go_offline();
    void go_online();
    void choose_fixed_source();
    int reload_age_days() const;
    void start_watchdogs(int stall_interval);
    void online_failed();
    void write_heartbeat(bool alive);
    float clock_seconds() const;
    // Each road of a poll: true when bars came.
    Result<bool> poll_remote_sql(int source);
    Result<bool> poll_bar_page(const LiveRequest& request);
    Status poll_steps();
    Status capture_imports();

    OnlineSetup setup_;
    const Settings& settings_;
    BarBook& book_;
    RunnerFlags& runner_;
    ChartBarsController& bar_buttons_;
    SlotBarTable& slot_bars_;
    ChartBarsQueries queries_;
    ChartPainter& chart_;
    OnlineWindow& window_;
    RemoteBarSource* remote_;

    bool online_mode_ = false;
    bool auto_online_waiting_ = false;
    bool auto_online_go_ = false;
    bool poll_failure_shown_ = false;
    bool live_poll_busy_ = false;
    // Going online asked for all bars again; the poll that brings them stores them in ts5.
    bool reload_pending_ = false;
    float stall_timer_start_ = 0;
    bool stall_alarm_sent_ = false;
    qint64 stall_last_volume_ = -1;
    // Cleared by the destructor: a wait whose window closed meanwhile touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// C_online's picture on the host, m01_1.jpg online and m01.jpg offline; none when it is missing.
std::optional<QString> online_picture_file(const DriveMapper& drives, const QString& base_folder, bool online);
// Starts base_folder\stpcall.exe when it is there; its outcome is not examined.
void launch_watchdog_program(const DriveMapper& drives, const QString& base_folder);

}  // namespace kavo
