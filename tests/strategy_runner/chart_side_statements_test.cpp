/*
 * Checks the statements that change the chart's surroundings: 220 fills an information row, 221
 * puts a named program into a pane and 222 chooses a pane indicator with its parameters. Programs
 * run through a RunnerFixture whose host notes each row with the looks it received and each pane
 * call as text, and the tests compare those notes. Failing cases also pin down how much had
 * reached the host before the error: a row can be left partly set, whereas a pane statement
 * changes nothing.
 */
#include "runner_fixture.h"

#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

using Look = InfoRowLook;
using Align = Look::Align;

// "@220<row>/inp2/<size>/<bold>/<italic>/<text>/<font>/<fore>/<back>/<align>/<last>"
std::string info(const std::string& row, const std::string& text, const std::string& rest = "10/1/0",
                 const std::string& tail = "細明體/255/65535/0/0") {
    // Parts are read by position, so an override has to keep the count: three parts in rest and
    // five in tail. The default tail ends in 0, which writes on every bar.
    return "@220" + row + "/inp2/" + rest + "/" + text + "/" + tail;
}

// ---- information rows ----

TEST(InfoRow, SetsEveryLookInItsOrder) {
    RunnerFixture f;
    // The closing 1 limits the row to the last bar; in a run of one bar that bar is the last, so
    // the row is still written. Alignment 2 is right.
    f.run_once(program_of({"@2203/inp2/12/1/0/hello/標楷體/255/16777215/2/1"}));
    expect_normal(f);
    ASSERT_EQ(f.host.info_rows.size(), 1u);
    const auto& call = f.host.info_rows[0];
    EXPECT_EQ(call.row, 3);
    EXPECT_EQ(call.look.font_size, 12);
    EXPECT_EQ(call.look.bold, true);
    EXPECT_EQ(call.look.italic, false);
    EXPECT_EQ(call.look.font_name, u("標楷體"));
    EXPECT_EQ(call.look.text_colour, 255u);
    EXPECT_EQ(call.look.back_colour, 16777215u);
    EXPECT_EQ(call.look.align, Align::Right);
    EXPECT_EQ(call.look.text, u("hello"));
}

TEST(InfoRow, SwitchesAndAlignmentReadAsWritten) {
    struct Case {
        const char* rest;   // size/bold/italic
        const char* align;
        bool bold, italic;
        Align expected;
    };
    // Bold and italic are on at 1 and nothing else, so 2 is off, while 1.4 rounds to 1 and is on.
    // Alignment 1 is centre; 3 and an empty part fall back to left.
    const Case cases[] = {
        {"9/0/1", "1", false, true, Align::Centre},
        {"9/2/0", "0", false, false, Align::Left},
        {"9/1/1", "3", true, true, Align::Left},
        {"9/1.4/0", "", true, false, Align::Left},  // whole numbers round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        RunnerFixture f;
        f.run_once(program_of({info("0", "t", c.rest, std::string("f/0/0/") + c.align + "/0")}));
        expect_normal(f);
        ASSERT_EQ(f.host.info_rows.size(), 1u);
        EXPECT_EQ(f.host.info_rows[0].look.bold, c.bold);
        EXPECT_EQ(f.host.info_rows[0].look.italic, c.italic);
        EXPECT_EQ(f.host.info_rows[0].look.align, c.expected);
    }
}

