#pragma once
// Stage two's steps that need no widget, in the order the window takes them with the areas' own
// steps between. Each tells its failure as start-up always has: on stderr what only a damaged
// installation shows, in a message what the user can act on.

#include "app/main_context.h"
#include "marketdata/chart_bars.h"
#include "platform/database.h"
#include "settings/settings.h"

#include <optional>

namespace kavo {

class StageTwoSteps {
public:
    explicit StageTwoSteps(MainContext& context) : context_(context) {}

    enum class Bases { Read, Ended, CloseWindow };
    // qupon.fan and its rows site1 and site2. Without the file stage two ends and the window
    // keeps what it has; without a row the message shows and the window is to close.
    Bases read_server_bases();
    // Row prod<N> as this copy's product, and the boundaries of its session's periods.
    bool read_product();
    // qupon<N>.fan, which the bar buttons, online mode and the bars read.
    bool open_working_database();
    // The bars stored in ts5 into the book; with none stored yet the product's bars are
    // downloaded and stored, as a reload does.
    bool load_bars(ChartBarsController& bar_buttons);

    SettingsTable& table() { return *table_; }
    db::Database& working() { return *working_; }

private:
    MainContext& context_;
    std::optional<SettingsTable> table_;
    std::optional<db::Database> working_;
};

}  // namespace kavo
