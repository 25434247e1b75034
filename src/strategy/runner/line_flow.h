#pragma once
// What the chart's runner and the back-tester do alike on a pass over a prepared program: the
// control flow (If blocks, Goto, For loops, subroutines) and the assignments. Every other
// statement is the runner's own; a step hands it back.

#include "common/result.h"
#include "strategy/eval/exact_closes.h"
#include "strategy/eval/expression.h"
#include "strategy/runner/run_program.h"
#include "strategy/runtime/strategy_runtime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kavo {

// An endless Goto or a long loop must not freeze the window: events run now and then inside a
// pass, after this many lines.
inline constexpr int kLinesBetweenYields = 1 << 16;

// The distinct window reads of a compiled pass whose read-backs a run() keeps.
inline constexpr int kRememberedReads = 32;

// Written whole when its loop starts.
struct ForFrame {
    int slot;
    float start, end, step;
    int line;
    // A compiled loop with numbers as its bounds: the counter's bits as the loop last set it.
    uint32_t counter;
};

// The block depths of one pass; every pass over a bar starts from a fresh one. A level above 0
// is written when the pass enters it, before it is read, so only level 0 starts set: clearing
// all of them cost every bar's pass some 640 bytes of stores. Level 0 of the loops is no line's,
// so that a Next outside every loop finds no loop of its own there.
struct FlowState {
    FlowState() {
        if_taken[0] = false;
        for_frames[0].line = kNoLine;
    }
    int if_depth = 0;
    std::array<bool, kFlowLevels + 1> if_taken;
    int for_depth = 0;
    std::array<ForFrame, kFlowLevels + 1> for_frames;
    int return_depth = 0;
    std::array<int, kFlowLevels + 1> return_lines;
};

enum class FlowStep : uint8_t {
    Done,       // the line was carried out; the pass goes on at the cursor's next line
    Failed,     // a run fault, told by the error
    Statement,  // not a control-flow line or an assignment: the runner carries it out
};

