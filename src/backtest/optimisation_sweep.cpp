#include "backtest/optimisation_sweep.h"

#include "common/basic_number.h"
#include "platform/cores.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace kavo {

namespace {

using Messages = std::vector<std::pair<QString, QString>>;

// The shortest time between two commits of rows while the sweep goes on.
constexpr std::chrono::milliseconds kCommitSpacing{500};

// One combination's back-test and figures.
struct CombinationRun {
    Combination combination;
    bool ran = false;
    BacktestOutcome outcome;
    std::optional<PerformanceStats> stats;
    Error stats_failure;
    std::vector<BacktestTrade> trades;
    Messages messages;  // a worker's, for the calling thread to show
};

// `list` may hold an earlier combination's rows: a worker's keeps the room they took.
void run_combination(BacktestEngine& engine, BacktestHost& host, const BacktestRequest& request, db::Database* history,
                     const StatsSettings& settings, TradeList& list, CombinationRun& run) {
    engine.runtime.optimisation_values = run.combination.values();
    run.outcome = engine.run(host, request, history, list);
    run.ran = true;
    if (run.outcome.end != BacktestEnd::Finished) return;
    Result<PerformanceStats> stats = compute_statistics(list.rows(), settings, QString::fromUtf16(kAllMonths));
    if (!stats) {
        run.stats_failure = stats.failure();
        return;
    }
    run.stats = *stats;
    run.trades = list.rows();
}

// A worker's host: messages wait for the calling thread, and the stop is the sweep's.
struct WorkerHost : BacktestHost {
    WorkerHost(const std::atomic<bool>& cancel, Messages& messages) : cancel(cancel), messages(messages) {}
    void message(const QString& text, const QString& caption) override { messages.emplace_back(text, caption); }
    bool stop_requested() override { return cancel.load(std::memory_order_relaxed); }
    const std::atomic<bool>& cancel;
    Messages& messages;
};

// The first combination runs on the calling thread, as a single back-test would: the window's
// progress, events and stop. Its bars are those of every combination, so the workers start on
// the others as soon as they are loaded. A stop the sweep saw while handing them out is its too.
struct FirstHost : BacktestHost {
    FirstHost(SweepHost& host, const bool& stopped, std::function<void()> loaded)
        : host(host), stopped(stopped), loaded(std::move(loaded)) {}
    void message(const QString& text, const QString& caption) override { host.message(text, caption); }
    bool progress_shown() override { return host.progress_shown(); }
    void progress(const QString& text) override { host.progress(text); }
    void yield() override { host.yield(); }
    bool stop_requested() override { return stopped || host.stop_requested(); }
    void bars_loaded() override { loaded(); }
    SweepHost& host;
    const bool& stopped;
    std::function<void()> loaded;
};

QString end_reason(const CombinationRun& run) {
    if (run.outcome.end == BacktestEnd::Finished) return run.stats_failure.message;
    switch (run.outcome.end) {
        case BacktestEnd::NoProgram: return QStringLiteral("the file holds no program");
        case BacktestEnd::Refused: return QStringLiteral("the program uses Concentration");
        case BacktestEnd::FailedCheck: return QStringLiteral("a structure check failed");
        default: return run.outcome.failure.message;
    }
}

QString parameters_text(const Combination& c) {
    QStringList parts;
    for (int k = 1; k <= c.rows; ++k) parts << QStringLiteral("sys%1=%2").arg(k).arg(single_text(c.levels[size_t(k)]));
    return parts.join(QStringLiteral(", "));
}

// Table optm as the sweep writes it: a row per distinct six values, a repeat overwriting its row.
// The rows go to a table of their own, which takes the place of optm's rows in one transaction
// when the sweep ends, so that a killed sweep leaves the previous one whole.
class OptmTable {
public:
    OptmTable(db::Database& db, const SweepRequest& request, const std::function<void(SweepCommit)>& committed)
        : db_(db), request_(request), committed_(committed) {
        QStringList columns;
        for (int i = 1; i <= kOptimisationLevels; ++i) columns << QStringLiteral("par%1").arg(i);
        for (int i = 1; i <= kStatsKinds * kStatsFigures; ++i) columns << QStringLiteral("fld%1").arg(i);
        columns << QStringLiteral("prg") << QStringLiteral("prod") << QStringLiteral("m1") << QStringLiteral("period");
        insert_ = QStringLiteral("INSERT INTO optm_new (%1) VALUES (%2)")
                      .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));
        QStringList sets;
        for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
        update_ = QStringLiteral("UPDATE optm_new SET %1 WHERE rowid = ?").arg(sets.join(u','));
        column_count_ = int(columns.size());
    }

    // An empty table for the rows, with optm's columns; what a killed sweep left there goes.
    Status stage() {
        return in_one_transaction({"DROP TABLE IF EXISTS optm_new", "CREATE TABLE optm_new AS SELECT * FROM optm WHERE 0"},
                                  SweepCommit::Staged);
    }

    // Rows go in batches: one transaction for the rows that are ready together.
    Status write(const Combination& c, const PerformanceStats& stats) {
        if (!batch_) {
            Result<db::Transaction> t = db_.begin();
            if (!t) return t.failure();
            batch_.emplace(std::move(*t));
        }
        Key key{};
        for (int k = 1; k <= kOptimisationLevels; ++k) key[size_t(k - 1)] = c.levels[size_t(k)];
        const auto found = rows_.find(key);
        Result<db::Statement> st = db_.prepare(found == rows_.end() ? insert_ : update_);
        if (!st) return st.failure();
        int p = 1;
        for (int k = 1; k <= kOptimisationLevels; ++k) st->bind(p++, double(c.levels[size_t(k)]));
        for (int kind = 0; kind < kStatsKinds; ++kind)
            for (int fig = 1; fig <= kStatsFigures; ++fig) st->bind(p++, stats.at(kind, fig));
        for (const QString* text : {&request_.program_text, &request_.product_name, &request_.cost_text, &request_.period_text})
            st->bind(p++, *text);
        if (found != rows_.end()) st->bind(column_count_ + 1, qint64(found->second));
        if (Status done = st->run(); !done) return done;
        if (found != rows_.end()) return {};
        Result<db::Statement> id = db_.prepare(QStringLiteral("SELECT last_insert_rowid()"));
        if (!id) return id.failure();
        Result<bool> row = id->step();
        if (!row) return row.failure();
        rows_.emplace(key, *row ? id->integer(0) : 0);
        return {};
    }
    Status commit() {
        if (!batch_) return {};
        Status done = batch_->commit();
        batch_.reset();
        return committed(std::move(done), SweepCommit::Rows);
    }
    // Drops a batch that is not to be kept.
    void abandon() { batch_.reset(); }

    // The sweep's rows become optm's, in the order they were written; `also` writes what goes
    // with them in the same transaction, as does the batch not yet committed.
    Status replace(const std::function<Status()>& also) {
        return in_one_transaction(
            {"DELETE FROM optm", "INSERT INTO optm SELECT * FROM optm_new ORDER BY rowid", "DROP TABLE optm_new"},
            SweepCommit::Replaced, also);
    }

