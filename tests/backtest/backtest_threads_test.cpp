/*
 * Runs two different programs first one after the other and then on two threads at once, and
 * requires the same trades both times. Each run opens its own connections and builds its own
 * engine, host and table object, and each program writes to a working file of its own. The single
 * runs supply the expected rows, so they have to come first.
 */
#include "backtest_fixture.h"

#include "install/installation.h"
#include "support/qt_printers.h"
#include "support/utf8.h"

#include <thread>

using kavo::BacktestEnd;
using kavo::BacktestEngine;
using kavo::BacktestOutcome;
using kavo::BacktestRequest;
using kavo::BacktestTrade;
using kavo::CodePage;
using kavo::PerformTable;
using kavo::create_perform_table;
using kavo::read_perform_rows;
using kavo::testing::BacktestFixture;
using kavo::testing::RecordingHost;
using kavo::testing::history_days;
using kavo::testing::july_days;
namespace db = kavo::db;

namespace {

class BacktestThreads : public BacktestFixture {
protected:
    // A run on the calling thread, with its own connections and engine, as a sweep's worker has.
    std::vector<BacktestTrade> run_alone(const QString& program, const QString& working_file) {
        std::vector<BacktestTrade> out;
        auto settings = db::Database::open(host_path(u("c:\\mirvap\\qupon.fan")), u("test key"));
        auto work = db::Database::open(host_path(working_file), u("test key"));
        // ADD_FAILURE with a return stands in for ASSERT, which cannot be used in a function that
        // returns a value. The caller gets an empty list.
        if (!settings || !work) {
            ADD_FAILURE() << "a data base does not open";
            return out;
        }
        BacktestEngine own(*drives, CodePage::big5(), u("c:\\mirvap"));
        RecordingHost quiet;
        // A copy, so that setting the program path on one thread does not reach the other.
        BacktestRequest r = request;
        r.program_path = program;
        PerformTable table(*work);
        const BacktestOutcome done = own.run(quiet, r, &*settings, table);
        EXPECT_EQ(done.end, BacktestEnd::Finished) << done.failure.message.toStdString();
        auto read = read_perform_rows(*work);
        if (read) out = *read;
        return out;
    }
};

TEST_F(BacktestThreads, TwoProgramsOnTwoThreadsGiveTheirOneThreadRows) {
    store_history(history_days(july_days(1, 20)));
    request.first_date = u("1050703");
    request.last_date = u("1050720");
    request.quiet_trade_messages = true;
    // A cycle of three bars: the first opens one, the second opens two, the third closes all.
    const QString first = write_program({"Vb = @0340D", "Va = Va + 1", "If Va Mod 3 = 1 Then", "@2501.多單建倉/1/Vb",
                                         "ElseIf Va Mod 3 = 0 Then", "@2503.多單平倉/全數/Vb", "Else", "@2501.多單建倉/2/Vb", "EndIf"},
                                        2, u("first.rda"));
    const QString second = write_program({"Va = Va + 1", "If Va Mod 5 = 0 Then", "@2761/1.多單建倉/1/收盤價", "EndIf",
                                          "If Va Mod 7 = 0 Then", "@2761/2.空單建倉/2/最低價", "EndIf"},
                                         2, u("second.rda"));
    auto other = db::Database::open(host_path(u("c:\\mirvap\\qupon2.fan")), u("test key"), db::Database::Mode::Create);
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(create_perform_table(*other).ok());

    const auto first_alone = run_alone(first, u("c:\\mirvap\\qupon1.fan"));
    const auto second_alone = run_alone(second, u("c:\\mirvap\\qupon2.fan"));
    // Two empty lists would compare equal, so the single runs must have traded for the later
    // comparison to mean anything.
    ASSERT_GT(first_alone.size(), 100u);
    ASSERT_GT(second_alone.size(), 100u);
    // Without this, rows left by the single runs could pass for the threads' own.
    ASSERT_TRUE(working->exec(u("DELETE FROM perform")).ok());
    ASSERT_TRUE(other->exec(u("DELETE FROM perform")).ok());

    std::vector<BacktestTrade> first_side, second_side;
    std::thread a([&] {
        first_side = run_alone(first, u("c:\\mirvap\\qupon1.fan"));
        db::Database::close_cached();
    });
    std::thread b([&] {
        second_side = run_alone(second, u("c:\\mirvap\\qupon2.fan"));
        db::Database::close_cached();
    });
    // The lists are written without a lock; they may be read only after both joins.
    a.join();
    b.join();
    EXPECT_EQ(first_side, first_alone);
    EXPECT_EQ(second_side, second_alone);
}

}  // namespace
