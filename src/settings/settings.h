#pragma once
// The settings in memory, read from table "url" (platform/settings_table.h) by the steps of
// start-up and kept current by the panels that change them.

#include "chart/moving_averages.h"
#include "chart/pane_indicators.h"
#include "marketdata/quote_intake.h"
#include "marketdata/quote_sources.h"
#include "platform/settings_table.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kavo {

// Rows user0 to user3 as stored; start-up takes this copy's slot from them (app/instance_slots.h).
struct SlotRowText {
    QString handle;   // column url
    QString number;   // column port as text, "" when NULL
};

// Entries 0 to 3 by the fifth character of the key; entries 1 to 3 are the slots.
using SlotRows = std::array<SlotRowText, 4>;

inline constexpr int kAlarmCount = 7;

// The settings in memory after start-up; in-memory switches are bools.
struct Settings {
    QString drive_root;

    int quote_source = 4;
    std::optional<QString> dde_topic;
    std::array<std::optional<QString>, 3> dde_items;

    bool command_log_on = false;
    bool default_program_on = false;
    std::array<QString, 3> default_program_products;
    std::array<QString, 3> default_program_files;
    std::array<QString, 4> connection_codes;
    QString daylight_end;

    bool online_at_start_on = false;
    bool debug_on = false;
    bool bar_backup_on = false;
    bool counter_save_on = false;

    QString password_hint;
    QString startup_password;  // salted hash
    bool password_lock_on = false;
    QString sms_account;
    QString sms_password;

    SlotRows slot_rows;  // rows user0 to user3 as stored
    QString alarm_string;
    std::array<int16_t, kAlarmCount + 1> alarm_flags{};  // entries 1 to 7
    QString stall_seconds;
    QString sms_limit;
    QString orders_per_bar;
    QString alarm_mobile;
    QString fixed_source;

    std::array<int16_t, kPaneCount> pane_indicator{};
    std::array<int16_t, 3 * kPaneCount> pane_params{};  // entry pane + 3k is parameter k+1
    MaSettings ma_settings;

    bool custom_dde_enabled() const { return quote_source == kCustomDdeSource; }
};

struct InstallConfig;

// The start-up steps that read table "url", by their names; each reads or adds its rows.
class SettingsLoader {
public:
    SettingsLoader(SettingsTable& table, const InstallConfig& config, Settings& out)
        : table_(table), config_(config), out_(out) {}

    Status diskf(const QString& drive_root);  // "step1:diskf.inf"
    Status serv();                            // "Step2:serv.inf"
    Status cmdrec();                          // "Step3:cmdrec.inf"
    Status defprg();                          // "Step4:defprg.inf"
    Status defonl();                          // "Step5:defonl.inf"
    Status password();                        // "Step6:url_password"
    Status sms_id();                          // "Step9:url_sms_id"
    Status sms_pwd();                         // "Step10:url_sms_pwd"
    Status user();                            // "Step11:url_user"
    Status pt();                              // "Step17:pt.inf"
    Status pane_params();                     // "Step18:技術指標初始"
    Status ma3n();                            // "Step19:ma3n.inf"

private:
    Result<bool> read_switch(const QString& key);
    Result<QString> read_text(const QString& key, const QString& fallback, bool with_port);

    SettingsTable& table_;
    const InstallConfig& config_;
    Settings& out_;
};

// Runs every settings step in start-up order. On failure `failed_step` holds the step in effect.
Status load_settings(SettingsTable& table, const InstallConfig& config, const QString& drive_root,
                     Settings& out, QString* failed_step);

// The message that ends a failed start-up.
QString startup_failure_message(const QString& step);

}  // namespace kavo