private:
    using Key = std::array<float, kOptimisationLevels>;  // compared as single-precision numbers

    Status in_one_transaction(std::initializer_list<const char*> statements, SweepCommit what,
                              const std::function<Status()>& also = {}) {
        // A batch under way goes in with them: the disk flushes once where nothing else runs.
        std::optional<db::Transaction> t = std::move(batch_);
        batch_.reset();
        if (!t) {
            Result<db::Transaction> begun = db_.begin();
            if (!begun) return begun.failure();
            t.emplace(std::move(*begun));
        }
        for (const char* sql : statements)
            if (Status done = db_.exec(QString::fromLatin1(sql)); !done) return done;
        if (also)
            if (Status done = also(); !done) return done;
        return committed(t->commit(), what);
    }
    Status committed(Status done, SweepCommit what) {
        if (done && committed_) committed_(what);
        return done;
    }

    db::Database& db_;
    const SweepRequest& request_;
    const std::function<void(SweepCommit)>& committed_;
    QString insert_;
    QString update_;
    int column_count_ = 0;
    std::map<Key, qint64> rows_;
    std::optional<db::Transaction> batch_;
};

}  // namespace

// The workers: each takes the next combination, runs it on its own engine over the first
// combination's bars, and leaves the outcome by its number.
class OptimisationSweep::Pool {
public:
    Pool(const OptimisationSweep& sweep, int workers, const BacktestBars& bars, BacktestRequest request, StatsSettings settings)
        : sweep_(sweep), bars_(bars), request_(std::move(request)), settings_(settings) {
        request_.load_bars = false;
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }
    ~Pool() {
        cancel();
        close();
        for (std::thread& t : threads_) t.join();
    }

    void submit(const Combination& c) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(c);
        }
        work_ready_.notify_one();
    }

    // Combination `number` when it is done, waiting for it at most `patience`.
    std::optional<CombinationRun> take(int number, std::chrono::milliseconds patience) {
        std::unique_lock lock(mutex_);
        done_ready_.wait_for(lock, patience, [&] { return done_.count(number) > 0; });
        auto it = done_.find(number);
        if (it == done_.end()) return std::nullopt;
        CombinationRun run = std::move(it->second);
        done_.erase(it);
        return run;
    }

    // Runs in progress end at their next bar; combinations not begun are not run.
    void cancel() { cancel_.store(true); }
    // The workers leave, their engines going with them, without waiting for them: the destructor
    // joins them.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        work_ready_.notify_all();
    }

    // After the workers are gone: what came of combination `number`, if it was handed out.
    std::optional<CombinationRun> leftover(int number) {
        close();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        auto it = done_.find(number);
        if (it == done_.end()) return std::nullopt;
        return std::move(it->second);
    }

