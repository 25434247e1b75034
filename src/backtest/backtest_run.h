#pragma once
// The back-test window's engine: a strategy program replayed over the back-test bars, trading on
// paper (the back-test) or marking its signals (the evaluation), with rows for table perform.
// It is the chart runner's compiled pass, statement set and control flow on the back-test's own
// stores; only the differences of a back-test are written here, the statements it leaves undone
// as data its compiled program is made with. An engine has no shared state, so engines on
// different threads run side by side.

#include "backtest/bar_load.h"
#include "backtest/trade_rows.h"
#include "common/code_page.h"
#include "common/notifier.h"
#include "common/result.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "strategy/program/strategy_program.h"
#include "strategy/runner/period_window_builder.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <memory>

namespace kavo {

enum class BacktestMode {
    Backtest,    // trades on paper and writes a row per closed entry; the last five bars do not run
    Evaluation,  // writes a row per Show and a Debug_perform.txt line per Debug; trades nothing
};

// What a run needs of its window; every call comes from the thread that runs the engine.
class BacktestHost : public Notifier {
public:
    // 顯示回測進度: whether the progress line is wanted; asked at the start and at every bar.
    virtual bool progress_shown() { return false; }
    // The progress line, while progress is shown.
    virtual void progress(const QString& text) { (void)text; }
    // Lets the window's events run: at the start and the end of every bar.
    virtual void yield() {}
    // The user asked the run to stop; read once a bar, before its lines.
    virtual bool stop_requested() { return false; }
    // A run that loads its bars has them in the engine, before its first bar; they stay as they
    // are through the run, so other threads may copy them meanwhile.
    virtual void bars_loaded() {}
};

struct BacktestRequest {
    BacktestMode mode = BacktestMode::Backtest;
    QString program_path;  // Windows form, on the drives
    QString product;       // "TX", "TE", "TF" or "MTX"
    QString first_date;    // ROC dates as text, already in order
    QString last_date;
    bool load_bars = true;              // false: the bars an earlier run of this engine loaded
    bool quiet_trade_messages = false;  // 略過買賣錯誤訊息
};

enum class BacktestEnd {
    Finished,     // through its last bar
    Stopped,      // the user stopped it; the rows so far stay
    Unreadable,   // the program file did not read; nothing ran
    NoProgram,    // 無程式資料，無法執行!!
    Refused,      // the program uses Concentration: ends before anything is touched
    FailedCheck,  // a structure check failed; its message was shown
    RunFault,     // the run stopped at a fault; the previous run's rows stay
};

struct BacktestOutcome {
    BacktestEnd end = BacktestEnd::Finished;
    Error failure;          // Unreadable and RunFault: why
    int first_bar = 0;      // the first bar dated on or after the first date
    int last_bar = 0;       // the last bar the run would reach
    int bars_run = 0;
    int rows = 0;           // rows written to table perform
    BacktestLoadReport load;  // of this run's load, when it loaded
    bool ok() const { return end == BacktestEnd::Finished || end == BacktestEnd::Stopped; }
};

class BacktestEngine {
public:
    // `drives` outlives the engine; `base_folder` is the install folder, "c:\mirvap".
    BacktestEngine(const DriveMapper& drives, CodePage code_page, QString base_folder);
    // An engine whose runs loading no bars read `shared`, which another engine keeps unchanged
    // from this one's first run on: it makes bar tables of its own only when a run loads bars, as
    // the sweep's workers never do.
    BacktestEngine(const DriveMapper& drives, CodePage code_page, QString base_folder, const BacktestBars& shared);
    ~BacktestEngine();
    BacktestEngine(const BacktestEngine&) = delete;
    BacktestEngine& operator=(const BacktestEngine&) = delete;

    // One run. `history` (qupon.fan) is read only when the request loads bars; `rows` receives
    // the run's rows (table perform of qupon<N>.fan, or a list).
    BacktestOutcome run(BacktestHost& host, const BacktestRequest& request, db::Database* history, TradeRows& rows);

    // What a run leaves: the stores after its last bar, the bars, the program.
    StrategyRuntime runtime{RuntimeKind::Backtest};
    BacktestBars bars;
    // Bars another engine keeps, unchanged from this one's first run on, that a run loading no
    // bars reads instead of its own: the sweep's workers share the first combination's.
    const BacktestBars* const shared_bars = nullptr;
    StrategyProgram program;
    int backtest_period = kBacktestFiveMinutes;

    // The bars run the program compiled into one instruction array, the chart runner's, with
    // the statements a back-test leaves undone passed over; false runs it line by line, the
    // plain way the compiled pass is compared with.
    bool compiled_pass = true;

private:
    class Run;
    const DriveMapper& drives_;
    CodePage code_page_;
    QString base_folder_;
    // What a run's window builder worked out of the shared bars, for the next run over them.
    PeriodWindowBuilder::RowIndex shared_rows_;
};

// The starts of each period's bars in the 08:45 to 13:45 session, by period index 3 to 11: the
// times of the five-minute bars that open one, every period from 08:50 on.
const std::array<QStringList, 12>& backtest_period_starts();

}  // namespace kavo
