// The trade concentration on the stock tick ladder and the weighted index's change: the ladder,
// the lookups over real encrypted data bases of an install folder, and the value codes 156 and
// 159 reaching them with the ticks, offsets, stock symbol and date bound their tokens and runtime
// give.

#include "strategy/eval/fundamentals.h"
#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "reference_fixtures.h"

#include "platform/database.h"
#include "platform/virtual_drive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace kavo::testing {
namespace {

// A day window whose newest bar closes at `close`; older bars close elsewhere.
void set_day_close(StrategyRuntime& rt, float close) {
    // Rows run from oldest to newest, so the close that counts goes into the last one, at index 4.
    // The other two rows lie 7 above and 3 below it, so a lookup that took the wrong row would ask
    // for a wrong price. The view is set after the rows are assigned, so that it covers the three
    // just written.
    auto& rows = rt.windows.long_bars[int(LongWindow::Day)];
    rows.assign(3, std::array<float, kLongPlanes>{});
    rows[0][4] = close + 7;
    rows[1][4] = close - 3;
    rows[2][4] = close;
    rt.windows.long_windows[int(LongWindow::Day)] = WindowView::of_rows(rows, 3);
}

// A positive count steps down and a negative one up, and each step takes the tick of the price it
// has reached, not of the start: 9.97 moved -4 goes 9.98, 9.99, 10.00 and then, by the wider tick,
// 10.05. On a boundary the direction decides: from 50 one step up adds 0.1, one step down takes
// off 0.05. Nothing stops the walk at zero, as 0 moved 2 ticks gives -0.02.
TEST(ConcentrationPrice, StepsTheTickLadderCuttingToCents) {
    struct Case {
        double price;
        int n;
        double expected;
    };
    const Case cases[] = {
        {9.99, 0, 9.99},    {9.99, -1, 10.00},  {9.99, -2, 10.05},  {10.00, 1, 9.99},   {10.00, -1, 10.05},
        {50, -1, 50.1},     {50, 1, 49.95},     {49.95, -1, 50.00}, {100.5, 1, 100.0},  {100.5, 2, 99.9},
        {100, -1, 100.5},   {500, 1, 499.5},    {500, -1, 501},     {499.5, -1, 500},   {501, 1, 500},
        {9.97, -4, 10.05},  {10.10, 3, 9.99},   {0, -3, 0.03},      {0, 2, -0.02},      {49.9, -3, 50.1},
        // The close is a single: 9.99 is 9.98999977..., which the cut still lifts to 10.00.
        {double(9.99f), -1, 10.00}, {double(10.05f), 1, 10.00}, {double(99.9f), -1, 100.0},
    };
    // The comparison allows four units in the last place, since prices such as 50.1 have no exact
    // double. That is far too narrow to let an uncut single pass: 9.99f is about 2e-7 away from
    // 9.99.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(concentration_price(c.price, c.n), c.expected) << c.price << " moved " << c.n << " ticks";
}

// The install folder with comb.fan and user.fan, made with the test's key.
class InstallFolder : public ReferenceFolder {
protected:
    // A failed ASSERT here leaves only this helper, and the calling test goes on with the rows
    // written so far. Rows are inserted in list order, which matters where two rows share a stock
    // and a price.
    void make_comb(const QList<std::tuple<QString, float, float>>& rows) {
        db::Database comb = create("comb.fan", "pres", {{u("stk_no"), u("TEXT"), {}}, {u("price"), u("REAL"), {}}, {u("wt"), u("REAL"), {}}});
        for (const auto& [stock, price, weight] : rows) {
            auto insert = comb.prepare(u("INSERT INTO pres (stk_no, price, wt) VALUES (?, ?, ?)"));
            ASSERT_TRUE(insert.ok());
            // Stored as the single the column holds.
            insert->bind(1, stock).bind(2, double(price)).bind(3, double(weight));
            ASSERT_TRUE(insert->run().ok());
        }
    }
    void make_user(const QList<std::pair<QString, float>>& rows) {
        db::Database user = create("user.fan", "000", {{u("stk_date"), u("TEXT"), {}}, {u("stk_diff"), u("REAL"), {}}});
        for (const auto& [date, change] : rows) {
            // The table's name is all digits, so it has to stand in double quotes to be read as a
            // name and not as a number.
            auto insert = user.prepare(u("INSERT INTO \"000\" (stk_date, stk_diff) VALUES (?, ?)"));
            ASSERT_TRUE(insert.ok());
            insert->bind(1, date).bind(2, double(change));
            ASSERT_TRUE(insert->run().ok());
        }
    }
};

TEST_F(InstallFolder, ConcentrationOfTheStockAtTheLevelTicksFromTheClose) {
    // Rows of another stock at the same levels, and a second row at 10.00 that comes too late.
    make_comb({{u("2330"), 10.00f, 5}, {u(""), 10.00f, 99}, {u("2330"), 10.05f, 6.25f}, {u("2330"), 9.99f, 7},
               {u("2330"), 10.00f, 55}, {u("1101"), 9.99f, 88}, {u("2330"), 9.98f, 1}});
    set_day_close(rt, 10.00f);
    rt.stock_symbol = u("2330");
    // From a close of 10.00 the counts reach 10.00, 10.05, 9.99, 9.98, 10.10 and 9.97. The last
    // two have no row and give 0 instead of a failure. At 10.00 the earlier row's 5 must win over
    // the later 55.
    const std::pair<int, float> cases[] = {{0, 5}, {-1, 6.25f}, {1, 7}, {2, 1}, {-2, 0}, {3, 0}};
    for (const auto& [n, expected] : cases) {
        const Result<float> got = read_trade_concentration(rt, n);
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, expected) << n << " ticks";
    }
    // The running system's empty stock symbol finds the empty symbol's rows only.
    rt.stock_symbol.clear();
    EXPECT_EQ(*read_trade_concentration(rt, 0), 99.0f);
    // One tick below 10.00 is 9.99, where only 2330 and 1101 have rows, so nothing may be found
    // for the cleared symbol.
    EXPECT_EQ(*read_trade_concentration(rt, 1), 0.0f);
    // The close itself is a single, looked up at its two decimals.
    set_day_close(rt, 9.99f);
    rt.stock_symbol = u("1101");
    EXPECT_EQ(*read_trade_concentration(rt, 0), 88.0f);
}

