#pragma once
// An installation folder with a history of five-minute bars, a working data base with table
// perform, programs written as words into program files, and a host that records what a run
// asks of the back-test window.

#include "backtest/backtest_run.h"
#include "platform/database.h"
#include "platform/virtual_drive.h"
#include "support/program_words.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kavo {
// Rows in test failures, column by column.
void PrintTo(const BacktestTrade& row, std::ostream* os);
}  // namespace kavo

namespace kavo::testing {

struct RecordingHost : BacktestHost {
    std::vector<std::pair<QString, QString>> messages;
    std::vector<QString> progress_lines;
    int yields = 0;
    int stop_at_check = -1;  // the stop check that finds the stop request (0 the first bar's)
    int checks = 0;
    bool show_progress = false;
    std::vector<int> loaded_after_checks;  // at each bars_loaded, the stop checks before it

    void message(const QString& text, const QString& caption) override { messages.emplace_back(text, caption); }
    void bars_loaded() override { loaded_after_checks.push_back(checks); }
    bool progress_shown() override { return show_progress; }
    void progress(const QString& text) override { progress_lines.push_back(text); }
    void yield() override { ++yields; }
    bool stop_requested() override { return checks++ == stop_at_check; }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : messages) t << m.first;
        return t;
    }
};

// A five-minute bar of the history table.
struct HistoryBar {
    QString date;  // as stored: "980101" or "A50701"
    QString time;  // "0850"
    double open, high, low, close, diff;
    int qty;
};

// Whole days from 08:50 to 13:45 (60 bars a day): each close one above the last from 1001 on,
// open half a point below it, high two above, low three below.
std::vector<HistoryBar> history_days(const std::vector<QString>& dates);
// "A507dd" for the days from..to of July ROC 105.
std::vector<QString> july_days(int from, int to);
// Over july_days(1, 10), a run from July 5, the request's first date, starts after 200 warm-up
// bars, at bar 201.
constexpr int kFirstBar = 201;

class BacktestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void store_history(const std::vector<HistoryBar>& bars);
    // Writes the program as c:\mirvap\<name> with the file number of `period_index`'s period.
    QString write_program(const std::vector<std::string>& lines, int period_index = 2, const QString& name = u("test.rda"));

    // A run of the words as a program over the stored history, the rows into table perform.
    BacktestOutcome run(const std::vector<std::string>& lines, BacktestMode mode = BacktestMode::Backtest);
    BacktestOutcome run_file(const QString& program_path, BacktestMode mode = BacktestMode::Backtest);
    std::vector<BacktestTrade> rows();
    // Puts rows in table perform as an earlier run would have left them.
    void earlier_rows(int count);
    // Debug_perform.txt as lines, nothing when there is none.
    std::optional<QStringList> debug_lines();
    QString host_path(const QString& windows_path) const;

    QTemporaryDir root;
    std::unique_ptr<DriveMapper> drives;
    std::unique_ptr<db::Database> history;
    std::unique_ptr<db::Database> working;
    std::unique_ptr<BacktestEngine> engine;
    RecordingHost host;
    BacktestRequest request;
};

// The bar of the engine's period table: date, time, open, high, low, close.
struct BarAt {
    float date, time, open, high, low, close;
};
BarAt bar_at(const BacktestEngine& engine, int bar);

}  // namespace kavo::testing
