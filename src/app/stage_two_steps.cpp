/*
 * Runs the start's data steps against the shared context and keeps the two opened data bases for
 * the later ones. read_server_bases must have opened the table before read_product or table() is
 * used, and open_working_database must have succeeded before load_bars or working(): these
 * dereference the optionals unchecked.
 */
#include "app/stage_two_steps.h"

#include <cstdio>

namespace kavo {

StageTwoSteps::Bases StageTwoSteps::read_server_bases() {
    Result<SettingsTable> table = context_.settings_table();
    if (!table) {
        std::fprintf(stderr, "kavo: %s\n", qUtf8Printable(table.error()));
        return Bases::Ended;
    }
    // Kept before the rows are read, so table() is usable even when the answer is CloseWindow.
    table_ = *table;
    const std::optional<ServerBases> bases = kavo::read_server_bases(*table_, context_.notifier);
    if (!bases) return Bases::CloseWindow;
    context_.bases = *bases;
    return Bases::Read;
}

bool StageTwoSteps::read_product() {
    Result<InstanceProduct> product = read_instance_product(*table_, context_.state.instance_no);
    if (!product) {
        std::fprintf(stderr, "kavo: %s\n", qUtf8Printable(product.error()));
        return false;
    }
    context_.product = *product;
    context_.state.product_symbol = context_.product.symbol;
    BarBook& bars = *context_.bars;
    bars.product_index = context_.product.product_index;
    bars.build_period_boundaries(context_.product.product_index);
    return true;
}

bool StageTwoSteps::open_working_database() {
    Result<db::Database> working = context_.working_database();
    if (!working) {
        context_.notifier.message(working.error());
        return false;
    }
    working_ = *working;
    return true;
}

bool StageTwoSteps::load_bars(ChartBarsController& bar_buttons) {
    Result<db::Statement> count = working_->prepare(QStringLiteral("SELECT count(*) FROM ts5"));
    // A failed prepare is carried on as a failed step, so one check below reports either.
    Result<bool> counted = count ? count->step() : Result<bool>(count.failure());
    if (!counted) {
        context_.notifier.message(counted.error());
        return false;
    }
    const bool stored = count->integer(0) > 0;
    // Ends the count's read before the table is loaded, or filled by a reload.
    count->reset();
    if (!stored) {
        // The reload's outcome goes to report() alone; this step counts as done whatever it was.
        context_.report(bar_buttons.c_reload_click(context_.product.caption));
        return true;
    }
    if (Status loaded = context_.bars->load_bars(*working_); !loaded) {
        context_.notifier.message(loaded.error());
        return false;
    }
    return true;
}

}  // namespace kavo