TEST_F(InstallFolder, ConcentrationOfAnEmptyTableIsZero) {
    make_comb({});
    set_day_close(rt, 25.5f);
    rt.stock_symbol = u("2330");
    // No row is an ordinary answer of 0, with the table present; only a data base that cannot be
    // read makes the lookup fail.
    for (int n : {0, -1, 1}) {
        const Result<float> got = read_trade_concentration(rt, n);
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, 0.0f);
    }
}

// The rows are ordered by their date text, and the count goes back from the newest row not after
// the bar's day. Years from 100 on are written with a letter for their first two digits, A for 10
// and B for 11, so the bar of 1141212 is bounded by B41212. Digits sort before letters, which
// keeps 991231 the oldest.
TEST_F(InstallFolder, IndexChangeRowsBackFromTheBarsDay) {
    // Inserted out of order; a year below 100 is written with six digits and sorts before the
    // decade letters.
    make_user({{u("B41211"), 2.5f}, {u("B41215"), 4}, {u("991231"), -9}, {u("B41212"), -3.25f}, {u("B41210"), 1.5f},
               {u("A91231"), 0.75f}});
    struct Case {
        float bar_date;
        int n;
        float expected;
    };
    // Bar 1141213 has no row of its own and takes B41212's -3.25; bar 1141231 one row back skips
    // B41215 and gives the same. A count past the oldest row, 40, stays on that row's -9, and so
    // does -1. If no row is early enough, as for 991230 or a bar date of 0, the answer is 0.
    const Case cases[] = {
        {1141212, 0, -3.25f}, {1141212, 1, 2.5f},  {1141212, 2, 1.5f}, {1141212, 3, 0.75f}, {1141212, 4, -9},
        {1141212, 40, -9},    {1141212, -1, -9},   {1141215, 0, 4},    {1141213, 0, -3.25f}, {1141231, 1, -3.25f},
        {1091231, 0, 0.75f},  {1091231, 1, -9},    {991230, 0, 0},     {0, 0, 0},            {0, -1, 0},
    };
    for (const Case& c : cases) {
        rt.evaluated_bar_date = c.bar_date;
        const Result<float> got = read_index_change(rt, c.n);
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, c.expected) << "bar of " << c.bar_date << ", row " << c.n;
    }
}

