// The position signal, the position actions and their block, the price-marker line, and the
// book's snapshots over fresh runs, reruns of the newest bar and new bars.
// Bar r of the fixture: close 100 + r, high close + 1, low close - 1, open close - 0.5; bars 1
// to 4 end at 08:50, 08:55, 09:00 and 09:05 of 1150302.

#include "runner_fixture.h"

#include "strategy/runtime/run_error.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// Runs short strategy programs through a fresh fixture, then compares the position book, the
// refusal messages and the side effects with hand-worked values. An Entry is one expected row of
// the book, and expect_book fills in the date and time from the bar table. Programs are lists of
// statement lines, built with on_bar, joined and act so that a line can be tied to one bar. Most
// tests start with run_fresh_over; the rerun tests then call run_again, sometimes after changing a
// variable or adding a bar. State carried from one run to the next lives in the fixture, so the
// order of those calls is part of what is tested.
struct Entry {
    int bar;
    // 1 is a long entry and -1 a short one.
    int direction;
    float price;
    float quantity;
};

// The lines of `token` executed on bar `bar` only.
Lines on_bar(int bar, const std::string& token) { return {"If Vx = " + std::to_string(bar) + " Then", token, "EndIf"}; }

// Keeps the order of the parts, which matters because the result is run as one program from top to
// bottom.
Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A position action: id, sub-action, quantity, price; the mark "M" in colour 255.
std::string act(int id, int sub_action, const std::string& quantity, const std::string& price, bool command_file = false,
                bool sound = false, const std::string& path = "c:\\cmd.txt") {
    // The id follows 276 with no slash between them. For example act(1, 1, "1", "101") gives
    // "@2761/1/1/101/M/255/0/c:\cmd.txt/0/s1.wav", where the two zeros switch off the command file
    // and the sound.
    return "@276" + std::to_string(id) + "/" + std::to_string(sub_action) + "/" + quantity + "/" + price + "/M/255/" +
           (command_file ? "1" : "0") + "/" + path + "/" + (sound ? "1" : "0") + "/s" + std::to_string(id) + ".wav";
}

// Exact float comparison is fine here because the prices used, such as 100.5 and 101.5, have exact
// binary forms.
void expect_book(const RunnerFixture& f, const std::vector<Entry>& expected) {
    const PositionBook& book = f.runner.runtime.positions;
    // A wrong count leaves this helper at once, which keeps the index into `expected` below in
    // range. The calling test still goes on with its own checks.
    ASSERT_EQ(book.count, int(expected.size()));
    const BarTable& bars = f.book.display_bars;
    for (int n = 1; n <= book.count; ++n) {
        SCOPED_TRACE(n);
        // Book entries are numbered from 1 while the expected vector starts at 0, hence the n - 1
        // below.
        const PositionEntry& e = book.entry(n);
        const Entry& x = expected[size_t(n - 1)];
        EXPECT_EQ(e.bar, float(x.bar));
        EXPECT_EQ(e.date, bars(x.bar, kBarDate));
        EXPECT_EQ(e.time, bars(x.bar, kBarTime));
        EXPECT_EQ(e.direction, float(x.direction));
        EXPECT_EQ(e.price, x.price);
        EXPECT_EQ(e.quantity, x.quantity);
    }
}

// In these tests a long opening leaves a record with D and a short opening one with U, both
// carrying the mark "M" and colour 255 from act.
std::vector<std::string> records(const RunnerFixture& f, int bar) { return texts(log_of(f, bar)); }

// ---- statement 250 ----

