// The back-test's position statements 250 and 276: the book they leave, the rows of table
// perform their closes write, their refusals, and the faults that end a run.
// Bar n of the run is bar 200 + n of the table, on 1050705 from 08:50 for n = 1 to 60: close
// 1240 + n, high close + 2, low close - 3, open close - 0.5.

#include "backtest_fixture.h"

#include "support/qt_printers.h"
#include "strategy/runtime/run_error.h"
#include "support/utf8.h"

#include <tuple>

using kavo::BacktestEnd;
using kavo::BacktestOutcome;
using kavo::BacktestTrade;
using kavo::PositionBook;
using kavo::PositionEntry;
using kavo::RunFault;
using kavo::testing::BacktestFixture;
using kavo::testing::BarAt;
using kavo::testing::bar_at;
using kavo::testing::history_days;
using kavo::testing::july_days;
using kavo::testing::kFirstBar;

namespace {

using Lines = std::vector<std::string>;

// A line run on bar `bar` of the run alone.
struct Step {
    // Counts from 1 at the first bar of the run, not of the engine's table.
    int bar;
    std::string line;
};

// Vz counts the bars run.
Lines on_bars(const std::vector<Step>& steps) {
    // The counter goes up before any test of it, so it equals n on bar n. Each step gets its own
    // If block, and steps for the same bar run in the order listed: {2, X} becomes "If Vz = 2
    // Then", X, "EndIf".
    Lines lines{"Vz = Vz + 1"};
    for (const Step& s : steps) lines.insert(lines.end(), {"If Vz = " + std::to_string(s.bar) + " Then", s.line, "EndIf"});
    return lines;
}

// Statement 250 as its dialog writes it: kind 1 to 4, quantity, price.
std::string sig(int kind, const std::string& quantity, const std::string& price) {
    // The kinds are open long, open short, close long and close short. The empty first element
    // lets kind index the array directly, so kind must stay within 1 to 4; cases for other kinds
    // spell out the statement themselves. sig(1, "2", "1243") gives "@2501.多單建倉/2/1243".
    static const char* const kinds[] = {"", "1.多單建倉", "2.空單建倉", "3.多單平倉", "4.空單平倉"};
    return std::string("@250") + kinds[kind] + "/" + quantity + "/" + price;
}

// Statement 276 with an action id past the live run's 0 to 50; sub-actions past 6 as bare digits.
std::string act(int sub_action, const std::string& quantity, const std::string& price) {
    // In order: open long, open short, add to long, add to short, close long, close short. Numbers
    // outside 1 to 6 never reach the array, so act(7, "1", "1244") starts with "@27699/7/1/1244".
    // The fields after the price are the same for every case.
    static const char* const subs[] = {"", "1.多單建倉", "2.空單建倉", "3.多單加碼", "4.空單加碼", "5.多單平倉", "6.空單平倉"};
    const std::string sub = sub_action >= 1 && sub_action <= 6 ? subs[sub_action] : std::to_string(sub_action);
    return "@27699/" + sub + "/" + quantity + "/" + price + "/M/255/0/c:\\cmd.txt/0/s.wav";
}

// A row in bars of the run; its seq is its place in the list.
struct RowInBars {
    // 1 for a closed long, -1 for a closed short. The sign also turns the profit: two longs from
    // 1243 to 1230 give -26, one short from 1240 to 1200 gives 40.
    int kind;
    // Bars of the run, as in Step; the test adds 200 to get the table's bar, so 3 stands for bar
    // 203.
    int in_bar;
    float in_price;
    int out_bar;
    float out_price;
    // The part of the entry that this close took. A close that spans several entries writes one
    // row for each.
    float qty;
    float profit;
};

// An entry expected to be open still when the run ends, with the bar it was opened on.
struct Held {
    int bar;
    // 1 for long, -1 for short.
    int direction;
    float price;
    // What is left after partial closes, not the quantity first opened.
    float quantity;
};

// One program and everything it should leave behind. Rows are listed in the order written and the
// book from the oldest entry on, because both are compared by position.
struct PositionCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::vector<Step> steps;
    std::vector<RowInBars> rows;
    std::vector<Held> book;
    // Expected only in the run with messages shown; the silenced run expects none.
    std::vector<const char*> messages;  // as shown
};

