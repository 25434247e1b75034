// The compiled pass against the line-by-line one on generated programs: every variable, its
// history, the named variables, the texts and the faults, bit for bit.

#include "runner_fixture.h"
#include "support/generated_programs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kavo::testing {
namespace {

// Closes that are whole, fractions, beyond seven digits, near the top of the singles, no number
// and infinite, so that reads leave the ordinary numbers now and then.
void awkward_bars(RunnerFixture& f) {
    for (int row = 1; row <= f.book.base_bars.count; ++row) {
        auto& r = f.book.base_bars.row(row);
        float close = r[kBarClose];
        if (row % 7 == 0) close = float(row) / 8 + 0.1f;
        if (row % 11 == 0) close = 16777217.0f + float(row);
        if (row % 23 == 0) close = 3e38f;
        if (row == 50) close = std::numeric_limits<float>::quiet_NaN();
        if (row == 90) close = std::numeric_limits<float>::infinity();
        if (row == 130) close = -std::numeric_limits<float>::infinity();
        r[kBarClose] = close;
        r[kBarHigh] = row % 13 == 0 ? -0.0f : close + 1.5f;
    }
    (void)f.book.fold_base_bars();
}

// Whole closes that rise and fall, so that the averages' exact sums meet crosses both ways.
void waving_bars(RunnerFixture& f) {
    for (int row = 1; row <= f.book.base_bars.count; ++row) {
        auto& r = f.book.base_bars.row(row);
        const float close = float(200 + (row % 17) * 3 - (row % 40) * 2);
        r[kBarClose] = close;
        r[kBarHigh] = close + 1;
        r[kBarLow] = close - 1;
    }
    (void)f.book.fold_base_bars();
}

enum class Bars { Steady, Waving, Awkward };

struct Outcome {
    RunEnd end = RunEnd::None;
    std::string failure;
    ErrorKind kind{};
    int yields = 0;
    std::vector<int> waits;
    std::vector<uint32_t> bits;  // variables, named values, histories
    std::vector<QString> names;
    std::vector<QString> texts;  // the texts and their history
};

// `before`, when given, runs first on the same runner.
Outcome run(const Lines& program, bool compiled, Bars bars = Bars::Awkward, const Lines* before = nullptr) {
    RunnerFixture f;
    if (bars == Bars::Waving) waving_bars(f);
    if (bars == Bars::Awkward) awkward_bars(f);
    f.runner.compiled_pass = compiled;
    if (before) {
        f.load(program_of(*before));
        f.view(1, f.book.display_bars.count);
        f.run_fresh();
    }
    // A Goto into a loop's body may make a pass that never ends: the run is stopped after a
    // few yields, which the two passes must reach at the same line.
    f.host.yields = 0;
    f.host.stop_after_yield = false;
    f.host.delays.clear();
    f.host.on_yield = [&f] { f.host.stop_after_yield = f.host.yields > 20; };
    f.load(program_of(program));
    f.view(1, f.book.display_bars.count);
    f.run_fresh();
    Outcome o;
    o.end = f.runner.last_end();
    o.failure = f.runner.last_failure().toStdString();
    o.kind = f.runner.last_failure_kind();
    o.yields = f.host.yields;
    o.waits = f.host.delays;
    const VariableStore& v = f.runner.runtime.variables;
    const VariableHistory& h = f.runner.runtime.history;
    for (float x : v.numeric) o.bits.push_back(std::bit_cast<uint32_t>(x));
    for (int e = 0; e <= v.named_count; ++e) {
        o.names.push_back(v.named_names[size_t(e)]);
        o.bits.push_back(std::bit_cast<uint32_t>(v.named_values[size_t(e)]));
    }
    for (int back = 0; back <= h.last_index(); ++back) {
        for (int s = 0; s < kNumericSlots; ++s) o.bits.push_back(std::bit_cast<uint32_t>(*h.numeric(s, back)));
        for (int e = 0; e <= v.named_count; ++e) o.bits.push_back(std::bit_cast<uint32_t>(*h.named(e, back)));
    }
    o.texts.assign(v.text.begin(), v.text.end());
    for (int back = 0; back <= h.last_index(); ++back) {
        for (int s = 0; s < kTextSlots; ++s) o.texts.push_back(*h.text(s, back));
    }
    return o;
}

// Gives the compiled pass's outcome; `before` runs first on the compiled pass's runner.
Outcome expect_same(const Lines& program, Bars bars = Bars::Awkward, const Lines* before = nullptr) {
    std::string listing;
    for (const std::string& l : program) listing += l + "\n";
    SCOPED_TRACE(listing);
    const Outcome compiled = run(program, true, bars, before);
    const Outcome plain = run(program, false, bars);
    EXPECT_EQ(compiled.end, plain.end);
    EXPECT_EQ(compiled.failure, plain.failure);
    EXPECT_EQ(compiled.kind, plain.kind);
    EXPECT_EQ(compiled.yields, plain.yields);
    EXPECT_EQ(compiled.waits, plain.waits);
    EXPECT_EQ(compiled.names, plain.names);
    EXPECT_EQ(compiled.texts, plain.texts);
    EXPECT_EQ(compiled.bits.size(), plain.bits.size());
    if (compiled.bits.size() != plain.bits.size()) return compiled;
    for (size_t i = 0; i < plain.bits.size(); ++i) {
        EXPECT_EQ(compiled.bits[i], plain.bits[i]) << "value " << i;
        if (compiled.bits[i] != plain.bits[i]) break;
    }
    return compiled;
}

// Twenty Ifs around `innermost`, the 21st, each closed.
Lines nested_ifs(const std::string& innermost) {
    Lines lines(kFlowLevels, "If 1 Then");
    lines.push_back(innermost);
    lines.push_back("Va = 1");
    lines.insert(lines.end(), kFlowLevels + 1, "EndIf");
    return lines;
}

TEST(CompiledPass, GivesWhatTheLineByLinePassGivesOnGeneratedPrograms) {
    int normal = 0;
    int failed = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const Outcome o = expect_same(ProgramMaker(seed, false).make());
        if (::testing::Test::HasFailure()) return;
        normal += o.end == RunEnd::Normal;
        failed += o.end == RunEnd::RunFailure;
    }
    // Lines that call value functions, in every operand position; an average over the close
    // that is no number fails, so these mostly end in a fault some bars in.
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        expect_same(ProgramMaker(seed, true).make());
        if (::testing::Test::HasFailure()) return;
    }
    // Both endings are common enough to be compared.
    EXPECT_GT(normal, 50);
    EXPECT_GT(failed, 20);
}