// A prepared program's lines as one instruction array over one register file: a line whose
// expression is flat becomes its loads and steps with its store or its control step, any other
// line one instruction that carries it out the per-line way. A flat line has no effect before its
// store, so a value that is anything but an ordinary number (no finite number, a result that
// does not fit, a division by zero, Mod or \ beyond whole numbers) restarts the line the per-line
// way, which gives the value or the fault. A line whose expression is one numeric list with value
// functions runs the same way up to its first value function; the call has effects on the stores,
// so from there on such a value is finished by the evaluator, with the operands already read.
class CompiledPass {
public:
    // Of the statements a pass hands back, those the run carries out. The chart's runs carry out
    // every one; the back-test and the evaluation leave most undone, and their compiled program
    // goes over those as over a comment instead of handing them back.
    using CarriedOut = std::function<bool(const RunLine&)>;
    void compile(const PreparedProgram& program, RuntimeKind kind, const CarriedOut& carried_out = {});

private:
    friend class LineFlow;
    enum class Op : uint8_t {
        Slot,      // r = the read-back of numeric slot a
        Window,    // r = the read-back of a window's value
        Named,     // r = the read-back of a named variable
        Constant,  // r = constant
        Group,     // r = the read-back of register a, a group's result as its enclosing list reads it
        // A value-function line's operands: r = the read-back of the operand, kept as it is too
        ValueSlot, ValueWindow, ValueNamed, ValueConstant,
        Call,      // r = the read-back of value function `operand`
        // The same for a simple average or a cross of two, from the exact means where they answer:
        // view `window`, offset `back`, lengths a and b
        Average, AverageCross,
        AverageStore,  // an Average that is its assignment's whole value: numeric slot `stores` = its read-back
        AverageCrossIf,  // an AverageCross that is its If's whole condition
        IfDepth,   // a value-function If that would be too deep fails before its calls
        // r = a op b, one instruction for each operator
        Plus, Minus, Times, Divide, IntDivide, Mod, Equal, Greater, GreaterEqual, Less, LessEqual, NotEqual, Not, And, Or, Xor,
        // The same for an assignment's last operator: the result goes to numeric slot `stores`
        // and the next line follows.
        PlusStore, MinusStore, TimesStore, DivideStore, IntDivideStore, ModStore,
        Store,         // numeric slot `stores` = register r; the next line follows
        StoreConstant, // numeric slot `stores` = the constant, whose read-back is `known`
        StoreSlot,     // numeric slot `stores` = the read-back of numeric slot a
        StoreWindow,   // numeric slot `stores` = the read-back of a window's value
        StoreNamed,  // the named variable `name` = register r, once it has been given a value
        If,        // an If with register r as its condition
        IfTest,    // an If with `test` of registers a and b as its condition, the commonest If
        // An ElseIf: its block already taken ends the If here, before the loads of its value
        ElseIfTaken,
        ElseIf, ElseIfTest,  // as If and IfTest
        Valued,    // the line's control step or named store with register r as its value
        Text,      // text slot a = texts_[b], the literal without its marks
        For,       // a For with numbers and numeric slots as its bounds
        ForNumbers,  // a For with numbers as its bounds, which enters its loop
        Nothing,
        Else,
        EndIf,
        Next,
        NextNumbers,  // the Next of a ForNumbers, which it knows the bounds of while its loop runs
        Goto,      // a Goto that does not fail
        Line,      // the line the per-line way
        End,
    };
    // Where a line that leaves its place goes: `to` instructions on (back when negative), the
    // cursor being `cursor` (the line before the one that runs next, as the per-line pass leaves it).
    struct Jump {
        enum Kind : uint8_t {
            To,
            ClosesIf,  // an End If passed: the pass ends when the If depth falls below 0
            Ends,      // the pass ends
        };
        int to = 0;
        int cursor = 0;
        Kind kind = Ends;
    };
    struct Instruction {
        Op op;
        // What run() dispatches on: 4 * op + from_slots, so that each operator has its own code
        // for where its operands come from.
        uint8_t code = 0;
        int16_t a;
        int16_t b;
        int16_t r;
        int line;
        float constant;
        const QString* name;  // Named, StoreNamed
        const ValueOperand* operand = nullptr;  // Call
        int16_t direct = -1;                     // Call: its decoded indicator call in directs_, or -1
        // A value function of the line has run before this: an unusual value is finished by the
        // evaluator from load `next` on.
        bool called = false;
        int16_t next = 0;
        Operator test = Operator::Equal;  // IfTest, ElseIfTest: a comparison
        // Plus to Xor, the stores, IfTest, ElseIfTest: operand a (bit 1) or b (bit 2) is the
        // read-back of that numeric slot instead of a register.
        uint8_t from_slots = 0;
        // The stores: the numeric slot given the value.
        int16_t stores = -1;
        // The stores, For, ForNumbers, Next: some line reads the slot given a value, so its
        // read-back is kept for the read (which is exact either way).
        bool kept = true;
        // Window, ValueWindow, StoreWindow: the view (an index of LineFlow's views), how many
        // rows back from the newest and the plane.
        int16_t window = 0;
        int16_t plane = 0;
        int back = 0;
        // Window, StoreWindow: where a run() keeps the read-back of this read from its first on
        // (one place for each distinct read), or kRememberedReads, the place never set.
        int8_t remembered = kRememberedReads;
        // StoreConstant, ForNumbers: what the constant, the counter's start, reads back as.
        float known = 0;
        float end = 0, step = 0;  // ForNumbers, NextNumbers
        // NextNumbers: the step's sign, with `end` times it, so that one test finds the counter
        // past the end whichever way it runs (a sign changes no value's order).
        float toward = 0;
        // ForNumbers, NextNumbers: every value the counter takes from the start to past the end
        // is a whole number below 1e7.
        bool whole = false;
        // If, IfTest, ElseIf, ElseIfTest, AverageCrossIf: the false branch; ElseIfTaken, Else: the End If;
        // Goto: the target; For: past the loop; Next: the body of its own For (jump.cursor).
        Jump jump;
    };
    static Op step_op(Operator op);
    // The comparison of an instruction from Equal to NotEqual.
    static Operator comparison_of(Op op);
    // The instruction that ends a valued line of this kind.
    static Op end_op(LineKind kind);
    // A line whose value is one numeric list with value functions.
    bool compile_valued(const RunLine& line, int index);
    // The line's end instruction, an If on the comparison just before taking it in, an
    // assignment's store taken into the operator, or the load, just before.
    void push_end(Instruction end);
    static Instruction window_load(Op op, const ValueOperand::WindowRead& read, int line);
    // A call's instruction made an Average or AverageCross where its window, offset and lengths
    // leave the exact means only their sums to check.
    static void average(const DirectIndicator& direct, Instruction& in);