// Makes Googletest show the case by its name instead of dumping the bytes of the struct.
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

// Closes take the oldest entry first: 4 contracts from entries of 1, 2 and 3 write rows of 1, 2
// and 1 and leave 2 in the third. Opening prices must lie within the bar's low and high, bounds
// included, while closing prices are not checked. The two statements differ when a close asks for
// too much: 250 refuses it with a message, 276 closes all there is. They also differ on an opening
// against the other side: 250 refuses, 276 closes the held entries first, and that close stands
// even if the new entry is then refused for its price.
const PositionCase kCases[] = {
    // ---- statement 250 ----
    {"ProfitSignsOfLongAndShortAtUncheckedCloses",
     {{1, sig(1, "2", "1243")}, {2, sig(3, "2", "1230")}, {3, sig(2, "1", "1240")}, {4, sig(4, "1", "1200")},
      {5, sig(2, "3", "1247")}, {6, sig(4, "3", "1260")}},
     {{1, 1, 1243, 2, 1230, 2, -26}, {-1, 3, 1240, 4, 1200, 1, 40}, {-1, 5, 1247, 6, 1260, 3, -39}},
     {},
     {}},
    {"AddOnsClosedWithAllOldestFirst",
     {{1, sig(1, "1", "1241")}, {2, sig(1, "1", "1242")}, {3, sig(1, "1", "1243")}, {4, sig(3, "全數", "1250")}},
     {{1, 1, 1241, 4, 1250, 1, 9}, {1, 2, 1242, 4, 1250, 1, 8}, {1, 3, 1243, 4, 1250, 1, 7}},
     {},
     {}},
    {"FourClosedFromOneTwoAndThreeLeaveTheThirdOpen",
     {{1, sig(1, "1", "1241")}, {2, sig(1, "2", "1242")}, {3, sig(1, "3", "1243")}, {4, sig(3, "4", "1244")}},
     {{1, 1, 1241, 4, 1244, 1, 3}, {1, 2, 1242, 4, 1244, 2, 4}, {1, 3, 1243, 4, 1244, 1, 1}},
     {{3, 1, 1243, 2}},
     {}},
    {"ShortAddOnAtTheHighAfterOneAtTheLow",
     {{1, sig(2, "2", "1238")}, {2, sig(2, "1", "1244")}, {3, sig(4, "3", "1241")}},
     {{-1, 1, 1238, 3, 1241, 2, -6}, {-1, 2, 1244, 3, 1241, 1, 3}},
     {},
     {}},
    {"LongOpeningsAtTheBoundsTakenBeyondThemRefused",
     {{1, sig(1, "1", "1243")}, {1, sig(1, "1", "1238")}, {1, sig(1, "1", "1243.5")}, {1, sig(1, "1", "1237")}},
     {},
     {{1, 1, 1243, 1}, {1, 1, 1238, 1}},
     {"1050705 850多單建倉價位1243.5有誤!!", "1050705 850多單建倉價位1237有誤!!"}},
    // The refused long leaves no entry behind, so the short is no opening against a long.
    {"RefusedOpeningsShowThePriceAsWritten",
     {{1, "Va = 1300"}, {1, sig(1, "1", "Va")}, {1, sig(2, "1", "Va")}, {1, sig(2, "1", "1237.5")},
      {2, sig(2, "1", "1244.5")}, {2, sig(2, "1", "1242")}},
     {},
     {{2, -1, 1242, 1}},
     {"1050705 850多單建倉價位Va有誤!!", "1050705 850空單建倉價位Va有誤!!", "1050705 850空單建倉價位1237.5有誤!!",
      "1050705 855空單建倉價位1244.5有誤!!"}},
    {"LongOpeningAndCloseRefusedWhileShort",
     {{1, sig(2, "1", "1241")}, {2, sig(1, "1", "1242")}, {3, sig(3, "1", "1243")}},
     {},
     {{1, -1, 1241, 1}},
     {"1050705 855多單建倉有誤，因部位中尚有空單!!", "1050705 900多單平倉有誤，因目前部位為空單!!"}},
    {"ShortOpeningAndCloseRefusedWhileLong",
     {{1, sig(1, "1", "1241")}, {2, sig(2, "1", "1242")}, {3, sig(4, "1", "1243")}},
     {},
     {{1, 1, 1241, 1}},
     {"1050705 855空單建倉有誤，因部位中尚有多單!!", "1050705 900空單平倉有誤，因目前部位為多單!!"}},
    // The refused closes between two closes take no seq.
    {"LongClosesBeyondTheHeldTotalRefused",
     {{1, sig(1, "2", "1241")}, {2, sig(1, "1", "1242")}, {3, sig(3, "1", "1250")}, {4, sig(3, "5", "1250")},
      {4, "Vb = 4"}, {4, sig(3, "Vb", "1250")}, {5, sig(3, "2", "1250")}},
     {{1, 1, 1241, 3, 1250, 1, 9}, {1, 1, 1241, 5, 1250, 1, 9}, {1, 2, 1242, 5, 1250, 1, 8}},
     {},
     {"1050705 905多單平倉5口有誤，因部位僅有2口多單!!", "1050705 905多單平倉Vb口有誤，因部位僅有2口多單!!"}},
    {"ShortCloseBeyondTheHeldTotalRefused",
     {{1, sig(2, "2", "1241")}, {2, sig(4, "3", "1200")}},
     {},
     {{1, -1, 1241, 2}},
     {"1050705 855空單平倉3口有誤，因部位僅有2口空單!!"}},
    {"ClosesOnAnEmptyBookAndOtherKindsDoNothing",
     {{1, sig(3, "1", "1241")}, {1, sig(4, "全數", "1241")}, {1, "@2500/1/1241"}, {1, "@2505/1/1241"}, {1, "@2509/1/1241"}},
     {},
     {},
     {}},
    // 0.5 and 2.5 round to the even neighbour; a name no variable has is 0 contracts.
    {"QuantitiesFromNamesVariablesAndNumbers",
     {{1, "#lots = 3"}, {1, sig(1, "lots#", "1241")}, {1, "Vb = 2.5"}, {1, sig(1, "Vb", "1242")}, {1, "Vc = 3.5"},
      {1, sig(1, "Vc", "1243")}, {1, sig(1, "0.5", "1238")}, {1, sig(1, "nobody#", "1241")}},
     {},
     {{1, 1, 1241, 3}, {1, 1, 1242, 2}, {1, 1, 1243, 4}, {1, 1, 1238, 0}, {1, 1, 1241, 0}},
     {}},
    {"PricesFromNamesAndVariables",
     {{1, "#px = 1239.5"}, {1, sig(1, "1", "px#")}, {1, "Vd = 1242.5"}, {1, sig(1, "1", "Vd")}, {2, "#out = 1300"},
      {2, sig(3, "全數", "out#")}},
     {{1, 1, 1239.5f, 2, 1300, 1, 60.5f}, {1, 1, 1242.5f, 2, 1300, 1, 57.5f}},
     {},
     {}},
    {"AZeroContractEntryTakesARowOfNothing",
     {{1, sig(1, "全數", "1241")}, {2, sig(1, "2", "1242")}, {3, sig(3, "1", "1250")}},
     {{1, 1, 1241, 3, 1250, 0, 0}, {1, 2, 1242, 3, 1250, 1, 8}},
     {{2, 1, 1242, 1}},
     {}},
    // Closed with all they hold, nothing, they leave an empty book that a short may open.
    {"ABookOfZeroContractsClosedWithAllEmpties",
     {{1, sig(1, "全數", "1241")}, {1, "Vb = 0"}, {1, sig(1, "Vb", "1242")}, {2, sig(3, "全數", "1250")},
      {3, sig(2, "1", "1243")}},
     {},
     {{3, -1, 1243, 1}},
     {}},

    // ---- statement 276 ----
    {"OpenLongRefusedWhileLong",
     {{1, act(1, "1", "收盤價")}, {2, act(1, "1", "收盤價")}},
     {},
     {{1, 1, 1241, 1}},
     {"1050705 855多單建倉有誤，因目前部位仍有多單!!"}},
    {"OpenShortRefusedWhileShort",
     {{1, act(2, "2", "最高價")}, {2, act(2, "1", "最低價")}},
     {},
     {{1, -1, 1243, 2}},
     {"1050705 855空單建倉有誤，因目前部位仍有空單!!"}},
    {"OpenLongWhileShortClosesEveryEntryFirst",
     {{1, act(2, "2", "最高價")}, {2, act(4, "1", "最低價")}, {3, act(1, "1", "開盤價")}},
     {{-1, 1, 1243, 3, 1242.5f, 2, 1}, {-1, 2, 1239, 3, 1242.5f, 1, -3.5f}},
     {{3, 1, 1242.5f, 1}},
     {}},
    {"AReversalClosesAtAPriceOutsideTheBarThenRefusesTheEntry",
     {{1, act(2, "1", "1241")}, {2, act(4, "2", "1242")}, {3, "Va = 642.5"}, {3, act(1, "1", "Va")}},
     {{-1, 1, 1241, 3, 642.5f, 1, 598.5f}, {-1, 2, 1242, 3, 642.5f, 2, 1199}},
     {},
     {"1050705 900多單建倉價位642.5有誤!!"}},
    {"OpenShortWithAllReversesTheSameSize",
     {{1, act(1, "2", "1241")}, {2, act(3, "1", "1242")}, {3, act(2, "全數", "收盤價")}},
     {{1, 1, 1241, 3, 1243, 2, 4}, {1, 2, 1242, 3, 1243, 1, 1}},
     {{3, -1, 1243, 3}},
     {}},
    // The price is checked before the book, and shown as its value.
    {"AddOnsCheckThePriceFirst",
     {{1, act(3, "1", "1300")}, {1, act(3, "1", "1241")}, {1, act(4, "1", "1241")}, {2, act(1, "1", "1242")},
      {2, act(3, "2", "最高價")}, {2, "Vc = 1238.25"}, {2, act(3, "1", "Vc")}, {2, act(4, "1", "1242")},
      {2, act(4, "1", "1200")}},
     {},
     {{2, 1, 1242, 1}, {2, 1, 1244, 2}},
     {"1050705 850多單加碼價位1300有誤!!", "1050705 850無倉位或目前為空單不可多單加碼!!",
      "1050705 850無倉位或目前為多單不可空單加碼!!", "1050705 855多單加碼價位1238.25有誤!!",
      "1050705 855無倉位或目前為多單不可空單加碼!!", "1050705 855空單加碼價位1200有誤!!"}},
    {"AddLongRefusedWhileShortAddShortTaken",
     {{1, act(2, "1", "1241")}, {1, act(3, "1", "1241")}, {1, act(4, "1", "最低價")}},
     {},
     {{1, -1, 1241, 1}, {1, -1, 1238, 1}},
     {"1050705 850無倉位或目前為空單不可多單加碼!!"}},
    {"CloseLongBeyondTheTotalClosesEverythingSilently",
     {{1, act(1, "1", "1241")}, {2, act(3, "2", "1242")}, {3, act(5, "5", "1250")}},
     {{1, 1, 1241, 3, 1250, 1, 9}, {1, 2, 1242, 3, 1250, 2, 16}},
     {},
     {}},
    {"CloseShortOldestFirst",
     {{1, act(2, "2", "1241")}, {2, act(4, "1", "1242")}, {3, act(6, "2", "1230")}},
     {{-1, 1, 1241, 3, 1230, 2, 22}},
     {{2, -1, 1242, 1}},
     {}},
    {"ClosesAgainstTheOtherSideRefusedOtherSubActionsNothing",
     {{1, act(5, "1", "1241")}, {1, act(6, "1", "1241")}, {2, act(2, "1", "1242")}, {2, act(5, "1", "1242")},
      {3, act(1, "1", "1243")}, {4, act(6, "1", "1244")}, {4, act(7, "1", "1244")}, {4, act(0, "1", "1244")}},
     {{-1, 2, 1242, 3, 1243, 1, -1}},
     {{3, 1, 1243, 1}},
     {"1050705 855多單平倉有誤，因目前部位為空單!!", "1050705 905空單平倉有誤，因目前部位為多單!!"}},
    {"QuantitiesOf276",
     {{1, "#lots = 2"}, {1, act(1, "lots#", "1241")}, {1, "Vb = 0.5"}, {1, act(3, "Vb", "1242")}, {1, "Vc = 1.5"},
      {1, act(3, "Vc", "1243")}, {1, act(3, "2.5", "1238")}, {2, act(5, "全數", "1250")}},
     {{1, 1, 1241, 2, 1250, 2, 18}, {1, 1, 1242, 2, 1250, 0, 0}, {1, 1, 1243, 2, 1250, 2, 14},
      {1, 1, 1238, 2, 1250, 2, 24}},
     {},
     {}},
    {"BarPricesOf276",
     {{1, act(1, "1", "收盤價")}, {2, act(5, "1", "最高價")}, {3, act(2, "1", "最低價")}, {4, act(6, "1", "開盤價")},
      {5, act(1, "1", "均價")}},
     {{1, 1, 1241, 2, 1244, 1, 3}, {-1, 3, 1240, 4, 1243.5f, 1, -3.5f}},
     {{5, 1, 1245, 1}},
     {}},
};