TEST(PositionSignal, KindsChecksAndMessages) {
    struct Case {
        const char* what;
        Lines program;
        // The run covers bars 1 to last_bar, and the final bar's end time shows up in messages
        // raised there: 850, 855 or 900 for bars 1, 2 and 3.
        int last_bar;
        std::vector<Entry> book;
        std::vector<std::string> refusals;
    };
    // Two contracts at bar 1's low of 100, then one at bar 2's close of 102, so 3 in total over
    // two entries. Closes eat into the oldest entry first: closing 1 leaves 1 at 100 and 1 at 102,
    // and closing 2 removes the first entry whole.
    const Lines two_and_one = joined({on_bar(1, "@2501/2/100"), on_bar(2, "@2501/1/102")});
    // The digit after 250 is the kind: 1 opens long, 2 opens short, 3 closes long, 4 closes short;
    // quantity and price follow. Bar 1 spans 100 to 102 with both ends allowed, so 102.5 and 99.5
    // are refused. A refusal changes nothing in the book and lets the program go on. Messages
    // quote the argument as written, so Vb stays "Vb" even though it holds 3.
    const Case cases[] = {
        {"an opening at the high and at the low is taken, above the high refused",
         {"@2501/1/102", "@2501/1/100", "@2501/1/102.5"}, 1, {{1, 1, 102, 1}, {1, 1, 100, 1}},
         {"1150302 850多單建倉價位102.5有誤!!"}},
        {"a short opening below the low is refused", {"@2502/1/99.5"}, 1, {}, {"1150302 850空單建倉價位99.5有誤!!"}},
        {"closing one takes it from the first entry", joined({two_and_one, on_bar(3, "@2503/1/0")}), 3,
         {{1, 1, 100, 1}, {2, 1, 102, 1}}, {}},
        {"closing two leaves the later entry with its own bar", joined({two_and_one, on_bar(3, "@2503/2/0")}), 3,
         {{2, 1, 102, 1}}, {}},
        {"closing more than the book holds is refused", joined({two_and_one, on_bar(3, "@2503/4/0")}), 3,
         {{1, 1, 100, 2}, {2, 1, 102, 1}}, {"1150302 900多單平倉4口有誤，因部位僅有3口多單!!"}},
        {"全數 closes everything", joined({two_and_one, on_bar(3, "@2503/全數/0")}), 3, {}, {}},
        {"a short opening while long is refused", joined({on_bar(1, "@2501/1/100"), on_bar(2, "@2502/1/102")}), 2,
         {{1, 1, 100, 1}}, {"1150302 855空單建倉有誤，因部位中尚有多單!!"}},
        {"a long opening while short is refused", {"@2502/1/101", "@2501/1/101"}, 1, {{1, -1, 101, 1}},
         {"1150302 850多單建倉有誤，因部位中尚有空單!!"}},
        {"a long close while short is refused", {"@2502/1/101", "@2503/1/0"}, 1, {{1, -1, 101, 1}},
         {"1150302 850多單平倉有誤，因目前部位為空單!!"}},
        {"a short close while long is refused", {"@2501/1/101", "@2504/1/0"}, 1, {{1, 1, 101, 1}},
         {"1150302 850空單平倉有誤，因目前部位為多單!!"}},
        {"a short close above the total names the argument as written", {"Vb = 3", "@2502/2/101", "@2504/Vb/0"}, 1,
         {{1, -1, 101, 2}}, {"1150302 850空單平倉Vb口有誤，因部位僅有2口空單!!"}},
        {"a close on an empty book does nothing and says nothing", {"@2503/1/0", "@2504/全數/0"}, 1, {}, {}},
        {"a variable quantity rounds half to even", {"Vb = 2.5", "@2501/Vb/101", "Vb = 3.5", "@2501/Vb/101"}, 1,
         {{1, 1, 101, 2}, {1, 1, 101, 4}}, {}},
        {"named quantity and price; an unknown name is 0 contracts", {"#q = 2", "#p = 100.5", "@2501/q#/p#", "@2501/z#/Vc"},
         1, {{1, 1, 100.5f, 2}}, {"1150302 850多單建倉價位Vc有誤!!"}},
        {"an opening of 0 contracts is an entry", {"@2501/0/101"}, 1, {{1, 1, 101, 0}}, {}},
        {"kinds other than 1 to 4 do nothing", {"@2500/1/101", "@2509/1/101", "@2505/1/101"}, 1, {}, {}},
        {"nineteen arguments are held and those after the price unread",
         {"@2501/1/101/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19"}, 1, {{1, 1, 101, 1}}, {}},
    };
    // A new fixture for each case keeps books, variables and refusals from leaking into the next
    // one. The ASSERT below returns from the whole test, so a run that ends badly also stops the
    // cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        run_fresh_over(f, c.program, c.last_bar);
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        expect_book(f, c.book);
        EXPECT_EQ(texts(f.host.refusals), c.refusals);
        EXPECT_EQ(f.runner.runtime.action_log.count(c.last_bar), 0) << "a signal draws no mark";
        EXPECT_TRUE(f.host.orders.empty());
        EXPECT_TRUE(f.host.sounds.empty());
    }
}