// A runner given another program compiles it again: its constants are the new program's.
TEST(CompiledPass, GivesWhatTheLineByLinePassGivesAfterAnotherProgram) {
    const Lines first = {"Va = Va + 3 * 4", "Vb = 0.5 - Va"};
    const Lines second = {"Va = Va + 5 * 6", "Vb = 0.25 - Va"};
    expect_same(second, Bars::Steady, &first);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const Lines before = ProgramMaker(seed + 1000, false).make();
        expect_same(ProgramMaker(seed, false).make(), Bars::Awkward, &before);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(CompiledPass, GivesWhatTheLineByLinePassGivesAtItsEdges) {
    const Lines cases[] = {
        // Results that do not fit, divisions by zero, Mod and \ by 0 and beyond 32 bits.
        {"Va = 3E+38 * 10", "Vb = 1"},
        {"Va = 5 / 0", "Vb = Va + 1"},
        {"Va = 5 Mod 0"},
        {"Va = 5 \\ 0"},
        {"Va = 99999999999 Mod 7"},
        {"Va = 7.5 Mod 2", "Vb = -7.5 \\ 2", "Vc = 2.5 Mod 1.5"},
        // Operands rounded half to even on both sides of 0, and near 2^23 and 1e7.
        {"Va = -0.5 Mod 3", "Vb = -1.5 \\ 1", "Vc = 0.4999999 Mod 2", "Vd = -2.5000002 \\ 1", "Ve = 8388607.5 Mod 10",
         "Vf = 9999999 \\ -0.5", "Vg = 10000000 Mod 3", "Vh = -9999998.5 \\ 1.5"},
        // A close that is no number, infinite or far beyond seven digits, read and stored.
        {"Va = @0340D", "Vb = Va * 2", "If Va > 1 Then", "Vc = Vc + 1", "EndIf"},
        {"#x = @0340D / 3", "Va = #x + #y", "#y = #x"},
        // Twenty-one Ifs left open: both passes treat the unclosed blocks alike.
        {"If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then",
         "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then",
         "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "If 1 Then", "Va = 1"},
        nested_ifs("If Va < 1 Then"),
        // The counter's single-precision steps, up to beyond the largest single, and a pass long
        // enough to yield.
        {"For:f:0.1/2/0.1", "Va = Va + Vf", "Next"},
        {"For:f:3E+38/3.4E+38/2E+37", "Va = Va + 1", "Next", "Vb = Vf", "For:g:-3E+38/-3.3E+38/-1E+38", "Vc = Vg", "Next"},
        {"For:f:1/40000/1", "Va = Va + 1", "Vb = Va Mod 3", "Next"},
        // Goto out of an If, to its own line, back to the chart's empty line 0, and to a target
        // that is no number or lies before line 0.
        {"If 1 Then", "Goto:40", "EndIf", "Va = 1", "EndIf", "Vb = 1"},
        {"Va = Va + 1", "Goto:20", "Vb = 1"},
        {"Va = Va + 1", "If Va < 3 Then", "Goto:0", "EndIf", "Vb = Va"},
        // A Goto back out of its If lowers the depth each time: more rounds than If levels.
        {"Va = Va + 1", "If Va < 30 Then", "Goto:10", "EndIf", "Vb = Va"},
        {"Va = 1", "Goto:x"},
        {"Va = 1", "Goto:-10"},
        // Comments, which count towards a yield too.
        {"@114note", "For:f:1/30000/1", "@114", "Va = Va + 1", "Next"},
        // For bounds from variables, a loop never entered, one whose Next is missing, and a
        // 21st nested For.
        {"Va = 3", "#n = 2", "For:f:Va/1/-1", "Vb = Vb * 2 + Vf", "Next", "For:g:1/n#/0.5", "Vc = Vc + Vg", "Next"},
        {"For:f:5/1/1", "Va = 1", "Next", "Vb = Vf", "For:g:1/0/1", "Vc = 1"},
        Lines(kFlowLevels + 1, "For:f:1/2/1"),
        // An ElseIf outside a block, and after its If's depth is gone.
        {"ElseIf Va = 0 Then", "Va = 1", "ElseIf 1 Then", "Vb = 1", "EndIf", "Vc = 1"},
        {"If Va = 0 Then", "EndIf", "ElseIf Vb = 0 Then", "Vb = 1", "EndIf", "Vc = 1"},
        {"If Va = 0 Then", "Va = 1", "ElseIf 1 Then", "Vb = 1", "ElseIf @0340D > 0 Then", "Vc = 1", "EndIf"},
        // Texts with marks inside and empty.
        {"S1$ = \"a^b\"", "Va = Va + 1", "S1$ = \"\"", "S1$ = \"ok\""},
    };
    for (const Lines& program : cases) expect_same(program);
}

TEST(CompiledPass, GivesWhatTheLineByLinePassGivesInEachFormOfALine) {
    const Lines cases[] = {
        // Each operator with its operands from registers, from slots, or both, its result stored
        // or kept for the next operator.
        {"Vb = @0340D", "Vc = @0330D / 3", "Va = Vb + Vc", "Vd = Vb - 1", "Ve = 2 * Vc", "Vf = ( Vb + 1 ) / ( Vc - 2 )",
         "Vg = Vb Mod 7 + Vc \\ 3", "Vh = Vc / Vb", "Vi = Vb \\ Vc", "Vj = 100 - Vc", "Vk = 7 Mod Vb"},
        {"Vb = @0340D", "Vc = @0320D", "Va = Vb > Vc", "Vd = Vb <= 5", "Ve = 5 <> Vc", "Vf = ( Vb > 1 ) And ( Vc < 1E+30 )",
         "Vg = Not Vb", "Vh = Not ( Vc - Vb )", "Vi = Vb Xor Vc Or 0", "Vj = Vb = Vc", "Vk = Vb >= Vc And 1", "Vl = 5 < Vb"},
        // Ifs and ElseIfs on comparisons of slots and numbers each way round, true and false, with
        // and without an Else, nested, and a 21st If that is false, which fails as a true one does.
        {"Vb = @0340D Mod 5", "Vc = @0320D Mod 3", "If Vb > Vc Then", "Va = Va + 1", "ElseIf Vb = 2 Then", "Vd = Vd + 1",
         "ElseIf 1 < Vc Then", "Ve = Ve + 1", "ElseIf ( Vb + 1 ) >= ( Vc + 1 ) Then", "Vf = 1", "Else", "Vg = Vg + 1", "EndIf"},
        {"Vb = @0340D Mod 4", "If Vb = 0 Then", "If Vb > 1 Then", "Va = 1", "EndIf", "Vc = Vc + 1", "ElseIf Vb = 1 Then",
         "If 2 < Vb Then", "Vd = 1", "EndIf", "Ve = Ve + 1", "ElseIf Vb < 3 Then", "Vf = Vf + 1", "EndIf"},
        nested_ifs("If Va > 1 Then"),
        // Stores of numbers that read back as themselves and of some that do not, of slots and of
        // the bars' values, each read again.
        {"Va = 0", "Vb = 1234567.5", "Vc = 0.1", "Vd = -0", "Ve = 3E+38", "Vf = 1E-30", "Vg = Va + 1", "Vh = Vb - 1", "Vi = Vc * 3",
         "Vj = Vd - 1", "Vk = Ve / 7", "Vl = Vf * 1E+30"},
        {"Va = @0340D", "Vb = Va", "Vc = @0320D", "Vd = Vc", "Ve = Vd + Vb", "Vf = @0340D100", "Vg = Vf + 1"},
        // More distinct window reads than a pass keeps the read-backs of: those beyond are read
        // each time.
        {"Va = @0340D + @0330D - @0320D", "Vb = @0341D + @0331D - @0321D", "Vc = @0342D + @0332D - @0322D",
         "Vd = @0343D + @0333D - @0323D", "Ve = @0344D + @0334D - @0324D", "Vf = @0345D + @0335D - @0325D",
         "Vg = @0346D + @0336D - @0326D", "Vh = @0347D + @0337D - @0327D", "Vi = @0348D + @0338D - @0328D",
         "Vj = @0349D + @0339D - @0329D", "Vk = @0340E + @0341E + @0342E + @0343E - @0340D", "Vl = @0344E + @0349D + Vk",
         "Vm = @0345E", "Vn = @0346E", "Vo = Vm - Vn"},
        // Results that are 0, and -0.
        {"Va = @0340D", "Vb = Va - Va", "Vc = 0 * Va", "Vd = -1 * 0", "Ve = Vb + Vc + Vd"},
        // Loops with numbers as their bounds: up and down, steps that are no whole number, counters
        // up to and beyond 1e7 and ones that read back as another number, a body that moves its
        // counter by a fraction or by whole numbers, a Goto to the inner loop's Next that meets the
        // outer loop's frame, a Goto out of a loop and back into it, and a counter no line reads.
        {"For:f:1/5/1", "Va = Va + Vf", "Next", "For:g:5/1/-2", "Vb = Vb + Vg", "Next", "Vc = Vf + Vg"},
        {"For:f:0/1/0.25", "Va = Va + Vf", "Next", "For:g:9999990/9999998/1", "Vb = Vg", "Next", "For:h:9999990/10000005/1",
         "Vc = Vh", "Next", "For:i:-9999998/-9999999/-1", "Vd = Vi", "Next", "For:j:1000000/1000001/0.125", "Ve = Ve + Vj",
         "Next"},
        {"For:f:1/10/1", "Vf = Vf + 0.5", "Va = Va + Vf", "Next", "For:g:1/10/1", "Vg = Vg + 1", "Vb = Vb + Vg", "Next"},
        {"For:f:1/3/1", "For:g:1/2/1", "Va = Va + Vf * Vg", "Next", "Vb = Vb + 1", "If Vb Mod 2 = 1 Then", "Goto:40", "EndIf",
         "Next"},
        {"For:f:1/6/1", "If Vf = 3 Then", "Goto:70", "EndIf", "Va = Va + Vf", "Next", "Vb = Vb + 1", "If Vb < 3 Then", "Goto:50",
         "EndIf"},
        {"For:f:1/4/1", "Va = Va + 1", "Next"},
        // A pass long enough to yield on every kind of line and on the way to another.
        {"For:f:1/70000/1", "If Vf Mod 3 = 0 Then", "Va = Va + 1", "ElseIf Vf Mod 3 = 1 Then", "Vb = Vb + 1", "Else",
         "Vc = Vc + 1", "EndIf", "Next"},
        // Texts: the same one again, another, and the first back; texts the per-line way makes
        // right after a literal, from a number and from another text.
        {"S1$ = \"ok\"", "S2$ = \"ok\"", "S1$ = \"no\"", "S3$ = S1$", "S1$ = \"ok\"", "Va = 1"},
        {"S1$ = \"a^b\"", "S2$ = Va + 1", "S1$ = \"ok\"", "S3$ = S1$", "If Va = 0 Then", "S4$ = S3$", "EndIf", "Va = Va + 1"},
    };
    // The steady bars run most programs to their end, the awkward ones mostly to a fault.
    for (Bars bars : {Bars::Steady, Bars::Awkward}) {
        for (const Lines& program : cases) expect_same(program, bars);
    }
}

TEST(CompiledPass, GivesWhatTheLineByLinePassGivesOnValueFunctionLines) {
    const Lines cases[] = {
        // Averages and crosses stored, tested and in named variables.
        {"Va = @0600D003", "Vb = @0610D003005", "If @0610D005003 Then", "Vc = Vc + 1", "EndIf", "#x = @0600D005 * 2 + #y"},
        // Averages that are their line's whole value, read on later lines; the longest ones have
        // too few bars at first.
        {"Va = @0600D003", "Vb = @0600E010", "Vc = Va + Vb", "Vd = @0600D251", "Ve = @0601E251", "Vf = Vd - Ve + Va"},
        // Averages of two windows and of a day window in one pass, each window's sums looked at
        // once; lengths and offsets up to the whole window and one bar beyond it.
        {"Va = @0600E004 + @0600D003 - @0600E010", "Vb = @0610E003005 + @0610D002005 + @0600A005",
         "If @0610D005003 Then", "Vc = @0600E002 + @0601D003", "EndIf", "Vd = @0610A002003 + @0600D010"},
        {"Va = @0600D251 + @0601D250 + @0600D252", "Vb = @0610D250003 + @0611D003250 + @0610D251002",
         "Vc = @0600E251 + @0610E003250 + @0612D249001"},
        // The stores a cross or range call leaves, read on the same line and later ones.
        {"Va = @0610D003005 + @177", "Vb = @177", "Vc = @1510D005 + @165", "Vd = @165 + @163 + @1570D005", "Ve = @165"},
        // A failing value function before and after another has run, and in an If.
        {"Va = @0610D001 + 1"},
        {"Va = @0600D003 + @0610D001", "Vb = 1"},
        {"Vb = 1", "If @0600D003 > @0610D001 Then", "Va = 1", "EndIf"},
        // Unusual values after a call: division by zero, Mod by 0, results beyond a single,
        // operands that are no number or infinite.
        {"Va = @0600D003 / 0", "Vb = Va + 1"},
        {"Va = @189 / 0", "Vb = @189", "Vc = @189 * 1E+30 * 1E+30"},
        {"Va = 2 * @189 / Vz + @189", "If @189 / 0 Then", "Vb = @189", "EndIf", "#x = @189 / 0", "Vc = @189"},
        {"Va = @0600D003 Mod 0"},
        {"Va = @0600D003 \\ Vz", "Vb = 1"},
        {"Va = @0600D003 * 1E+30 * 1E+30"},
        {"Va = @0600D003 * 99999999 Mod 7"},
        {"Vb = @0340D * 3E+38", "Va = @0600D003 + Vb", "#x = @0340D", "Vc = @0610D003005 - #x", "If @177 + #x Then", "Vd = 1", "EndIf"},
        // The closes themselves, some no number, through an average.
        {"Va = @0600D003 + 0.5", "Vb = @0600D005 / Va", "Vd = Vd + 1"},
        // A 21st nested If fails before its value function runs.
        nested_ifs("If @0610D003005 Then"),
        nested_ifs("If @189 <> @0600D003 Then"),
        // Calls whose offset and fields are numbers, decoded once, beside those that read a
        // variable, a declared piece or a variable's field on every bar; the exponential average,
        // KD and RSI; a call beyond the windows fails.
        {"Vb = 3", "#up = 2", "Va = @0602D003 + @060bD004", "Vc = @0600D Vb + @0600D0011", "Vd = @0601D#  [up",
         "Ve = @0690D009 + @0700D009 - @0800D014", "If @0610D002005 Then", "Vf = Vf + @0613D002005", "EndIf"},
        {"Va = @0600N003 + 1"},
        {"If @0610N002005 Then", "Va = 1", "EndIf"},
        // An ElseIf taken before, and a group: the per-line way.
        {"If 1 Then", "Va = 1", "ElseIf @0610D003005 Then", "Vb = 1", "EndIf", "Vc = ( @0600D003 + 1 ) * @177"},
    };
    // The steady and waving bars' sums are exact, which the awkward ones' mostly are not; only
    // the waving ones' averages cross.
    for (Bars bars : {Bars::Steady, Bars::Waving, Bars::Awkward}) {
        for (const Lines& program : cases) expect_same(program, bars);
    }
    // The failing cases do fail.
    EXPECT_EQ(run({"Va = @0600D003 + @0610D001"}, true).end, RunEnd::RunFailure);
    EXPECT_EQ(run({"Va = @0600D003 Mod 0"}, true).end, RunEnd::RunFailure);
    EXPECT_EQ(run(nested_ifs("If @189 <> @0600D003 Then"), true).end, RunEnd::RunFailure);
}

}  // namespace
}  // namespace kavo::testing
