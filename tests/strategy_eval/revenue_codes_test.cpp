// The share capital and the monthly revenue functions: the month a bar may read, the item and the
// months back a token names, their scaling, and the lookups over a real encrypted comb.fan,
// where a year of three digits must still order after one of two.

#include "strategy/eval/fundamentals.h"
#include "strategy/eval/value_functions.h"

#include "eval_fixture.h"
#include "support/qt_printers.h"
#include "reference_fixtures.h"

#include "platform/database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <limits>

namespace kavo::testing {
namespace {

// The figures fill items by position, while the tests index items by RevenueItem, so the
// parameters have to stay in that order.
RevenueMonth month(double revenue, double year_total, double month_change, double year_change, double total_change) {
    return {{revenue, year_total, month_change, year_change, total_change}};
}

// Three months, newest first, every figure different.
std::vector<RevenueMonth> three_months() {
    // Amounts are expected divided by 100000, so the two older revenues read as 25 and 1 and the
    // middle year total as 75. Percentages are expected as they stand.
    return {month(123456789, 987654321, 1.5, -2.25, 3.75), month(2500000, 7500000, -4.5, 5.25, -6.5),
            month(100000, 300000, 7.5, 8.25, 9.125)};
}

// A date is year, month and two-digit day run together, and a bound is the year times 100 plus the
// month. 1150320 is day 20 of month 3 of year 115 and gives 11501; one day later gives 11502.
TEST(RevenueMonthBound, TheMonthBeforeFromDay21AndTwoMonthsBackBeforeIt) {
    // The cases cover both sides of day 21, the step back into the former year (1150120 gives
    // 11411) and the step from year 100 to 99, where the bound loses a digit (1000121 gives 9912).
    const std::pair<int, int> cases[] = {
        {1150320, 11501}, {1150321, 11502}, {1150331, 11502}, {1150301, 11501}, {1150120, 11411},
        {1150121, 11412}, {1150220, 11412}, {1150221, 11501}, {1151231, 11511}, {1000120, 9911},
        {1000121, 9912},  {991231, 9911},   {990105, 9811},   {950315, 9501},   {950321, 9502},
    };
    for (const auto& [date, bound] : cases) EXPECT_EQ(revenue_month_bound(date), bound) << date;
}

TEST(RevenueCodes, ShareCapitalOfTheRuntimesStock) {
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const std::optional<float> capital : {std::optional<float>(), std::optional<float>(2593.25f)}) {
            StrategyRuntime rt{kind};
            FakeReference fake;
            fake.capital = capital;
            rt.reference_data = &fake;
            // A stock without a capital reads as 0, not as a fault.
            EXPECT_TRUE(same_outcome(num(capital.value_or(0)), evaluate_operand(rt, u("203")), {}));
            // The count is what proves that the lookup took place: asked_stock starts out empty,
            // so the check after it would also hold if nothing had been asked.
            EXPECT_EQ(fake.lookups, 1);
            EXPECT_EQ(fake.asked_stock, QString()) << "nothing sets the stock symbol";
        }
        // A runtime with no reference data at all gives 0 as well.
        StrategyRuntime without{kind};
        EXPECT_TRUE(same_outcome(num(0), evaluate_operand(without, u("203")), {}));
    }
}

