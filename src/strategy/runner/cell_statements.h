#pragma once
// The statements that the chart's runs and the back-test carry out alike: a line appended to a file
// (fn::WriteFile), a file deleted (fn::DeleteFile), arrays loaded (fn::LoadArray), a single-bar
// counter set (fn::BarCounter) and an array cell set (fn::SetArrayCell).

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"
#include "strategy/program/function_codes.h"
#include "strategy/runner/line_flow.h"
#include "strategy/runner/run_program.h"
#include "strategy/runtime/strategy_runtime.h"

namespace kavo {

// Where the statements act: the run's stores and evaluator, its files and its current bar.
struct StatementPlace {
    StrategyRuntime& rt;
    LineFlow& flow;
    const DriveMapper* drives;
    const CodePage& code_page;
    float bar_date = 0;
    float bar_time = 0;
};

constexpr bool is_file_or_cell_statement(int code) {
    return code == fn::WriteFile || code == fn::DeleteFile || code == fn::LoadArray || code == fn::BarCounter ||
           code == fn::SetArrayCell;
}

// False, with `error` told, on a run fault (a code other than these five is one).
bool file_or_cell_statement(const RunLine& line, StatementPlace& at, Error& error);

}  // namespace kavo