private:
    void work() {
        // Made before the first combination comes: the calling thread is loading the bars then.
        // One copy of the bars in the shared cache for all the workers.
        BacktestEngine engine(sweep_.drives_, sweep_.code_page_, sweep_.base_folder_, bars_);
        engine.runtime.reference_data = sweep_.reference_data;
        TradeList list;
        for (;;) {
            CombinationRun run;
            {
                std::unique_lock lock(mutex_);
                work_ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
                if (queue_.empty()) return;
                run.combination = queue_.front();
                queue_.pop_front();
            }
            if (!cancel_.load()) {
                WorkerHost host(cancel_, run.messages);
                run_combination(engine, host, request_, nullptr, settings_, list, run);
            }
            const int number = run.combination.number;
            {
                std::lock_guard lock(mutex_);
                done_.emplace(number, std::move(run));
            }
            done_ready_.notify_all();
        }
    }

    const OptimisationSweep& sweep_;
    const BacktestBars& bars_;
    BacktestRequest request_;
    StatsSettings settings_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable done_ready_;
    std::deque<Combination> queue_;
    std::map<int, CombinationRun> done_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

OptimisationSweep::OptimisationSweep(const DriveMapper& drives, CodePage code_page, QString base_folder)
    : drives_(drives), code_page_(std::move(code_page)), base_folder_(std::move(base_folder)) {}

