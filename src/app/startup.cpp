/*
 * Fills MainState step by step: the product tables first, then the install folder and its settings
 * data base, the settings themselves, the instance slot and the display defaults. run() drives
 * run_steps(), which returns at the first failure, and then does the cleaning up and the messages
 * in one place. step_ carries the name of the step in effect from one to the other. The order
 * matters: the settings need the folder, and the product file's name needs the slot's instance
 * number.
 */
#include "app/startup.h"

#include "app/instance_slots.h"
#include "common/code_page.h"
#include "common/replace_file.h"
#include "common/text_file.h"
#include "marketdata/connection_code.h"
#include "marketdata/products.h"
#include "strategy/program/periods.h"

#include <QFileInfo>

namespace kavo {

using namespace Qt::Literals::StringLiterals;

namespace {

// Entries of the style table that the chart and the panes read; the others are unused.
void fill_chart_style(std::array<QString, 50>& style) {
    // Clears the whole table first, so every entry not set below is an empty text.
    style.fill(QString());
    style[8] = QStringLiteral("14671839");
    style[9] = QStringLiteral("0新細明體");
    style[28] = QStringLiteral("6250335");
    style[42] = QStringLiteral("16744448");
    style[43] = QStringLiteral("255");
    style[44] = QStringLiteral("32768");
}

QStringList first_product_captions() {
    QStringList captions;
    for (int i = 1; i <= 4; ++i) captions << QString::fromUtf16(product(i).caption);
    return captions;
}

}  // namespace

SlotOfMinute build_slot_of_minute() {
    SlotOfMinute table{};
    for (int hh = 0; hh < 24; ++hh) {
        // The index is the clock time read as a number, not a count of minutes. For 09:07, entry
        // 907 becomes 9 * 12 + 7 / 5 + 1 = 110. Entries such as 960 to 999 are skipped and keep
        // the 0 of the initialiser.
        for (int mm = 0; mm < 60; ++mm) table[hh * 100 + mm] = int16_t(hh * 12 + mm / 5 + 1);
    }
    // Midnight written as 2400 belongs to the day's last slot, the same as 2355 to 2359.
    table[2400] = 288;
    return table;
}

int16_t contract_month(const QDate& today) {
    static constexpr int kThirdWednesday[] = {18, 17, 16, 15, 21, 20, 19};  // by weekday of the 1st, Sunday first
    // Qt counts Monday as 1 to Sunday as 7, so the remainder moves Sunday to 0 and fits the table.
    // A month whose 1st is a Thursday takes entry 4: its Wednesdays are the 7th, 14th and 21st.
    const int weekday = QDate(today.year(), today.month(), 1).dayOfWeek() % 7;  // Sunday = 0
    // The third Wednesday itself still gives the current month; the change comes the day after.
    // December goes on to 1.
    if (today.day() > kThirdWednesday[weekday]) return int16_t(today.month() == 12 ? 1 : today.month() + 1);
    return int16_t(today.month());
}

StartupStageOne::Outcome StartupStageOne::run(MainState& state) {
    // Cleared so that a second run cannot report the step or the cause of an earlier one.
    step_.clear();
    detail_.clear();
    too_many_ = false;
    for (int i = 1; i <= kProductCount; ++i) {
        state.product_symbols[i] = QLatin1String(product(i).symbol);
        state.product_sql_queries[i] = product_sql_query(i);
        state.product_data_pages[i] = product(i).data_page ? QLatin1String(product(i).data_page) : QString();
    }

    const Status done = run_steps(state);
    // run_steps can return with the data base open or the slot decision still held, which would
    // keep other starting copies waiting. Both are let go here on every outcome, so end_decision
    // is also called when the decision has already ended or was never begun.
    settings_db_.reset();
    locks_.end_decision();
    if (done) return Outcome::Started;

    detail_ = done.error();
    if (too_many_) {
        // A copy that does not start must not go on counting as a live one, so its handle is given
        // up before the message is shown.
        locks_.release_handle();
        notifier_.message(QString::fromUtf16(kTooManyCopiesMessage));
        return Outcome::TooManyCopies;
    }
    locks_.release_handle();
    notifier_.message(startup_failure_message(step_));
    return Outcome::Failed;
}

Status StartupStageOne::find_install_folder(MainState& state) {
    QString last_error;
    bool unreadable = false;
    // The first drive whose data base opens wins. One that has the file but fails to open it does
    // not end the search.
    for (const char drive : {'c', 'd', 'e', 'f'}) {
        const QString folder = QStringLiteral("%1:\\mirvap").arg(QLatin1Char(drive));
        const QString file = folder + QStringLiteral("\\qupon.fan");
        Result<QString> host = drives_.host_path(file);
        if (!host || !QFileInfo(*host).isFile()) continue;
        Result<db::Database> db = db::Database::open(*host, config_.db_key, db::Database::Mode::Existing, file);
        if (!db) {
            last_error = db.error();
            // Stays set once any drive had an unreadable file, so a different error on a later
            // drive does not turn the message into "not installed". last_error, in contrast, keeps
            // only the latest.
            unreadable = unreadable || db.kind() == ErrorKind::Unreadable;
            continue;
        }
        settings_db_ = *db;
        state.drive_root = QStringLiteral("%1:\\").arg(QLatin1Char(drive));
        state.base_folder = folder;
        return {};
    }
    // A data base that is there but does not open is not a missing installation.
    notifier_.message(QString::fromUtf16(unreadable ? kUnreadableDataMessage : kNotInstalledMessage));
    // run() shows the step's own message after the one above; this text only reaches detail().
    return fail(last_error.isEmpty() ? QString::fromUtf16(kNotInstalledMessage) : last_error);
}

Status StartupStageOne::take_slot(MainState& state, SettingsTable& table) {
    Result<QList<qint64>> live = locks_.live_handles();
    if (!live) return live.failure();
    Result<SlotDecision> decision = decide_slot(state.settings.slot_rows, *live);
    if (!decision) return decision.failure();
    if (decision->instance_no.isEmpty()) {
        // Tells run() to report too many copies instead of a failed step.
        too_many_ = true;
        return fail(QString::fromUtf16(kTooManyCopiesMessage));
    }
    state.instance_no = decision->instance_no;
    // Row 0 means the decision asks for no row to be written.
    if (decision->row == 0) return {};
    // Writes this copy's handle into the slot's row; a copy starting later compares the rows with
    // the live handles.
    return table.save(QStringLiteral("user%1").arg(decision->row),
                      {QString::number(locks_.handle()), {}, decision->instance_no.toInt(), {}});
}

Status StartupStageOne::run_steps(MainState& state) {
    // Each step's name is set before its work, so an early return leaves the name of the step that
    // failed.
    step_ = QStringLiteral("Step0:start");
    state.quote_market_no = -1;
    state.slot_of_minute = build_slot_of_minute();
    state.contract_month = contract_month(today_);

    step_ = QStringLiteral("step1:diskf.inf");
    if (Status found = find_install_folder(state); !found) return found;
    // What saves that were killed left where the program writes.
    remove_left_replacements(drives_.root());
    for (const QString& folder : {state.drive_root, state.base_folder}) {
        // A folder without a host path is passed over: leftovers are no reason to stop the start.
        if (const Result<QString> host = drives_.host_path(folder)) remove_left_replacements(*host);
    }
    SettingsTable table(*settings_db_);
    Settings& s = state.settings;
    SettingsLoader loader(table, config_, s);
    if (Status done = loader.diskf(state.drive_root); !done) return done;

    step_ = QStringLiteral("Step2:serv.inf");
    if (Status done = loader.serv(); !done) return done;

    step_ = QStringLiteral("Step3:cmdrec.inf");
    if (Status done = loader.cmdrec(); !done) return done;
    for (QStringList& items : state.default_product_items) items = {u"TX"_s, u"TE"_s, u"TF"_s, u"MTX"_s};

    step_ = QStringLiteral("Step4:defprg.inf");
    if (Status done = loader.defprg(); !done) return done;
    // Hosts count from 1 and the arrays from 0. Each host has its own code variant, and one code
    // that does not decode ends the start.
    for (int host = 1; host <= 4; ++host) {
        Result<QString> address = decode_connection_code(connection_code_variant(host), s.connection_codes[host - 1]);
        if (!address) return address.failure();
        state.host_addresses[host - 1] = *address;
    }

    step_ = QStringLiteral("Step5:defonl.inf");
    if (Status done = loader.defonl(); !done) return done;
    // Deciding the slot is serialised with every other starting copy from here to the write.
    if (Status done = locks_.begin_decision(); !done) return done;
    // Claimed inside the decision, because take_slot writes this handle into the slot's row before
    // the decision ends.
    if (Result<qint64> handle = locks_.claim_handle(); !handle) return handle.failure();

    step_ = QStringLiteral("Step6:url_password");
    if (Status done = loader.password(); !done) return done;
    step_ = QStringLiteral("Step9:url_sms_id");
    if (Status done = loader.sms_id(); !done) return done;
    step_ = QStringLiteral("Step10:url_sms_pwd");
    if (Status done = loader.sms_pwd(); !done) return done;

    step_ = QStringLiteral("Step11:url_user");
    state.fixed_source_items = {u"無"_s,        u"康和全都賺"_s,  u"元大yeswin"_s,      u"兆豐旺得福II"_s,
                                u"日盛HTS"_s,   u"元富股市大亨"_s, u"群益API"_s,         u"寶來財富888"_s,
                                u"凱基Office Quote"_s, u"永豐e-leader"_s, u"主機1"_s, u"主機2"_s, u"主機3"_s};
    if (Status done = loader.user(); !done) return done;
    state.fixed_source_text = s.fixed_source;
    // Has to follow the loading, since it decides on state.settings.slot_rows, and has to come
    // before anything that uses instance_no.
    if (Status done = take_slot(state, table); !done) return done;
    // Ended as soon as the row is written, so other starting copies need not wait for the
    // remaining steps.
    locks_.end_decision();

    step_ = QStringLiteral("Step12:prodx.inf");
    Result<QString> prod_file = drives_.host_path(state.base_folder + QStringLiteral("\\prod%1.inf").arg(state.instance_no));
    if (!prod_file) return prod_file.failure();
    // Only a missing file is written, with the default product; an existing one is left as it is.
    if (!QFileInfo::exists(*prod_file)) {
        Result<CodePage> page = CodePage::named(config_.code_page);
        if (!page) return page.failure();
        if (Status done = write_values(*prod_file, {FileValue::text_value(u"TX"_s), FileValue::text_value(u"TX 台指期"_s)}, *page);
            !done) {
            return done;
        }
    }

    step_ = QStringLiteral("Step13 intable");
    fill_chart_style(state.chart_style);
    state.period_step = standard_period_steps();
    state.session_times = standard_session_times();

    step_ = QStringLiteral("Step15");  // the author code table is a constant of the program

    step_ = QStringLiteral("Step16");
    state.bar_capacity = 16000;
    state.view.bar_unit = 112;
    state.view.bar_scale = 1.25f;
    state.view.body_ratio = 0.75f;
    // The product of the three values above, 112 * 1.25 * 0.75 = 105; change it together with
    // them.
    state.view.body_width = float(112 * 1.25 * 0.75);
    state.view.right_margin = 4;
    // The five-minute bars, as stored.
    state.period_index = kMinutePeriods.front().file_number - kPeriodFileNumberBase;
    state.period_label = QString::fromUtf16(kMinutePeriods.front().long_text);
    // Panes count from 0, so -1 stands for none of them.
    state.chooser_pane = -1;
    state.param_pane = -1;
    state.pane_count = 3;
    state.chart_background_black = true;
    state.view.crosshair_labels_visible = false;
    state.view.crosshair_x = -80;
    state.view.crosshair_y = {-80, -80};
    state.view.marker_x = {-80, -80};
    state.view.marker_y = {-80, -180};
    state.seed_slot_bars = true;
    state.skip_import_capture = true;
    state.fresh_run = true;
    state.quote_source_failed = 0;
    state.product_combo_shown = false;
    state.product_items = first_product_captions();
    state.product_text = state.product_items.first();
    state.product_symbol = u"TX"_s;

    step_ = QStringLiteral("Step17:pt.inf");
    if (Status done = loader.pt(); !done) return done;

    step_ = QString::fromUtf16(u"Step18:技術指標初始");
    for (int p = 0; p < kPaneCount; ++p) {
        // An indicator without an entry gives null, and the pane's label stays as it was.
        if (const PaneIndicator* info = pane_indicator_info(s.pane_indicator[p])) {
            state.pane_labels[p] = QString::fromUtf16(info->label);
        }
    }
    if (Status done = loader.pane_params(); !done) return done;

    step_ = QStringLiteral("Step19:ma3n.inf");
    if (Status done = loader.ma3n(); !done) return done;

    step_ = QStringLiteral("Step20:no_online");
    state.online_window_start = u"060000"_s;
    state.online_window_end = u"140000"_s;
    // The last loader call is above, so the data base need not stay open; the reset in run()
    // serves the early returns.
    settings_db_.reset();
    state.online_lamp_black = true;
    state.report_row_height = 300;
    return {};
}

}  // namespace kavo
