#pragma once
// The rows behind the system settings panel's own boxes (everything but the source options, the
// custom DDE boxes and the default programs). Each handler saves its row at once and updates the
// settings in memory, so that the rules hold without widgets.

#include "platform/settings_table.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace kavo {

enum class SystemSwitch { CommandLog, OnlineAtStart, Debug, BarBackup, CounterSave };
inline constexpr int kSystemSwitchCount = 5;

// The boxes saved on leaving them. The four checked ones are refused unless they read as numbers.
enum class SystemText { SmsPassword, StallSeconds, SmsLimit, OrdersPerBar, Mobile, DaylightEnd, Host1, Host2, Host3, Host4 };

struct SystemSwitchInfo {
    const char* key;
    const char16_t* caption;
    const char* object_name;
};
const SystemSwitchInfo& system_switch(SystemSwitch which);

inline constexpr std::array<const char16_t*, kAlarmCount> kAlarmCaptions = {
    u"券商主機登入狀態", u"交易失敗", u"交易停滯          秒", u"操作訊號警訊", u"程式計算失敗", u"未平倉讀取失敗", u"系統中止"};

// The texts of the seven alarm boxes as stored: one digit a box, alarm 1 first.
QString alarm_digits(const std::array<bool, kAlarmCount>& ticked);

class SystemOptions {
public:
    using TableSource = std::function<Result<SettingsTable>()>;
    // `host_addresses` receives the decoded address of an edited connection code.
    SystemOptions(Settings& settings, std::array<QString, 4>& host_addresses, TableSource table);

    // While start-up puts stored values into the boxes the switch and alarm handlers write nothing.
    bool loading = false;

    // A yes/no box: a missing row is added as "N" and the switch stays off, whatever the box shows.
    Status switch_clicked(SystemSwitch which, bool ticked);
    // Any alarm box: memory always follows; row errstr only when it exists.
    Status alarm_clicked(const std::array<bool, kAlarmCount>& ticked);
    // Leaving a box. A refused text returns its message and changes nothing; memory follows an
    // update only when its row exists.
    Result<std::optional<QString>> text_left(SystemText which, const QString& text);
    // The fixed-source combo: row fixd, when it exists, and memory with it.
    Status fixed_source_clicked(const QString& text);
    // The lock box: port of row password when it exists; the lock itself acts from the next start.
    Status lock_clicked(bool ticked);

private:
    // Writes url of an existing row; false when the row is missing.
    Result<bool> update(const QString& key, const QString& value);

    Settings& settings_;
    std::array<QString, 4>& host_addresses_;
    TableSource table_;
};

}  // namespace kavo
