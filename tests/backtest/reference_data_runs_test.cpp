// The back-test runs read the install folder's reference data bases for the weighted index's
// change of each bar's day; a data base that does not open ends the run as a fault.

#include "backtest_fixture.h"
#include "common/basic_number.h"
#include "support/qt_printers.h"
#include "strategy/eval/fundamentals.h"
#include "support/utf8.h"

using kavo::BacktestEnd;
using kavo::BacktestMode;
using kavo::BacktestOutcome;
using kavo::ReferenceData;
using kavo::installed_reference_data;
using kavo::single_text;
using kavo::testing::BacktestFixture;
using kavo::testing::history_days;
using kavo::testing::july_days;
namespace db = kavo::db;

namespace {

using Lines = std::vector<std::string>;

// The reference data object is made in SetUp, before any test has written user.fan. The first test
// writes the file afterwards and still expects its values, so the data base has to be opened when
// a run needs it, not when the object is made.
class ReferenceDataRun : public BacktestFixture {
protected:
    void SetUp() override {
        BacktestFixture::SetUp();
        store_history(history_days(july_days(1, 10)));
        reference = installed_reference_data(*drives, u("c:\\mirvap"), u("test key"));
        engine->runtime.reference_data = reference.get();
    }
    // The engine was given a bare pointer to this object, so the object goes only after the base
    // fixture has finished its teardown.
    void TearDown() override {
        BacktestFixture::TearDown();
        reference.reset();
    }
    // The path and key must match the folder and key passed in SetUp, or the run would not find
    // these rows.
    void store_index_changes(const std::vector<std::pair<QString, float>>& days) {
        auto user = db::Database::open(host_path(u("c:\\mirvap\\user.fan")), u("test key"), db::Database::Mode::Create);
        ASSERT_TRUE(user.ok()) << user.error().toStdString();
        ASSERT_TRUE(user->create_table(u("000"), {{u("stk_date"), u("TEXT"), {}}, {u("stk_diff"), u("REAL"), {}}}).ok());
        for (const auto& [date, change] : days) {
            auto insert = user->prepare(u("INSERT INTO \"000\" (stk_date, stk_diff) VALUES (?, ?)"));
            ASSERT_TRUE(insert.ok());
            insert->bind(1, date).bind(2, double(change));
            ASSERT_TRUE(insert->run().ok());
        }
    }
    std::unique_ptr<ReferenceData> reference;
};

// On the first bar of July 5 and of July 6: the day's change and the one before it.
const Lines kChangesProgram = {"Vz = Vz + 1", "Va = @1590A", "Vb = @1591A", "If Vz = 1 Or Vz = 61 Then",
                               "@258x/&Va", "@258y/&Vb", "EndIf"};

TEST_F(ReferenceDataRun, EachBarReadsTheChangeOfItsOwnDay) {
    // The leading A stands where the bar dates have 10: key A50705 answers for the day printed as
    // 1050705. The 9 of July 7 must turn up nowhere.
    store_index_changes({{u("A50704"), 1.5f}, {u("A50705"), -2.25f}, {u("A50706"), 3}, {u("A50707"), 9}});
    const BacktestOutcome out = run(kChangesProgram, BacktestMode::Evaluation);
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    auto line = [](const char* when, const char* name, float value) { return u(when) + u("  ") + u(name) + u(" --> ") + single_text(value); };
    // Vz counts bars and a day has 60, so Vz = 61 is the first bar of the second day. Its y is the
    // -2.25 that was x the day before.
    EXPECT_EQ(debug_lines(), (QStringList{line("1050705 850", "x", -2.25f), line("1050705 850", "y", 1.5f),
                                          line("1050706 850", "x", 3), line("1050706 850", "y", -2.25f)}));
}

TEST_F(ReferenceDataRun, AMissingDataBaseEndsTheRunAsAFault) {
    // Nothing has created user.fan here, so the first read of a change fails and the fault names
    // the file.
    const BacktestOutcome out = run(kChangesProgram, BacktestMode::Evaluation);
    EXPECT_EQ(out.end, BacktestEnd::RunFault);
    EXPECT_TRUE(out.failure.message.contains(u("user.fan"))) << out.failure.message.toStdString();
}

}  // namespace
