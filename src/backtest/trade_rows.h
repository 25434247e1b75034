#pragma once
// The rows of table perform: the trades a back-test closed, or the signals an evaluation saw,
// whichever run came last. A run hands its rows to a TradeRows, which keeps the previous run's
// rows until the new run has ended well.

#include "common/result.h"
#include "platform/database.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

struct BacktestTrade {
    int32_t seq = 0;
    int16_t kind = 0;      // 1 long, -1 short; a signal: 1 "▲", -1 "▼", 0 any other mark
    float in_date = 0;     // ROC yyymmdd of the entry (the signal's bar)
    float in_tme = 0;      // hhmm
    float in_k = 0;        // bar index in the back-test table
    float in_prc = 0;
    float out_date = 0;    // the closing bar; a signal has none
    float out_tme = 0;
    int32_t out_k = 0;
    float out_prc = 0;
    float qty = 0;         // whole contracts
    float profit = 0;      // points times contracts, before costs
    bool signal = false;   // an evaluation's signal: the out_ columns and profit stay empty

    friend bool operator==(const BacktestTrade&, const BacktestTrade&) = default;
};

class TradeRows {
public:
    virtual ~TradeRows() = default;
    // The run begins: the rows of the previous run are to go.
    virtual Status start() = 0;
    virtual Status add(const BacktestTrade& row) = 0;
    // The run ended, through its last bar or a stop: its rows replace the previous ones.
    virtual Status finish() = 0;
    // The run failed: the previous run's rows stay.
    virtual void abandon() = 0;
};

// Table perform of a working data base, replaced in one transaction per run: its own, or one the
// caller has open and commits (the sweep's, with the rows of table optm).
class PerformTable : public TradeRows {
public:
    enum class Transaction { Own, Callers };
    explicit PerformTable(db::Database& working, Transaction transaction = Transaction::Own)
        : db_(working), own_(transaction == Transaction::Own) {}
    ~PerformTable() override { abandon(); }

    Status start() override;
    Status add(const BacktestTrade& row) override;
    Status finish() override;
    void abandon() override {
        transaction_.reset();
        started_ = false;
    }

private:
    db::Database& db_;
    const bool own_;
    bool started_ = false;
    std::optional<db::Transaction> transaction_;
};

// The rows in memory, for runs whose rows are read at once.
class TradeList : public TradeRows {
public:
    Status start() override;
    Status add(const BacktestTrade& row) override;
    Status finish() override;
    void abandon() override;

    const std::vector<BacktestTrade>& rows() const { return rows_; }

private:
    std::vector<BacktestTrade> rows_;
    std::vector<BacktestTrade> pending_;
    bool running_ = false;
};

// Every row of table perform in the order of seq; an empty column reads 0.
Result<std::vector<BacktestTrade>> read_perform_rows(db::Database& working);

}  // namespace kavo