// Adds stored history to the fixture; the suites below build on it, and the single test at the end
// uses it directly.
class BacktestHistory : public BacktestFixture {
protected:
    // The base set-up comes first because it creates the database and table that the bars go into.
    void SetUp() override {
        BacktestFixture::SetUp();
        // Ten days of 60 bars. The four days before the request's first date supply 240 bars, more
        // than the 200 needed for warm-up.
        store_history(history_days(july_days(1, 10)));
    }
};

// Every case runs with its messages shown and again with them silenced.
class BacktestPositions : public BacktestHistory, public ::testing::WithParamInterface<std::tuple<PositionCase, bool>> {};

// Runs the case, then compares rows, book and messages in turn. Expected dates and times are taken
// from the engine's own bars, so the cases need only name bar numbers.
TEST_P(BacktestPositions, LeaveTheBookRowsAndMessages) {
    const auto& [c, quiet] = GetParam();
    // Set before the run, which passes this request to the engine.
    request.quiet_trade_messages = quiet;
    const BacktestOutcome out = run(on_bars(c.steps));
    // Stops here on an unfinished run, as the comparisons below would only repeat that failure.
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    const BarAt first = bar_at(*engine, kFirstBar);
    // Pins the bar that every price in the cases is built on. If the history or the warm-up length
    // changes, this fails first and points to the cause. The date survives as a float because it
    // is below 2^24.
    ASSERT_EQ((std::vector<float>{first.date, first.time, first.open, first.high, first.low, first.close}),
              (std::vector<float>{1050705, 850, 1240.5f, 1243, 1238, 1241}));

    std::vector<BacktestTrade> expected_rows;
    for (const RowInBars& r : c.rows) {
        // Bar 1 of the run is the table's bar 201, hence the minus one.
        const int in_k = kFirstBar - 1 + r.in_bar, out_k = kFirstBar - 1 + r.out_bar;
        const BarAt in = bar_at(*engine, in_k), at = bar_at(*engine, out_k);
        // The sequence number is the list's size before the row is added, plus one, so refused
        // closes in a case must leave no gap in the numbering.
        expected_rows.push_back({int32_t(expected_rows.size() + 1), int16_t(r.kind), in.date, in.time, float(in_k), r.in_price,
                                 at.date, at.time, out_k, r.out_price, r.qty, r.profit, false});
    }
    EXPECT_EQ(rows(), expected_rows);
    // The outcome's own row count has to agree with what was read back from the table.
    EXPECT_EQ(out.rows, int(expected_rows.size()));

    std::vector<PositionEntry> expected_book;
    for (const Held& h : c.book) {
        const BarAt in = bar_at(*engine, kFirstBar - 1 + h.bar);
        // Built in the same field order as the entries the engine keeps: date, time, bar,
        // direction, price, quantity.
        expected_book.push_back({in.date, in.time, float(kFirstBar - 1 + h.bar), float(h.direction), h.price, h.quantity});
    }
    const PositionBook& book = engine->runtime.positions;
    // Must stop on a mismatch, since the loop below uses the book's count to index the expected
    // list.
    ASSERT_EQ(book.count, int(expected_book.size()));
    for (int n = 1; n <= book.count; ++n) {
        // Adds the entry's number to any failure inside the loop.
        SCOPED_TRACE(n);
        const PositionEntry& e = book.entry(n);
        // The book counts from 1, the vector from 0.
        const PositionEntry& x = expected_book[size_t(n - 1)];
        EXPECT_EQ((std::vector<float>{e.date, e.time, e.bar, e.direction, e.price, e.quantity}),
                  (std::vector<float>{x.date, x.time, x.bar, x.direction, x.price, x.quantity}));
    }

    QStringList expected_messages;
    // Silencing affects the messages alone: the rows and the book checked above are the same for
    // both settings.
    if (!quiet)
        for (const char* m : c.messages) expected_messages << u(m);
    EXPECT_EQ(host.texts(), expected_messages);
    // Trade messages are shown with no caption.
    for (const auto& [text, caption] : host.messages) EXPECT_TRUE(caption.isEmpty()) << text.toStdString();
}

