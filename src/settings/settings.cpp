/*
 * Fills Settings from the settings table, one step after another, adding most missing rows with
 * their defaults. load_settings runs the steps and stops at the first failure, so values read by
 * earlier steps stay in the output. Steps write straight into the shared Settings object, and
 * pane_params depends on the indicators that pt has put there.
 */
#include "settings/settings.h"

#include "common/basic_number.h"
#include "platform/install_config.h"
#include "settings/display_settings.h"

#include <cmath>

namespace kavo {

namespace {

QString bad_value(const QString& key, const QString& value) {
    return QStringLiteral("設定值錯誤：%1 = \"%2\"").arg(key, value);
}

// port is set to 0 only on request; otherwise it is left unset, which is distinct from 0.
SettingWrite text_default(const QString& value, bool with_port) {
    SettingWrite write{value, {}, {}, {}};
    if (with_port) write.port = 0;
    return write;
}

}  // namespace

// ---- SettingsLoader --------------------------------------------------------------------------

Result<bool> SettingsLoader::read_switch(const QString& key) {
    Result<SettingRow> row = table_.read_or_add(key, text_default(QStringLiteral("N"), false));
    if (!row) return row.failure();
    // Only an exact "Y" switches on; "y" or other text counts as off and is not an error.
    return row->url == QLatin1String("Y");
}

Result<QString> SettingsLoader::read_text(const QString& key, const QString& fallback, bool with_port) {
    Result<SettingRow> row = table_.read_or_add(key, text_default(fallback, with_port));
    if (!row) return row.failure();
    return row->url;
}

// Unlike the other steps this one only writes: the drive root comes from the caller and replaces
// what the row held.
Status SettingsLoader::diskf(const QString& drive_root) {
    out_.drive_root = drive_root;
    return table_.save(QStringLiteral("diskf"), text_default(drive_root, false));
}

Status SettingsLoader::serv() {
    Result<QString> text = read_text(QStringLiteral("serv"), QStringLiteral("4"), false);
    if (!text) return text.failure();
    const std::optional<double> n = read_number(*text);
    // The range is checked before the cast to int, and a fraction such as 2.5 is refused rather
    // than cut to 2.
    if (!n || *n != std::floor(*n) || *n < 0 || *n >= kQuoteSourceCount) {
        return fail(bad_value(QStringLiteral("serv"), *text));
    }
    out_.quote_source = int(*n);

    const char* dde_keys[] = {"dde1", "dde2", "dde3", "dde4"};
    for (int i = 0; i < 4; ++i) {
        // These rows are optional: a missing one is neither added nor an error, and its field
        // stays as it was. dde1 is the topic; dde2 to dde4 fill items 0 to 2.
        Result<std::optional<SettingRow>> row = table_.read(QLatin1String(dde_keys[i]));
        if (!row) return row.failure();
        if (!row->has_value()) continue;
        (i == 0 ? out_.dde_topic : out_.dde_items[i - 1]) = (*row)->url;
    }
    return {};
}

Status SettingsLoader::cmdrec() {
    Result<bool> on = read_switch(QStringLiteral("cmdrec"));
    if (!on) return on.failure();
    out_.command_log_on = *on;
    return {};
}

Status SettingsLoader::defprg() {
    Result<bool> on = read_switch(QStringLiteral("defprg1"));
    if (!on) return on.failure();
    out_.default_program_on = *on;
    for (int i = 0; i < 3; ++i) {
        // Products and files alternate in the keys: i = 0 reads defprg2 and defprg3, i = 2 reads
        // defprg6 and defprg7.
        Result<QString> product = read_text(QStringLiteral("defprg%1").arg(2 + 2 * i), QStringLiteral("TX"), false);
        if (!product) return product.failure();
        out_.default_program_products[i] = *product;
        // Only the first program has a default file; the other two rows are added empty.
        const QString file_default = i == 0 ? QStringLiteral("1001.rda") : QString();
        Result<QString> file = read_text(QStringLiteral("defprg%1").arg(3 + 2 * i), file_default, false);
        if (!file) return file.failure();
        out_.default_program_files[i] = *file;
    }
    for (int i = 0; i < 4; ++i) {
        // Row ip1 goes to entry 0 and ip4 to entry 3, each with the installation's default for the
        // same entry.
        Result<QString> code =
            read_text(QStringLiteral("ip%1").arg(i + 1), config_.default_connection_codes[i], false);
        if (!code) return code.failure();
        out_.connection_codes[i] = *code;
    }
    Result<QString> day = read_text(QStringLiteral("day"), QStringLiteral("1071103"), false);
    if (!day) return day.failure();
    out_.daylight_end = *day;
    return {};
}

Status SettingsLoader::defonl() {
    struct Switch {
        const char* key;
        bool Settings::*flag;
    };
    // Pairs each key with the member it sets, so another switch needs one more line here and a
    // flag in Settings.
    const Switch switches[] = {{"defonl", &Settings::online_at_start_on},
                               {"debug", &Settings::debug_on},
                               {"ksave", &Settings::bar_backup_on},
                               {"kcntsave", &Settings::counter_save_on}};
    for (const Switch& s : switches) {
        Result<bool> on = read_switch(QLatin1String(s.key));
        if (!on) return on.failure();
        out_.*s.flag = *on;
    }
    return {};
}

Status SettingsLoader::password() {
    // This row uses its columns differently: url holds the hint, password the hash and port the
    // lock flag. A newly added row gets port 0, so the lock starts off.
    Result<SettingRow> row = table_.read_or_add(
        QStringLiteral("password"),
        SettingWrite{config_.default_password_hint, config_.default_password_hash, 0, {}});
    if (!row) return row.failure();
    out_.password_hint = row->url;
    out_.startup_password = row->password;
    // Only 1 locks; an empty port or another number leaves the lock off.
    out_.password_lock_on = row->port == 1;
    return {};
}

Status SettingsLoader::sms_id() {
    Result<QString> account = read_text(QStringLiteral("sms_id"), config_.default_sms_account, true);
    if (!account) return account.failure();
    out_.sms_account = *account;
    return {};
}

Status SettingsLoader::sms_pwd() {
    Result<QString> secret = read_text(QStringLiteral("sms_pwd"), config_.default_sms_password, true);
    if (!secret) return secret.failure();
    out_.sms_password = *secret;
    return {};
}

Status SettingsLoader::user() {
    Result<QList<QPair<QString, SettingRow>>> rows = table_.read_from(QStringLiteral("user"));
    if (!rows) return rows.failure();
    // Cleared first, so a slot whose row is missing ends up empty instead of keeping an earlier
    // value.
    out_.slot_rows = {};
    std::array<bool, 4> seen{};
    for (const auto& [key, row] : *rows) {
        // Rows with another prefix are skipped, while a "user" key without a digit 0 to 3 in fifth
        // place stops the step.
        if (!key.startsWith(QLatin1String("user"))) continue;
        const QChar k = key.size() > 4 ? key[4] : QChar();
        if (k < u'0' || k > u'3') return fail(bad_value(key, row.url));
        const int entry = k.unicode() - u'0';
        if (seen[entry]) continue;  // the first row of a key counts
        seen[entry] = true;
        // A NULL port becomes an empty text, which keeps it apart from a stored 0.
        out_.slot_rows[entry] = {row.url, row.port ? QString::number(*row.port) : QString()};
    }

    Result<QString> alarms = read_text(QStringLiteral("errstr"), QStringLiteral("0000000"), true);
    if (!alarms) return alarms.failure();
    // A longer text is accepted: the flags use its first seven characters, and alarm_string keeps
    // all of it.
    if (alarms->size() < kAlarmCount) return fail(bad_value(QStringLiteral("errstr"), *alarms));
    for (int i = 1; i <= kAlarmCount; ++i) {
        const QChar c = alarms->at(i - 1);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return fail(bad_value(QStringLiteral("errstr"), *alarms));
        // Flags count from 1 while the text counts from 0, so "0100000" sets entry 2 and entry 0
        // is not touched.
        out_.alarm_flags[i] = int16_t(c.unicode() - '0');
    }
    out_.alarm_string = *alarms;

    struct Text {
        const char* key;
        QString fallback;
        QString Settings::*value;
    };
    // These values stay as text and are not checked here, so code that needs numbers has to
    // convert them itself.
    const Text texts[] = {{"stpsec", QStringLiteral("120"), &Settings::stall_seconds},
                          {"errtms", QStringLiteral("5"), &Settings::sms_limit},
                          {"kords", QStringLiteral("2"), &Settings::orders_per_bar},
                          {"mobil", config_.default_mobile, &Settings::alarm_mobile},
                          {"fixd", QStringLiteral("無"), &Settings::fixed_source}};
    for (const Text& t : texts) {
        Result<QString> value = read_text(QLatin1String(t.key), t.fallback, true);
        if (!value) return value.failure();
        out_.*t.value = *value;
    }
    return {};
}

Status SettingsLoader::pt() {
    Result<QString> row = read_text(QStringLiteral("pt"), QLatin1String(kDefaultPaneRow), false);
    if (!row) return row.failure();
    // Parsed into a temporary first, so a malformed row leaves pane_indicator unchanged.
    const auto codes = parse_pane_row(*row);
    if (!codes) return fail(bad_value(QStringLiteral("pt"), *row));
    out_.pane_indicator = *codes;
    return {};
}

// Must run after pt, because the indicator of each pane decides which row is read and how many
// numbers it holds.
Status SettingsLoader::pane_params() {
    for (int p = 0; p < kPaneCount; ++p) {
        const PaneIndicator* info = pane_indicator_info(out_.pane_indicator[p]);
        if (!info || !info->stem) continue;
        // The key has to match param_row_key, through which the parameter panel reads and saves
        // the same row.
        const QString key = QLatin1String(info->stem) + QString::number(p);
        Result<QString> row = read_text(key, QLatin1String(info->default_row), false);
        if (!row) return row.failure();
        const auto values = parse_param_row(*row, info->parameter_count);
        // A malformed row fails the start here, whereas load_pane_params falls back to the
        // default.
        if (!values) return fail(bad_value(key, *row));
        // Parameters of one pane lie kPaneCount entries apart: pane 2 has its second parameter in
        // entry 2 + 3 = 5.
        for (int k = 0; k < info->parameter_count; ++k) out_.pane_params[p + 3 * k] = (*values)[k];
    }
    return {};
}

Status SettingsLoader::ma3n() {
    Result<QString> row = read_text(QStringLiteral("ma3n"), QLatin1String(kDefaultMaRow), false);
    if (!row) return row.failure();
    // Six averages of five characters and the switch make 31. In the default, the first group
    // "10010" is shown, not ema, period 10.
    const auto ma = parse_ma_row(*row);
    if (!ma) return fail(bad_value(QStringLiteral("ma3n"), *row));
    out_.ma_settings = *ma;
    return {};
}

// ---- load_settings ---------------------------------------------------------------------------

Status load_settings(SettingsTable& table, const InstallConfig& config, const QString& drive_root,
                     Settings& out, QString* failed_step) {
    SettingsLoader loader(table, config, out);
    struct Step {
        const char16_t* name;
        Status (SettingsLoader::*run)();
    };
    // The order matters: pt has to come before pane_params. The names are shown to the user when a
    // start fails, so they serve as error codes.
    const Step steps[] = {
        {u"Step2:serv.inf", &SettingsLoader::serv},       {u"Step3:cmdrec.inf", &SettingsLoader::cmdrec},
        {u"Step4:defprg.inf", &SettingsLoader::defprg},   {u"Step5:defonl.inf", &SettingsLoader::defonl},
        {u"Step6:url_password", &SettingsLoader::password}, {u"Step9:url_sms_id", &SettingsLoader::sms_id},
        {u"Step10:url_sms_pwd", &SettingsLoader::sms_pwd}, {u"Step11:url_user", &SettingsLoader::user},
        {u"Step17:pt.inf", &SettingsLoader::pt},          {u"Step18:技術指標初始", &SettingsLoader::pane_params},
        {u"Step19:ma3n.inf", &SettingsLoader::ma3n},
    };
    if (failed_step) *failed_step = QStringLiteral("step1:diskf.inf");
    // Run outside the table because it takes an argument, which the step signature does not allow.
    if (Status done = loader.diskf(drive_root); !done) return done;
    for (const Step& step : steps) {
        // Set before the step runs, so on failure it names the step that failed; after success it
        // still holds the last name.
        if (failed_step) *failed_step = QString::fromUtf16(step.name);
        if (Status done = (loader.*step.run)(); !done) return done;
    }
    return {};
}

// The step name is appended as it stands, so a bad pane row ends the message with "Step17:pt.inf".
QString startup_failure_message(const QString& step) {
    return QStringLiteral("系統初始啟動失敗，錯誤代號:") + step;
}

}  // namespace kavo