SweepOutcome OptimisationSweep::run(SweepHost& host, const SweepRequest& request, db::Database* history, db::Database& working,
                                    BacktestEngine* given_engine) {
    SweepOutcome out;
    auto failed = [&](SweepEnd end, Error failure) {
        out.end = end;
        out.failure = std::move(failure);
    };
    OptmTable optm(working, request, committed);
    // The first combination's engine is made while the empty table goes to the disk: the
    // workers wait for both. Theirs are made while it loads the bars, as engines made side by
    // side take longer each.
    std::optional<BacktestEngine> own_engine;
    std::thread engine_maker;
    if (!given_engine)
        engine_maker = std::thread([&] { own_engine.emplace(drives_, code_page_, base_folder_).runtime.reference_data = reference_data; });
    const Status staged = optm.stage();
    if (engine_maker.joinable()) engine_maker.join();
    if (!staged) {
        failed(SweepEnd::Failed, staged.failure());
        return out;
    }
    bool table_failed = false;

    bool user_stop = false;
    auto stop_check = [&] {
        if (!user_stop && host.stop_requested()) user_stop = true;
        return user_stop;
    };
    // The loops look at the stop whenever a level runs out, serving the window's events first.
    auto level_stop = [&] {
        host.yield();
        return stop_check();
    };
    CombinationCursor cursor(request.rows);
    std::vector<BacktestTrade> last_trades;

    // A combination in order: its messages, then its row. False when the sweep ends with it.
    auto take_in = [&](CombinationRun& run) {
        if (!run.ran) {
            out.end = SweepEnd::Stopped;
            return false;
        }
        out.values = run.combination.values();
        for (const auto& [text, caption] : run.messages) host.message(text, caption);
        if (run.outcome.end == BacktestEnd::Stopped) {
            out.end = SweepEnd::Stopped;
            return false;
        }
        if (!run.stats) {
            out.failed = run.combination;
            out.run = run.outcome;
            failed(SweepEnd::CombinationFailed,
                   Error{QStringLiteral("combination %1 (%2): %3").arg(run.combination.number).arg(parameters_text(run.combination), end_reason(run)),
                         run.outcome.failure.kind});
            return false;
        }
        if (Status written = optm.write(run.combination, *run.stats); !written) {
            optm.abandon();
            table_failed = true;
            failed(SweepEnd::Failed, written.failure());
            return false;
        }
        ++out.rows_written;
        out.last_stats = run.stats;
        last_trades = std::move(run.trades);
        host.combination_written(run.combination, *run.stats);
        host.yield();
        return true;
    };

    BacktestRequest first_request = request.backtest;
    first_request.mode = BacktestMode::Backtest;
    first_request.load_bars = true;
    BacktestEngine& first_engine = given_engine ? *given_engine : *own_engine;
    std::optional<CombinationCursor::Next> cursor_end;
    bool going = true;

    const int workers = request.workers > 0 ? request.workers : usable_cores();
    // Combinations handed out beyond the next row: room for the rows after a slow one, so that
    // the workers seldom wait for the row the writer needs next.
    const int ahead = 4 * workers;
    std::optional<Pool> pool;
    int handed_out = 1;
    int next_row = 2;
    // Keeps the workers' queue full; on the calling thread, before it writes or waits.
    auto hand_out = [&] {
        while (!cursor_end && !user_stop && handed_out - next_row + 1 < ahead) {
            CombinationCursor::Next n = cursor.next(level_stop);
            if (n.step != CombinationCursor::Step::Combination) {
                cursor_end = n;
                break;
            }
            pool->submit(n.combination);
            ++handed_out;
        }
    };

    CombinationCursor::Next first = cursor.next(level_stop);
    if (first.step != CombinationCursor::Step::Combination) {
        cursor_end = first;
    } else {
        // The workers make their engines while the first combination loads the bars they share.
        pool.emplace(*this, workers, first_engine.bars, first_request, request.settings);
        CombinationRun run;
        run.combination = first.combination;
        FirstHost first_host(host, user_stop, hand_out);
        TradeList list;
        run_combination(first_engine, first_host, first_request, history, request.settings, list, run);
        if (run.outcome.end == BacktestEnd::Stopped) user_stop = true;
        // A stop here ends the sweep as one between any two rows does.
        going = take_in(run);
        if (going) (void)stop_check();
    }

    // Rows so far go in for good; false when the sweep fails with it.
    auto commit_rows = [&] {
        if (Status kept = optm.commit(); !kept) {
            table_failed = true;
            failed(SweepEnd::Failed, kept.failure());
            going = false;
        }
        return going;
    };
    // The first row goes in at once, while the workers start: the sweep's table holds rows
    // before the replacement, which then takes the last batch with it.
    if (going) (void)commit_rows();

    if (going) {
        auto last_commit = std::chrono::steady_clock::now();
        for (;;) {
            hand_out();
            if (user_stop || next_row > handed_out) break;
            std::optional<CombinationRun> run = pool->take(next_row, std::chrono::milliseconds(0));
            if (!run) {
                // Nothing ready: the rows so far go in, and the window's events are served. A
                // commit costs the disk a flush and this thread the pages' encryption, which on a
                // busy machine comes out of the workers' time: at most one per kCommitSpacing.
                // What a killed sweep left in its table is dropped anyway.
                if (std::chrono::steady_clock::now() - last_commit >= kCommitSpacing) {
                    if (!commit_rows()) break;
                    last_commit = std::chrono::steady_clock::now();
                }
                host.yield();
                if (stop_check()) break;
                run = pool->take(next_row, std::chrono::milliseconds(10));
                if (!run) continue;
            }
            ++next_row;
            // The freed place goes to the workers before the row is written.
            hand_out();
            if (!take_in(*run)) {
                going = false;
                break;
            }
            if (stop_check()) break;
        }
    }
    if (pool) {
        pool->cancel();
        // A stop between rows: the combination it caught, when one was under way, shows the
        // engine's stop message and leaves its values.
        if (going && user_stop && next_row <= handed_out) {
            if (std::optional<CombinationRun> caught = pool->leftover(next_row); caught && caught->ran) {
                out.values = caught->combination.values();
                if (caught->outcome.end == BacktestEnd::Stopped)
                    for (const auto& [text, caption] : caught->messages) host.message(text, caption);
            }
        }
        // The workers' engines are taken down while the rows are written.
        pool->close();
    }

    // Rows that could not all be written would pass for a whole sweep: the last sweep's stay.
    // Table perform takes the trades of the combination whose row came last, in the commit that
    // makes the rows optm's.
    auto last_trades_in = [&]() -> Status {
        if (out.rows_written == 0) return {};
        PerformTable perform(working, PerformTable::Transaction::Callers);
        Status kept = perform.start();
        for (size_t i = 0; kept && i < last_trades.size(); ++i) kept = perform.add(last_trades[i]);
        return kept ? perform.finish() : kept;
    };
    if (!table_failed) {
        if (Status kept = optm.replace(last_trades_in); !kept) {
            table_failed = true;
            if (out.ok()) failed(SweepEnd::Failed, kept.failure());
            going = false;
        }
    }
    if (table_failed) out.rows_written = 0;
    if (going) {
        if (user_stop) {
            out.end = SweepEnd::Stopped;
        } else if (cursor_end) {
            switch (cursor_end->step) {
                case CombinationCursor::Step::Stopped: out.end = SweepEnd::Stopped; break;
                case CombinationCursor::Step::Failed:
                    failed(SweepEnd::Failed, cursor_end->failure);
                    if (cursor_end->combination.number > 0) out.values = cursor_end->combination.values();
                    break;
                default: out.end = SweepEnd::Finished; break;
            }
        }
    }

    pool.reset();
    return out;
}

}  // namespace kavo