// Combine pairs each case with false and true, so each program runs as two separate tests.
INSTANTIATE_TEST_SUITE_P(Programs, BacktestPositions, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             const bool quiet = std::get<1>(info.param);
                             // The suffix keeps the two names apart, as in BarPricesOf276_Shown
                             // and BarPricesOf276_Quiet.
                             return std::string(std::get<0>(info.param).name) + (quiet ? "_Quiet" : "_Shown");
                         });

// ---- faults ----

struct FaultCase {
    // Used as the test's name, under the same limits as in PositionCase.
    const char* name;
    Lines second_bar;  // the lines run on the second bar, after a trade closed on the first
    // The kind of failure the outcome must report.
    RunFault fault;
};

// Keeps failure output down to the case name.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The book holds 100 entries. It is empty when the second bar begins, so 101 openings, or one
// opening and 100 additions, fault on the last. With a full book an opening at 1300, above that
// bar's high of 1244, faults as well instead of being refused with a message. The word for the
// closing price is a type mismatch in 250, although 276 accepts it as a price.
const FaultCase kFaults[] = {
    {"AHundredFirstEntryOf250", {"For:a:1/101/1", sig(1, "1", "1242"), "Next"}, RunFault::Subscript},
    {"AHundredFirstEntryOf250AtAPriceOutsideTheBar",
     {"For:a:1/100/1", sig(1, "1", "1242"), "Next", sig(1, "1", "1300")},
     RunFault::Subscript},
    {"AHundredFirstEntryOf276", {act(1, "1", "1242"), "For:a:1/100/1", act(3, "1", "1242"), "Next"}, RunFault::Subscript},
    {"AKindThatIsNoDigit", {"@250x/1/1242"}, RunFault::TypeMismatch},
    {"ASubActionThatIsNoDigit", {"@27699/x/1/1242"}, RunFault::TypeMismatch},
    {"AnEmptyQuantityOf250", {sig(1, "", "1242")}, RunFault::TypeMismatch},
    {"AnEmptyQuantityOf276", {act(1, "", "1242")}, RunFault::TypeMismatch},
    {"AQuantityBeyondAnInteger", {sig(1, "40000", "1242")}, RunFault::Overflow},
    {"AWordAsPriceOf250", {sig(1, "1", "abc")}, RunFault::TypeMismatch},
    {"ABarPriceIn250", {sig(1, "1", "收盤價")}, RunFault::TypeMismatch},
    {"AWordAsPriceOf276", {act(1, "1", "abc")}, RunFault::TypeMismatch},
    {"AnEmptyPrice", {"@2501.多單建倉/1"}, RunFault::TypeMismatch},
    {"AVWithNoLetterAsQuantity", {sig(1, "V", "1242")}, RunFault::Subscript},
    {"AVWithNoLetterAsPrice", {act(1, "1", "V1")}, RunFault::Subscript},
};