// Unlike a refusal, these inputs stop the run with a fault and add no message. 32768 is one above
// the largest signed 16-bit value, and twenty arguments are one more than the nineteen accepted in
// the test above.
TEST(PositionSignal, FailuresEndTheRunAndLeaveTheBook) {
    struct Case {
        const char* what;
        std::string signal;
        RunFault fault;
    };
    const Case cases[] = {
        {"a quantity that is no number", "@2501/x/101", RunFault::TypeMismatch},
        {"a price that is no number", "@2501/1/abc", RunFault::TypeMismatch},
        {"an empty price", "@2501/1", RunFault::TypeMismatch},
        {"a quantity beyond 16 bits", "@2501/32768/101", RunFault::Overflow},
        {"a kind that is no digit", "@250a/1/101", RunFault::TypeMismatch},
        {"a V that names no variable", "@2503/VA/101", RunFault::Subscript},
        {"twenty arguments", "@2501/1/101/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20", RunFault::Subscript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        // The good opening comes first, so the expected 2 contracts at 101 show two things: the
        // faulty signal changed nothing, and the fault did not undo what the same pass had booked
        // before it.
        run_fresh_over(f, {"@2501/2/101", c.signal}, 1);
        EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
        EXPECT_EQ(f.runner.last_failure_kind(), c.fault) << f.runner.last_failure().toStdString();
        expect_book(f, {{1, 1, 101, 2}});
        EXPECT_TRUE(f.host.refusals.empty());
    }
}

TEST(PositionSignal, TheHundredFirstOpeningEndsTheRunWithAFullBook) {
    RunnerFixture f;
    // The loop counts from 1 to 101 in steps of 1. The book holds 100 entries, so the last round
    // faults with the count still at 100.
    run_fresh_over(f, {"For:a:1/101/1", "@2502/1/101", "Next"}, 1);
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
    EXPECT_EQ(f.runner.last_failure_kind(), RunFault::Subscript);
    EXPECT_EQ(f.runner.runtime.positions.count, 100);
    // Refused against the side before the book is found full.
    RunnerFixture g;
    run_fresh_over(g, {"For:a:1/100/1", "@2502/1/101", "Next", "@2501/1/101"}, 1);
    EXPECT_EQ(g.runner.last_end(), RunEnd::Normal) << g.runner.last_failure().toStdString();
    EXPECT_EQ(texts(g.host.refusals), std::vector<std::string>{"1150302 850多單建倉有誤，因部位中尚有空單!!"});
}

// ---- the snapshots of the book across passes ----

TEST(PositionSnapshots, RerunsAndNewBarsStartFromTheBarsFirstBook) {
    RunnerFixture f;
    // Vw switches the opening on the newest bar off between runs.
    run_fresh_over(f, joined({on_bar(1, "@2501/1/100"), {"If Vw = 0 Then"}, on_bar(3, "@2501/2/103"), {"EndIf"}}), 3);
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    expect_book(f, {{1, 1, 100, 1}, {3, 1, 103, 2}});

    // A signal on the newest bar is counted once however often the bar runs again.
    f.run_again();
    f.run_again();
    expect_book(f, {{1, 1, 100, 1}, {3, 1, 103, 2}});

    // Its condition no longer holds: the pass leaves no trace of it.
    f.runner.runtime.variables.numeric[size_t('w' - 'a')] = 1;
    f.run_again();
    // Bar 1's entry stays because the rerun starts from the book as it stood when bar 3 began, not
    // from an empty one.
    expect_book(f, {{1, 1, 100, 1}});

    // A new bar: the former newest runs once more from its own first book, the new one from its end.
    f.runner.runtime.variables.numeric[size_t('w' - 'a')] = 0;
    f.view(1, 4);
    f.flags.new_bar_pending = true;
    f.run_again();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    // Bars 3 and 4: the former newest bar is finished once more before the new one begins.
    EXPECT_EQ(f.runner.bars_run, 2);
    expect_book(f, {{1, 1, 100, 1}, {3, 1, 103, 2}});
    // The newest bar is now 4, and the book it starts from already holds bar 3's opening. Running
    // it again must neither lose nor double that entry.
    f.run_again();
    expect_book(f, {{1, 1, 100, 1}, {3, 1, 103, 2}});
}

TEST(PositionSnapshots, SixtyEntriesCarryIntoTheNextBar) {
    RunnerFixture f;
    // The loop variable Va is also the quantity, so the sixty entries hold 1 to 60 contracts and a
    // lost, swapped or repeated one would show. Bar 2 has no signal of its own, so what is found
    // there was carried over.
    run_fresh_over(f, joined({{"If Vx = 1 Then", "For:a:1/60/1", "@2502/Va/101", "Next", "EndIf"}}), 2);
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    std::vector<Entry> expected;
    for (int q = 1; q <= 60; ++q) expected.push_back({1, -1, 101, float(q)});
    expect_book(f, expected);
    f.run_again();
    expect_book(f, expected);
}

// The same bar is begun again by each fresh run, so a book kept for reruns of that bar must not be
// picked up: that would give two entries instead of one.
TEST(PositionSnapshots, AFreshRunOnTheBarLastBegunStartsEmpty) {
    RunnerFixture f;
    run_fresh_over(f, {"@2501/1/101"}, 1);
    expect_book(f, {{1, 1, 101, 1}});
    // The first pass makes a fresh run directly after another fresh run, the second makes one
    // after a rerun.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        f.run_fresh();
        expect_book(f, {{1, 1, 101, 1}});
        f.run_again();
        expect_book(f, {{1, 1, 101, 1}});
    }
}