TEST(InfoRow, RowsByNumberVariableOrNameRoundingHalvesToEven) {
    struct Case {
        Lines program;
        int row;
    };
    // 2.5 goes to row 2 and 3.5 to row 4, both even. An undeclared name reads as 0 and so writes
    // row 0 without an error. Row 21 is the last one accepted.
    const Case cases[] = {
        {{info("2.5", "x")}, 2},
        {{info("3.5", "x")}, 4},
        {{info("21", "x")}, 21},
        {{"Vc = 7", info("Vc", "x")}, 7},
        {{"#r = 11.6", info("r#", "x")}, 12},
        {{info("none#", "x")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        RunnerFixture f;
        f.run_once(program_of(c.program));
        expect_normal(f);
        ASSERT_EQ(f.host.info_rows.size(), 1u);
        EXPECT_EQ(f.host.info_rows[0].row, c.row);
    }
}

TEST(InfoRow, TextsOfVariablesAndNames) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"&Vb", "1234.568"},  // seven significant digits
        {"&S3$", "three"},
        {"&S10$", "ten"},     // any other length gives S10$
        {"&S$", "ten"},
        {"&pnl#", "-12.5"},
        {"&gone#", "0"},
        {"xpnl#", "-12.5"},   // a typed "<x><name>#" loses its first character, as "&" would be
        {"純文字", "純文字"},
        {"Vb", "Vb"},         // a text without "&" is shown as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunnerFixture f;
        // Every case gets the same variables, so the text alone decides what is shown. Vb holds
        // more digits than are displayed, which makes 1234.5678 come out as 1234.568.
        f.run_once(program_of({"Vb = 1234.5678", "S3$ = \"three\"", "S10$ = \"ten\"", "#pnl = -12.5", info("1", c.text)}));
        expect_normal(f);
        ASSERT_EQ(f.host.info_rows.size(), 1u);
        EXPECT_EQ(f.host.info_rows[0].look.text, u(c.shown));
    }
}

TEST(InfoRow, LastBarOnlyWritesOnceOtherwiseEveryBarEndingWithTheLast) {
    for (const char* last : {"1", "0"}) {
        SCOPED_TRACE(last);
        RunnerFixture f;
        // Lets the host stamp each row with the bar that wrote it. The lambda refers to f and is
        // stored inside f, so it cannot outlive what it captures.
        f.host.current_bar = [&f] { return f.runner.run_bar; };
        f.load(program_of({"Va = Va + 1", "@2205/inp2/9/0/0/&Va/f/0/0/0/" + std::string(last)}));
        f.view(1, 5);
        f.run_fresh();
        expect_normal(f);
        // Va counts the bars, so the row reads "5" at the end either way; the flag changes how
        // often it is written, once or on all five bars.
        const size_t expected = last == std::string("1") ? 1 : 5;
        ASSERT_EQ(f.host.info_rows.size(), expected);
        EXPECT_EQ(f.host.info_rows.back().bar, 5);
        EXPECT_EQ(f.host.info_rows.back().look.text, u("5"));
    }
}