// The character after 204 tells how many months back to go, as a digit or as the letter of a
// variable. That many rows are asked for, newest first from the bar's bound, and the last row
// received supplies the item named at the end of the token.
TEST(RevenueCodes, ItemOfTheMonthsBackUpToTheBarsMonth) {
    struct Case {
        const char* token;
        float bar_date;
        int rows;   // asked of the data base; -2 when nothing is asked
        int bound;  // the month asked up to
        float value;
    };
    // Divided in double and narrowed once. 1234.56789 has no exact single, so a division done in
    // single could end in another last digit.
    const float revenue0 = float(123456789 / 100000.0);
    // For example, 2042C月營收 on 1150321 asks for 2 rows up to 11502 and takes the second, 2500000 /
    // 100000 = 25. In the rows where nothing is asked, -2 and -1 are the values the fake starts
    // with.
    const Case cases[] = {
        {"2041C月營收", 1150320, 1, 11501, revenue0},
        {"2041C月營收", 1150321, 1, 11502, revenue0},
        {"2041C月營收", 1150120, 1, 11411, revenue0},
        {"2041C月營收", 1150121, 1, 11412, revenue0},
        {"2041C月營收", 991231, 1, 9911, revenue0},
        {"2042C月營收", 1150321, 2, 11502, 25},
        {"2043C月營收", 1150321, 3, 11502, 1},
        {"2045C月營收", 1150321, 5, 11502, 1},  // fewer months: the oldest
        {"204cC月營收", 1150321, 4, 11502, 1},  // Vc 3.5 to even
        {"2041C月營收_年累計", 1150321, 1, 11502, float(987654321 / 100000.0)},
        {"2042C月營收_年累計", 1150321, 2, 11502, 75},
        {"2041C月營收_上月比較%", 1150321, 1, 11502, 1.5f},
        {"2042C月營收_去年同月比較%", 1150321, 2, 11502, 5.25f},
        {"2043C月營收_年累計比較%", 1150321, 3, 11502, 9.125f},
        // Names that are none of the five: the months are still read.
        {"2041C營收", 1150321, 1, 11502, 0},
        {"2041C月營收 ", 1150321, 1, 11502, 0},
        {"2041C月營收_年累計比較%x", 1150321, 1, 11502, 0},
        // No month back: nothing is asked.
        {"2040C月營收", 1150321, -2, -1, 0},
        {"204#C月營收", 1150321, -2, -1, 0},
        {"204eC月營收", 1150321, -2, -1, 0},  // Ve -1
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            Runtimes rts;
            StrategyRuntime& rt = rts.of(kind);
            // A new fake for each case, since its records must be back at their starting values to
            // show that nothing was asked.
            FakeReference fake;
            fake.months = three_months();
            rt.reference_data = &fake;
            rt.evaluated_bar_date = c.bar_date;
            EXPECT_TRUE(same_outcome(num(c.value), evaluate_operand(rt, u(c.token)), {})) << c.token << " on " << c.bar_date;
            EXPECT_EQ(fake.asked_rows, c.rows) << c.token;
            EXPECT_EQ(fake.asked_month, c.bound) << c.token;
            EXPECT_EQ(fake.lookups, c.rows == -2 ? 0 : 1) << c.token;
        }
    }
}

// Two ways to have no month: a lookup that answers with no rows, and a runtime without reference
// data. Neither is a fault.
TEST(RevenueCodes, NoMonthGivesZero) {
    StrategyRuntime rt{RuntimeKind::Main};
    FakeReference fake;
    rt.reference_data = &fake;
    rt.evaluated_bar_date = 1150321;
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("2041C月營收")), {}));
    StrategyRuntime without{RuntimeKind::Backtest};
    without.evaluated_bar_date = 1150321;
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(without, u("2041C月營收")), {}));
}

// The named item is checked in each month received, not just in the one that supplies the value.
// Other items and months that were not asked for do not matter.
TEST(RevenueCodes, ACellOfTheItemThatIsNoNumberOrNoSingleFails) {
    struct Case {
        const char* token;
        Outcome outcome;
    };
    // The newer month lacks its change to the month before, the older one its revenue.
    std::vector<RevenueMonth> months = three_months();
    months[0].items[size_t(RevenueItem::MonthChange)].reset();
    months[1].items[size_t(RevenueItem::Revenue)].reset();
    // 1e45 / 100000 is 1e40, still beyond the largest single of about 3.4e38.
    months[2].items[size_t(RevenueItem::YearTotal)] = 1e45;
    // Overflows only because percentages are not scaled; divided by 100000 it would be 1e34 and
    // fit.
    months[2].items[size_t(RevenueItem::YearChange)] = 1e39;
    // 2041C月營收 passes because only the newest month is read. 2045C月營收 fails on the second month,
    // although the third, which would supply the value, is in order. 2043C營收 names no item, so no
    // cell is checked and it gives 0.
    const Case cases[] = {
        {"2041C月營收", num(float(123456789 / 100000.0))},
        {"2042C月營收", err(RunFault::TypeMismatch)},
        {"2045C月營收", err(RunFault::TypeMismatch)},
        {"2041C月營收_上月比較%", err(RunFault::TypeMismatch)},
        {"2043C月營收_上月比較%", err(RunFault::TypeMismatch)},  // also where an older month is asked
        {"2042C月營收_去年同月比較%", num(5.25f)},
        {"2043C月營收_去年同月比較%", err(RunFault::Overflow)},
        {"2043C月營收_年累計", err(RunFault::Overflow)},  // 1e40 after the scaling
        {"2043C營收", num(0)},
    };
    for (const Case& c : cases) {
        StrategyRuntime rt{RuntimeKind::Main};
        FakeReference fake;
        fake.months = months;
        rt.reference_data = &fake;
        rt.evaluated_bar_date = 1150321;
        EXPECT_TRUE(same_outcome(c.outcome, evaluate_operand(rt, u(c.token)), {})) << c.token;
    }
}