TEST_F(InstallFolder, IndexChangeOfAnEmptyTableIsZero) {
    make_user({});
    rt.evaluated_bar_date = 1150314;
    // Going back 3 rows and the count of -1, which settle on the oldest row when there is one,
    // must also give 0 when the table holds none.
    for (int n : {0, 3, -1}) {
        const Result<float> got = read_index_change(rt, n);
        ASSERT_TRUE(got.ok()) << got.error().toStdString();
        EXPECT_EQ(*got, 0.0f);
    }
}

TEST_F(InstallFolder, AMissingOrForeignDataBaseFailsTheRunNamingIt) {
    rt.evaluated_bar_date = 1150314;
    // Neither file has been made yet at this point, so both reads must fail, and the text has to
    // name the file concerned.
    const Result<float> no_comb = read_trade_concentration(rt, 0);
    ASSERT_FALSE(no_comb.ok());
    EXPECT_TRUE(no_comb.error().contains(u("comb.fan"))) << no_comb.error().toStdString();
    const Result<float> no_user = read_index_change(rt, 0);
    ASSERT_FALSE(no_user.ok());
    EXPECT_TRUE(no_user.error().contains(u("user.fan"))) << no_user.error().toStdString();

    // Files made with another installation's key do not read either.
    make_comb({{u(""), 0, 1}});
    make_user({{u("B50314"), 1}});
    // Connections still open from making the files have to go before the key changes, or a read
    // could be answered over one that was opened with the right key.
    db::Database::close_cached();
    const std::unique_ptr<ReferenceData> other = installed_reference_data(drives, kFolder, QString(kKey).replace(u'0', u'9'));
    // The runtime holds a plain pointer, so `other` has to live until the pointer is set back
    // below.
    rt.reference_data = other.get();
    EXPECT_FALSE(read_trade_concentration(rt, 0).ok());
    EXPECT_FALSE(read_index_change(rt, 0).ok());
    // Back under the right key the same files answer again, which shows that the failures came
    // from the key and not from the files. The values 1 are the rows made above, the one under
    // price 0 and the one for B50314, the text of 1150314.
    rt.reference_data = reference.get();
    EXPECT_EQ(*read_trade_concentration(rt, 0), 1.0f);
    EXPECT_EQ(*read_index_change(rt, 0), 1.0f);

    // A data base that lacks its table.
    db::Database::close_cached();
    // The file has to be closed and removed first, so that the new one holds only the table
    // "other". It opens under the right key, yet the read must fail: a table that is absent is not
    // the same as an empty one, which gives 0.
    QFile::remove(host("user.fan"));
    create("user.fan", "other", {{u("a"), u("TEXT"), {}}});
    EXPECT_FALSE(read_index_change(rt, 0).ok());
}

TEST_F(InstallFolder, ACellThatIsNoNumberFailsTheRun) {
    make_comb({});
    make_user({});
    // The helpers above can bind only numbers, so they make the empty tables and the odd cells go
    // in as plain SQL: a NULL weight and a text change. Both rows are ones the lookups find, so
    // the failure comes from the cell and not from a row that is missed.
    auto comb = db::Database::open(host("comb.fan"), kKey);
    ASSERT_TRUE(comb->exec(u("INSERT INTO pres (stk_no, price, wt) VALUES ('', 0, NULL)")).ok());
    auto user = db::Database::open(host("user.fan"), kKey);
    ASSERT_TRUE(user->exec(u("INSERT INTO \"000\" (stk_date, stk_diff) VALUES ('B50314', 'x')")).ok());
    rt.evaluated_bar_date = 1150314;
    EXPECT_FALSE(read_trade_concentration(rt, 0).ok());
    EXPECT_FALSE(read_index_change(rt, 0).ok());
}

// The runtime is left without reference data, so both lookups answer 0 without failing, unlike a
// runtime whose data base file is missing.
TEST(ReferenceLookups, ARuntimeWithoutDataBasesFindsNoRow) {
    StrategyRuntime rt{RuntimeKind::Backtest};
    set_day_close(rt, 10);
    rt.evaluated_bar_date = 1150314;
    EXPECT_EQ(*read_trade_concentration(rt, 1), 0.0f);
    EXPECT_EQ(*read_index_change(rt, 0), 0.0f);
}

