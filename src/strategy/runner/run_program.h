#pragma once
// A strategy program made ready for the bar loop: every line split once into its tokens, its
// statement code read, its expressions decoded and the partner lines of its control-flow
// statement found in advance. The partners are found by the same scans of first tokens that the
// statements would make at run time; only the scans' results are kept.

#include "common/result.h"
#include "strategy/eval/expression.h"
#include "strategy/program/periods.h"
#include "strategy/program/strategy_program.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kNoLine = -1;

enum class LineKind : uint8_t {
    Empty,
    Nothing,         // comments, declarations, block ends and codes the runner does not know
    AssignNumeric,   // Va..Vz
    AssignText,      // S1$..S10$
    AssignNamed,
    AssignArray,     // A1{}..A10{}
    If, ElseIf, Else, EndIf, Goto, Exit, For, Next, ExitFor, Sub, EndSub, GoSub, ExitSub,
    // From here on the statements that a pass hands back to its runner.
    PriceMarker,     // acts on the run's last bar only
    PositionSignal,  // fn::Signal
    PositionAction,  // fn::PositionChange
    ActionBlock,     // fn::BlockStart: a fired action replays its statement and skips to the block's end
    Action,          // the marks, sounds, files, keys, waits and cells of the action statements
    Output,          // Debug rows, command files, information rows, SMS and shared values
    Drawing,         // lines, boxes, steps, circles, ellipses, texts and bar lines
    ChartSide,       // the information labels beside the chart and the panes' indicators
    Deferred,        // a statement this runner does not carry out yet
};

// A For argument: a number, a numeric slot, or a named variable read when the For line runs.
struct ForOperand {
    enum class Kind : uint8_t { Number, Slot, Named } kind = Kind::Number;
    float number = 0;
    int slot = 0;
    QString named;  // "<name>#"
};

struct RunLine {
    LineKind kind = LineKind::Empty;
    int code = -1;      // statement code of the first token; -1 for an empty line
    QStringList tokens;  // token k is entry k - 1
    int target = 0;     // assignments: slot, text entry or array; For: loop variable slot
    QString name;       // named assignment
    DecodedExpression expression;  // assignments, If/ElseIf conditions, single-bar counters

    // Control flow, found in advance (kNoLine: the scan finds none, and the pass ends).
    // If/ElseIf false: the line the search stops at and whether it is an ElseIf, Else or End If.
    int false_line = kNoLine;
    LineKind false_kind = LineKind::Empty;
    int end_if_line = kNoLine;   // If, ElseIf, Else: the matching End If after the line
    int next_line = kNoLine;     // For: first Next after it; Exit For: first Next after it
    int end_sub_line = kNoLine;  // Sub, Exit Sub: first End Sub after it
    int sub_line = kNoLine;      // GoSub: the Sub line named
    int block_end_line = kNoLine;  // ActionBlock: the first later line whose first token is a bare fn::BlockEnd
    int end_ifs_passed = 0;      // Exit For, Exit Sub: End If lines before the partner
    // Goto: the target index, and whether leaving for it lowers the If depth.
    int goto_target = 0;
    bool goto_leaves_if = false;
    std::array<ForOperand, 3> for_operands;  // start, end, step
    // A fault the line meets when it runs (a For slot beyond 30, a Goto number that is no number).
    QString run_fault;
};

struct ParameterDeclaration {
    bool declared = false;
    QString label;          // at most 10 characters
    QString default_value;  // at most 10 characters
};

// The result of a structure check that fails: a message to show, or a run-time failure (a Goto
// number that is no number) with its detail in `text` and no caption.
struct BlockFault {
    QString text;
    QString caption;
    bool run_failure = false;
};

struct PreparedProgram {
    std::vector<RunLine> lines;  // entry 0 is the empty line before line 1
    int line_count = 0;
    int largest_token_count = 0;
    std::array<ParameterDeclaration, 8> parameters;
    // A declaration that cannot be held (numbered outside 1 to 8): fails a run that asks.
    QString parameter_fault;
    bool has_parameters() const;
    bool uses_concentration = false;  // Concentration anywhere: the program never runs
    bool has_price_marker = false;    // a Price Marker line
    std::array<bool, kPeriods.size()> letters{};  // the periods in use, by window number less 1
    QString letter_fault;             // a period letter beyond M, or a token too short for one
    std::optional<BlockFault> block_fault;

    const RunLine& line(int i) const { return lines[size_t(i)]; }
};

// Splits, classifies and decodes every line. A line that does not split (more than 200 tokens)
// fails the preparation.
Result<PreparedProgram> prepare_program(const StrategyProgram& program, RuntimeKind kind);

// The structure checks in their order; the first that fails.
std::optional<BlockFault> check_blocks(const std::vector<RunLine>& lines, int line_count);

}  // namespace kavo