// ---- statement 276 ----

TEST(PositionActions, SubActionsBookMarksAndCells) {
    // The cells hold the price of an action under its id and bar. A case lists just the cells it
    // wants checked, so an empty list says nothing about them.
    struct Case {
        const char* what;
        Lines program;
        std::vector<Entry> book;
        std::vector<std::string> refusals;
        std::vector<std::string> records;  // of the last bar
        std::vector<std::pair<int, float>> cells;  // id and value at the last bar
    };
    // Sub-actions 1 and 2 open long and short, 3 and 4 add to a long and a short, 5 and 6 close a
    // long and a short. The price words stand for the bar's own prices: on bar 1, 收盤價 is the close
    // 101, 最高價 the high 102, 最低價 the low 100 and 開盤價 the open 100.5.
    const std::string long1 = act(1, 1, "1", "收盤價");  // 101 on bar 1
    const std::string short1 = act(1, 2, "1", "收盤價");
    // Opening against the other side closes that side first, and this holds even when the opening
    // itself is refused: at 110 the long is gone, no short is booked, yet the mark is drawn.
    // Closing 3 of 2 at 101 and 2 at 101.5 uses up the first entry and leaves 1 at 101.5. Closing
    // more than is held empties the book without a message, where statement 250 refuses. A refused
    // action still sets its cell, as the 102.5 case shows.
    const Case cases[] = {
        {"open long on an empty book", {long1}, {{1, 1, 101, 1}}, {}, {"1/255/D/M"}, {{1, 101}}},
        {"open long while short closes the short first",
         {act(1, 2, "2", "最高價"), act(2, 4, "1", "最低價"), act(3, 1, "1", "開盤價")}, {{1, 1, 100.5f, 1}}, {},
         {"1/255/U/M", "1/255/D/M"}, {{1, 102}, {2, 100}, {3, 100.5f}}},
        {"open long while long: the message, no mark, the cell still set", {long1, act(2, 1, "1", "101")},
         {{1, 1, 101, 1}}, {"1150302 850多單建倉有誤，因目前部位仍有多單!!"}, {"1/255/D/M"}, {{2, 101}}},
        {"open short outside the bar: the long stays closed, the mark is drawn", {long1, act(2, 2, "1", "110")}, {},
         {"1150302 850空單建倉價位110有誤!!"}, {"1/255/D/M", "1/255/U/M"}, {{2, 110}}},
        {"add long above the high: the price message only", {long1, act(2, 3, "1", "102.5")}, {{1, 1, 101, 1}},
         {"1150302 850多單加碼價位102.5有誤!!"}, {"1/255/D/M"}, {{2, 102.5f}}},
        {"add long without a position", {act(1, 3, "1", "101")}, {}, {"1150302 850無倉位或目前為空單不可多單加碼!!"}, {}, {}},
        {"add short to a long position", {long1, act(2, 4, "1", "101")}, {{1, 1, 101, 1}},
         {"1150302 850無倉位或目前為多單不可空單加碼!!"}, {"1/255/D/M"}, {}},
        {"add short to a short position; the same mark is stored once", {short1, act(2, 4, "2", "最低價")},
         {{1, -1, 101, 1}, {1, -1, 100, 2}}, {}, {"1/255/U/M"}, {}},
        {"close long of 3 against 2 and 2", {act(1, 1, "2", "101"), act(2, 3, "2", "101.5"), act(3, 5, "3", "0")},
         {{1, 1, 101.5f, 1}}, {}, {"1/255/D/M"}, {{3, 0}}},
        {"close long with 全數", {long1, act(2, 3, "3", "101"), act(3, 5, "全數", "收盤價")}, {}, {}, {"1/255/D/M"}, {}},
        {"close long on an empty book: nothing but the cell", {act(1, 5, "1", "101")}, {}, {}, {}, {{1, 101}}},
        {"close long while short", {short1, act(2, 5, "1", "101")}, {{1, -1, 101, 1}},
         {"1150302 850多單平倉有誤，因目前部位為空單!!"}, {"1/255/U/M"}, {}},
        {"close short while long", {long1, act(2, 6, "1", "101")}, {{1, 1, 101, 1}},
         {"1150302 850空單平倉有誤，因目前部位為多單!!"}, {"1/255/D/M"}, {}},
        {"close short of more than the book holds empties it quietly", {short1, act(2, 6, "5", "101")}, {}, {},
         {"1/255/U/M"}, {}},
        {"variables as quantity and price", {"Vb = 2", "#p = 100.5", act(1, 1, "Vb", "p#")}, {{1, 1, 100.5f, 2}}, {},
         {"1/255/D/M"}, {{1, 100.5f}}},
        {"ids as a numeric and a declared variable (4.5 rounds to 4), as the dialog offers them",
         {"Vc = 3", "#k = 4.5", "@276Vc/1/1/101/M/255/0/c:\\cmd.txt/0/s.wav", "@276k#/5/1/101/M/255/0/c:\\cmd.txt/0/s.wav"},
         {}, {}, {"1/255/D/M"}, {{3, 101}, {4, 101}}},
        {"an unknown sub-action only sets the cell", {act(1, 9, "1", "101")}, {}, {}, {}, {{1, 101}}},
        {"the same id twice: the outputs and the cell are the first one's", {long1, act(1, 5, "1", "100")}, {}, {},
         {"1/255/D/M"}, {{1, 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        run_fresh_over(f, c.program, 1);
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        expect_book(f, c.book);
        EXPECT_EQ(texts(f.host.refusals), c.refusals);
        EXPECT_EQ(records(f, 1), c.records);
        for (const auto& [id, value] : c.cells) EXPECT_EQ(f.runner.runtime.bar_slots.at(id, 1), value) << id;
    }
}

// Ids run from 0 to 50, and the arguments are checked before the book is touched. The two id cases
// ask to close 全數, so a check made too late would leave an empty book instead of 2 contracts at
// 101.
TEST(PositionActions, FailuresBeforeTheBookChanges) {
    struct Case {
        const char* what;
        std::string action;
        RunFault fault;
    };
    const Case cases[] = {
        {"an id of 51", act(51, 5, "全數", "101"), RunFault::Subscript},
        {"a negative id", act(-1, 5, "全數", "101"), RunFault::Subscript},
        {"an id that is no number", "@276x/5/1/101", RunFault::TypeMismatch},
        {"a quantity that is no number", act(2, 5, "many", "101"), RunFault::TypeMismatch},
        {"a price that is no number", act(2, 5, "1", "cheap"), RunFault::TypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        run_fresh_over(f, {act(1, 1, "2", "101"), c.action}, 1);
        EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
        EXPECT_EQ(f.runner.last_failure_kind(), c.fault) << f.runner.last_failure().toStdString();
        expect_book(f, {{1, 1, 101, 2}});
    }
    // Adding to a full book.
    RunnerFixture f;
    // Id 0 is accepted and opens the first entry. The loop then adds 99 more, and its last round
    // faults at the limit of 100. Repeating one id on a bar does not hold back the book changes.
    run_fresh_over(f, {act(0, 1, "1", "101"), "For:a:1/100/1", act(1, 3, "1", "101"), "Next"}, 1);
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
    EXPECT_EQ(f.runner.last_failure_kind(), RunFault::Subscript);
    EXPECT_EQ(f.runner.runtime.positions.count, 100);
}

// The command file, its log, the order list and the sound leave the program once per id and bar,
// on the run's last bar only.
TEST(PositionActions, OutputsOfTheLastBarOncePerBar) {
    RunnerFixture f;
    f.use_drives();
    f.runner.command_file_log = true;
    QDateTime now(QDate(2026, 3, 2), QTime(9, 5, 7));
    // The clock reads `now` by reference, so assigning to `now` later in the test moves the
    // runner's time.
    f.runner.clock = [&now] { return now; };
    // The condition holds on bars 2 and 3 while the run ends at bar 3. Bar 2 therefore books and
    // marks, and bar 3 alone produces the file, the order text and the sound.
    run_fresh_over(f, joined({{"If Vx >= 2 Then", act(1, 1, "1", "收盤價", true, true), "EndIf"}}), 3);
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    const QString command_file = f.host_path(u("c:\\cmd.txt"));
    const QString log_file = f.host_path(u("c:\\mirvap\\test_1150302.txt"));
    // Bar 2 opened; bar 3 is refused and still writes, sounds and sets its cell.
    expect_book(f, {{2, 1, 102, 1}});
    EXPECT_EQ(texts(f.host.refusals), std::vector<std::string>{"1150302 900多單建倉有誤，因目前部位仍有多單!!"});
    // The price goes out as the word written in the action, not as the 103 it stands for on bar 3;
    // the cell further down holds the number.
    EXPECT_EQ(file_bytes(command_file), big5("2026/03/02 09:05:07 1 收盤價"));
    EXPECT_EQ(texts(f.host.orders), std::vector<std::string>{"2026/03/02 09:05:07 1 收盤價"});
    EXPECT_EQ(texts(f.host.sounds), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(file_bytes(log_file), big5("\"2026/03/02 09:05:07 --> 2026/03/02 09:05:07 1 收盤價\"\r\n"));
    EXPECT_EQ(f.runner.runtime.bar_slots.at(1, 2), 102);
    EXPECT_EQ(f.runner.runtime.bar_slots.at(1, 3), 103);
    EXPECT_EQ(f.runner.runtime.bar_output_counts.command_files[3], 1);
    EXPECT_EQ(records(f, 2), std::vector<std::string>{"1/255/D/M"});
    // A refused opening on top of a long draws no mark, although the same action still produced
    // its outputs.
    EXPECT_TRUE(records(f, 3).empty());

    // Reruns of the newest bar write, log and sound nothing more.
    QFile::remove(command_file);
    now = now.addSecs(10);
    f.run_again();
    f.run_again();
    EXPECT_EQ(f.runner.last_end(), RunEnd::Normal);
    EXPECT_FALSE(QFile::exists(command_file));
    EXPECT_EQ(f.host.orders.size(), 1u);
    EXPECT_EQ(f.host.sounds.size(), 1u);
    // One refusal from the first run and one from each of the two reruns: messages are not held to
    // once per bar as the outputs are.
    EXPECT_EQ(f.host.refusals.size(), 3u);

    // A new bar writes its own.
    now = QDateTime(QDate(2026, 3, 2), QTime(9, 10, 0));
    f.view(1, 4);
    f.flags.new_bar_pending = true;
    f.run_again();
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_EQ(file_bytes(command_file), big5("2026/03/02 09:10:00 1 收盤價"));
    // Bar 3 ran again together with bar 4 but added no order text; the second one is bar 4's.
    EXPECT_EQ(f.host.orders.size(), 2u);
    // The same file name sounds again, so the limit belongs to the bar and not to the sound.
    EXPECT_EQ(texts(f.host.sounds), (std::vector<std::string>{"s1.wav", "s1.wav"}));
    // The log is appended to, so the line from bar 3 is still there.
    EXPECT_EQ(file_bytes(log_file), big5("\"2026/03/02 09:05:07 --> 2026/03/02 09:05:07 1 收盤價\"\r\n"
                                         "\"2026/03/02 09:10:00 --> 2026/03/02 09:10:00 1 收盤價\"\r\n"));
    EXPECT_EQ(f.runner.runtime.bar_slots.at(1, 4), 104);
}

TEST(PositionActions, TwoSoundsOnOneBarPlayTheFirst) {
    RunnerFixture f;
    // Different ids, and the second action succeeds in closing the long just opened. Its sound is
    // dropped because the bar has already played one.
    run_fresh_over(f, {act(1, 1, "1", "101", false, true), act(2, 5, "1", "101", false, true)}, 1);
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_EQ(texts(f.host.sounds), std::vector<std::string>{"s1.wav"});
    EXPECT_TRUE(f.host.orders.empty()) << "no command file was asked for";
}

// A cell value of 0 counts as not fired, so an action priced 0 does not make the block skip its
// lines on a rerun. Vv keeps its value between runs and goes from 1 to 2, where a fired action
// would have left it at 1.
TEST(PositionActions, AZeroPriceLeavesTheCellUnfired) {
    RunnerFixture f;
    f.use_drives();
    run_fresh_over(f, {"@2771", act(1, 5, "1", "0", true), "Vv = Vv + 1", "@278"}, 1);
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    EXPECT_EQ(f.runner.runtime.bar_slots.at(1, 1), 0);
    EXPECT_EQ(f.host.orders.size(), 1u);
    f.run_again();
    // The block runs its own lines again; the bar's one command file is written already.
    EXPECT_EQ(f.var('v'), 2);
    // The once-per-bar limit on the command file is counted apart from the cell, so it holds
    // although the cell is still 0.
    EXPECT_EQ(f.host.orders.size(), 1u);
}

TEST(PositionActions, AnUnwritableCommandFileEndsTheRun) {
    struct Case {
        const char* what;
        std::string path;
        RunFault fault;
    };
    // A path that cannot be mapped to a place on a drive is an invalid argument, while a
    // well-formed path that cannot be opened for writing is a general fault.
    const Case cases[] = {
        {"a path without a drive", "cmd.txt", RunFault::InvalidArgument},
        {"a path above the drive", "c:\\..\\cmd.txt", RunFault::InvalidArgument},
        {"a folder that does not exist", "c:\\none\\cmd.txt", RunFault::General},
        {"a folder in place of the file", "c:\\mirvap", RunFault::General},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        f.use_drives();
        // The sound is asked for as well, so the checks below also fix the order of steps: the
        // file is written before the order text, the sound and the cell, and a failed write leaves
        // those three undone.
        run_fresh_over(f, {act(1, 1, "1", "101", true, true, c.path)}, 1);
        EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
        EXPECT_EQ(f.runner.last_failure_kind(), c.fault) << f.runner.last_failure().toStdString();
        EXPECT_TRUE(f.host.orders.empty());
        EXPECT_TRUE(f.host.sounds.empty());
        EXPECT_EQ(f.runner.runtime.bar_slots.at(1, 1), 0);
    }
}

TEST(PositionActions, RerunsRepeatTheBookChangeAndDropAConditionThatStopsHolding) {
    RunnerFixture f;
    run_fresh_over(f, joined({{"If Vw = 0 Then"}, on_bar(3, act(1, 2, "1", "收盤價")), {"EndIf"}}), 3);
    expect_book(f, {{3, -1, 103, 1}});
    f.run_again();
    // Still one entry, because the rerun opens against bar 3's starting book, which is empty.
    expect_book(f, {{3, -1, 103, 1}});
    EXPECT_EQ(records(f, 3), std::vector<std::string>{"1/255/U/M"});
    f.runner.runtime.variables.numeric[size_t('w' - 'a')] = 1;
    f.run_again();
    expect_book(f, {});
    // The bar's marks are rebuilt by each pass along with the book, so the mark goes when the
    // condition stops holding.
    EXPECT_TRUE(records(f, 3).empty());
}

// ---- the block 277 to 278 ----

TEST(ActionBlock, AFiredActionReplaysAndSkipsTheBlock) {
    struct Case {
        const char* what;
        Lines program;
        float after_block;  // Vu after the rerun
    };
    // Vv counts how often the inside of the block really runs, and Vw = 0 decides whether the
    // action is reached.
    const Lines inner = {"If Vw = 0 Then", act(1, 1, "1", "收盤價"), "EndIf", "Vv = Vv + 1"};
    // "@2771" opens a block tied to id 1. The first run leaves Vv and Vu at 1. On the rerun the
    // block is skipped: with "@278" the program resumes after it and Vu becomes 2, without it the
    // rest of the bar's lines are passed over and Vu stays 1.
    const Case cases[] = {
        {"with its closing line", joined({{"@2771"}, inner, {"@278", "Vu = Vu + 1"}}), 2},
        {"without one the bar's other lines are skipped", joined({{"@2771"}, inner, {"Vu = Vu + 1"}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunnerFixture f;
        run_fresh_over(f, c.program, 1);
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        expect_book(f, {{1, 1, 101, 1}});
        EXPECT_EQ(f.var('v'), 1);
        // The condition no longer holds, but the fired action stays in force for the bar.
        f.runner.runtime.variables.numeric[size_t('w' - 'a')] = 1;
        f.run_again();
        ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
        // The pass starts from bar 1's empty book and skips the action's own line, so this entry
        // and its mark come from replaying the fired action.
        expect_book(f, {{1, 1, 101, 1}});
        EXPECT_EQ(records(f, 1), std::vector<std::string>{"1/255/D/M"});
        EXPECT_EQ(f.var('v'), 1);
        EXPECT_EQ(f.var('u'), c.after_block);
    }
}

TEST(ActionBlock, AnIdOutsideTheSlotsEndsTheRun) {
    RunnerFixture f;
    // This reads as statement 277 with id 51, one past the highest id an action accepts.
    run_fresh_over(f, {"@27751", "@278"}, 1);
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
    EXPECT_EQ(f.runner.last_failure_kind(), RunFault::Subscript);
}

// ---- statement 275 ----

TEST(PriceMarkerLine, OnlyTheLastBarLeavesAMarker) {
    RunnerFixture f;
    // After 275 come style 2, line on, price text off, colour 255 and the price, here taken from
    // Vb. The statement runs on three bars, yet one marker remains.
    run_fresh_over(f, {"Vb = 99.5", "@2752/1/0/255/Vb"}, 3);
    ASSERT_EQ(f.runner.last_end(), RunEnd::Normal) << f.runner.last_failure().toStdString();
    ASSERT_EQ(f.runner.price_markers.size(), 1u);
    const PriceMarker& m = f.runner.price_markers[0];
    EXPECT_EQ(m.style, 2);
    EXPECT_TRUE(m.line);
    EXPECT_FALSE(m.price_text);
    EXPECT_EQ(m.colour, 255u);
    EXPECT_EQ(m.price, 99.5f);
    f.run_again();
    EXPECT_EQ(f.runner.price_markers.size(), 1u) << "each run draws its own";

    RunnerFixture g;
    // Style 7 ends the run, in contrast to an unknown kind of statement 250 or an unknown
    // sub-action of 276, which let the run end normally.
    run_fresh_over(g, {"@2757/1/0/255/100"}, 1);
    EXPECT_EQ(g.runner.last_end(), RunEnd::RunFailure);
    EXPECT_TRUE(g.runner.price_markers.empty());
}

}  // namespace
}  // namespace kavo::testing
