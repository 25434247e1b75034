/*
 * Applies each edit in the settings panel to its table row and to the settings in memory. Every
 * handler that touches the table opens it anew through table_, so a table that cannot be opened
 * shows up as that handler's failure. Most handlers write the row first and copy the value into
 * settings_ only after the save went through; the alarm handler works the other way round. Some
 * rows are written only if they exist, through update, while others are saved directly and so get
 * added.
 */
#include "settings/system_options.h"

#include "common/basic_number.h"
#include "marketdata/connection_code.h"

namespace kavo {

namespace {

// Indexed by the number of the SystemSwitch value, so the order here must stay that of the enum.
constexpr SystemSwitchInfo kSwitches[kSystemSwitchCount] = {
    {"cmdrec", u"啟動命令檔輸出記錄", "Chk_cmdrec"},   {"defonl", u"自動進入即時狀態", "Chk_online"},
    {"debug", u"儲存Debug函數資料", "Chk_debug"},      {"ksave", u"自動存取K線備份檔", "Chk_k_save"},
    {"kcntsave", u"自動存取單K計數器", "Chk_kcnt_save"},
};

// The nullptr is reached only by a value outside the enum. switch_clicked uses the result without
// a test, so a new switch needs a case here as well as an entry in kSwitches.
bool Settings::*switch_flag(SystemSwitch which) {
    switch (which) {
    case SystemSwitch::CommandLog: return &Settings::command_log_on;
    case SystemSwitch::OnlineAtStart: return &Settings::online_at_start_on;
    case SystemSwitch::Debug: return &Settings::debug_on;
    case SystemSwitch::BarBackup: return &Settings::bar_backup_on;
    case SystemSwitch::CounterSave: return &Settings::counter_save_on;
    }
    return nullptr;
}

struct NumericBox {
    const char* key;
    QString Settings::*value;
    const char16_t* message;
};

// An empty result means that the text is not checked as a number; text_left then goes on to its
// other kinds of box.
std::optional<NumericBox> numeric_box(SystemText which) {
    switch (which) {
    case SystemText::StallSeconds: return NumericBox{"stpsec", &Settings::stall_seconds, u"停滯秒數必須為數字!!"};
    case SystemText::SmsLimit: return NumericBox{"errtms", &Settings::sms_limit, u"通知次數必須為數字!!"};
    case SystemText::OrdersPerBar: return NumericBox{"kords", &Settings::orders_per_bar, u"下單次數必須為數字!!"};
    case SystemText::Mobile: return NumericBox{"mobil", &Settings::alarm_mobile, u"手機號碼必須為數字!!"};
    default: return std::nullopt;
    }
}

// Counts from 1, as the row names ip1 to ip4 do; 0 stands for a box that is no host.
int host_of(SystemText which) {
    switch (which) {
    case SystemText::Host1: return 1;
    case SystemText::Host2: return 2;
    case SystemText::Host3: return 3;
    case SystemText::Host4: return 4;
    default: return 0;
    }
}

}  // namespace

const SystemSwitchInfo& system_switch(SystemSwitch which) { return kSwitches[int(which)]; }

// Ticks on alarms 1 and 3 alone give "1010000".
QString alarm_digits(const std::array<bool, kAlarmCount>& ticked) {
    QString digits;
    for (bool on : ticked) digits += on ? u'1' : u'0';
    return digits;
}

SystemOptions::SystemOptions(Settings& settings, std::array<QString, 4>& host_addresses, TableSource table)
    : settings_(settings), host_addresses_(host_addresses), table_(std::move(table)) {}

// Reads before saving because save would add a missing row. The false result lets callers tell "no
// such row" from a failure and leave memory alone.
Result<bool> SystemOptions::update(const QString& key, const QString& value) {
    Result<SettingsTable> table = table_();
    if (!table) return table.failure();
    Result<std::optional<SettingRow>> row = table->read(key);
    if (!row) return row.failure();
    if (!row->has_value()) return false;
    if (Status saved = table->save(key, {value, {}, {}, {}}); !saved) return saved.failure();
    return true;
}

Status SystemOptions::switch_clicked(SystemSwitch which, bool ticked) {
    // Start-up guards the other four boxes only.
    if (loading && which != SystemSwitch::CommandLog) return {};
    Result<SettingsTable> table = table_();
    if (!table) return table.failure();
    const QString key = QLatin1String(system_switch(which).key);
    Result<std::optional<SettingRow>> row = table->read(key);
    if (!row) return row.failure();
    // A ticked box without a row gives false here, so "N" is stored and the flag in memory is
    // cleared too.
    const bool on = row->has_value() && ticked;
    if (Status saved = table->save(key, {on ? QStringLiteral("Y") : QStringLiteral("N"), {}, {}, {}}); !saved) {
        return saved;
    }
    // Comes after the save, so that a failed write leaves the old flag in force.
    settings_.*switch_flag(which) = on;
    return {};
}

Status SystemOptions::alarm_clicked(const std::array<bool, kAlarmCount>& ticked) {
    if (loading) return {};
    // alarm_flags counts from 1: the first box goes to alarm_flags[1], and element 0 is not
    // touched.
    for (size_t k = 0; k < ticked.size(); ++k) settings_.alarm_flags[k + 1] = ticked[k] ? 1 : 0;
    settings_.alarm_string = alarm_digits(ticked);
    Result<bool> written = update(QStringLiteral("errstr"), settings_.alarm_string);
    // A missing row counts as success; only a failure of the table is passed on, and memory has
    // already changed by then.
    return written ? Status() : Status(written.failure());
}

// Has three outcomes: a failure means the table did not work, a text is the refusal to show, and
// an empty optional means accepted, even when a missing row left nothing to write.
Result<std::optional<QString>> SystemOptions::text_left(SystemText which, const QString& text) {
    if (const std::optional<NumericBox> box = numeric_box(which)) {
        // The number is only tested, not used: the row and the settings get the text as typed.
        if (!read_number(text)) return std::optional<QString>(QString::fromUtf16(box->message));
        Result<bool> written = update(QLatin1String(box->key), text);
        if (!written) return written.failure();
        if (*written) settings_.*box->value = text;
        return std::optional<QString>();
    }
    if (which == SystemText::SmsPassword) {
        Result<bool> written = update(QStringLiteral("sms_pwd"), text);
        if (!written) return written.failure();
        if (*written) settings_.sms_password = text;
        return std::optional<QString>();
    }
    // The boxes from here on are saved without looking for the row first, so memory follows every
    // successful save.
    Result<SettingsTable> table = table_();
    if (!table) return table.failure();
    if (which == SystemText::DaylightEnd) {
        if (Status saved = table->save(QStringLiteral("day"), {text, {}, {}, {}}); !saved) return saved.failure();
        settings_.daylight_end = text;
        return std::optional<QString>();
    }
    // Only the host boxes get this far, so host is 1 to 4. Host3 gives row ip3 and index 2 in both
    // arrays.
    const int host = host_of(which);
    // A code that does not decode would end the next start, which decodes every stored code.
    Result<QString> address = decode_connection_code(connection_code_variant(host), text);
    if (!address) return std::optional<QString>(QStringLiteral("連接碼必須為12位數字!!"));
    // The row holds the code, not the address. Code and decoded address change in memory together,
    // and only after the save.
    if (Status saved = table->save(QStringLiteral("ip%1").arg(host), {text, {}, {}, {}}); !saved) return saved.failure();
    settings_.connection_codes[size_t(host - 1)] = text;
    host_addresses_[size_t(host - 1)] = *address;
    return std::optional<QString>();
}

Status SystemOptions::fixed_source_clicked(const QString& text) {
    Result<bool> written = update(QStringLiteral("fixd"), text);
    if (!written) return written.failure();
    if (*written) settings_.fixed_source = text;
    return {};
}

// Without a password row there is nothing to lock, and the click succeeds without writing.
Status SystemOptions::lock_clicked(bool ticked) {
    Result<SettingsTable> table = table_();
    if (!table) return table.failure();
    Result<std::optional<SettingRow>> row = table->read(QStringLiteral("password"));
    if (!row) return row.failure();
    if (!row->has_value()) return {};
    // url is the hint: written back as it is, so that only port changes.
    return table->save(QStringLiteral("password"), {(*row)->url, {}, ticked ? 1 : 0, {}});
}

}  // namespace kavo
