// How a prepared program classifies its lines by the code that starts them.
#include "strategy/runner/run_program.h"

#include "strategy/program/function_codes.h"
#include "strategy/program/token_payload.h"

#include <gtest/gtest.h>

#include <map>

namespace kavo {
namespace {

// The line kinds as the runner's switch over the codes gave them, before the code table said how
// a code runs; every code not listed here started a line that does nothing.
std::map<int, LineKind> kinds_before_the_table() {
    // Both ends of a run belong to it, and a single code is written with first equal to last. The
    // V codes take two runs, so a code lying between Vl and Vm would stay unlisted and be expected
    // to do nothing.
    const struct {
        int first;
        int last;
        LineKind kind;
    } runs[] = {
        {fn::Va, fn::Vl, LineKind::AssignNumeric},
        {fn::Vm, fn::Vz, LineKind::AssignNumeric},
        {fn::S1, fn::S10, LineKind::AssignText},
        {fn::Named, fn::Named, LineKind::AssignNamed},
        {fn::A1, fn::A10, LineKind::AssignArray},
        {fn::If, fn::If, LineKind::If},
        {fn::ElseIf, fn::ElseIf, LineKind::ElseIf},
        {fn::Else, fn::Else, LineKind::Else},
        {fn::EndIf, fn::EndIf, LineKind::EndIf},
        {fn::Goto, fn::Goto, LineKind::Goto},
        {fn::Exit, fn::Exit, LineKind::Exit},
        {fn::For, fn::For, LineKind::For},
        {fn::Next, fn::Next, LineKind::Next},
        {fn::ExitFor, fn::ExitFor, LineKind::ExitFor},
        {fn::Sub, fn::Sub, LineKind::Sub},
        {fn::EndSub, fn::EndSub, LineKind::EndSub},
        {fn::GoSub, fn::GoSub, LineKind::GoSub},
        {fn::ExitSub, fn::ExitSub, LineKind::ExitSub},
        {fn::PriceMarker, fn::PriceMarker, LineKind::PriceMarker},
        {fn::Signal, fn::Signal, LineKind::PositionSignal},
        {fn::PositionChange, fn::PositionChange, LineKind::PositionAction},
        {fn::BlockStart, fn::BlockStart, LineKind::ActionBlock},
        {fn::Show, fn::Show, LineKind::Action},
        {fn::PlaySound, fn::Shell, LineKind::Action},
        {fn::WriteFile, fn::WriteFile, LineKind::Action},
        {fn::DeleteFile, fn::DeleteFile, LineKind::Action},
        {fn::LoadArray, fn::LoadArray, LineKind::Action},
        {fn::HotKey, fn::Delay, LineKind::Action},
        {fn::BarCounter, fn::BarCounter, LineKind::Action},
        {fn::SetArrayCell, fn::SetArrayCell, LineKind::Action},
        {fn::BarColour, fn::WriteTextFile, LineKind::Action},
        {fn::Debug, fn::CommandFile, LineKind::Output},
        {fn::ShowRow, fn::ShowRow, LineKind::Output},
        {fn::SendSms, fn::SendSms, LineKind::Output},
        {fn::SharedInfo, fn::SharedInfo, LineKind::Output},
        {fn::DrawLine, fn::DrawText, LineKind::Drawing},
        {fn::DrawBarLine, fn::DrawBarLine, LineKind::Drawing},
        {fn::ShowInfo, fn::ShowInfo, LineKind::ChartSide},
        {fn::ProgramIndicator, fn::SystemIndicator, LineKind::ChartSide},
    };
    std::map<int, LineKind> kinds;
    for (const auto& run : runs) {
        // emplace refuses a code that is already in the map, so two overlapping runs fail the test
        // with the shared code printed. The kind listed first is kept and the filling goes on.
        for (int code = run.first; code <= run.last; ++code) EXPECT_TRUE(kinds.emplace(code, run.kind).second) << code;
    }
    return kinds;
}

TEST(PreparedProgram, EveryCodeStartsTheLineKindItAlwaysDid) {
    const std::map<int, LineKind> listed = kinds_before_the_table();
    // Line k + 1 starts with the bare token of code k; after them, numbers past the table.
    const int beyond[] = {kFunctionCodeCount, 999};
    StrategyProgram program;
    // Two lines follow the table's codes, one for each number in beyond.
    program.line_count = kFunctionCodeCount + int(std::size(beyond));
    for (int code = 0; code < kFunctionCodeCount; ++code) program.program_lines[code] = code_text(code);
    // The number equal to kFunctionCodeCount lands at that same index, which is line
    // kFunctionCodeCount + 1, and 999 lands on the line after it.
    for (size_t i = 0; i < std::size(beyond); ++i) program.program_lines[kFunctionCodeCount + qsizetype(i)] = code_text(beyond[i]);

    const Result<PreparedProgram> prepared = prepare_program(program, RuntimeKind::Main);
    // This has to stop the test rather than only record a failure, because the loop below reads
    // through prepared.
    ASSERT_TRUE(prepared.ok());
    for (int i = 1; i <= program.line_count; ++i) {
        const RunLine& line = prepared->line(i);
        // The lookup goes by the code the prepared line holds, not by i - 1.
        const auto it = listed.find(line.code);
        // A code without an entry must give Nothing, whether it is in the table or past its end. A
        // code added to the table with another kind therefore fails here until a run above lists
        // it.
        EXPECT_EQ(line.kind, it == listed.end() ? LineKind::Nothing : it->second) << line.code;
    }
    // The kind alone would not show which number was read, so this pins that the first one past
    // the table is kept unchanged as the line's code.
    EXPECT_EQ(prepared->line(kFunctionCodeCount + 1).code, kFunctionCodeCount);
}

}  // namespace
}  // namespace kavo