TEST(FundamentalsCodes, ConcentrationTakesTheWholeTicksBelowItsField) {
    struct Case {
        const char* token;
        double price;
        Outcome outcome;
    };
    // The field after "1560A" is cut to the whole number below it, not towards zero: -.5 becomes
    // -1 and asks for 50.1, while 0.9 becomes 0 and asks for 50. Three ticks down from 50 pass
    // 49.95 and 49.90 to reach 49.85. The fake answers 3.5 at 50.1, -2.25 at 49.95 and 0 at the
    // other prices asked here.
    const Case cases[] = {
        {"1560A0", 50, num(0)},       {"1560A-1", 50.1, num(3.5f)}, {"1560A 1 ", 49.95, num(-2.25f)},
        {"1560A-.5", 50.1, num(3.5f)}, {"1560A0.9", 50, num(0)},    {"1560A1.5", 49.95, num(-2.25f)},
        {"1560A3", 49.85, num(0)},     {"1560A-2", 50.2, num(0)},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            StrategyRuntime rt{kind};
            // A new fake for each case keeps what an earlier token asked from passing for this
            // one's request.
            FakeReference fake;
            rt.reference_data = &fake;
            rt.stock_symbol = u("2330");
            set_day_close(rt, 50);
            EXPECT_TRUE(same_outcome(c.outcome, evaluate_operand(rt, u(c.token)), {})) << c.token;
            EXPECT_EQ(fake.asked_stock, u("2330")) << c.token;
            EXPECT_DOUBLE_EQ(fake.asked_price, c.price) << c.token;
        }
    }
}

TEST(FundamentalsCodes, ConcentrationFaults) {
    StrategyRuntime rt{RuntimeKind::Main};
    FakeReference fake;
    rt.reference_data = &fake;
    EXPECT_TRUE(same_outcome(err(RunFault::TypeMismatch), evaluate_operand(rt, u("1560Axy")), {}));
    EXPECT_TRUE(same_outcome(err(RunFault::TypeMismatch), evaluate_operand(rt, u("1560A")), {}));
    EXPECT_EQ(fake.asked_price, -1) << "nothing is looked up for a field that is no number";
    // A failure of the data base must come through with its own kind and text, not turned into one
    // of the run faults expected above.
    fake.failure = Error{u("locked"), ErrorKind::Unreadable};
    const Result<float> failed = evaluate_operand(rt, u("1560A1"));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.kind(), ErrorKind::Unreadable);
    EXPECT_TRUE(failed.error().contains(u("locked")));
}

TEST(FundamentalsCodes, IndexChangeRowsBackToTheBarsDay) {
    struct Case {
        const char* token;
        float bar_date;
        int rows;  // asked of the data base
        QString bound;
        float value;
    };
    // The fourth character is the offset, and one row more than the offset is asked for: 0 asks
    // for 1 and 5 for 6. A letter names a variable, so c with 2 asks for 3 rows and d with 0 for
    // 1. The fake answers 10 for one row, 20 for two and 30 for the other counts here.
    const Case cases[] = {
        {"1590A", 1150314, 1, u("B50314"), 10}, {"1591A", 1150314, 2, u("B50314"), 20},
        {"1592D", 1150314, 3, u("B50314"), 30}, {"1595A", 1150314, 6, u("B50314"), 30},
        {"159#A", 1150314, -1, u("B50314"), 30}, {"159cA", 1091231, 3, u("A91231"), 30},
        {"159dA", 991231, 1, u("991231"), 10},   {"1590A", 0, 1, QString(), 10},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            StrategyRuntime rt{kind};
            FakeReference fake;
            rt.reference_data = &fake;
            rt.variables.numeric[2] = 2;  // Vc
            rt.variables.numeric[3] = 0;  // Vd
            rt.evaluated_bar_date = c.bar_date;
            EXPECT_TRUE(same_outcome(num(c.value), evaluate_operand(rt, u(c.token)), {})) << c.token;
            EXPECT_EQ(fake.asked_rows, c.rows) << c.token;
            EXPECT_EQ(fake.asked_bound, c.bound) << c.token;
        }
    }
}

TEST(FundamentalsCodes, IndexChangeFailureEndsTheEvaluation) {
    StrategyRuntime rt{RuntimeKind::Backtest};
    FakeReference fake;
    // The lookup's message has to reach the caller of the operand, since it is what names the
    // file.
    fake.failure = Error{u("c:\\mirvap\\user.fan is missing"), ErrorKind::General};
    rt.reference_data = &fake;
    rt.evaluated_bar_date = 1150314;
    const Result<float> failed = evaluate_operand(rt, u("1590A"));
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains(u("user.fan"))) << failed.error().toStdString();
}

}  // namespace
}  // namespace kavo::testing
