/*
 * Runs small programs of "@21" drawing statements through a RunnerFixture and checks where their
 * output lands. Statements for pane 0 must end up as records in the bar's action log, and those
 * for panes 1 to 3 as entries in the program plot, which also keeps a value range per pane and a
 * table of text slots. Named series go to a separate table of shown values. Most tests load a
 * program, set the view, run it fresh, then change variables or announce a new bar and run again,
 * since a rerun must replace the newest bar's output and leave earlier bars alone. The last test
 * compares one whole run with a shorter run that is continued by reruns.
 */
#include "runner_fixture.h"

#include "strategy/runtime/run_error.h"

#include <gtest/gtest.h>

namespace kavo::testing {
namespace {

// Panes 1 to 3 of a statement are indices 0 to 2 here, and entries count from 1. So a statement
// ending in pane 1 on ten bars gives count(0) == 10, with bar 10's figure at entry(0, 10).
const ProgramPlot& plot(const RunnerFixture& f) { return f.runner.runtime.program_plot; }

TEST(DrawingStatements, MainChartFiguresLogTheirRecords) {
    struct Case {
        const char* token;
        const char* record;
    };
    // The digit after "@21" picks the record's first field: 0 to 4 give 3 to 7, 5 gives 2 and 9
    // gives 8. Fields also change places: a line's first extend flag, third in the token, moves
    // behind both points, so -1/100/0/0.5/105.5 is logged as -1/100/0.5/105.5/0. Sectors and
    // ellipses likewise carry their kind after the angles.
    const Case cases[] = {
        {"@210-1/100/0/0.5/105.5/1/2/3/255/0/0/1/線", "3/-1/100/0.5/105.5/0/1/2/3/255"},
        {"@2100/abc#/1/1/Va/2/1/0/65280/0", "3/0/0/1/0/1/2/1/0/65280"},
        {"@2110/100/1/101/2/2/3/65280/0", "4/0/100/1/101/2/2/3/65280"},
        {"@212105/104/1/0/255/0/0/1/n", "5/105/104/1/0/255"},
        // A sector keeps its angles negated; a zero angle stays 0.
        {"@2130/100/10/5/0.5/1.2/1/0/255/0", "6/0/100/10/-0.5/-1.2/5/1/0/255"},
        {"@2130/100/10/2/0/1/1/0/255/0", "6/0/100/10/0/-1/2/1/0/255"},
        {"@2130/100/10/1/0.5/1.2/1/0/255/0", "6/0/100/10/0.5/1.2/1/1/0/255"},
        // An ellipse of a kind that draws nothing still logs.
        {"@2140/100/10/2/0.5/1/2/1/0/255/0", "7/0/100/10/0.5/1/2/2/1/0/255"},
        {"@2150.5/100/12/1/0/Hi/細明體/255/0", "2/0.5/100/Hi/12/1/0/細明體/255"},
        {"@21998/99.5/1/255/0/0/1/數值", "8/98/99.5/1/255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        expect_normal(f);
        EXPECT_EQ(log_of(f, 1), std::vector<QString>{u(c.record)});
        // Pane 0 figures go to the log alone; an entry in a pane as well would draw them twice
        // over in these counts.
        EXPECT_EQ(plot(f).count(0) + plot(f).count(1) + plot(f).count(2), 0);
    }
}

TEST(DrawingStatements, TextItemsShowTheirVariables) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"&Va", "2.5"}, {"&S3$", "three"}, {"&S10$", "ten"}, {"&price#", "7"}, {"&none#", "0"}, {"Hi", "Hi"},
        {"&X", "ten"},  // any other picked item reads as a string variable
        // A "/" or "%" inside a shown text is escaped, so that the record keeps its fields.
        {"&S1$", "a%2Fb%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RunnerFixture f;
        f.run_once(program_of({"Va = 2.5", "S3$ = \"three\"", "S10$ = \"ten\"", "S1$ = \"a/b%\"", "#price = 7",
                               std::string("@2150/100/12/0/0/") + c.text + "/細明體/255/0"}));
        expect_normal(f);
        ASSERT_EQ(log_of(f, 1).size(), 1u);
        // The shown text is the record's fourth field, after the kind and the two coordinates. An
        // unescaped "/" in S1$ would make ten fields instead of nine and shift those behind it.
        const QStringList fields = log_of(f, 1)[0].split(u'/');
        ASSERT_EQ(fields.size(), 9);
        EXPECT_EQ(fields[3], u(c.shown));
    }
}

TEST(DrawingStatements, BadArgumentsEndTheRun) {
    struct Case {
        const char* token;
        RunFault fault;
    };
    // The series number is three times the pane plus the statement's own number, less 1. Pane 3
    // with number 4 gives 9 + 4 - 1 = 12, and pane 0 with number 0 gives -1; both fall outside the
    // table.
    const Case cases[] = {
        {"@2100/100/0/1/100/0/1/0/255/4", RunFault::Subscript},             // pane 4
        {"@2110/100/1/101/0/1/0/255/-1", RunFault::Subscript},              // pane -1
        {"@2130/100/10/1/7/1/1/0/255/0", RunFault::InvalidArgument},        // angle 7
        {"@2140/100/10/1/0.5/-7/1/1/0/255/0", RunFault::InvalidArgument},   // angle -7
        {"@2100/100/70000/1/100/0/1/0/255/0", RunFault::Overflow},          // an extend flag beyond 16 bits
        {"@2100/100/x/1/100/0/1/0/255/0", RunFault::TypeMismatch},          // an extend flag that is no number
        {"@210VA/100/0/1/100/0/1/0/255/0", RunFault::Subscript},            // "VA" names no variable
        {"@210zz/100/0/1/100/0/1/0/255/0", RunFault::TypeMismatch},
        {"@2100/100/0/1/100/0/1/0/red/0", RunFault::TypeMismatch},          // a colour that is no number
        {"@2100/100/0/1/100/0/1/0/255/3/1/4/n", RunFault::Subscript},       // series 12
        {"@212100/99/1/0/255/0/1/0/n", RunFault::Subscript},                // series -1
        {"@2150/100/12/0/0/&S0$/細明體/255/0", RunFault::Subscript},        // S0$ does not exist
        {"@2150/100/12/0/0/&V!/細明體/255/0", RunFault::Subscript},
        {"@2150/100/12/0/0/&Xab/細明體/255/0", RunFault::TypeMismatch},     // a string variable "a"
        {"@21998/99/1/255/5/0/1/n", RunFault::Subscript},                  // area 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
        EXPECT_EQ(f.runner.last_failure_kind(), c.fault) << f.runner.last_failure().toStdString();
    }
}

TEST(DrawingStatements, TheSameFigureTwiceOnABarLogsOnceAFiftyFirstFails) {
    RunnerFixture f;
    f.run_once(program_of({"For:i:1/5/1", "@2100/100/0/1/101/0/1/0/255/0", "Next"}));
    expect_normal(f);
    EXPECT_EQ(log_of(f, 1).size(), 1u);

    // Each round starts at another x, Vi, so no two figures are equal. With a fixed x they would
    // collapse into one record, as above, and the limit would not be met.
    RunnerFixture g;
    g.run_once(program_of({"For:i:1/51/1", "@2100/Vi/0/1/101/0/1/0/255/0", "Next"}));
    EXPECT_EQ(g.runner.last_end(), RunEnd::RunFailure);
}

TEST(ProgramPlotEntries, APaneLineHoldsItsFieldsAndRange) {
    RunnerFixture f;
    f.load(program_of({"@210-1/5/1/0/8/0/2/1/255/1"}));
    f.view(1, 10);
    f.run_fresh();
    expect_normal(f);
    EXPECT_TRUE(log_of(f, 10).empty());
    ASSERT_EQ(plot(f).count(0), 10);
    const PaneFigure& e = plot(f).entry(0, 10);
    // Token fields in order: x1 -1, y1 5, extend1 1, x2 0, y2 8, extend2 0, width 2, style 1,
    // colour 255, pane 1. The pane itself is not part of the figure; it only selects the list.
    const PaneFigure want{{.kind = FigureMark::Kind::Line, .bar = 10, .x1 = -1, .y1 = 5, .x2 = 0, .y2 = 8, .extend1 = 1, .extend2 = 0,
                           .pen_width = 2, .pen_style = 1, .colour = 255}};
    EXPECT_EQ(e, want);
    EXPECT_EQ(plot(f).lowest(0), 5.0f);
    EXPECT_EQ(plot(f).highest(0), 8.0f);
}

TEST(ProgramPlotEntries, RangesByKindIgnoreTheRadius) {
    struct Case {
        const char* token;
        int pane;
        float lowest, highest;
    };
    // Only the y values count. The sector at y 10 with radius 50 gives the range 10 to 10, not -40
    // to 60, and a figure with two y values gives the lower and the higher whichever comes first.
    const Case cases[] = {
        {"@2130/10/50/0/0/0/1/0/255/2", 1, 10, 10},
        {"@2140/10/50/0/0/0/2/1/0/255/2", 1, 10, 10},
        {"@212100/90/1/0/255/3/0/1/n", 2, 90, 100},
        {"@21998/99.5/1/255/1/0/1/n", 0, 98, 99.5},
        {"@2110/4/1/-3/1/1/0/255/1", 0, -3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        RunnerFixture f;
        f.run_once(program_of({c.token}));
        expect_normal(f);
        ASSERT_EQ(plot(f).count(c.pane), 1);
        EXPECT_EQ(plot(f).lowest(c.pane), c.lowest);
        EXPECT_EQ(plot(f).highest(c.pane), c.highest);
    }
}

// Each bar adds one line in pane 2 and two texts in pane 3, and each text takes two slots, one for
// its words and one for its font. Five bars therefore make 5 entries, 10 entries and 20 slots, and
// a rerun must leave these totals as they are.
TEST(ProgramPlotEntries, ReruningTheNewestBarReplacesItsEntries) {
    RunnerFixture f;
    f.load(program_of({"@2100/Va/0/1/9/0/1/0/255/2", "@2150/Va/9/0/0/t/細明體/255/3", "@2150/Va/9/0/0/u/細明體/255/3"}));
    f.view(1, 5);
    f.run_fresh();
    expect_normal(f);
    EXPECT_EQ(plot(f).count(1), 5);
    EXPECT_EQ(plot(f).count(2), 10);
    EXPECT_EQ(plot(f).text_count(), 20);

    for (int rerun = 1; rerun <= 2; ++rerun) {
        // Slot 0 is Va, the line's y1, so the replaced entry can be told from the one before it.
        f.runner.runtime.variables.numeric[0] = float(rerun);
        f.run_again();
        expect_normal(f);
        EXPECT_EQ(plot(f).count(1), 5);
        EXPECT_EQ(plot(f).count(2), 10);
        EXPECT_EQ(plot(f).text_count(), 20);
        EXPECT_EQ(plot(f).entry(1, 5).figure.y1, double(rerun));
        // Entry 10 is the second text of bar 5. Its slots must still lead to "u" and the font
        // after the bar's slots have been given back and filled again.
        const PaneFigure& text = plot(f).entry(2, 10);
        EXPECT_EQ(plot(f).text(text.text_slot), u("u"));
        EXPECT_EQ(plot(f).text(text.font_slot), u("細明體"));
    }
    // Rolled-back values do not narrow the range.
    EXPECT_EQ(plot(f).lowest(1), 0.0f);

    // A new bar: the bar before is run again, the new one adds its entries.
    f.flags.new_bar_pending = true;
    f.view(1, 6);
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(plot(f).count(1), 6);
    EXPECT_EQ(plot(f).count(2), 12);
    EXPECT_EQ(plot(f).text_count(), 24);
}

// A bar whose first execution drew nothing in a pane must not drop the pane's earlier entries
// when a rerun of it draws there.
TEST(ProgramPlotEntries, ABarThatStartsDrawingOnARerunKeepsTheEarlierEntries) {
    RunnerFixture f;
    f.load(program_of({"If Vz = 0 Then", "@2100/1/0/1/2/0/1/0/255/1", "EndIf"}));
    f.view(1, 2);
    f.run_fresh();
    expect_normal(f);
    ASSERT_EQ(plot(f).count(0), 2);

    // Slot 25 is Vz. At 1 it closes the If, so bar 3's first execution adds nothing and the two
    // earlier entries stay.
    f.runner.runtime.variables.numeric[25] = 1;
    f.flags.new_bar_pending = true;
    f.view(1, 3);
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(plot(f).count(0), 2);

    // With no new bar announced, this runs bar 3 again, now with the If open. Its entry must come
    // third, behind those of bars 1 and 2.
    f.runner.runtime.variables.numeric[25] = 0;
    f.run_again();
    expect_normal(f);
    ASSERT_EQ(plot(f).count(0), 3);
    EXPECT_EQ(plot(f).entry(0, 3).figure.bar, 3);
}

TEST(ProgramPlotEntries, TheTablesLimitsEndTheRun) {
    RunnerFixture f;
    f.run_once(program_of({"For:i:1/16001/1", "@2100/Vi/0/1/9/0/1/0/255/1", "Next"}));
    EXPECT_EQ(f.runner.last_end(), RunEnd::RunFailure);
    EXPECT_EQ(f.runner.last_failure_kind(), RunFault::Subscript);

    // Equal texts in a pane are not merged as equal records in the log are: 2500 of them fill 5000
    // slots, two each, and one more text ends the run.
    RunnerFixture g;
    g.run_once(program_of({"For:i:1/2500/1", "@2150/1/9/0/0/t/細明體/255/1", "Next"}));
    expect_normal(g);
    EXPECT_EQ(plot(g).text_count(), 5000);
    g.run_once(program_of({"For:i:1/2501/1", "@2150/1/9/0/0/t/細明體/255/1", "Next"}));
    EXPECT_EQ(g.runner.last_end(), RunEnd::RunFailure);
}

TEST(ShownValues, OneRowPerBarAndTheNewestRewrittenByReruns) {
    RunnerFixture f;
    // By three times the pane plus the number less 1, these are series 1 (0 + 2 - 1), 8 (6 + 3 -
    // 1) and 9 (9 + 1 - 1). Series 0 is not named and must stay empty.
    f.load(program_of({"@2100/Va/0/1/9/0/1/0/255/0/1/2/均價", "@21298/99/1/0/65280/2/1/3/階", "@219Va/99/1/255/3/1/1/柱"}));
    f.view(1, 80);
    f.run_fresh();
    expect_normal(f);
    const ShownValueTable& shown = f.runner.runtime.shown_values;
    EXPECT_EQ(shown.count(1), 80);
    EXPECT_EQ(shown.name(1), u("均價"));
    EXPECT_EQ(shown.colour(1), 255u);
    EXPECT_EQ(shown.count(8), 80);
    EXPECT_EQ(shown.count(9), 80);
    EXPECT_EQ(shown.count(0), 0);

    // Va is now 7 for the rerun of bar 80. Only row 80 may take it; row 79 keeps the 0 of the
    // first run.
    f.runner.runtime.variables.numeric[0] = 7;
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(shown.count(1), 80);
    EXPECT_EQ(shown.value(1, 80), 7.0f);
    EXPECT_EQ(shown.value(1, 79), 0.0f);

    f.flags.new_bar_pending = true;
    f.view(1, 81);
    f.run_again();
    expect_normal(f);
    EXPECT_EQ(shown.count(1), 81);
    EXPECT_EQ(shown.count(9), 81);
    // Va is still 7 when bar 81 runs, so the new row shows it too.
    EXPECT_EQ(shown.value(9, 81), 7.0f);
}

}  // namespace
}  // namespace kavo::testing