TEST(InfoRow, BadArgumentsFailTheRunKeepingWhatWasSetBefore) {
    struct Case {
        const char* why;
        std::string token;
        RunFault fault;
        int looks_set;  // parts of the look that reached the label; 0: no call at all
    };
    // The row, the text and the font size are settled before the first look is set, so errors
    // there produce no call, even though the text is applied last. Later errors keep the earlier
    // looks: bad italic leaves size and bold, which is 2. In "VA" the capital A lies before the
    // small a of the first slot.
    const Case cases[] = {
        {"row 22", info("22", "t"), RunFault::InvalidArgument, 0},
        {"row -1", info("-1", "t"), RunFault::InvalidArgument, 0},
        {"row not a number", info("top", "t"), RunFault::TypeMismatch, 0},
        {"row slot below Va", info("VA", "t"), RunFault::Subscript, 0},
        {"text slot below Va", info("1", "&VA"), RunFault::Subscript, 0},
        {"string variable 0", info("1", "&S0$"), RunFault::Subscript, 0},
        {"string variable x", info("1", "&Sx$"), RunFault::TypeMismatch, 0},
        {"font size", info("1", "t", "big/0/0"), RunFault::TypeMismatch, 0},
        {"italic", info("1", "t", "9/1/x"), RunFault::TypeMismatch, 2},
        {"text colour", info("1", "t", "9/1/0", "f/red/0/0/0"), RunFault::TypeMismatch, 4},
        {"back colour", info("1", "t", "9/1/0", "f/0/white/0/0"), RunFault::TypeMismatch, 5},
        {"colour past 32 bits", info("1", "t", "9/1/0", "f/0/9999999999/0/0"), RunFault::Overflow, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        expect_failure(f, c.fault);
        if (c.looks_set == 0) {
            EXPECT_TRUE(f.host.info_rows.empty());
            continue;
        }
        ASSERT_EQ(f.host.info_rows.size(), 1u);
        const Look& look = f.host.info_rows[0].look;
        // Listed in the order in which the statement applies them. The loop below relies on it:
        // the first looks_set entries must be present and all later ones absent.
        const bool set[] = {look.font_size.has_value(), look.bold.has_value(),        look.italic.has_value(),
                            look.font_name.has_value(), look.text_colour.has_value(), look.back_colour.has_value(),
                            look.align.has_value(),     look.text.has_value()};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(set[k], k < c.looks_set) << k;
    }
}

// ---- pane indicators ----

TEST(PaneIndicators, ActOnTheLastBarOnly) {
    struct Case {
        const char* token;
        std::vector<QString> calls;
    };
    // Panes 1 to 3 in the token are 0 to 2 in the calls. 221 always chooses indicator 13 and then
    // sets the name, cut to ten characters and possibly empty. 222 takes the number before the dot
    // and passes the parameters on as written, so "5.4" stays "5.4".
    const Case cases[] = {
        {"@2212程式一號", {"choose 1 13", u("name 1 程式一號")}},
        {"@2211ABCDEFGHIJKLMN", {"choose 0 13", "name 0 ABCDEFGHIJ"}},  // ten characters
        {"@2213", {"choose 2 13", "name 2 "}},
        {"@2223/10.DMI/14/9/9", {"choose 2 10", "params 2 14/9/9"}},
        {"@2221/1.KD/5.4/0/0", {"choose 0 1", "params 0 5.4/0/0"}},
        {"@2222/8.OBV/9/9/9", {"choose 1 8", "params 1 9/9/9"}},
        {"@2221/0.成交量/20/9/9", {"choose 0 0", "params 0 20/9/9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.load(program_of({c.token}));
        // The run covers four bars, so a statement acting on each of them would record its pair of
        // calls four times.
        f.view(1, 4);
        f.run_fresh();
        expect_normal(f);
        EXPECT_EQ(f.host.pane_calls, c.calls) << "bars 1 to 3 do nothing";
    }
}

TEST(PaneIndicators, BadPanesIndicatorsAndParametersFailTheRunAndChangeNothing) {
    struct Case {
        const char* token;
        RunFault fault;
    };
    // For 221 a pane that is no digit from 1 to 3 is an invalid argument, while 222 reads the pane
    // as a number first, so "top" is a type mismatch. Indicator 13 is refused here because it
    // belongs to 221. The parameter 40000 overflows, being above 32767, the 16-bit limit.
    const Case cases[] = {
        {"@2214name", RunFault::InvalidArgument},
        {"@2210name", RunFault::InvalidArgument},
        {"@221xname", RunFault::InvalidArgument},
        {"@221", RunFault::InvalidArgument},
        {"@2224/1.KD/9/9/9", RunFault::InvalidArgument},
        {"@2220/1.KD/9/9/9", RunFault::InvalidArgument},
        {"@222top/1.KD/9/9/9", RunFault::TypeMismatch},
        {"@2221/13.程式/9/9/9", RunFault::InvalidArgument},
        {"@2221/14.X/9/9/9", RunFault::InvalidArgument},
        {"@2221/x.名/9/9/9", RunFault::TypeMismatch},
        {"@2221/1.KD/a/9/9", RunFault::TypeMismatch},
        {"@2221/1.KD/9/9", RunFault::TypeMismatch},  // a missing parameter
        {"@2223", RunFault::TypeMismatch},           // no indicator
        {"@2221/1.KD/40000/9/9", RunFault::Overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        expect_failure(f, c.fault);
        // All arguments are checked before the first call, so even a bad last parameter leaves the
        // pane with its old indicator.
        EXPECT_TRUE(f.host.pane_calls.empty());
    }
}

}  // namespace
}  // namespace kavo::testing
