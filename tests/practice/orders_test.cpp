/*
 * Checks the arithmetic of kavo::practice_result on bare trade lists, the parsing of the two
 * preset entry boxes, and PracticeOrders driven end to end. The fixture appends bars to a BarBook,
 * sends orders, and then compares four results: the trades stored in the book, the texts of
 * panel(), the lines and reports that reached FakeWindow, and the notices in RecordingNotifier.
 * Bars are only data until something reads them, so a test that wants preset orders filled calls
 * bar_revealed() after bar(), and one that wants fresh open results calls show_practice_pnl().
 * Market orders sent with price 0 trade at the close of the newest bar.
 */
#include "practice/practice_orders.h"

#include "common/basic_number.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/qt_printers.h"
#include "support/recording_notifier.h"

using kavo::OrderOutcome;
using kavo::PracticeOrderReport;
using kavo::PracticeTrade;

namespace {

// Records what PracticeOrders tells its window, so that a test can compare it afterwards. Two
// members do more than record: redraw_practice() really rebuilds the display bars, which the chart
// mark test reads, and process_events() lets a test run code in the middle of an order.
struct FakeWindow : kavo::PracticeWindow {
    explicit FakeWindow(kavo::BarBook& b) : book(b) {}
    void redraw_practice() override {
        ++redraws;
        // A fatal assertion leaves only this function. The order that asked for the redraw goes
        // on, and the test is marked as failed.
        ASSERT_TRUE(book.build_display_bars().ok());
    }
    void add_order_line(const QString& line) override { lines << line; }
    void panel_changed() override { ++panel_changes; }
    void process_events() override {
        // Calling an empty std::function throws std::bad_function_call, and most tests set no
        // hook, so it is checked first.
        if (during_events) during_events();
    }
    bool exam_running() const override { return exam; }
    void queue_report(const PracticeOrderReport& r) override { reports.push_back(r); }

    kavo::BarBook& book;
    QStringList lines;
    std::vector<PracticeOrderReport> reports;
    bool exam = false;
    int redraws = 0;
    int panel_changes = 0;
    std::function<void()> during_events;
};

// Holds one book, window, notifier and order desk per test. Rules start at their defaults, so a
// test switches on just the ones it needs.
class OrdersTest : public ::testing::Test {
protected:
    OrdersTest() { book.period_index = 2; }

    // Reveals one more bar.
    void bar(float time, float low, float high, float close, float date = 1150302) {
        // The count is raised before the row is taken, so rows run from 1 and base_bars.count is
        // the row of the newest bar.
        auto& row = book.base_bars.row(++book.base_bars.count);
        row[kavo::kBarDate] = date;
        row[kavo::kBarTime] = time;
        // The open is set equal to the close because the orders tested here depend on the low, the
        // high and the close.
        row[kavo::kBarOpen] = close;
        row[kavo::kBarHigh] = high;
        row[kavo::kBarLow] = low;
        row[kavo::kBarClose] = close;
    }
    // Gives the bar a range of 5 points on both sides of its close: at(100) spans 95 to 105. That
    // matters when a preset order is waiting, since the range decides whether it is reached.
    void at(float close, float time = 905) { bar(time, close - 5, close + 5, close); }

    // test_buy and test_sell write the accepted quantity back into their argument. These wrappers
    // take lots by value and drop that result, so a test that checks the cut quantity calls orders
    // directly.
    OrderOutcome buy(int lots, float price = 0) { return orders.test_buy(lots, price); }
    OrderOutcome sell(int lots, float price = 0) { return orders.test_sell(lots, price); }

