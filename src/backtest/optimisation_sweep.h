#pragma once
// The optimisation sweep: a back-test for every combination of the optimisation list's levels,
// and the 75 figures of each as one row of table optm. The combinations run on a pool of
// workers, each with its own engine and trade list; the calling thread writes the rows in
// combination order, so table optm holds what a sweep on one thread would write.

#include "backtest/backtest_run.h"
#include "backtest/optimisation_levels.h"
#include "backtest/optimisation_list.h"
#include "backtest/performance_stats.h"
#include "common/code_page.h"
#include "common/result.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kavo {

struct SweepRequest {
    std::vector<OptimisationRow> rows;  // the list's rows in use
    BacktestRequest backtest;           // the program, product and dates; the sweep sets the mode and load
    StatsSettings settings;             // T_m1, T_m2, T_spt
    // The texts of every row: prg (T_prg), prod (the product name, blank included), m1 (T_spt)
    // and period (T_dte1 " ~ " T_dte2), as they stand when the sweep starts.
    QString program_text;
    QString product_name;
    QString cost_text;
    QString period_text;
    int workers = 0;  // 0: one per core the program was given
};

// What the window is told, on the thread that runs the sweep. The first combination runs on that
// thread too, with the host's progress, events and stop; the others run on workers, whose
// messages reach the host with their combination's row, in combination order.
class SweepHost : public BacktestHost {
public:
    // A combination's row is in table optm: the report and status line to show.
    virtual void combination_written(const Combination& combination, const PerformanceStats& stats) {
        (void)combination;
        (void)stats;
    }
};

enum class SweepEnd {
    Finished,           // the levels ran out (or level 1 could not be entered: nothing ran)
    Stopped,            // the user stopped it; the rows of the combinations before stay
    Failed,             // a run fault of the loops, the rows before it stay; or of table optm, the last sweep's stay
    CombinationFailed,  // a combination's run did not end well: no row for it, the rows before stay
};

// What a commit of the sweep's writes made lasting.
enum class SweepCommit {
    Staged,    // the sweep's own table for its rows, empty
    Rows,      // a batch of rows in that table
    Replaced,  // optm's rows are the sweep's
};

struct SweepOutcome {
    SweepEnd end = SweepEnd::Finished;
    Error failure;
    int rows_written = 0;  // combinations whose rows went to optm, repeats included
    // What optimisation_values keeps: the values of the last combination the sweep reached;
    // nothing when none was.
    std::optional<OptimisationValues> values;
    // The last row's figures, as the report shows them after the sweep.
    std::optional<PerformanceStats> last_stats;
    Combination failed;      // CombinationFailed: which one
    BacktestOutcome run;     // CombinationFailed: how its run ended
    bool ok() const { return end == SweepEnd::Finished || end == SweepEnd::Stopped; }
};

class OptimisationSweep {
public:
    // `drives` outlives the sweep; `base_folder` is the install folder, "c:\mirvap".
    OptimisationSweep(const DriveMapper& drives, CodePage code_page, QString base_folder);

    // Runs the sweep; when it ends, stopped or failed included, its rows take the place of those
    // of table optm of `working` at once. A killed sweep, or one whose rows could not be written,
    // leaves the last sweep's rows. `history` (qupon.fan) is read on the calling thread for the
    // first combination's bars; the others reuse them. Table perform is left with the trades of
    // the combination whose row came last. The first combination runs on `first_engine` when one
    // is given (the window's, which then keeps its bars and stores), on an engine of the sweep's
    // own otherwise.
    SweepOutcome run(SweepHost& host, const SweepRequest& request, db::Database* history, db::Database& working,
                     BacktestEngine* first_engine = nullptr);

    // What the runtimes of the sweep's own engines read for the fundamentals built-ins. The
    // workers share it, so it answers several threads at once (the installed one opens its data
    // bases per thread). A given first engine keeps its own.
    const ReferenceData* reference_data = nullptr;

    // Called on the sweep's thread after each commit; tests end the process there as a kill would.
    std::function<void(SweepCommit)> committed;

private:
    class Pool;
    const DriveMapper& drives_;
    CodePage code_page_;
    QString base_folder_;
};

}  // namespace kavo
