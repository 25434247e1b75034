// A practice scenario's reply (test712.asp) as a session loads it: the reply in the system code
// page, its cells, the bars of groups of eight, placed into the session's bars as the load places
// them, shown folded to every period as the chart folds them, then traded bar by bar: a market
// buy, preset orders at the bars' extremes, sales and the flatten at the end.

#include "fuzz_support.h"

#include "common/code_page.h"
#include "marketdata/sessions.h"
#include "marketdata/table_cells.h"
#include "practice/practice_orders.h"
#include "practice/practice_session.h"

#include <cmath>
#include <memory>

namespace {

using namespace kavo;

struct QuietWindow : PracticeWindow {
    void redraw_practice() override {}
    void add_order_line(const QString&) override {}
    void panel_changed() override {}
};

struct QuietNotifier : Notifier {
    void message(const QString&, const QString&) override {}
};

// The bars traded after the ones shown first: a few, so that every input is quick to trade.
constexpr int kTradeBars = 12;

struct Books {
    RunnerFlags runner;
    const SessionTimes sessions = standard_session_times();
    const PeriodSteps steps = standard_period_steps();
    BarBook book{sessions, steps, runner};

    // Made once: the tables are large.
    static Books& get() {
        static const std::unique_ptr<Books> books = std::make_unique<Books>();
        return *books;
    }
};

// The bars folded to each period from a fold of their own, as the chart shows them, and back to
// the session's own five minutes.
void show_folded(BarBook& book) {
    for (int period = kLastPeriod; period >= 2; --period) {
        book.period_index = int16_t(period);
        book.fold_incremental = false;
        if (book.build_display_bars()) {
            KAVO_FUZZ_REQUIRE(book.display_bars.count >= 0 && book.display_bars.count <= book.base_bars.count);
        }
        book.build_day_index();
        KAVO_FUZZ_REQUIRE(!book.day_index.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CodePage big5 = CodePage::big5();
    const Result<QString> text = big5.decode(kavo_fuzz::bytes(data, size));
    if (!text) return 0;
    const Result<QStringList> cells = read_table_cells(*text, kScenarioCellCapacity);
    if (!cells) return 0;
    const Result<QList<ScenarioBar>> bars = scenario_bars(*cells);
    if (!bars) return 0;
    const int n = int(bars->size());
    KAVO_FUZZ_REQUIRE(n * 8 <= cells->size());
    BarBook& book = Books::get().book;
    if (n == 0 || n > book.base_bars.capacity()) return 0;

    book.practice_trades.clear();
    for (int i = 1; i <= n; ++i) book.base_bars.row(i).fill(0);
    place_scenario_bars(*bars, book.base_bars);
    const int shown = std::max(1, n - kTradeBars);
    book.base_bars.count = int16_t(shown);
    show_folded(book);

    QuietWindow window;
    QuietNotifier notifier;
    PracticeOrders orders(book, window, notifier);
    orders.rules.end_on = true;
    orders.rules.end_time = 1300;
    orders.rules.fee_points = 2;
    orders.start_session();
    orders.start_trading();
    orders.reset_panel();
    int lots = 1;
    (void)orders.test_buy(lots);
    for (int row = shown + 1; row <= n; ++row) {
        const BarTable::Row& b = book.base_bars.row(row - 1);
        (void)orders.agn_sent(b[kBarHigh], 1);
        (void)orders.agn_sent(-b[kBarLow], 2);
        book.base_bars.count = int16_t(row);
        orders.bar_revealed();
        orders.show_practice_pnl();
        if (row % 3 == 0) {
            lots = 2;
            (void)orders.test_sell(lots);
        }
    }
    (void)orders.test_zero();
    orders.show_practice_pnl();
    const PracticeResult result = practice_result(book.practice_trades, orders.rules.fee_points);
    KAVO_FUZZ_REQUIRE(std::abs(result.position) <= kOpenContractCapacity);
    show_folded(book);
    return 0;
}
