#pragma once
// Stage one of start-up: the numbered steps that run before the main window is shown. They build
// the tables that do not depend on the product, find the install folder, read every setting,
// take an instance slot and load the display settings.

#include "common/notifier.h"
#include "dialogs/dialog_exchange.h"
#include "marketdata/sessions.h"
#include "platform/install_config.h"
#include "platform/instance_lock.h"
#include "platform/virtual_drive.h"
#include "settings/settings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace kavo {

inline constexpr const char16_t* kStartingCaption = u"程式啟始中，請稍侯...";
inline constexpr const char16_t* kNotInstalledMessage = u"尚未安裝資料檔!!";
// The install folder's data base is there but does not open with the installation's key.
inline constexpr const char16_t* kUnreadableDataMessage = u"資料檔無法開啟（密碼錯誤或檔案損毀）!!";
inline constexpr const char16_t* kTooManyCopiesMessage = u"最多僅可同時執行3個KAVO程式交易策略平台!!";

// slot_of_minute[hhmm]: the five-minute slot 1 to 288 of a clock time; 0 for minutes 60 to 99.
using SlotOfMinute = std::array<int16_t, 2401>;
SlotOfMinute build_slot_of_minute();

// The month of the near futures contract: it rolls over after the third Wednesday.
int16_t contract_month(const QDate& today);

// The view of the chart before the first bars arrive, in twips.
struct ChartViewStart {
    int16_t bar_unit = 0;
    float bar_scale = 0;
    float body_ratio = 0;
    float body_width = 0;
    int16_t right_margin = 0;
    int16_t crosshair_x = 0;
    std::array<int16_t, 2> crosshair_y{};
    std::array<int16_t, 2> marker_x{};   // the drawing tools' two points
    std::array<int16_t, 2> marker_y{};
    bool crosshair_labels_visible = true;
};

// Everything stage one sets: program-wide values, the window's tables and what its controls show.
struct MainState {
    // program-wide
    int16_t quote_market_no = 0;
    SlotOfMinute slot_of_minute{};
    int16_t contract_month = 0;
    QString drive_root;
    QString base_folder;
    Settings settings;
    std::array<QString, 4> host_addresses;
    QString instance_no;
    int16_t bar_capacity = 0;
    int16_t period_index = 0;
    QString product_code;
    int16_t quote_source_failed = 0;
    QString online_window_start;
    QString online_window_end;
    bool seed_slot_bars = false;
    bool skip_import_capture = false;
    bool fresh_run = false;
    // The one block the parameter dialogs and their callers share; the hosts get it by reference.
    DialogExchange dialog_exchange;

    // window tables
    std::array<QString, 14> product_codes;        // by product index 1 to 13
    std::array<QString, 14> product_sql_queries;
    std::array<QString, 14> product_data_pages;   // none for A50
    std::array<QString, 50> chart_style;          // entries 1 to 49
    PeriodSteps period_step{};
    SessionTimes session_times{};

    // controls
    ChartViewStart view;
    QString period_label;
    int16_t chooser_pane = 0;
    int16_t param_pane = 0;
    int16_t pane_count = 0;
    bool chart_background_black = false;
    QStringList product_items;
    QString product_text;
    bool product_combo_shown = true;
    std::array<QStringList, 3> default_product_items;
    QStringList fixed_source_items;
    QString fixed_source_text;
    std::array<QString, 3> pane_labels;
    bool online_lamp_black = false;
    int report_row_height = 0;  // twips, rows 0 to 17 of the report grid
};

class StartupStageOne {
public:
    enum class Outcome { Started, Failed, TooManyCopies };

    StartupStageOne(const DriveMapper& drives, const InstallConfig& config, InstanceLocks& locks, Notifier& notifier,
                    QDate today)
        : drives_(drives), config_(config), locks_(locks), notifier_(notifier), today_(today) {}

    // Runs every step; a failure shows its messages and leaves the step in effect in step().
    Outcome run(MainState& state);
    const QString& step() const { return step_; }
    // What went wrong underneath, for the log; never shown in place of the step's message.
    const QString& detail() const { return detail_; }

private:
    Status run_steps(MainState& state);
    Status find_install_folder(MainState& state);
    Status take_slot(MainState& state, SettingsTable& table);

    const DriveMapper& drives_;
    const InstallConfig& config_;
    InstanceLocks& locks_;
    Notifier& notifier_;
    QDate today_;
    QString step_;
    QString detail_;
    bool too_many_ = false;
    std::optional<db::Database> settings_db_;
};

}  // namespace kavo