    std::vector<Instruction> code_;
    std::vector<QString> texts_;  // Text
    std::vector<ForFrame> frames_;  // ForNumbers: the frame its loop starts with, by b
    std::vector<DirectIndicator> directs_;
    // The flat lines' constants, in the registers from constant_base_ on: set once per run.
    std::vector<float> constants_;
    int constant_base_ = 0;
    std::vector<int> line_start_;  // the instruction each line starts at; one more for the end
    const PreparedProgram* program_ = nullptr;
    int registers_ = 0;
    int value_capacity_ = 0;  // the evaluator's, for the value-function lines
    int remembered_reads_ = 0;  // the places of LineFlow::remembered_ this code's reads use
    uint64_t serial_ = 0;     // which compile made this code
};

enum class PassStop : uint8_t {
    End,        // the pass is over
    Failed,     // a run fault, told by the error
    Statement,  // the cursor's line is the runner's to carry out
    Yield,      // kLinesBetweenYields lines ran since the last yield; the cursor's line is done
};

class LineFlow {
public:
    LineFlow(StrategyRuntime& runtime, Evaluator& evaluator);

    // Carries out `line`, the line at `cursor`. The cursor is left at the line before the one that
    // runs next (the pass adds one); `end_pass` ends the bar's pass.
    FlowStep step(const RunLine& line, FlowState& flow, int& cursor, bool& end_pass, Error& error);

    // The compiled pass from the cursor's line on, as step() would carry out line after line;
    // `since_yield` counts the lines done, as the per-line pass counts them.
    PassStop run(const CompiledPass& pass, FlowState& flow, int& cursor, int& since_yield, Error& error);

    // The value of the line's decoded expression.
    bool evaluate(const RunLine& line, float& value, Error& error) { return evaluator_.evaluate(line.expression, value, error); }

private:
    // step() with the value of the line's expression from `value(float&)`, false on failure.
    template <class Value>
    FlowStep step_with(const RunLine& line, FlowState& flow, int& cursor, bool& end_pass, Error& error, Value&& value);
    bool for_value(const ForOperand& op, float& value, Error& error);

    StrategyRuntime& rt_;
    Evaluator& evaluator_;
    std::vector<float> registers_;  // the compiled pass's
    uint64_t constants_of_ = 0;     // the serial of the compile whose constants registers_ holds
    // The runtime's windows by the index a compiled window read names.
    std::array<const WindowView*, kMinuteSlots + kLongWindows> views_;
    // What the averages read of each view, found at the first average of a run() that asks it:
    // neither the views nor the fixed rows change during one.
    std::array<ExactCloses, kMinuteSlots + kLongWindows> closes_;
    // The read-backs of the window reads a run() made, by Instruction::remembered: for the same
    // reason they stay. A place not yet set in a run() is NaN, which no read-back is.
    std::array<float, kRememberedReads + 1> remembered_;
};

}  // namespace kavo