// One test per fault, with messages left at the request's default setting.
class BacktestPositionFaults : public BacktestHistory, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BacktestPositionFaults, EndTheRunAndKeepThePreviousRows) {
    const FaultCase& c = GetParam();
    // Stands in for the result of an earlier run, which a faulting run must leave untouched.
    earlier_rows(3);
    const std::vector<BacktestTrade> before = rows();
    ASSERT_EQ(before.size(), 3u);
    // Opens and closes a contract on bar 1, so the run has a finished trade to its name before it
    // faults. Without it, unchanged rows would prove little.
    Lines program = on_bars({{1, sig(1, "1", "1241")}, {1, sig(3, "1", "1250")}});
    // Written out here because on_bars wraps each line in its own If, which would split a For loop
    // from its Next.
    program.push_back("If Vz = 2 Then");
    program.insert(program.end(), c.second_bar.begin(), c.second_bar.end());
    program.push_back("EndIf");
    const BacktestOutcome out = run(program);
    EXPECT_EQ(out.end, BacktestEnd::RunFault);
    EXPECT_EQ(out.failure.kind, c.fault) << out.failure.message.toStdString();
    // The bar that faults is not counted, only the one completed before it.
    EXPECT_EQ(out.bars_run, 1);
    // Neither the first bar's trade is added nor the three earlier rows removed.
    EXPECT_EQ(rows(), before);
    // The fault is reported through the outcome; the host is shown nothing.
    EXPECT_TRUE(host.messages.empty()) << host.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, BacktestPositionFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The contract left open by one run is not there for the next to close.
TEST_F(BacktestHistory, ANewRunStartsFromAnEmptyBookAndTable) {
    // Opens two contracts and closes one, so that one row and one open long remain.
    ASSERT_EQ(run(on_bars({{1, sig(1, "2", "1241")}, {2, sig(3, "1", "1250")}})).end, BacktestEnd::Finished);
    ASSERT_EQ(rows().size(), 1u);
    // Confirms that the engine really holds a leftover entry; otherwise the second run would show
    // nothing.
    ASSERT_EQ(engine->runtime.positions.count, 1);
    // A long still in the book would be closed here and write a row. On an empty book the close
    // does nothing and the short opens.
    const BacktestOutcome out = run(on_bars({{1, sig(3, "全數", "1250")}, {1, sig(2, "1", "1241")}}));
    ASSERT_EQ(out.end, BacktestEnd::Finished) << out.failure.message.toStdString();
    // The first run's row is gone too: a finished run replaces the table's contents even when it
    // has no trades of its own.
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(host.messages.empty()) << host.texts().join(u'\n').toStdString();
    ASSERT_EQ(engine->runtime.positions.count, 1);
    // The single entry is the new short, not the long of the first run.
    EXPECT_EQ(engine->runtime.positions.entry(1).direction, -1);
}

}  // namespace