namespace kavo::testing {
namespace {

// What the chart and the panes are painted from after a run.
struct Drawn {
    // One list per bar with bar 1 first, so log[28] belongs to bar 29.
    std::vector<std::vector<ActionRecord>> log;
    std::vector<std::vector<PaneFigure>> entries;
    std::vector<QString> texts;
    bool operator==(const Drawn&) const = default;
};

// `last` is the newest bar whose records are compared; pane entries and texts are copied whole, so
// a leftover from a rerun shows up as an extra element.
Drawn drawn_of(const RunnerFixture& f, int last) {
    Drawn d;
    for (int b = 1; b <= last; ++b) d.log.push_back(f.runner.runtime.action_log.records(b));
    const ProgramPlot& p = f.runner.runtime.program_plot;
    for (int pane = 0; pane < kPlotPanes; ++pane) {
        std::vector<PaneFigure> list;
        for (int e = 1; e <= p.count(pane); ++e) list.push_back(p.entry(pane, e));
        d.entries.push_back(list);
    }
    for (int k = 1; k <= p.text_count(); ++k) d.texts.push_back(p.text(k));
    return d;
}

// One runner goes over 30 bars at once; the other stops at 29, then runs bar 30 as a new bar and
// twice more. Any mark doubled, lost or left over by the reruns makes the two differ.
TEST(DrawingReplay, AFreshRunAndRerunsAfterItLeaveTheSameMarks) {
    const auto program = program_of({"Va = @0340D", "@210-1/Va/0/0/Va/1/1/0/255/0", "@2150/Va/9/0/0/&Va/細明體/255/0",
                                     "@212Va/Va/1/0/65280/1/1/1/均", "@2150/Va/9/0/0/&Va/細明體/255/2",
                                     "@21998/Va/1/255/3"});
    RunnerFixture once;
    once.load(program);
    once.view(1, 30);
    once.run_fresh();
    expect_normal(once);

    RunnerFixture again;
    again.load(program);
    again.view(1, 29);
    again.run_fresh();
    expect_normal(again);
    again.flags.new_bar_pending = true;
    again.view(1, 30);
    again.run_again();
    again.run_again();
    again.run_again();
    expect_normal(again);
    EXPECT_TRUE(drawn_of(once, 30) == drawn_of(again, 30));
    EXPECT_EQ(once.runner.runtime.shown_values.count(3), again.runner.runtime.shown_values.count(3));
    // Only the pane 2 text uses slots, two on each of 30 bars; the pane 0 text is kept in the log.
    EXPECT_EQ(drawn_of(once, 30).texts.size(), 60u);
    // The marks follow Va, read from the bar's data. If bars 29 and 30 logged the same, a rerun
    // that kept bar 29's marks for bar 30 would pass unnoticed.
    EXPECT_NE(drawn_of(once, 30).log[28], drawn_of(once, 30).log[29]);
}

}  // namespace
}  // namespace kavo::testing