// The third token names no item and still fails, which shows that the months are looked up
// whatever the name is.
TEST(RevenueCodes, ALookupFailureEndsTheEvaluation) {
    for (const char* token : {"203", "2041C月營收", "2041C營收"}) {
        StrategyRuntime rt{RuntimeKind::Backtest};
        FakeReference fake;
        fake.failure = Error{u("c:\\mirvap\\comb.fan is locked"), ErrorKind::Unreadable};
        rt.reference_data = &fake;
        rt.evaluated_bar_date = 1150321;
        const Result<float> failed = evaluate_operand(rt, u(token));
        ASSERT_FALSE(failed.ok()) << token;
        // Both the kind and the message of the lookup's error have to reach the caller unchanged
        // enough to tell which data base failed.
        EXPECT_EQ(failed.kind(), ErrorKind::Unreadable) << token;
        EXPECT_TRUE(failed.error().contains(u("comb.fan"))) << failed.error().toStdString();
    }
}

// comb.fan with the tables the setup makes.
class RevenueFolder : public ReferenceFolder {
protected:
    // stk_no is the primary key, so each stock can be given only once. An ASSERT in here leaves
    // this helper only; the calling test goes on.
    void make_profile(const QList<std::pair<QString, float>>& rows) {
        db::Database comb = create("comb.fan", "profile", {{u("stk_no"), u("TEXT"), {}}, {u("fd1"), u("REAL"), {}}}, u("stk_no"));
        for (const auto& [stock, capital] : rows) {
            auto insert = comb.prepare(u("INSERT INTO profile (stk_no, fd1) VALUES (?, ?)"));
            ASSERT_TRUE(insert.ok());
            insert->bind(1, stock).bind(2, double(capital));
            ASSERT_TRUE(insert->run().ok());
        }
    }
    // The month is a text here because the stk_ym column is one. Ordered as text, 9912 would come
    // after 11502.
    struct ReportRow {
        const char* stock;
        const char* month;
        double revenue, year_total, month_change, year_change, total_change;
    };
    // The table gets no primary key, so a test can enter the same stock and month twice.
    void make_report(const std::vector<ReportRow>& rows) {
        db::Database comb = create("comb.fan", "report1",
                                   {{u("stk_no"), u("TEXT"), {}}, {u("stk_ym"), u("TEXT"), {}}, {u("incm_this"), u("REAL"), {}},
                                    {u("total_year"), u("REAL"), {}}, {u("rate_mon"), u("REAL"), {}},
                                    {u("rate_year"), u("REAL"), {}}, {u("rate_total"), u("REAL"), {}}});
        for (const ReportRow& r : rows) {
            auto insert = comb.prepare(
                u("INSERT INTO report1 (stk_no, stk_ym, incm_this, total_year, rate_mon, rate_year, rate_total) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)"));
            ASSERT_TRUE(insert.ok());
            insert->bind(1, u(r.stock)).bind(2, u(r.month)).bind(3, r.revenue).bind(4, r.year_total);
            insert->bind(5, r.month_change).bind(6, r.year_change).bind(7, r.total_change);
            ASSERT_TRUE(insert->run().ok());
        }
    }
};

TEST_F(RevenueFolder, ShareCapitalOfTheStocksRow) {
    // The fixture's runtime starts with an empty stock symbol, which matches neither row.
    make_profile({{u("2330"), 2593.25f}, {u("1101"), 7.5f}});
    // The running system's empty stock symbol has no row.
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("203")), {}));
    rt.stock_symbol = u("2330");
    EXPECT_TRUE(same_outcome(num(2593.25f), evaluate_operand(rt, u("203")), {}));
    rt.stock_symbol = u("9999");
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("203")), {}));

    // Connections are cached, so they are closed before the file is removed; one left open would
    // still hold the old data base.
    db::Database::close_cached();
    QFile::remove(host("comb.fan"));
    // An empty symbol is looked up like any other: once a row carries it, runtimes with no symbol
    // set read 12 instead of 0.
    make_profile({{u(""), 12}});
    auto comb = db::Database::open(host("comb.fan"), kKey);
    // A row whose capital is NULL is a TypeMismatch, unlike a missing row, which gives 0.
    ASSERT_TRUE(comb->exec(u("INSERT INTO profile (stk_no, fd1) VALUES ('none', NULL)")).ok());
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        StrategyRuntime other{kind};
        // The lookups were installed in SetUp, before the file was replaced, and have to find the
        // new one.
        other.reference_data = reference.get();
        EXPECT_TRUE(same_outcome(num(12), evaluate_operand(other, u("203")), {}));
        other.stock_symbol = u("none");
        EXPECT_TRUE(same_outcome(err(RunFault::TypeMismatch), evaluate_operand(other, u("203")), {}));
    }
}

