#pragma once
// The back-tester's two bar tables, filled from the five-minute history of a product in
// qupon.fan: the test range and the warm-up before it, in the program's period and in five
// minutes.

#include "common/result.h"
#include "marketdata/bar_table.h"
#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace kavo {

inline constexpr int kBacktestCapacity = kBacktestBarCapacity;
inline constexpr int kBacktestWarmupBars = 200;
inline constexpr int kPeriodStartRows = 30;
inline constexpr int kBacktestFiveMinutes = 2;

// Columns 0 (date) to 7 (volume) of BarTable are filled. Allocated once with the back-test
// window; each load replaces contents and counts. Bars at 1 to the count, oldest first; index 0
// is never used, rows above the count are leftovers.
struct BacktestBars {
    BarTable bars{kBacktestCapacity};       // the program's period
    BarTable base_bars{kBacktestCapacity};  // the five-minute bars read, the same span of time
    // Set by a load of five-minute bars, where both tables hold the same rows: the base rows are
    // read from `bars`, so that a run reading both touches one table in the cache, not two.
    bool base_is_bars = false;
    const BarTable& base() const { return base_is_bars ? bars : base_bars; }
};

struct BacktestLoadInput {
    QString product;  // "TX", "TE", "TF" or "MTX"
    int period = kBacktestFiveMinutes;  // 2 = five minutes, 3 to 11 folded
    // By period 3 to 11: the "hhmm" times of the five-minute bars that open a bar of the period,
    // ended by "0000" or by the 30th entry.
    std::array<QStringList, 12> period_starts;
    QString first_date;  // the two dates, already in order
    QString last_date;
    int capacity = kBacktestCapacity;
};

struct BacktestLoadReport {
    // The five-minute table (or, five-minute programs, both) filled every slot before the
    // history or the warm-up ended: part of the range or warm-up may be missing.
    bool base_full = false;
};

// Reads <product>5 of `settings` newest first up to the last date, until 200 bars (of the
// program's period) before the first date are in. No row on or before the last date gives
// counts 0. A product outside TX, TE, TF, MTX, a period that is neither 2 nor 3 to 11, dates or a
// capacity that do not read fail with ErrorKind::InvalidArgument and leave the tables as they
// were; a data-base failure or a row that does not read passes on its failure, with both counts 0.
Result<BacktestLoadReport> load_backtest_bars(db::Database& settings, const BacktestLoadInput& input,
                                              BacktestBars& out);

}  // namespace kavo
