/*
 * Runs stage one of start-up and then serves the shared state to the window's areas. The bar book
 * is created only after the stage has filled the state, so what uses the bars needs a successful
 * start first. The database helpers build their paths from the same state and open a new
 * connection at each call, which their callers own. A practice scenario replaces the product's
 * bars until they are loaded again from the working database.
 */
#include "app/main_context.h"

#include "common/basic_number.h"
#include "marketdata/bar_backup.h"
#include "settings/display_settings.h"

#include <cstdio>

namespace kavo {

MainContext::MainContext(const QString& data_root, const InstallConfig& config, Notifier& notifier)
    : drives(data_root), config(config), notifier(notifier), locks(data_root) {}

bool MainContext::start_stage_one(const QDate& today) {
    StartupStageOne stage(drives, config, locks, notifier, today);
    const StartupStageOne::Outcome outcome = stage.run(state);
    if (outcome == StartupStageOne::Outcome::Failed && !stage.detail().isEmpty()) {
        std::fprintf(stderr, "kavo: %s: %s\n", qUtf8Printable(stage.step()), qUtf8Printable(stage.detail()));
    }
    if (outcome != StartupStageOne::Outcome::Started) return false;

    // The book is sized and timed by values that stage.run puts into the state, so it cannot be
    // built in the constructor.
    bars = std::make_unique<BarBook>(state.session_times, state.period_step, runner);
    runner.fresh_run = state.fresh_run;
    bars->bar_capacity = state.bar_capacity;
    bars->period_index = state.period_index;
    // A daylight end that does not read as a number counts as 0 and does not stop the start.
    bars->daylight_end = float(read_number(state.settings.daylight_end).value_or(0));
    return true;
}

Result<SettingsTable> MainContext::settings_table() const {
    const QString file = state.base_folder + QStringLiteral("\\qupon.fan");
    Result<QString> host = drives.host_path(file);
    if (!host) return host.failure();
    Result<db::Database> db = db::Database::open(*host, config.db_key, db::Database::Mode::Existing, file);
    if (!db) return db.failure();
    return SettingsTable(*db);
}

Result<db::Database> MainContext::working_database() const {
    const QString file = state.base_folder + QStringLiteral("\\qupon%1.fan").arg(state.instance_no);
    Result<QString> host = drives.host_path(file);
    if (!host) return host.failure();
    return db::Database::open(*host, config.db_key, db::Database::Mode::Existing, file);
}

CodePage MainContext::code_page() const {
    Result<CodePage> page = CodePage::named(config.code_page);
    // An unknown name falls back here without a message; write_bar_backup asks for the page itself
    // and fails instead.
    return page ? *page : CodePage::big5();
}

void MainContext::report(const Status& done) const {
    if (!done && done.kind() != ErrorKind::Cancelled) notifier.message(done.error());
}

Status MainContext::save_pane_indicators() const {
    Result<SettingsTable> table = settings_table();
    if (!table) return table.failure();
    return table->save(QStringLiteral("pt"), {format_pane_row(state.settings.pane_indicator), {}, {}, {}});
}

Status MainContext::write_bar_backup() const {
    if (!state.settings.bar_backup_on) return {};
    Result<db::Database> working = working_database();
    Result<CodePage> page = CodePage::named(config.code_page);
    Result<QString> file = drives.host_path(state.base_folder + QStringLiteral("\\ksave5%1.dat").arg(state.product_code));
    // The first failure is returned, in the order database, code page, file. The kavo:: is needed,
    // since the member of the same name hides the free function.
    return !working ? Status(working.failure())
           : !page  ? Status(page.failure())
           : !file  ? Status(file.failure())
                    : kavo::write_bar_backup(*working, *file, *page);
}

Status MainContext::restore_product_bars() {
    if (!bars_hold_scenario) return {};
    Result<db::Database> working = working_database();
    if (!working) return working.failure();
    // The book is turned back to the product and cleared of the scenario's trades and view before
    // the bars are loaded.
    bars->product_index = product.product_index;
    bars->build_period_boundaries(product.product_index);
    bars->practice_trades.clear();
    bars->view.shown_bar_count = 0;
    bars->fold_incremental = false;
    // On a failed load bars_hold_scenario stays on, so the next call tries again instead of taking
    // the bars for the product's.
    if (Status loaded = bars->load_bars(*working); !loaded) return loaded;
    runner.fresh_run = true;
    bars_hold_scenario = false;
    return {};
}

}  // namespace kavo