    // Members are built in this order and destroyed in reverse. The book needs runner, the window
    // keeps a reference to the book, and orders uses book, window and notifier, so orders has to
    // stay last.
    kavo::RunnerFlags runner;
    kavo::BarBook book{kavo::standard_session_times(), kavo::standard_period_steps(), runner};
    FakeWindow window{book};
    RecordingNotifier notifier;
    kavo::PracticeOrders orders{book, window, notifier};
};

// Positive lots buy, negative lots sell and 0 flattens. In the first case the sale at 110 closes
// the long from 104 for 6 points, less a fee of 2, which leaves 4 points and the longs from 100
// and 102. In the reversal by purchase, two shorts from 100 close at 96 for 8 points less 2 fees
// of 1, giving 6, and the other three contracts open as longs at 96.
TEST(PracticeResult, ClosesTheNewestContractsFirstAndChargesTheFeePerClosedContract) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> trades;  // lots, price
        float fee;
        float points;
        int position;
        std::vector<float> longs, shorts;
    };
    const Case cases[] = {
        {"a partial close takes the newest long", {{1, 100}, {1, 102}, {1, 104}, {-1, 110}}, 2, 4, 2, {100, 102}, {}},
        {"a partial close takes the newest short", {{-1, 100}, {-1, 98}, {1, 95}}, 0, 3, -1, {}, {100}},
        {"a sale past the longs reverses", {{1, 100}, {-3, 105}}, 0, 5, -2, {}, {105, 105}},
        {"a purchase past the shorts reverses", {{-2, 100}, {5, 96}}, 1, 6, 3, {96, 96, 96}, {}},
        {"a sale of exactly the longs leaves nothing open", {{2, 100}, {-2, 99}}, 0.5f, -3, 0, {}, {}},
        {"a flatten closes both kinds of contract", {{2, 100}, {1, 101}, {0, 99}}, 1, -7, 0, {}, {}},
        {"a flatten with nothing open realises nothing", {{0, 99}}, 3, 0, 0, {}, {}},
        {"purchases on purchases only open", {{1, 100}, {2, 101}}, 2, 0, 3, {100, 101, 101}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PracticeTrade> trades;
        // Only lots and price vary between the trades, since the result is worked out from these
        // two and the order of the list.
        for (auto [lots, price] : c.trades) trades.append(PracticeTrade{1, 0, 0, lots, price});
        const kavo::PracticeResult r = kavo::practice_result(trades, c.fee);
        // Exact comparison of floats works here because the prices, fees and sums in the table are
        // whole numbers or halves, which single precision holds exactly.
        EXPECT_EQ(r.points, c.points);
        EXPECT_EQ(r.position, c.position);
        EXPECT_EQ(r.longs, c.longs);
        EXPECT_EQ(r.shorts, c.shorts);
    }
}

TEST(PracticeResult, EachClosedContractIsAddedAsASingle) {
    // 0.1 three times in single precision is not 0.3 in double.
    const QList<PracticeTrade> trades = {{1, 0, 0, -3, 100.1f}, {1, 0, 0, 0, 100}};
    float expected = 0;
    // Repeats the expected steps: each of the three shorts from 100.1 closed at 100 is added in
    // double, and the sum is rounded to single before the next. Multiplying one difference by 3
    // would round once and could differ in the last bit.
    for (int i = 0; i < 3; ++i) expected = kavo::to_single(double(expected) + (double(100.1f) - 100));
    EXPECT_EQ(kavo::practice_result(trades, 0).points, expected);
}