// Both directions would break under text order: a bound of 11501 would shut out 9912, and a bound
// of 9911 would let 11501 in.
TEST_F(RevenueFolder, MonthsOrderAsNumbersAcrossTheYear100) {
    // Inserted out of order, with another stock's rows in between and a month entered twice.
    make_report({
        {"", "10001", 1000000, 1, 10001, 0, 0}, {"", "9911", 300000, 3, 9911, 0, 0},
        {"2330", "11412", 9900000, 9, 99, 0, 0}, {"", "11501", 5000000, 5, 11501, 0, 0},
        {"", "9912", 200000, 2, 9912, 0, 0},     {"", "11412", 4000000, 4, 11412, 0, 0},
        {"", "11502", 6000000, 6, 11502, 0, 0},  {"", "11412", 4400000, 44, 11413, 0, 0},
    });
    struct Case {
        float bar_date;
        const char* token;
        float value;
    };
    // In the rows of the empty stock the change to the month before repeats the month's number, so
    // the value tells which row was read; the second entry of 11412 carries 11413. On 1150221 the
    // rows run 11501, 11412, 11413, 10001, 9912, 9911, so a month entered twice counts as two
    // steps back, and nine steps end at the oldest. On 991120 the bound is 9909, before the first
    // row, which gives 0.
    const Case cases[] = {
        {1150221, "2041C月營收_上月比較%", 11501}, {1150221, "2042C月營收_上月比較%", 11412},
        {1150221, "2043C月營收_上月比較%", 11413}, {1150221, "2044C月營收_上月比較%", 10001},
        {1150221, "2045C月營收_上月比較%", 9912},  {1150221, "2046C月營收_上月比較%", 9911},
        {1150221, "2049C月營收_上月比較%", 9911},  {1150321, "2041C月營收_上月比較%", 11502},
        {1150321, "2041C月營收", 60},              {1150321, "2042C月營收_年累計", 0.00005f},
        {1000121, "2041C月營收_上月比較%", 9912},  {1000120, "2041C月營收_上月比較%", 9911},
        {1000120, "2042C月營收", 3},               {991231, "2041C月營收", 3},
        {991120, "2041C月營收", 0},                {1150321, "2041C營收", 0},
        {1150321, "2040C月營收", 0},
    };
    for (RuntimeKind kind : {RuntimeKind::Main, RuntimeKind::Backtest}) {
        for (const Case& c : cases) {
            StrategyRuntime run{kind};
            run.reference_data = reference.get();
            run.evaluated_bar_date = c.bar_date;
            EXPECT_TRUE(same_outcome(num(c.value), evaluate_operand(run, u(c.token)), {})) << c.token << " on " << c.bar_date;
        }
    }
    // Another stock reads its own rows only.
    rt.stock_symbol = u("2330");
    rt.evaluated_bar_date = 1150321;
    // Nine months are asked for and the stock has one, 9900000 / 100000 = 99. Rows of the empty
    // stock would have given another value.
    EXPECT_TRUE(same_outcome(num(99), evaluate_operand(rt, u("2049C月營收")), {}));
}

// Without the file the share capital and the revenue both fail, even for a name that is none of
// the items, because the rows are read before the name matters.
TEST_F(RevenueFolder, AMissingDataBaseFailsUnlessNoMonthIsAsked) {
    rt.evaluated_bar_date = 1150321;
    for (const char* token : {"203", "2041C月營收", "2041C營收"}) {
        const Result<float> failed = evaluate_operand(rt, u(token));
        ASSERT_FALSE(failed.ok()) << token;
        EXPECT_TRUE(failed.error().contains(u("comb.fan"))) << failed.error().toStdString();
    }
    // Zero months back gives 0 without a lookup, so the missing file goes unnoticed.
    EXPECT_TRUE(same_outcome(num(0), evaluate_operand(rt, u("2040C月營收")), {}));
    // A comb.fan without the tables fails as well.
    create("comb.fan", "pres", {{u("stk_no"), u("TEXT"), {}}});
    // The file now opens, but a missing table is still a failure and not the 0 of a missing row.
    EXPECT_FALSE(evaluate_operand(rt, u("203")).ok());
    EXPECT_FALSE(evaluate_operand(rt, u("2041C月營收")).ok());
}

}  // namespace
}  // namespace kavo::testing
