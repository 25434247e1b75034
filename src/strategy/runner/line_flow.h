#pragma once
// What the chart's runner and the back-tester do alike on a pass over a prepared program: the
// control flow (If blocks, Goto, For loops, subroutines) and the assignments. Every other
// statement is the runner's own; a step hands it back.

#include "common/result.h"
#include "strategy/eval/expression.h"
#include "strategy/runner/run_program.h"
#include "strategy/runtime/strategy_runtime.h"

#include <array>
#include <cstdint>

namespace kavo {

struct ForFrame {
    int slot = 0;
    float start = 0, end = 0, step = 0;
    int line = 0;
};

// The block depths of one pass; every pass over a bar starts from a fresh one.
struct FlowState {
    int if_depth = 0;
    std::array<bool, kFlowLevels + 1> if_taken{};
    int for_depth = 0;
    std::array<ForFrame, kFlowLevels + 1> for_frames{};
    int return_depth = 0;
    std::array<int, kFlowLevels + 1> return_lines{};
};

enum class FlowStep : uint8_t {
    Done,       // the line was carried out; the pass goes on at the cursor's next line
    Failed,     // a run fault, told by the error
    Statement,  // not a control-flow line or an assignment: the runner carries it out
};

class LineFlow {
public:
    LineFlow(StrategyRuntime& runtime, Evaluator& evaluator) : rt_(runtime), evaluator_(evaluator) {}

    // Carries out `line`, the line at `cursor`. The cursor is left at the line before the one that
    // runs next (the pass adds one); `end_pass` ends the bar's pass.
    FlowStep step(const RunLine& line, FlowState& flow, int& cursor, bool& end_pass, Error& error);

    // The value of the line's decoded expression.
    bool evaluate(const RunLine& line, float& value, Error& error) { return evaluator_.evaluate(line.expression, value, error); }

private:
    bool for_value(const ForOperand& op, float& value, Error& error);

    StrategyRuntime& rt_;
    Evaluator& evaluator_;
};

}  // namespace kavo