// Follows one session through its realised points: 0 after the purchases, -0.5 after one contract
// bought at 102 is sold at 101.5, 17.5 after the flatten at 110 adds 8 and 10, and then a new
// short of two.
TEST_F(OrdersTest, OrderLinesAndPanelTexts) {
    at(100);
    EXPECT_EQ(buy(1), OrderOutcome::Done);
    at(102, 910);
    EXPECT_EQ(buy(2), OrderOutcome::Done);
    EXPECT_EQ(orders.panel().position, "3");
    EXPECT_EQ(orders.panel().open_contracts, QStringList({"多單 100  ( +2 )", "多單 102  ( +0 )", "多單 102  ( +0 )"}));
    EXPECT_EQ(orders.panel().points, "0");
    EXPECT_EQ(orders.panel().points_colour, kavo::kEvenRgb);

    at(101.5f, 915);
    EXPECT_EQ(sell(1), OrderOutcome::Done);  // the newest, 102
    EXPECT_EQ(orders.panel().points, "-0.5");
    EXPECT_EQ(orders.panel().points_colour, kavo::kLossRgb);

    // The rule acts when a line is written. The three lines already written keep their date, while
    // later ones show question marks in its place and still give the time.
    orders.rules.hide_dates = true;
    at(110, 920);
    EXPECT_EQ(orders.test_zero(), OrderOutcome::Done);  // 102 and 100: +8 and +10
    EXPECT_EQ(orders.panel().points, "17.5");
    EXPECT_EQ(orders.panel().points_colour, kavo::kGainRgb);
    EXPECT_EQ(orders.panel().position, "0");
    EXPECT_TRUE(orders.panel().open_contracts.isEmpty());

    at(108, 925);
    EXPECT_EQ(sell(2), OrderOutcome::Done);
    EXPECT_EQ(orders.panel().position, "-2");
    EXPECT_EQ(orders.panel().open_contracts, QStringList({"空單 108  ( +0 )", "空單 108  ( +0 )"}));
    // A new bar's close shows once the step asks for the results.
    at(109.25f, 930);
    orders.show_practice_pnl();
    EXPECT_EQ(orders.panel().open_contracts, QStringList({"空單 108  ( -1.25 )", "空單 108  ( -1.25 )"}));

    // The result on a line belongs to that order alone, not to the session: the flatten shows 18
    // although the total is 17.5. Orders that only open contracts show no result.
    EXPECT_EQ(window.lines, QStringList({
                                "1150302 905  買進 1口多單 價格: 100",
                                "1150302 910  買進 2口多單 價格: 102",
                                "1150302 915  賣出 1口空單 價格: 101.5  虧損: 0.5 點",
                                "?????? 920  平倉 價格: 110  獲利: 18 點",
                                "?????? 925  賣出 2口空單 價格: 108",
                            }));
    // One redraw for each of the five accepted orders; show_practice_pnl() above adds none.
    EXPECT_EQ(window.redraws, 5);
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// An order that would pass the limit is cut to the room left, and refused only when there is no
// room. The room of a sale reaches through the open longs to the limit on the short side: from
// long 2 with a limit of 3 it is 2 + 3 = 5, so a sale of 10 becomes 5 and ends at -3.
TEST_F(OrdersTest, PositionLimitCutsOrRefuses) {
    struct Case {
        // A value of 0 switches the session limit off for the case, which leaves only the cap of
        // 200 open contracts on a side.
        int max;
        int start;  // position before the order
        bool buying;
        int lots;
        OrderOutcome outcome;
        // Holds the cut quantity after an accepted order and 0 after a refused one.
        int lots_after;  // the caller's quantity
        QString position;
        QString message;
    };
    // The row that sells 2147483647, the largest int, must still come out as 200 contracts, so the
    // room has to be reckoned without overflow. The last row shows the lower limit winning: with
    // 500 allowed, the refusal names 200.
    const Case cases[] = {
        {3, 2, false, 10, OrderOutcome::Done, 5, "-3", ""},
        {3, 2, true, 10, OrderOutcome::Done, 1, "3", ""},
        {1, 1, true, 1, OrderOutcome::OverLimit, 0, "1", "超過最大口數(1口)限制!"},
        {3, -3, false, 1, OrderOutcome::OverLimit, 0, "-3", "超過最大口數(3口)限制!"},
        {3, -3, true, 10, OrderOutcome::Done, 6, "3", ""},
        {3, 0, true, 3, OrderOutcome::Done, 3, "3", ""},
        // The open contracts of one side never pass 200, with or without a limit of the session.
        {0, 150, true, 100, OrderOutcome::Done, 50, "200", ""},
        {0, 0, false, 2147483647, OrderOutcome::Done, 200, "-200", ""},
        {500, -200, false, 1, OrderOutcome::OverLimit, 0, "-200", "超過最大口數(200口)限制!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " from " << c.start << (c.buying ? " buy " : " sell ") << c.lots);
        // Starts the position again from zero, so that a case does not build on the contracts left
        // by the one before.
        orders.start_trading();
        orders.show_practice_pnl();
        // The starting position is built without the limit. Otherwise the limit of the previous
        // case, 3 for instance, would cut the 150 contracts that a later case begins with.
        orders.rules.max_on = false;
        at(100);
        if (c.start > 0) {
            ASSERT_EQ(buy(c.start), OrderOutcome::Done);
        } else if (c.start < 0) {
            ASSERT_EQ(sell(-c.start), OrderOutcome::Done);
        }
        orders.rules.max_on = c.max > 0;
        orders.rules.max_lots = c.max;
        const qsizetype trades = book.practice_trades.size();
        // Taken after the starting position is built, so that the differences below count the
        // tested order alone.
        const qsizetype lines = window.lines.size();
        notifier.clear();

        int lots = c.lots;
        // Passes the local variable itself, because the cut quantity comes back through it and is
        // compared on the next line.
        EXPECT_EQ(c.buying ? orders.test_buy(lots, 0) : orders.test_sell(lots, 0), c.outcome);
        EXPECT_EQ(lots, c.lots_after);
        EXPECT_EQ(orders.panel().position, c.position);
        // Cutting an order is silent; only a refusal brings a notice.
        EXPECT_EQ(notifier.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        const int recorded = c.outcome == OrderOutcome::Done ? 1 : 0;
        EXPECT_EQ(book.practice_trades.size(), trades + recorded);
        EXPECT_EQ(window.lines.size(), lines + recorded);
    }
}

// With the end set to 1345, the bar at 1340 takes all orders, the bar at 1345 takes only a
// flatten, and the bar at 1350 takes none, so a position still open by then stays open.
TEST_F(OrdersTest, EndOfTradingStopsOrdersFromItsBarAndFlattensAfterIt) {
    struct Case {
        float time;
        OrderOutcome buying, selling, flattening;
    };
    const Case cases[] = {
        {1340, OrderOutcome::Done, OrderOutcome::Done, OrderOutcome::Done},
        {1345, OrderOutcome::AfterEnd, OrderOutcome::AfterEnd, OrderOutcome::Done},
        {1350, OrderOutcome::AfterEnd, OrderOutcome::AfterEnd, OrderOutcome::AfterEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        orders.start_trading();
        orders.show_practice_pnl();
        orders.rules.end_on = false;
        at(100, 1300);
        ASSERT_EQ(buy(2), OrderOutcome::Done);
        orders.rules.end_on = true;
        orders.rules.end_time = 1345;
        at(104, c.time);
        const qsizetype lines = window.lines.size();
        const qsizetype trades = book.practice_trades.size();

        EXPECT_EQ(buy(1), c.buying);
        EXPECT_EQ(sell(1), c.selling);
        EXPECT_EQ(orders.test_zero(), c.flattening);
        // Each comparison counts as 0 or 1, so the sum is the number of accepted orders, each of
        // which must leave one trade and one line.
        const int recorded = (c.buying == OrderOutcome::Done) + (c.selling == OrderOutcome::Done) +
                             (c.flattening == OrderOutcome::Done);
        EXPECT_EQ(book.practice_trades.size(), trades + recorded);
        EXPECT_EQ(window.lines.size(), lines + recorded);
        // On the bar at 1340 the long of 2 goes to 3 and back to 2 before the flatten. At 1350
        // nothing is accepted and the 2 remain.
        EXPECT_EQ(orders.panel().position, c.flattening == OrderOutcome::Done ? "0" : "2");
    }
    EXPECT_TRUE(notifier.messages.isEmpty()) << "the end of trading refuses silently";

    // The newest bar is still the one at 1350, so this purchase is accepted only because the rule
    // is off.
    orders.rules.end_on = false;
    EXPECT_EQ(buy(1), OrderOutcome::Done) << "without the rule the time does not matter";
}

TEST_F(OrdersTest, QuantitiesBelowOneAndAFullTradeListAreRefused) {
    at(100);
    for (int lots : {0, -1}) {
        SCOPED_TRACE(lots);
        notifier.clear();
        EXPECT_EQ(buy(lots), OrderOutcome::BadQuantity);
        EXPECT_EQ(sell(lots), OrderOutcome::BadQuantity);
        EXPECT_EQ(orders.agn_sent(100, lots), OrderOutcome::BadQuantity);
        // One notice each from the purchase, the sale and the preset order.
        EXPECT_EQ(notifier.messages, QStringList(3, "委託口數錯誤!!"));
    }
    EXPECT_TRUE(book.practice_trades.isEmpty());
    EXPECT_TRUE(orders.presets.isEmpty());
    EXPECT_TRUE(window.lines.isEmpty());

    // 2000 trades that leave a long position; the 2001st is refused, a flatten too.
    for (int i = 0; i < kavo::kPracticeTradeCapacity; ++i) {
        // Writes to the book's list directly, which is why show_practice_pnl() has to be called
        // below before the panel knows the position. Purchases and sales alternate, so they cancel
        // out in pairs.
        book.practice_trades.append(PracticeTrade{1, 1150302, 905, i % 2 ? -1.0f : 1.0f, 100});
    }
    // Turns the final sale into a purchase. The 999 pairs before it cancel out, and the last two
    // trades leave long 2, so the flatten below is refused for the full list and not for having
    // nothing to close.
    book.practice_trades.last().lots = 1;
    orders.show_practice_pnl();
    ASSERT_EQ(orders.panel().position, "2");
    notifier.clear();
    EXPECT_EQ(buy(1), OrderOutcome::ListFull);
    EXPECT_EQ(orders.test_zero(), OrderOutcome::ListFull);
    EXPECT_EQ(notifier.messages, QStringList(2, "交易筆數已達上限(2000筆)!"));
    EXPECT_EQ(book.practice_trades.size(), kavo::kPracticeTradeCapacity);
    EXPECT_TRUE(window.lines.isEmpty());
}

TEST_F(OrdersTest, NoOrderBeforeABarIsShownAndNoFlattenWhenFlat) {
    EXPECT_EQ(buy(1), OrderOutcome::NoBar);
    // Without a bar and without a position both refusals would fit; the missing bar takes
    // precedence.
    EXPECT_EQ(orders.test_zero(), OrderOutcome::NoBar);
    at(100);
    EXPECT_EQ(orders.test_zero(), OrderOutcome::Flat);
    EXPECT_TRUE(book.practice_trades.isEmpty());
    EXPECT_EQ(window.redraws, 0);
}

// Both parsers return a Result that holds either the number or the text of the notice. Spaces
// around a price are ignored and a negative price is accepted, while 1e40 is refused because it
// does not fit in a float.
TEST(PresetEntry, PriceAndContractsBoxes) {
    const struct {
        const char* text;
        std::optional<float> price;
    } prices[] = {{"9000", 9000}, {" 12.5 ", 12.5f}, {"-3", -3}, {"abc", {}}, {"", {}}, {"1e40", {}}};
    for (const auto& c : prices) {
        SCOPED_TRACE(c.text);
        const kavo::Result<float> r = kavo::preset_price_of(QString::fromUtf8(c.text));
        // Being fatal, this check also guards the comparison below: when r holds a value, c.price
        // is known to hold one as well.
        ASSERT_EQ(r.ok(), c.price.has_value());
        if (r) {
            EXPECT_EQ(*r, *c.price);
        } else {
            EXPECT_EQ(r.error(), "委託價格錯誤!!");
        }
    }
    const struct {
        const char* text;
        std::optional<int> lots;
    } lots[] = {{"2", 2}, {"2.5", 2}, {"1.5", 2}, {"0", {}}, {"-1", {}}, {"0.4", {}}, {"abc", {}}, {"40000", {}}};
    // Fractions are rounded with halves going to the even number, so 2.5 and 1.5 both give 2. The
    // test for at least one contract comes after rounding, which is why 0.4 is refused.
    for (const auto& c : lots) {
        SCOPED_TRACE(c.text);
        const kavo::Result<int> r = kavo::preset_lots_of(QString::fromUtf8(c.text));
        ASSERT_EQ(r.ok(), c.lots.has_value());
        if (r) {
            EXPECT_EQ(*r, *c.lots);
        } else {
            EXPECT_EQ(r.error(), "委託口數錯誤!!");
        }
    }
}

// The sign of the price carries the side: -9000 is a short at 9000, and a price of 0 counts as a
// long.
TEST_F(OrdersTest, PresetListEntryRemovalAndCapacity) {
    EXPECT_EQ(orders.agn_sent(-9000, 2), OrderOutcome::Done);
    EXPECT_EQ(orders.agn_sent(9000.5f, 1), OrderOutcome::Done);
    EXPECT_EQ(orders.agn_sent(0, 3), OrderOutcome::Done);
    EXPECT_EQ(orders.panel().preset_orders, QStringList({"委託空單 9000 2口", "委託多單 9000.5 1口", "委託多單 0 3口"}));

    // Positions in the list are counted from 1, so with three orders both 0 and 4 are outside it
    // and change nothing.
    for (int bad : {0, 4}) orders.agn_del(bad);
    EXPECT_EQ(orders.presets.size(), 3);
    orders.agn_del(2);
    EXPECT_EQ(orders.panel().preset_orders, QStringList({"委託空單 9000 2口", "委託多單 0 3口"}));

    while (orders.presets.size() < kavo::kPresetOrderCapacity) ASSERT_EQ(orders.agn_sent(1, 1), OrderOutcome::Done);
    EXPECT_EQ(orders.agn_sent(1, 1), OrderOutcome::ListFull);
    EXPECT_EQ(notifier.messages, QStringList{"預約委託單已達上限(200筆)!"});
    EXPECT_EQ(orders.presets.size(), kavo::kPresetOrderCapacity);

    // A new session starts without preset orders, both in the list and in the texts of the panel.
    orders.start_session();
    EXPECT_TRUE(orders.presets.isEmpty());
    EXPECT_TRUE(orders.panel().preset_orders.isEmpty());
}

// A preset order is reached when its price lies between the low and the high of the bar, both
// included. The bar from 99 to 103 fills 100 and 103 and leaves the short at 105 and the long at
// 98.5 waiting.
TEST_F(OrdersTest, ABarFillsEveryPresetOrderItReachesInListOrder) {
    bar(905, 100, 100, 100);
    ASSERT_EQ(orders.agn_sent(100, 1), OrderOutcome::Done);
    ASSERT_EQ(orders.agn_sent(103, 2), OrderOutcome::Done);  // the next bar's high
    ASSERT_EQ(orders.agn_sent(-105, 1), OrderOutcome::Done);
    ASSERT_EQ(orders.agn_sent(98.5f, 1), OrderOutcome::Done);
    bar(910, 99, 103, 101);
    orders.bar_revealed();
    ASSERT_EQ(book.practice_trades.size(), 2);
    // A fill takes the price of the preset order and not the close of the bar, which is 101 here.
    EXPECT_EQ(book.practice_trades[0].price, 100);
    EXPECT_EQ(book.practice_trades[1].price, 103);
    EXPECT_EQ(book.practice_trades[1].lots, 2);
    EXPECT_EQ(orders.panel().preset_orders, QStringList({"委託空單 105 1口", "委託多單 98.5 1口"}));

    bar(915, 98.5f, 105, 104);  // both ends count
    orders.bar_revealed();
    ASSERT_EQ(book.practice_trades.size(), 4);
    // The short stands before the long in the list and so fills first, closing the newest long
    // from 103 for 2 points. In the opposite order it would close the one from 98.5 for 6.5
    // points.
    EXPECT_EQ(book.practice_trades[2].lots, -1);
    EXPECT_EQ(book.practice_trades[2].price, 105);
    EXPECT_EQ(book.practice_trades[3].price, 98.5f);
    EXPECT_TRUE(orders.presets.isEmpty());
    EXPECT_EQ(window.lines.mid(2), QStringList({"1150302 915  賣出 1口空單 價格: 105  獲利: 2 點",
                                                "1150302 915  買進 1口多單 價格: 98.5"}));
}

// Keeps a short at 102 waiting when the end bar, 100 to 104, reaches it. The order is refused
// because trading has ended, and the long from 100 is flattened at the close of 103 for 3 points.
TEST_F(OrdersTest, TheEndTimeBarFlattensAtItsCloseAndRemovesTheOrdersItRefuses) {
    orders.rules.end_on = true;
    orders.rules.end_time = 1345;
    at(100, 1335);
    ASSERT_EQ(buy(1), OrderOutcome::Done);
    ASSERT_EQ(orders.agn_sent(-102, 1), OrderOutcome::Done);
    bar(1340, 90, 95, 92);  // reaches no order, not the end time
    orders.bar_revealed();
    EXPECT_EQ(book.practice_trades.size(), 1);
    bar(1345, 100, 104, 103);
    orders.bar_revealed();
    ASSERT_EQ(book.practice_trades.size(), 2);
    // Zero lots mark a flatten. Had the preset order been filled, this trade would be -1 at 102.
    EXPECT_EQ(book.practice_trades[1].lots, 0);
    EXPECT_EQ(book.practice_trades[1].price, 103);
    EXPECT_TRUE(orders.presets.isEmpty()) << "refused by the end of trading, removed all the same";
    EXPECT_EQ(window.lines.last(), "1150302 1345  平倉 價格: 103  獲利: 3 點");
}

TEST_F(OrdersTest, AnExaminationReportsEveryOrder) {
    at(100);
    ASSERT_EQ(buy(2), OrderOutcome::Done);
    // Quitting does not close the two longs: the first report below counts down from them to a
    // position of 1.
    orders.test_quit();
    EXPECT_TRUE(window.reports.empty()) << "free practice reports nothing";

    window.exam = true;
    ASSERT_EQ(orders.agn_sent(-104, 1), OrderOutcome::Done);
    bar(910, 101, 106, 105);
    orders.bar_revealed();
    int three = 3;
    ASSERT_EQ(orders.test_buy(three, 0), OrderOutcome::Done);
    ASSERT_EQ(orders.test_zero(), OrderOutcome::Done);
    orders.test_quit();

    // lots is the size without a sign, and points is the running total after the order. The
    // purchase therefore repeats the 4 points earned by the preset sale at 104, and the flatten at
    // 105 adds 5 for the long from 100 and nothing for the three bought at 105.
    struct Expected {
        const char* op;
        int bar;
        float time, price;
        int lots;
        float points;
        const char* position;
    };
    const Expected expected[] = {
        {"SO", 2, 910, 104, 1, 4, "1"},
        {"B", 2, 910, 105, 3, 4, "4"},
        {"Z", 2, 910, 105, 0, 9, "0"},
        {"X", 2, 910, 105, 0, 9, "0"},
    };
    // Fatal, because the loop indexes reports by the length of the expected table.
    ASSERT_EQ(window.reports.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const PracticeOrderReport& r = window.reports[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.op, e.op);
        EXPECT_EQ(r.bar, e.bar);
        EXPECT_EQ(r.date, 1150302.0f);
        EXPECT_EQ(r.time, e.time);
        EXPECT_EQ(r.price, e.price);
        EXPECT_EQ(r.lots, e.lots);
        EXPECT_EQ(r.points, e.points);
        EXPECT_EQ(r.position, e.position);
    }
}

// Buy and sell marks count contracts, while a flatten adds a single mark whatever it closes. The
// sale of 22 is marked whole, although 12 of it close the longs and 10 open shorts.
TEST_F(OrdersTest, TradesOnOneBarMarkTheChartApart) {
    at(100);
    ASSERT_EQ(buy(12), OrderOutcome::Done);
    ASSERT_EQ(sell(22), OrderOutcome::Done);
    ASSERT_EQ(orders.test_zero(), OrderOutcome::Done);
    // The redraw after each order rebuilds the display bars, and their count is the row of the
    // newest bar, where these trades belong.
    const int row = book.display_bars.count;
    EXPECT_EQ(book.display_bars(row, kavo::kBarBuyMarks), 12);
    EXPECT_EQ(book.display_bars(row, kavo::kBarSellMarks), 22);
    EXPECT_EQ(book.display_bars(row, kavo::kBarFlattenMarks), 1);
}

// While an order lets events run, another order is answered with Busy at once and is not queued.
TEST_F(OrdersTest, AnOrderWaitsForNoneOtherWhileItLetsEventsRun) {
    at(100);
    ASSERT_EQ(orders.agn_sent(100, 1), OrderOutcome::Done);
    std::vector<OrderOutcome> nested;
    window.during_events = [&] {
        window.during_events = nullptr;
        int one = 1;
        nested.push_back(orders.test_buy(one, 0));
        nested.push_back(orders.test_zero());
        EXPECT_TRUE(orders.busy());
        orders.bar_revealed();  // a step must wait: it fills nothing meanwhile
    };
    // This sale calls process_events(), which runs the hook above before the sale returns.
    ASSERT_EQ(sell(1), OrderOutcome::Done);
    EXPECT_EQ(nested, (std::vector<OrderOutcome>{OrderOutcome::Busy, OrderOutcome::Busy}));
    EXPECT_FALSE(orders.busy());
    // Only the outer sale is recorded. The preset long at 100 lies inside the bar from 95 to 105,
    // yet it still waits, because bar_revealed() did nothing while the order was busy.
    EXPECT_EQ(book.practice_trades.size(), 1);
    EXPECT_EQ(orders.presets.size(), 1);
}

}  // namespace
