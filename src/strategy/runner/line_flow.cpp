/*
 * Carries out the control flow and the assignments of a prepared program. CompiledPass::compile
 * turns the lines into a flat list of instructions, and LineFlow::run walks that list; what an
 * instruction cannot settle goes to step_with, which does the same line from its prepared form, so
 * the two ways must agree on values, depths and faults. They share the FlowState, the cursor, the
 * variables and their history. Statements of other kinds are handed back to the caller, and a long
 * pass is interrupted after a set number of lines and can be resumed from the cursor.
 */
#include "strategy/runner/line_flow.h"

#include "common/basic_number.h"
#include "strategy/eval/exact_means.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace kavo {

namespace {

// `marked` without its "^" marks is `text`.
bool same_without_marks(const QString& marked, const QString& text) {
    // Counts the characters of `text` matched so far. "a^b" against "ab" ends with 2 matched and
    // is the same; "ab" against "a" stops at the b, as nothing is left to match it.
    qsizetype j = 0;
    for (QChar ch : marked) {
        if (ch == u'^') continue;
        if (j == text.size() || text[j] != ch) return false;
        ++j;
    }
    // Some of `text` left over means that it is longer, so the two differ.
    return j == text.size();
}

}  // namespace


// Reads one bound of a For at the moment the loop is entered. A slot is taken unchecked from the
// store, so the prepared operand must hold a valid one. Only a named value can fail with `error`
// set.
bool LineFlow::for_value(const ForOperand& op, float& value, Error& error) {
    switch (op.kind) {
        case ForOperand::Kind::Number: value = op.number; return true;
        case ForOperand::Kind::Slot: value = rt_.variables.numeric[size_t(op.slot)]; return true;
        case ForOperand::Kind::Named: {
            auto v = find_named_value(rt_.variables, op.named);
            if (!v) {
                error = v.failure();
                return false;
            }
            value = *v;
            return true;
        }
    }
    return false;
}

// The per-line way with the evaluator as the source of the value. The evaluation is handed over as
// a function because some lines must decide first whether they want their value.
FlowStep LineFlow::step(const RunLine& line, FlowState& f, int& cursor, bool& end_pass, Error& error) {
    return step_with(line, f, cursor, end_pass, error, [&](float& v) { return evaluate(line, v, error); });
}

// Does one line. `value` is called at most once, and not at all by an ElseIf whose block was
// already taken. On Done the next line is cursor + 1, so a jump leaves the cursor one line before
// its target; end_pass set means there is no next line. Failed has `error` set, and Statement
// leaves the line to the caller. Depths raised before a failure stay raised.
template <class Value>
FlowStep LineFlow::step_with(const RunLine& line, FlowState& f, int& cursor, bool& end_pass, Error& error, Value&& value) {
    VariableStore& vars = rt_.variables;
    auto resume_at = [&](int k) { cursor = k - 1; };
    auto continue_after = [&](int k) {
        if (k == kNoLine) end_pass = true;
        else cursor = k;
    };
    // An EndIf without an open If takes the depth from 0 to -1, which ends the pass instead of
    // failing it.
    auto lower_if = [&] {
        if (--f.if_depth < 0) end_pass = true;
    };
    // Leaves the block from the end of a branch that was run. The EndIf line is stepped over, not
    // run, so its lowering of the depth has to be done here.
    auto skip_to_end_if = [&] {
        if (line.end_if_line == kNoLine) {
            end_pass = true;
            return;
        }
        cursor = line.end_if_line;
        lower_if();
    };
    // Where a false condition leads. An ElseIf has to run, as it has a condition of its own. An
    // Else must be stepped over: run as a line, it would leave the block. An EndIf is stepped over
    // too, with its lowering done here.
    auto false_branch = [&] {
        switch (line.false_kind) {
            case LineKind::ElseIf: resume_at(line.false_line); break;
            case LineKind::Else: cursor = line.false_line; break;
            case LineKind::EndIf:
                cursor = line.false_line;
                lower_if();
                break;
            default: end_pass = true; break;
        }
    };
    auto too_deep = [&](const char* what) {
        error = run_error(RunFault::Subscript, QStringLiteral("a 21st %1").arg(QLatin1String(what)));
        return FlowStep::Failed;
    };

    switch (line.kind) {
        case LineKind::Empty:
        case LineKind::Nothing: return FlowStep::Done;
        case LineKind::AssignNumeric: {
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
            vars.numeric[size_t(line.target)] = v;
            rt_.history.record_numeric(line.target, v);
            return FlowStep::Done;
        }
        case LineKind::AssignText: {
            // The text comes back through string_result and not through the number; what an
            // earlier line left there is cleared first.
            rt_.string_result.clear();
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
            QString& text = vars.text[size_t(line.target)];
            const QString& result = rt_.string_result;
            if (same_without_marks(result, text)) {
                // A variable mostly takes the same text on every bar: it keeps its copy.
            } else if (result.contains(u'^')) {
                // The marks are dropped one character at a time into the variable's own string.
                // "a^b^c" is stored as "abc", and the history gets the stored form.
                text.clear();
                text.reserve(result.size());
                for (QChar ch : result) {
                    if (ch != u'^') text.append(ch);
                }
            } else {
                text = result;
            }
            rt_.history.record_text(line.target, text);
            return FlowStep::Done;
        }
        case LineKind::AssignNamed: {
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
            // The index is looked up after the assignment, as a name that gets its first value has
            // none before it.
            if (auto done = vars.assign_named(line.name, v); !done) {
                error = done.failure();
                return FlowStep::Failed;
            }
            rt_.history.record_named(vars.named_index(line.name), v);
            return FlowStep::Done;
        }
        case LineKind::AssignArray: {
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
            StrategyArray& a = vars.strategy_arrays[size_t(line.target)];
            // The cells run from 1 to kArrayCellLast; cell 0 of the variable is left as it was.
            std::copy(rt_.array_result.begin() + 1, rt_.array_result.begin() + kArrayCellLast + 1, a.begin() + 1);
            return FlowStep::Done;
        }
        case LineKind::If: {
            // The depth is raised before the condition is evaluated, so a block too deep fails
            // without any value function having been called. The compiled If keeps to this order
            // through its IfDepth instruction.
            if (++f.if_depth > kFlowLevels) return too_deep("nested If");
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
            // Written for a false condition as well: an ElseIf of this block reads it to learn
            // whether an earlier branch ran, and would otherwise see what the last block at this
            // depth left.
            f.if_taken[size_t(f.if_depth)] = v != 0;
            if (v == 0) false_branch();
            return FlowStep::Done;
        }
        case LineKind::ElseIf: {
            // Reached from the end of a branch that ran, the line leaves the block without
            // evaluating its condition, so value functions in it are not called.
            if (f.if_depth >= 0 && f.if_depth <= kFlowLevels && f.if_taken[size_t(f.if_depth)]) {
                skip_to_end_if();
                return FlowStep::Done;
            }
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
            // An ElseIf is taken by exactly 1, whereas an If is taken by whatever is not 0: a
            // condition that gives 2 takes an If and passes an ElseIf by.
            if (v == 1) {
                if (f.if_depth < 0 || f.if_depth > kFlowLevels) {
                    error = run_error(RunFault::Subscript, QStringLiteral("an ElseIf outside an If block"));
                    return FlowStep::Failed;
                }
                f.if_taken[size_t(f.if_depth)] = true;
            } else {
                false_branch();
            }
            return FlowStep::Done;
        }
        // A false condition goes past this line straight into the Else branch. Coming upon the
        // line itself therefore means that the branch above it has ended.
        case LineKind::Else: skip_to_end_if(); return FlowStep::Done;
        case LineKind::EndIf: lower_if(); return FlowStep::Done;
        case LineKind::Goto: {
            // A fault found while the program was prepared is reported when the line is run, so a
            // faulty Goto in a branch not taken does no harm.
            if (!line.run_fault.isEmpty()) {
                error = run_error(RunFault::TypeMismatch, line.run_fault);
                return FlowStep::Failed;
            }
            const int target = line.goto_target;
            // The chart's runs keep an empty line 0 before line 1; the back-test's lines start at 1.
            if (target < 0 || (target == 0 && rt_.kind == RuntimeKind::Backtest)) {
                error = run_error(RunFault::Subscript, QStringLiteral("a Goto to line %1, before the first line").arg(target));
                return FlowStep::Failed;
            }
            // A Goto to its own line would repeat for ever; it ends the pass.
            if (target == cursor) {
                end_pass = true;
                return FlowStep::Done;
            }
            // Lowers the depth by one level at most, and leaves it alone at 0.
            if (f.if_depth != 0 && line.goto_leaves_if) --f.if_depth;
            resume_at(target);
            return FlowStep::Done;
        }
        case LineKind::Exit: end_pass = true; return FlowStep::Done;
        case LineKind::For: {
            if (!line.run_fault.isEmpty()) {
                error = run_error(RunFault::Subscript, line.run_fault);
                return FlowStep::Failed;
            }
            if (++f.for_depth > kFlowLevels) return too_deep("nested For");
            ForFrame& frame = f.for_frames[size_t(f.for_depth)];
            frame.slot = line.target;
            // The three operands are read once, here. A later change of a variable used as a bound
            // does not alter the running loop.
            if (!for_value(line.for_operands[0], frame.start, error) || !for_value(line.for_operands[1], frame.end, error) ||
                !for_value(line.for_operands[2], frame.step, error))
                return FlowStep::Failed;
            frame.line = cursor;
            // 1 to 5 with step 1 enters, 5 to 1 needs a negative step, and a step of 0 does not
            // enter at all. A loop that is not entered leaves its counter variable untouched,
            // gives its frame back and goes on after its Next.
            const bool enters = (frame.step > 0 && frame.start <= frame.end) || (frame.step < 0 && frame.start >= frame.end);
            if (enters) {
                vars.numeric[size_t(frame.slot)] = frame.start;
            } else {
                --f.for_depth;
                continue_after(line.next_line);
            }
            return FlowStep::Done;
        }
        case LineKind::Next: {
            // A Next with no open loop ends the pass. With one open it serves the innermost loop,
            // whichever For it was written for.
            if (f.for_depth < 1) {
                end_pass = true;
                return FlowStep::Done;
            }
            const ForFrame& frame = f.for_frames[size_t(f.for_depth)];
            float& v = vars.numeric[size_t(frame.slot)];
            // The sum is taken in double and then rounded to single, so the counter has the same
            // rounding at every step; run() has to take the same path to the same bits.
            v = to_single(double(v) + double(frame.step));
            // For 1 to 3 with step 1 the counter goes 2, 3 and back into the body, then 4, which
            // ends the loop and stays in the variable. Going back sets the cursor to the For line,
            // so the body's first line is next and the bounds are not read again.
            const bool ends = (frame.step <= 0 || v > frame.end) && (frame.step >= 0 || v < frame.end);
            if (ends) --f.for_depth;
            else cursor = frame.line;
            return FlowStep::Done;
        }
        case LineKind::ExitFor:
            if (f.for_depth < 1) {
                end_pass = true;
                return FlowStep::Done;
            }
            // The Ifs that stood open inside the loop are closed by count, as their EndIf lines
            // are jumped over. The floor of 0 holds when a Goto has left fewer open than the text
            // suggests.
            f.if_depth = std::max(0, f.if_depth - line.end_ifs_passed);
            --f.for_depth;
            continue_after(line.next_line);
            return FlowStep::Done;
        // Run into from above, a Sub is stepped over as a whole; its body is entered by GoSub
        // alone or by a jump into it.
        case LineKind::Sub: continue_after(line.end_sub_line); return FlowStep::Done;
        case LineKind::GoSub:
            if (line.sub_line == kNoLine) {
                end_pass = true;
                return FlowStep::Done;
            }
            if (++f.return_depth > kFlowLevels) return too_deep("open GoSub");
            // The line of the GoSub itself is kept, as the pass goes on at the line after the
            // cursor. The Sub line is treated the same way below, so the body starts right after
            // it.
            f.return_lines[size_t(f.return_depth)] = cursor;
            cursor = line.sub_line;
            return FlowStep::Done;
        case LineKind::EndSub:
            if (f.return_depth < 1) {
                end_pass = true;
                return FlowStep::Done;
            }
            cursor = f.return_lines[size_t(f.return_depth--)];
            return FlowStep::Done;
        case LineKind::ExitSub:
            if (f.return_depth <= 0) {
                end_pass = true;
                return FlowStep::Done;
            }
            // As with ExitFor, the Ifs left open between here and the end of the Sub are closed by
            // count before the return.
            f.if_depth = std::max(0, f.if_depth - line.end_ifs_passed);
            cursor = f.return_lines[size_t(f.return_depth--)];
            return FlowStep::Done;
        // Kinds without a case are statements with effects of their own; the cursor stays on the
        // line for the caller.
        default: return FlowStep::Statement;
    }
    return FlowStep::Done;
}


// Gives the instruction for an operator. Power has none and comes out as Line, so both ways of
// compiling must turn down an expression with Power before they ask here.
CompiledPass::Op CompiledPass::step_op(Operator op) {
    switch (op) {
        case Operator::Plus: return Op::Plus;
        case Operator::Minus: return Op::Minus;
        case Operator::Times: return Op::Times;
        case Operator::Divide: return Op::Divide;
        case Operator::IntDivide: return Op::IntDivide;
        case Operator::Mod: return Op::Mod;
        case Operator::Equal: return Op::Equal;
        case Operator::Greater: return Op::Greater;
        case Operator::GreaterEqual: return Op::GreaterEqual;
        case Operator::Less: return Op::Less;
        case Operator::LessEqual: return Op::LessEqual;
        case Operator::NotEqual: return Op::NotEqual;
        case Operator::Not: return Op::Not;
        case Operator::And: return Op::And;
        case Operator::Or: return Op::Or;
        case Operator::Xor: return Op::Xor;
        case Operator::Power: break;  // never in a flat list
    }
    return Op::Line;
}

// To be called with one of the six comparisons only, as anything else comes out as NotEqual.
Operator CompiledPass::comparison_of(Op op) {
    switch (op) {
        case Op::Equal: return Operator::Equal;
        case Op::Greater: return Operator::Greater;
        case Op::GreaterEqual: return Operator::GreaterEqual;
        case Op::Less: return Operator::Less;
        case Op::LessEqual: return Operator::LessEqual;
        default: return Operator::NotEqual;
    }
}

// Turns a Call instruction into a quicker average or average crossing when the window and the
// lengths allow it. Otherwise `in` stays the Call it was. Its operand and `direct` are left in
// place either way, as run() falls back on them when the exact sums cannot serve.
void CompiledPass::average(const DirectIndicator& direct, Instruction& in) {
    if (direct.exact == DirectIndicator::Exact::None) return;
    // The window's place among LineFlow's views.
    constexpr int first_long = kDayWeekMonth.front().window, first_minute = kMinutePeriods.front().window;
    // The views hold the minute periods first and the day, week and month windows after them: the
    // first minute window is view 0, the first long window is view kMinuteSlots. A code outside
    // both ranges gives -1 and is turned down below.
    const int code = direct.form->window;
    const int view = code >= first_long && code < first_minute                      ? kMinuteSlots + code - first_long
                     : code >= first_minute && code <= kMinutePeriods.back().window ? code - first_minute
                                                                                    : -1;
    const bool cross = direct.exact == DirectIndicator::Exact::Cross;
    const int m = direct.m, a = direct.n[0], b = cross ? direct.n[1] : a;
    // Lengths and offsets that no window holds leave the call to its checks.
    if (view < 0 || m < 0 || std::min(a, b) < 1 || long(m) + cross + std::max(a, b) > kNewestPosition + 1) return;
    in.op = cross ? Op::AverageCross : Op::Average;
    in.window = int16_t(view);
    in.back = m;
    in.a = int16_t(a);
    in.b = int16_t(b);
}

CompiledPass::Instruction CompiledPass::window_load(Op op, const ValueOperand::WindowRead& read, int line) {
    Instruction in{.op = op, .line = line};
    in.window = int16_t(read.window);
    // Positions count upwards to the newest, while an instruction counts back from it: the newest
    // position becomes 0 and the one three before it becomes 3.
    in.back = kNewestPosition - read.position;
    in.plane = int16_t(read.plane);
    return in;
}

namespace {

// A read of a window that LineFlow's views hold.
bool known_window(const ValueOperand::WindowRead& read) {
    return read.window >= 0 && read.window < kMinuteSlots + kLongWindows && read.plane >= 0 && read.plane <= std::numeric_limits<int16_t>::max();
}

}  // namespace

// Compiles a line whose expression calls value functions. The tests come before the first
// instruction is added, so a false leaves the list as it was. Loads keep their entry number as
// register, so that the evaluator can take over in the middle of the line.
bool CompiledPass::compile_valued(const RunLine& line, int index) {
    using EntryKind = DecodedExpression::EntryKind;
    const DecodedExpression& x = line.expression;
    // An ElseIf, or a text's line, may not call its value functions at all.
    if (line.kind != LineKind::AssignNumeric && line.kind != LineKind::AssignNamed && line.kind != LineKind::If) return false;
    // Just a single numeric list without a failure of its own can be compiled; an expression of
    // several lists or a text literal stays with the evaluator.
    if (x.failure_ || x.lists_.size() != 1 || !x.lists_[0].numeric || x.text_literal_ >= 0) return false;
    const DecodedExpression::List& list = x.lists_[0];
    const DecodedExpression::Load* loads = x.loads_.data() + list.first_load;
    for (int k = 0; k < list.load_count; ++k) {
        const EntryKind kind = loads[k].kind;
        if (kind == EntryKind::Constant && !std::isfinite(x.constants_[size_t(loads[k].index)])) return false;
        if (kind == EntryKind::WindowRead && !known_window(loads[k].read)) return false;
        if (kind != EntryKind::WindowRead && kind != EntryKind::Constant && kind != EntryKind::Numeric &&
            kind != EntryKind::Named && kind != EntryKind::Value)
            return false;
    }
    const DecodedExpression::Step* steps = x.steps_.data() + list.first_step;
    for (int k = 0; k < list.step_count; ++k) {
        const DecodedExpression::Step& st = steps[k];
        // Not has no left operand, so a negative left index is allowed for it alone.
        if (st.op == Operator::Power || (st.op != Operator::Not && st.left < 0) || st.right < 0 || st.result < 0) return false;
    }
    if (list.result < 0) return false;
    if (list.entry_count + list.step_count > std::numeric_limits<int16_t>::max()) return false;

    auto instruction = [&](Op op) { return Instruction{.op = op, .line = index}; };
    // Tests the depth ahead of the loads, so an If too deep fails before its functions are called,
    // as it does in step_with.
    if (line.kind == LineKind::If) code_.push_back(instruction(Op::IfDepth));
    // Stays true from the first call to the end of the line. With the loads slot, call, slot it is
    // false, true, true: an odd value in the first lets the whole line be done again, while after
    // the call the functions must not run a second time.
    bool called = false;
    for (int k = 0; k < list.load_count; ++k) {
        const DecodedExpression::Load& l = loads[k];
        Instruction in = instruction(Op::ValueConstant);
        switch (l.kind) {
            case EntryKind::WindowRead: in = window_load(Op::ValueWindow, l.read, index); break;
            case EntryKind::Constant: in.constant = x.constants_[size_t(l.index)]; break;
            case EntryKind::Numeric:
                in.op = Op::ValueSlot;
                in.a = l.index;
                break;
            case EntryKind::Named:
                in.op = Op::ValueNamed;
                in.name = &x.texts_[size_t(l.index)];
                break;
            default:
                in.op = Op::Call;
                in.operand = &x.operands_[size_t(l.index)];
                called = true;
                if (const std::optional<DirectIndicator> direct = direct_indicator(*in.operand);
                    direct && directs_.size() < size_t(std::numeric_limits<int16_t>::max())) {
                    // The index has to fit 16 bits, which is what the size test above is for; a
                    // call beyond that goes through evaluate_value.
                    in.direct = int16_t(directs_.size());
                    directs_.push_back(*direct);
                    average(*direct, in);
                }
                break;
        }
        in.r = l.entry;
        in.called = called;
        // How many loads are done once this one is. After the first of three it is 1, and the
        // evaluator would go on with the second.
        in.next = int16_t(k + 1);
        code_.push_back(in);
    }
    for (int k = 0; k < list.step_count; ++k) {
        const DecodedExpression::Step& s = steps[k];
        Instruction in = instruction(step_op(s.op));
        in.a = s.left;
        in.b = s.right;
        in.r = s.result;
        // The loads are over when the operators run, so an odd result is finished from the
        // operands already read.
        in.called = true;
        in.next = int16_t(list.load_count);
        code_.push_back(in);
    }
    value_capacity_ = std::max(value_capacity_, x.value_capacity_);
    // A line that is nothing but one average into a variable becomes a single instruction and
    // needs no store of its own.
    if (line.kind == LineKind::AssignNumeric && list.load_count == 1 && list.step_count == 0 && code_.back().op == Op::Average &&
        code_.back().r == list.result) {
        code_.back().op = Op::AverageStore;
        code_.back().stores = int16_t(line.target);
        return true;
    }
    // Likewise for an If on a crossing alone. The IfDepth in front of it stays, and the caller
    // puts the false branch's jump on this last instruction.
    if (line.kind == LineKind::If && list.load_count == 1 && list.step_count == 0 && code_.back().op == Op::AverageCross &&
        code_.back().r == list.result) {
        code_.back().op = Op::AverageCrossIf;
        return true;
    }
    Instruction end = instruction(end_op(line.kind));
    end.a = int16_t(line.target);
    end.name = &line.name;
    end.r = list.result;
    end.called = true;
    end.next = int16_t(list.load_count);
    push_end(end);
    return true;
}

CompiledPass::Op CompiledPass::end_op(LineKind kind) {
    switch (kind) {
        case LineKind::AssignNumeric: return Op::Store;
        case LineKind::AssignNamed: return Op::StoreNamed;
        case LineKind::If: return Op::If;
        case LineKind::ElseIf: return Op::ElseIf;
        default: return Op::Valued;
    }
}

// Adds the instruction that ends a line, merged with the one before it where the two can be done
// as one. Only an instruction of the same line is a candidate: jumps land on the start of a line,
// and merging across that border would skip or repeat work.
void CompiledPass::push_end(Instruction end) {
    if (end.op == Op::Store) end.stores = end.a;
    Instruction* last = code_.empty() || code_.back().line != end.line ? nullptr : &code_.back();
    if (end.op == Op::Store && !end.called) {
        // An assignment's last operator, or its only load, stores the value itself.
        if (last && last->r == end.r && last->op >= Op::Plus && last->op <= Op::Mod) {
            // The storing forms must stand in Op in the same order as the plain ones, as the one
            // is found from the other by its distance from Plus: Minus, one after Plus, becomes
            // the one after PlusStore.
            last->op = Op(int(last->op) - int(Op::Plus) + int(Op::PlusStore));
            last->stores = end.stores;
            return;
        }
        if (last && last->r == end.r && (last->op == Op::Slot || last->op == Op::Window)) {
            last->op = last->op == Op::Slot ? Op::StoreSlot : Op::StoreWindow;
            last->stores = end.stores;
            return;
        }
        // A result register in the constants' range means that the line stores a plain constant.
        // Its read-back is worked out now, so the run has just to copy both.
        if (end.r >= constant_base_ && end.r - constant_base_ < int(constants_.size())) {
            end.op = Op::StoreConstant;
            end.constant = constants_[size_t(end.r - constant_base_)];
            end.known = operand_read_back(end.constant);
        }
    }
    if ((end.op == Op::If || end.op == Op::ElseIf) && last) {
        const Instruction& test = *last;
        if (test.r == end.r && test.op >= Op::Equal && test.op <= Op::NotEqual) {
            // The comparison and the branch become one instruction, and the comparison is taken
            // off the list. Its operand bits have to come along, as they choose which form of the
            // test runs.
            end.op = end.op == Op::If ? Op::IfTest : Op::ElseIfTest;
            end.test = comparison_of(test.op);
            end.a = test.a;
            end.b = test.b;
            end.from_slots = test.from_slots;
            code_.pop_back();
        }
    }
    code_.push_back(end);
}

// Builds the list in two rounds. The first adds the instructions of the lines, with jumps that
// name a target line; the second, when the start of every line is known, turns these into
// distances. Instructions point into the program's names and operands, so the program must stay
// alive and unchanged as long as this pass is run. What an instruction cannot do exactly becomes
// Op::Line, the per-line way.
void CompiledPass::compile(const PreparedProgram& program, RuntimeKind kind, const CarriedOut& carried_out) {
    using FlatKind = DecodedExpression::FlatKind;
    code_.clear();
    frames_.clear();
    texts_.clear();
    directs_.clear();
    // One entry for each line from 0 to line_count, and one more for the End instruction behind
    // them.
    line_start_.assign(size_t(program.line_count) + 2, 0);
    program_ = &program;
    // Unique among every compile of every thread, so that a LineFlow knows its constants loaded.
    static std::atomic<uint64_t> compiles{0};
    serial_ = ++compiles;
    registers_ = 0;
    value_capacity_ = 0;
    constants_.clear();
    // The constants' registers follow those of every line.
    constant_base_ = 0;
    for (int i = 0; i <= program.line_count; ++i) {
        const DecodedExpression& x = program.line(i).expression;
        // The highest register count of a line, in either way of compiling, is where the constants
        // start, so no line's results can overwrite them.
        constant_base_ = std::max(constant_base_, x.flat_registers_);
        if (x.lists_.size() == 1) constant_base_ = std::max(constant_base_, x.lists_[0].entry_count + x.lists_[0].step_count);
    }
    auto instruction = [](Op op, int line) { return Instruction{.op = op, .line = line}; };
    // A jump's target line, made an instruction once every line has its own.
    auto to_line = [](int line, int cursor, Jump::Kind kind = Jump::To) { return Jump{line, cursor, kind}; };
    auto ends = [] { return Jump{}; };
    // An If's or ElseIf's condition is false: where the per-line pass goes on.
    auto false_branch = [&](const RunLine& line) {
        // The same three ways as in step_with. The first number is the line that runs next, the
        // second the cursor that says the same to the per-line way, always one less. ClosesIf
        // stands for the lowering by the EndIf passed over.
        switch (line.false_kind) {
            case LineKind::ElseIf: return to_line(line.false_line, line.false_line - 1);
            case LineKind::Else: return to_line(line.false_line + 1, line.false_line);
            case LineKind::EndIf: return to_line(line.false_line + 1, line.false_line, Jump::ClosesIf);
            default: return ends();
        }
    };
    auto to_end_if = [&](const RunLine& line) {
        return line.end_if_line == kNoLine ? ends() : to_line(line.end_if_line + 1, line.end_if_line, Jump::ClosesIf);
    };
    std::vector<int16_t> folded;  // per register of a flat line: the slot its operand reads, or -1
    std::vector<int> uses;
    for (int i = 0; i <= program.line_count; ++i) {
        line_start_[size_t(i)] = int(code_.size());
        const RunLine& line = program.line(i);
        // An empty line adds nothing, so its start is that of the next line and a jump to it lands
        // there.
        if (line.kind == LineKind::Empty) continue;
        if (line.kind == LineKind::Else) {
            Instruction in = instruction(Op::Else, i);
            in.jump = to_end_if(line);
            code_.push_back(in);
            continue;
        }
        if (line.kind == LineKind::EndIf || line.kind == LineKind::Nothing) {
            code_.push_back(instruction(line.kind == LineKind::EndIf ? Op::EndIf : Op::Nothing, i));
            continue;
        }
        if (line.kind == LineKind::Next) {
            // The loop of the nearest For before it that ends here goes back to its body directly.
            Instruction in = instruction(Op::Next, i);
            // Without a For that ends here no frame's line equals this, and the Next finds its
            // loop through the frame at run time.
            in.jump.cursor = kNoLine;
            for (int k = i - 1; k >= 1; --k) {
                const RunLine& l = program.line(k);
                if (l.kind == LineKind::For && l.next_line == i) {
                    in.jump = to_line(k + 1, k);
                    break;
                }
            }
            code_.push_back(in);
            continue;
        }
        if (line.kind == LineKind::For && line.run_fault.isEmpty()) {
            Instruction in = instruction(Op::For, i);
            in.jump = line.next_line == kNoLine ? ends() : to_line(line.next_line + 1, line.next_line);
            const std::array<ForOperand, 3>& o = line.for_operands;
            const bool numbers = std::all_of(o.begin(), o.end(), [](const ForOperand& b) { return b.kind == ForOperand::Kind::Number; });
            const float start = o[0].number, end = o[1].number, step = o[2].number;
            // With three numbers the entry test can be made now. A loop that would not be entered
            // keeps the general For, as ForNumbers goes in without a test. The frame is made ready
            // to be copied as a whole.
            if (numbers && ((step > 0 && start <= end) || (step < 0 && start >= end)) &&
                frames_.size() < size_t(std::numeric_limits<int16_t>::max())) {
                in.op = Op::ForNumbers;
                in.a = int16_t(line.target);
                in.b = int16_t(frames_.size());
                frames_.push_back({line.target, start, end, step, i, std::bit_cast<uint32_t>(start)});
                in.constant = start;
                in.known = operand_read_back(start);
                in.end = end;
                in.step = step;
                // The counter runs from the start to its last value, at most a step past the end.
                in.whole = whole_below_1e7(start) && whole_below_1e7(step) && std::fabs(double(end) + double(step)) < 1e7;
            }
            code_.push_back(in);
            continue;
        }
        // The back-test's lines start at 1: its Goto to line 0 fails, the per-line way.
        if (line.kind == LineKind::Goto && line.run_fault.isEmpty() && line.goto_target >= 0 &&
            !(line.goto_target == 0 && kind == RuntimeKind::Backtest)) {
            // A Goto to its own line becomes an end of the pass, as in step_with; otherwise the
            // cursor stands one before the target.
            Instruction in = instruction(Op::Goto, i);
            in.a = line.goto_leaves_if;
            in.jump = line.goto_target == i ? ends() : to_line(line.goto_target, line.goto_target - 1);
            code_.push_back(in);
            continue;
        }
        // A statement that carried_out turns down becomes Nothing, which does no work but still
        // counts as a line towards the next yield. Without such a function the statements stay.
        if (carried_out && line.kind >= LineKind::PriceMarker && !carried_out(line)) {
            code_.push_back(instruction(Op::Nothing, i));
            continue;
        }
        const DecodedExpression& x = line.expression;
        if (line.kind == LineKind::AssignText && !x.failure_ && x.kind_ == kind && x.text_literal_ >= 0) {
            Instruction in = instruction(Op::Text, i);
            in.a = int16_t(line.target);
            in.b = int16_t(texts_.size());
            // The marks are taken out once here, so the run can compare and store the text as it
            // is.
            QString plain = x.texts_[size_t(x.text_literal_)];
            texts_.push_back(plain.remove(u'^'));
            code_.push_back(in);
            continue;
        }
        const bool valued = line.kind == LineKind::AssignNumeric || line.kind == LineKind::AssignNamed ||
                            line.kind == LineKind::If || line.kind == LineKind::ElseIf;
        const bool powers = std::any_of(x.flat_steps_.begin(), x.flat_steps_.end(), [](const DecodedExpression::FlatOp& s) {
            return s.kind == FlatKind::Step && s.op == Operator::Power;
        });
        const bool windows = std::all_of(x.flat_loads_.begin(), x.flat_loads_.end(), [](const DecodedExpression::FlatOp& l) {
            return l.kind != FlatKind::Window || known_window(l.read);
        });
        const size_t first = code_.size();
        if (!x.flat_ && x.kind_ == kind && compile_valued(line, i)) {
            if (line.kind == LineKind::If) code_.back().jump = false_branch(line);
            continue;
        }
        // Back to where the line began, whatever the attempt above has added, before the line is
        // compiled another way.
        code_.resize(first);
        if (!valued || !x.flat_ || x.kind_ != kind || powers || !windows) {
            code_.push_back(instruction(Op::Line, i));
            continue;
        }
        if (line.kind == LineKind::ElseIf) {
            // Stands before the condition's loads: a block already taken is left without reading
            // them.
            Instruction in = instruction(Op::ElseIfTaken, i);
            in.jump = to_end_if(line);
            code_.push_back(in);
        }
        // A constant is a register of its own; a variable read by one operator only is read by
        // that operator.
        std::vector<int16_t> reg(size_t(x.flat_registers_));
        // Where a result is found: at first in the register of its own number; a constant is
        // pointed to the shared register below.
        for (size_t k = 0; k < reg.size(); ++k) reg[k] = int16_t(k);
        auto used = [&](int16_t id) { return id >= 0 && size_t(id) < reg.size(); };
        uses.assign(reg.size(), 0);
        folded.assign(reg.size(), -1);
        for (const DecodedExpression::FlatOp& s : x.flat_steps_) {
            if (s.kind == FlatKind::Group) {
                // Counting 2 forces a real register. A Group reads its operand from one, and so
                // does the end of the line. In A + B both variables count 1 and are read by the
                // operator itself; in A + A the variable counts 2 and is loaded once.
                if (used(s.left)) uses[size_t(s.left)] += 2;
                continue;
            }
            if (used(s.left) && s.op != Operator::Not) ++uses[size_t(s.left)];
            if (used(s.right)) ++uses[size_t(s.right)];
        }
        if (used(x.flat_result_)) uses[size_t(x.flat_result_)] += 2;
        for (const DecodedExpression::FlatOp& l : x.flat_loads_) {
            Instruction in = instruction(Op::Constant, i);
            in.r = l.result;
            switch (l.kind) {
                case FlatKind::Window: in = window_load(Op::Window, l.read, i); break;
                case FlatKind::Constant: {
                    // Compared by bits, so that 0 and -0, which are equal as numbers, keep
                    // registers of their own. Equal constants of different lines share one.
                    size_t k = 0;
                    while (k < constants_.size() && std::bit_cast<uint32_t>(constants_[k]) != std::bit_cast<uint32_t>(l.constant)) ++k;
                    // The register number must fit 16 bits. Beyond that the constant stays an
                    // instruction of its own, which writes the line's register.
                    if (constant_base_ + int(k) >= std::numeric_limits<int16_t>::max()) {
                        in.constant = l.constant;
                        break;
                    }
                    if (k == constants_.size()) constants_.push_back(l.constant);
                    reg[size_t(l.result)] = int16_t(constant_base_ + int(k));
                    continue;
                }
                case FlatKind::Numeric:
                    if (uses[size_t(l.result)] == 1) {
                        folded[size_t(l.result)] = l.index;
                        continue;
                    }
                    in.op = Op::Slot;
                    in.a = l.index;
                    break;
                default:
                    in.op = Op::Named;
                    in.name = &x.texts_[size_t(l.index)];
                    break;
            }
            in.r = l.result;
            code_.push_back(in);
        }
        for (const DecodedExpression::FlatOp& s : x.flat_steps_) {
            Instruction in = instruction(s.kind == FlatKind::Group ? Op::Group : step_op(s.op), i);
            // Gives the place an operand is read from, and sets bit 1 for a left or bit 2 for a
            // right operand that is a variable's slot. Both set make 3, and run() has a form of
            // the operator for each of the four.
            auto operand = [&](int16_t id, uint8_t bit) {
                if (!used(id)) return id;
                if (folded[size_t(id)] < 0) return reg[size_t(id)];
                in.from_slots |= bit;
                return folded[size_t(id)];
            };
            // Not uses its right operand alone, so its left index is passed on as it is and not
            // looked up. A Group has just its left one.
            in.a = s.kind == FlatKind::Group || s.op != Operator::Not ? operand(s.left, 1) : s.left;
            in.b = s.kind == FlatKind::Group ? s.right : operand(s.right, 2);
            in.r = s.result;
            code_.push_back(in);
        }
        Instruction end = instruction(end_op(line.kind), i);
        end.a = int16_t(line.target);
        end.name = &line.name;
        end.r = used(x.flat_result_) ? reg[size_t(x.flat_result_)] : x.flat_result_;
        if (line.kind == LineKind::If || line.kind == LineKind::ElseIf) end.jump = false_branch(line);
        push_end(end);
    }
    // A jump past the last line finds End here.
    line_start_.back() = int(code_.size());
    code_.push_back(instruction(Op::End, program.line_count + 1));
    registers_ = constant_base_ + int(constants_.size());
    // The slots some expression reads; a line the per-line way may read any.
    std::array<bool, kNumericSlots> read{};
    // A line done the per-line way may read a variable unseen by this list. One such line is
    // enough to have the read-backs of stored slots kept.
    const bool any = std::any_of(code_.begin(), code_.end(), [](const Instruction& in) { return in.op == Op::Line; });
    for (int i = 0; i <= program.line_count; ++i) {
        for (const DecodedExpression::Entry& e : program.line(i).expression.entries_) {
            if (e.kind == DecodedExpression::EntryKind::Numeric && e.index >= 0 && e.index < kNumericSlots) read[size_t(e.index)] = true;
        }
    }
    const int last_line = program.line_count + 1;
    struct WindowRead {
        int16_t window, plane;
        int back;
    };
    std::vector<WindowRead> window_reads;
    for (size_t k = 0; k < code_.size(); ++k) {
        Instruction& in = code_[k];
        if (in.op == Op::Window || in.op == Op::StoreWindow) {
            const auto same = [&](const WindowRead& w) { return w.window == in.window && w.plane == in.plane && w.back == in.back; };
            const auto found = std::find_if(window_reads.begin(), window_reads.end(), same);
            if (found != window_reads.end()) {
                // The same window, plane and offset read twice get the same place, so the second
                // read finds the first one's value. Reads that come after kRememberedReads
                // different ones get no place.
                in.remembered = int8_t(found - window_reads.begin());
            } else if (window_reads.size() < size_t(kRememberedReads)) {
                in.remembered = int8_t(window_reads.size());
                window_reads.push_back({in.window, in.plane, in.back});
            }
        }
        // From a target line to a distance from this instruction, which run() adds to its
        // position. The clamp sends a target past the end to End. This needs line_start_ complete,
        // hence the second round.
        if (in.jump.kind != Jump::Ends) in.jump.to = line_start_[size_t(std::clamp(in.jump.to, 0, last_line))] - int(k);
        const int slot = in.op == Op::For || in.op == Op::ForNumbers ? program.line(in.line).target : in.stores;
        if (slot >= 0 && slot < kNumericSlots) in.kept = any || read[size_t(slot)];
        if (in.op == Op::Next && in.jump.kind == Jump::To) {
            // Its own loop's bounds are numbers: while that loop runs, they are its.
            const Instruction& loop = code_[size_t(line_start_[size_t(in.jump.cursor)])];
            if (loop.op == Op::ForNumbers) {
                in.op = Op::NextNumbers;
                in.a = loop.a;
                // The sign lets one comparison serve both directions. For 10 to 1 with step -1 the
                // end becomes -1: a counter of 1 gives -1, which is not greater, and goes on; a
                // counter of 0 ends the loop.
                in.toward = loop.step > 0 ? 1.0f : -1.0f;
                in.end = loop.end * in.toward;
                in.step = loop.step;
                in.whole = loop.whole;
                in.kept = loop.kept;
            }
        }
        // The index into run()'s jump table, four entries to an Op. It fits a byte as long as
        // there are no more than 64 of them.
        in.code = uint8_t(4 * int(in.op) + in.from_slots);
    }
    remembered_reads_ = int(window_reads.size());
}

namespace {

// A result read back as its text would be; false for anything but a number that fits a single,
// which the per-line way then works out.
template <Operator op>
[[gnu::always_inline]] inline bool fitting(float x, float y, float& out) {
    // A division by zero gives an outcome other than Number, and so a false; the fault itself is
    // then raised by the per-line way.
    const OperatorResult r = apply_operator(op, x, y, DivideByZero::Defers);
    if (r.outcome != OperatorOutcome::Number) return false;
    // A whole number below 1e7 is its own read-back, found with fewer instructions; a quotient
    // is mostly none.
    if (op != Operator::Divide && whole_below_1e7(r.value)) {
        // Adding 0 turns a -0 into 0, as the text "0" would read back.
        out = float(r.value) + 0.0f;
        return true;
    }
    return result_read_back(r.value, out) == ReadBack::Ok;
}

// fitting() for the result of a line's last operator, which is stored: 2 when it is a whole
// number below 1e7, its own read-back both as the result and as the slot's next operand.
template <Operator op>
[[gnu::always_inline]] inline int fitting_stored(float x, float y, float& out) {
    // 0 sends the line to the per-line way, 1 means a number whose read-back as an operand is not
    // known yet, and 2 a whole number that is its own.
    const OperatorResult r = apply_operator(op, x, y, DivideByZero::Defers);
    if (r.outcome != OperatorOutcome::Number) return 0;
    // A quotient is mostly no whole number.
    if (op != Operator::Divide && whole_below_1e7(r.value)) {
        out = float(r.value) + 0.0f;
        return 2;
    }
    return result_read_back(r.value, out) == ReadBack::Ok;
}

// A truth value is 1 or 0, its own text.
template <Operator op>
[[gnu::always_inline]] inline float truth(float x, float y) {
    return float(apply_operator(op, x, y, DivideByZero::Defers).truth);
}

}  // namespace

LineFlow::LineFlow(StrategyRuntime& runtime, Evaluator& evaluator) : rt_(runtime), evaluator_(evaluator) {
    for (size_t w = 0; w < views_.size(); ++w) views_[w] = &window_view(runtime, int(w));
    // NaN marks a read as not yet made; a value that is kept is a finite number, so the two cannot
    // be confused.
    remembered_.fill(std::numeric_limits<float>::quiet_NaN());
}

// Runs from line `cursor` itself until the pass ends, fails, meets a statement or is due for a
// yield. After Yield and Statement the cursor names the last line dealt with, so the caller goes
// on with cursor + 1. Depths and frames live in `f`, which makes a later call continue where this
// one stopped. since_yield must come in below kLinesBetweenYields, as the countdown is tested for
// reaching exactly 0.
PassStop LineFlow::run(const CompiledPass& pass, FlowState& f, int& cursor, int& since_yield, Error& error) {
    using Op = CompiledPass::Op;
    using Jump = CompiledPass::Jump;
    using Instruction = CompiledPass::Instruction;
    const PreparedProgram& program = *pass.program_;
    if (registers_.size() < size_t(pass.registers_)) registers_.resize(size_t(pass.registers_));
    float* const reg = registers_.data();
    // No instruction writes the constants' registers.
    if (constants_of_ != pass.serial_) {
        // Copied again just when another compile was run in between; growing the vector keeps what
        // is in it.
        std::copy(pass.constants_.begin(), pass.constants_.end(), reg + pass.constant_base_);
        constants_of_ = pass.serial_;
    }
    Evaluator& ev = evaluator_;
    StrategyRuntime& rt = rt_;
    ev.reserve_numeric(pass.value_capacity_);
    VariableStore& vars = rt.variables;
    // The variables and their kept read-backs at their places in the runtime and the evaluator,
    // which need no register of their own.
    std::array<float, kNumericSlots>& numeric = vars.numeric;
    std::array<Evaluator::Known, kNumericSlots>& read_backs = ev.slots_;
    // A pass records its stores in the newest row of the history, which no step shifts.
    float* const recorded = rt.history.numeric_row();
    const WindowView* const* const views = views_.data();
    const Instruction* const code = pass.code_.data();
    const int* const line_start = pass.line_start_.data();
    const int last_line = program.line_count + 1;
    // Past the last line this gives the End instruction, so a cursor beyond the program simply
    // ends the pass.
    auto start = [line_start, last_line](int line) { return size_t(line_start[std::min(line, last_line)]); };
    // Lines left before the next yield.
    int budget = kLinesBetweenYields - since_yield;
    // A numeric variable's read-back, false when it is no finite number: Evaluator::read_slot
    // over the places above.
    auto read = [&](int slot, float& out) __attribute__((always_inline)) {
        const float v = numeric[size_t(slot)];
        const Evaluator::Known& k = read_backs[size_t(slot)];
        // The read-back belongs to one exact bit pattern. A variable written without an update of
        // its read-back no longer matches and takes the slower way, which is why a store may leave
        // the update out.
        if (k.bits != std::bit_cast<uint32_t>(v)) [[unlikely]] {
            out = ev.read_slot_otherwise(slot);
            return out == out;
        }
        out = k.read;
        return true;
    };
    auto window_value = [views](const Instruction& in) __attribute__((always_inline)) {
        const WindowView& w = *views[in.window];
        // An offset beyond the bars that the window holds reads as 0, not as an error.
        return in.back < w.count() ? w.newest()[-in.back * w.stride() + in.plane] : 0.0f;
    };
    // A window's or named variable's value, read back as its text would be.
    auto load = [&](float v, float& out) __attribute__((always_inline)) {
        if (whole_below_1e7(v)) {
            out = v + 0.0f;
            return true;
        }
        // The difference is 0 for a finite number and NaN for an infinity or a NaN, so one test
        // catches both.
        if (v - v != 0) return false;
        out = ev.read_back(v);
        return true;
    };
    // One bit for each view whose closes were set up in this call. They are made on first use and
    // not carried over to the next call, as the windows may have moved by then.
    uint32_t closes_found = 0;
    std::fill_n(remembered_.begin(), pass.remembered_reads_, std::numeric_limits<float>::quiet_NaN());
    auto closes = [&](int view) -> const ExactCloses& __attribute__((always_inline)) {
        if (!(closes_found & (1u << view))) [[unlikely]] {
            closes_[size_t(view)] = exact_closes(*views[view], rt.indicators);
            closes_found |= 1u << view;
        }
        return closes_[size_t(view)];
    };
    const Instruction* pc = code + start(cursor);
    const Jump* jump = nullptr;
    bool end_pass = false;
    FlowStep done = FlowStep::Done;
    float x = 0;
    float y = 0;
    float value = 0;  // what a store gives its slot, or an If its condition
    // A value-function line's operand `v`: kept as it is for the evaluator, its read-back in r.
    // `finite` is false only from an operand that is no finite number to the end of its line.
    bool finite = true;
    auto operand = [&](const Instruction& in, float v) {
        // The value is kept as it came before the test, because finish_numeric needs the odd one
        // as well as the good ones before it.
        ev.operands_[size_t(in.r)] = v;
        if (v - v != 0) {
            finite = false;
            return false;
        }
        reg[in.r] = ev.read_back(v);
        return true;
    };

    // Each instruction goes on to the next by its own jump through this table: four entries for
    // each Op, by where an operator's operands come from (CompiledPass::Instruction::code).
#define KAVO_ONE(label) &&label, &&label, &&label, &&label
// The suffix tells where the operands come from: 0 both in registers, 1 the left from a slot, 2
// the right, 3 both. Not ignores its left operand, so its row in the table has just the forms 0
// and 2, each given twice.
#define KAVO_FOUR(label) &&label##_0, &&label##_1, &&label##_2, &&label##_3
    // The order must be that of Op exactly. The assertion after the table checks the number of
    // entries, not their order, so two names exchanged here would run the wrong code.
    static const void* const kOps[] = {
        KAVO_ONE(slot), KAVO_ONE(window), KAVO_ONE(named), KAVO_ONE(constant), KAVO_ONE(group),
        KAVO_ONE(value_slot), KAVO_ONE(value_window), KAVO_ONE(value_named), KAVO_ONE(value_constant),
        KAVO_ONE(call), KAVO_ONE(average), KAVO_ONE(average_cross), KAVO_ONE(average_store), KAVO_ONE(average_cross_if), KAVO_ONE(if_depth),
        KAVO_FOUR(plus), KAVO_FOUR(minus), KAVO_FOUR(times), KAVO_FOUR(divide), KAVO_FOUR(int_divide), KAVO_FOUR(mod),
        KAVO_FOUR(equal), KAVO_FOUR(greater), KAVO_FOUR(greater_equal), KAVO_FOUR(less), KAVO_FOUR(less_equal),
        KAVO_FOUR(not_equal), &&not_0, &&not_0, &&not_2, &&not_2, KAVO_FOUR(and), KAVO_FOUR(or), KAVO_FOUR(xor),
        KAVO_FOUR(plus_store), KAVO_FOUR(minus_store), KAVO_FOUR(times_store), KAVO_FOUR(divide_store),
        KAVO_FOUR(int_divide_store), KAVO_FOUR(mod_store),
        KAVO_ONE(store_register), KAVO_ONE(store_constant), KAVO_ONE(store_slot), KAVO_ONE(store_window),
        KAVO_ONE(store_named), KAVO_ONE(if_), KAVO_FOUR(if_test), KAVO_ONE(else_if_taken), KAVO_ONE(else_if),
        KAVO_FOUR(else_if_test), KAVO_ONE(valued), KAVO_ONE(text), KAVO_ONE(for_), KAVO_ONE(for_numbers),
        KAVO_ONE(nothing), KAVO_ONE(else_), KAVO_ONE(end_if), KAVO_ONE(next), KAVO_ONE(next_numbers),
        KAVO_ONE(goto_), KAVO_ONE(line), KAVO_ONE(end_op),
    };
    static_assert(std::size(kOps) == 4 * (size_t(Op::End) + 1));
#undef KAVO_ONE
#undef KAVO_FOUR
// Jumps to the code of the instruction at pc. It tests nothing, and relies on the End instruction
// to stop a walk that runs off the last line.
#define KAVO_NEXT() goto* kOps[pc->code]
#define KAVO_STEP() \
    do {            \
        ++pc;       \
        KAVO_NEXT(); \
    } while (false)
    // The instruction's line done; the next line's instructions follow it.
#define KAVO_LINE_DONE()                 \
    do {                                 \
        if (--budget == 0) [[unlikely]] { \
            cursor = pc->line;           \
            goto yield;                  \
        }                                \
        ++pc;                            \
        KAVO_NEXT();                     \
    } while (false)
    // An operator's operands by its code: from registers, or read back from their slots.
#define KAVO_OPERANDS_0 \
    x = reg[pc->a];     \
    y = reg[pc->b];
#define KAVO_OPERANDS_1                  \
    if (!read(pc->a, x)) goto unusual;   \
    y = reg[pc->b];
#define KAVO_OPERANDS_2                  \
    x = reg[pc->a];                      \
    if (!read(pc->b, y)) goto unusual;
#define KAVO_OPERANDS_3 \
    if (!read(pc->a, x) || !read(pc->b, y)) goto unusual;
// Makes two labels from one operator: the plain one leaves its result in a register for the next
// instruction, the storing one puts it in `value` and goes on to the store that fits the kind of
// number.
#define KAVO_ARITHMETIC_FROM(label, op, from)                     \
    label##_##from : KAVO_OPERANDS_##from                         \
    if (!fitting<op>(x, y, reg[pc->r])) goto unusual;             \
    KAVO_STEP();                                                  \
    label##_store_##from : KAVO_OPERANDS_##from                   \
    switch (fitting_stored<op>(x, y, value)) {                    \
        case 0: goto unusual;                                     \
        case 1: goto store;                                       \
        default: goto store_whole;                                \
    }
#define KAVO_ARITHMETIC(label, op)         \
    KAVO_ARITHMETIC_FROM(label, op, 0)     \
    KAVO_ARITHMETIC_FROM(label, op, 1)     \
    KAVO_ARITHMETIC_FROM(label, op, 2)     \
    KAVO_ARITHMETIC_FROM(label, op, 3)
// A truth value needs no check for an odd result, as it is 1 or 0; only the reading of a slot can
// send the line the per-line way.
#define KAVO_TRUTH_FROM(label, op, from)   \
    label##_##from : KAVO_OPERANDS_##from  \
    reg[pc->r] = truth<op>(x, y);          \
    KAVO_STEP();
#define KAVO_TRUTH(label, op)         \
    KAVO_TRUTH_FROM(label, op, 0)     \
    KAVO_TRUTH_FROM(label, op, 1)     \
    KAVO_TRUTH_FROM(label, op, 2)     \
    KAVO_TRUTH_FROM(label, op, 3)
// Puts the comparison's 1 or 0 in `value` and joins the code that the unmerged If or ElseIf uses.
#define KAVO_TEST_FROM(label, from)       \
    label##_##from : KAVO_OPERANDS_##from \
    value = float(compare_numbers(pc->test, x, y)); \
    goto label##_value;

    KAVO_NEXT();

slot:
    if (!read(pc->a, reg[pc->r])) goto unusual;
    KAVO_STEP();
window: {
    const int k = pc->remembered;
    // A NaN is unequal to itself, so this holds just for a read already made in this call of
    // run().
    if (const float known = remembered_[size_t(k)]; known == known) {
        reg[pc->r] = known;
        KAVO_STEP();
    }
    if (!load(window_value(*pc), reg[pc->r])) goto unusual;
    // A read without a place of its own must not write, as its index lies past the places that are
    // emptied at the start.
    if (k < kRememberedReads) remembered_[size_t(k)] = reg[pc->r];
    KAVO_STEP();
}
named: {
    const int index = vars.named_index(*pc->name);
    // Index 0 means a name that has no value yet, and it reads as 0.
    if (!load(index == 0 ? 0.0f : vars.named_values[size_t(index)], reg[pc->r])) goto unusual;
    KAVO_STEP();
}
constant:
    reg[pc->r] = pc->constant;
    KAVO_STEP();
group:
    // A group's result is a number that fits a single, written with seven digits.
    reg[pc->r] = ev.read_back(reg[pc->a]);
    KAVO_STEP();
value_slot:
    if (!operand(*pc, numeric[size_t(pc->a)])) goto unusual;
    KAVO_STEP();
value_window:
    if (!operand(*pc, window_value(*pc))) goto unusual;
    KAVO_STEP();
value_named: {
    const int index = vars.named_index(*pc->name);
    if (!operand(*pc, index == 0 ? 0.0f : vars.named_values[size_t(index)])) goto unusual;
    KAVO_STEP();
}
value_constant:
    if (!operand(*pc, pc->constant)) goto unusual;
    KAVO_STEP();
call: {
    const Instruction& in = *pc;
    float v = 0;
    const bool valued = in.direct >= 0 ? evaluate_direct(rt, pass.directs_[size_t(in.direct)], v, ev.error_)
                                       : evaluate_value(rt, *in.operand, v, ev.error_);
    // The reason is in ev.error_ and is moved to `error` on the way out.
    if (!valued) goto call_failed;
    if (!operand(in, v)) goto unusual;
    KAVO_STEP();
}
call_failed:
    // The line fails as the per-line way fails it, with what it did before its value.
    cursor = pc->line;
    // The line goes through step_with with a value that fails at once. For an If this raises the
    // depth before the failure, so the state left behind is the same as the per-line way's.
    done = step_with(program.line(pc->line), f, cursor, end_pass, error, [&](float&) {
        error = ev.error_;
        return false;
    });
    goto line_done;
average: {
    const Instruction& in = *pc;
    float v = 0;
    // When the exact sums cannot give the mean, the same instruction is run as a plain call.
    if (!exact_close_mean(closes(in.window), in.back, in.a, v)) [[unlikely]] goto call;
    if (!operand(in, v)) goto unusual;
    KAVO_STEP();
}
average_cross: {
    const Instruction& in = *pc;
    bool crossed = false;
    if (!exact_cross(rt.indicators, closes(in.window), in.back, in.a, in.b, crossed)) [[unlikely]] goto call;
    if (!operand(in, float(crossed))) goto unusual;
    KAVO_STEP();
}
average_store: {
    const Instruction& in = *pc;
    float v = 0;
    // The second half is the fallback: it is evaluated when the exact mean is not to be had, and
    // just its failure ends the line.
    if (!exact_close_mean(closes(in.window), in.back, in.a, v) && !evaluate_direct(rt, pass.directs_[size_t(in.direct)], v, ev.error_))
        [[unlikely]] goto call_failed;
    if (v - v != 0) {
        // The evaluator finishes the line from the operand as it came.
        ev.operands_[size_t(in.r)] = v;
        finite = false;
        goto unusual;
    }
    if (whole_below_1e7(v)) {
        value = v + 0.0f;
        goto store_whole;
    }
    // No line reads this slot back, so the read-back is worked out for the value alone and not
    // kept for the slot.
    if (!pc->kept) {
        value = ev.read_back_otherwise(v);
        goto store;
    }
    // The slot's read-back is kept on the way.
    value = ev.read_back_stored(pc->stores, v);
    numeric[size_t(pc->stores)] = value;
    recorded[pc->stores] = value;
    KAVO_LINE_DONE();
}
average_cross_if: {
    const Instruction& in = *pc;
    bool crossed = false;
    if (exact_cross(rt.indicators, closes(in.window), in.back, in.a, in.b, crossed)) [[likely]] {
        value = float(crossed);
    } else {
        float v = 0;
        if (!evaluate_direct(rt, pass.directs_[size_t(in.direct)], v, ev.error_)) goto call_failed;
        if (v - v != 0) {
            ev.operands_[size_t(in.r)] = v;
            finite = false;
            goto unusual;
        }
        value = ev.read_back(v);
    }
    // Should the test below still turn the line over to the evaluator, it takes the operand's
    // read-back from this register.
    reg[in.r] = value;
    goto if_test_value;
}
if_depth:
    // No function has been called yet, so the line can be done from the start the per-line way,
    // which reports the depth.
    if (f.if_depth >= kFlowLevels) goto unusual;
    KAVO_STEP();

    KAVO_ARITHMETIC(plus, Operator::Plus)
    KAVO_ARITHMETIC(minus, Operator::Minus)
    KAVO_ARITHMETIC(times, Operator::Times)
    KAVO_ARITHMETIC(divide, Operator::Divide)
    KAVO_ARITHMETIC(int_divide, Operator::IntDivide)
    KAVO_ARITHMETIC(mod, Operator::Mod)
    KAVO_TRUTH(equal, Operator::Equal)
    KAVO_TRUTH(greater, Operator::Greater)
    KAVO_TRUTH(greater_equal, Operator::GreaterEqual)
    KAVO_TRUTH(less, Operator::Less)
    KAVO_TRUTH(less_equal, Operator::LessEqual)
    KAVO_TRUTH(not_equal, Operator::NotEqual)
    KAVO_TRUTH(and, Operator::And)
    KAVO_TRUTH(or, Operator::Or)
    KAVO_TRUTH(xor, Operator::Xor)
not_0:
    reg[pc->r] = truth<Operator::Not>(0.0f, reg[pc->b]);
    KAVO_STEP();
not_2:
    if (!read(pc->b, y)) goto unusual;
    reg[pc->r] = truth<Operator::Not>(0.0f, y);
    KAVO_STEP();

store_register:
    value = reg[pc->r];
    // A result that is NaN is not stored; the line is worked out again and gives the value or the
    // fault.
    if (value != value) goto unusual;
    goto store;
store_slot:
    if (!read(pc->a, value)) goto unusual;
    goto store;
store_window: {
    const int k = pc->remembered;
    if (const float known = remembered_[size_t(k)]; known == known) {
        value = known;
        goto store;
    }
    // A whole number is its own read-back, known for the slot's next read.
    const float v = window_value(*pc);
    const bool whole = whole_below_1e7(v);
    if (!whole) {
        if (v - v != 0) goto unusual;
        value = ev.read_back(v);
    } else {
        value = v + 0.0f;
    }
    // Kept for later lines that read the same place of the window. It is the read-back that is
    // kept, so those need no conversion.
    if (k < kRememberedReads) remembered_[size_t(k)] = value;
    if (whole) goto store_whole;
    goto store;
}
store_constant: {
    const size_t slot = size_t(pc->stores);
    numeric[slot] = pc->constant;
    // Kept as a whole number's is, whether a line reads the slot or not.
    read_backs[slot] = {std::bit_cast<uint32_t>(pc->constant), pc->known};
    recorded[slot] = pc->constant;
    KAVO_LINE_DONE();
}
store_whole: {
    // A whole number is its own read-back, known for the slot's next read: kept whether a line
    // reads the slot or not, which costs less than the test.
    const size_t slot = size_t(pc->stores);
    numeric[slot] = value;
    read_backs[slot] = {std::bit_cast<uint32_t>(value), value};
    recorded[slot] = value;
    KAVO_LINE_DONE();
}
store: {
    // `value`, a number, to its slot; the next line follows.
    const int slot = pc->stores;
    numeric[size_t(slot)] = value;
    // When no line reads the slot the read-back is left stale. That is harmless, as read()
    // compares the bits before it uses one.
    if (pc->kept) ev.stored(slot, value);
    recorded[slot] = value;
    KAVO_LINE_DONE();
}

    KAVO_TEST_FROM(if_test, 0)
    KAVO_TEST_FROM(if_test, 1)
    KAVO_TEST_FROM(if_test, 2)
    KAVO_TEST_FROM(if_test, 3)
if_:
    value = reg[pc->r];
if_test_value:
    // Too deep a block fails the per-line way.
    if (value != value || f.if_depth >= kFlowLevels) goto unusual;
    if (value == 0 && pc->jump.kind == Jump::ClosesIf) {
        // Its block entered and closed at once: the depth is as it was, and the level above
        // is written before it is read again.
        jump = &pc->jump;
        goto jump_to;
    }
    // The raise comes first, then the write at the new level. A false one is written too, for the
    // ElseIf that may follow.
    f.if_taken[size_t(++f.if_depth)] = value != 0;
    if (value != 0) KAVO_LINE_DONE();
    jump = &pc->jump;
    goto take_jump;
else_if_taken:
    // Not taken yet, or outside a block: go on with the condition, which is the rest of this line,
    // so no line is counted as done.
    if (f.if_depth < 0 || f.if_depth > kFlowLevels || !f.if_taken[size_t(f.if_depth)]) KAVO_STEP();
    jump = &pc->jump;
    goto take_jump;
    KAVO_TEST_FROM(else_if_test, 0)
    KAVO_TEST_FROM(else_if_test, 1)
    KAVO_TEST_FROM(else_if_test, 2)
    KAVO_TEST_FROM(else_if_test, 3)
else_if:
    value = reg[pc->r];
else_if_test_value:
    // Taken outside a block, it fails the per-line way.
    if (value != value || (value == 1 && (f.if_depth < 0 || f.if_depth > kFlowLevels))) goto unusual;
    if (value == 1) {
        f.if_taken[size_t(f.if_depth)] = true;
        KAVO_LINE_DONE();
    }
    jump = &pc->jump;
    goto take_jump;

text: {
    const Instruction& in = *pc;
    // A variable mostly takes the same text on every bar: it keeps its copy, which is then
    // the very same characters.
    QString& text = vars.text[size_t(in.a)];
    const QString& plain = pass.texts_[size_t(in.b)];
    // The cheap test for shared characters comes first; a full comparison is made just when it
    // fails, and a copy when the texts differ.
    if (!same_characters(text, plain) && text != plain) text = plain;
    rt.history.record_text(in.a, text);
    KAVO_LINE_DONE();
}
for_: {
    const Instruction& in = *pc;
    const RunLine& line = program.line(in.line);
    float bounds[3];
    // A named bound, which may fail, and too deep a loop go the per-line way.
    if (f.for_depth >= kFlowLevels) goto unusual;
    for (size_t k = 0; k < 3; ++k) {
        const ForOperand& o = line.for_operands[k];
        if (o.kind == ForOperand::Kind::Number) bounds[k] = o.number;
        else if (o.kind == ForOperand::Kind::Slot) bounds[k] = numeric[size_t(o.slot)];
        else goto unusual;
    }
    ForFrame& frame = f.for_frames[size_t(++f.for_depth)];
    // The frame names the For line, by which a Next tells whether the open loop is its own. The
    // loop's counter bits are left at 0, as just loops with numbers for bounds use them.
    frame = {line.target, bounds[0], bounds[1], bounds[2], in.line, 0};
    if ((frame.step > 0 && frame.start <= frame.end) || (frame.step < 0 && frame.start >= frame.end)) {
        numeric[size_t(frame.slot)] = frame.start;
        if (in.kept) ev.stored(frame.slot, frame.start);
        KAVO_LINE_DONE();
    }
    // The loop is not entered: its frame is given back and the counter keeps its old value.
    --f.for_depth;
    jump = &in.jump;
    goto take_jump;
}
for_numbers: {
    // Numbers as its bounds: the loop is entered, and its counter's read-back known.
    const Instruction& in = *pc;
    if (f.for_depth >= kFlowLevels) goto unusual;
    const size_t slot = size_t(in.a);
    // Copies the frame made at compile time, with the counter's starting bits in it.
    f.for_frames[size_t(++f.for_depth)] = pass.frames_[size_t(in.b)];
    numeric[slot] = in.constant;
    read_backs[slot] = {std::bit_cast<uint32_t>(in.constant), in.known};
    KAVO_LINE_DONE();
}
nothing:
    KAVO_LINE_DONE();
else_:
    jump = &pc->jump;
    goto take_jump;
end_if:
    // The depth stays at -1 as in the per-line way, and the cursor names this line.
    if (--f.if_depth < 0) {
        cursor = pc->line;
        goto end;
    }
    KAVO_LINE_DONE();
next: {
    if (f.for_depth < 1) {
        cursor = pc->line;
        goto end;
    }
    // The counter's step in single precision, as the per-line Next takes it; to_single is a
    // plain conversion for any sum that fits.
    const ForFrame& frame = f.for_frames[size_t(f.for_depth)];
    float& v = numeric[size_t(frame.slot)];
    const double sum = double(v) + double(frame.step);
    v = std::fabs(sum) <= double(std::numeric_limits<float>::max()) ? float(sum) : to_single(sum);
    // The innermost loop may belong to another For than the one this Next was compiled with, so
    // there is no `kept` to go by and the read-back is stored in any case.
    ev.stored(frame.slot, v);
    if ((frame.step <= 0 || v > frame.end) && (frame.step >= 0 || v < frame.end)) {
        --f.for_depth;
        KAVO_LINE_DONE();
    }
    // The usual case, a Next that closes its own loop, uses the distance worked out at compile
    // time. Otherwise the body's start is looked up from the frame's line.
    if (frame.line == pc->jump.cursor) {
        jump = &pc->jump;
        goto take_jump;
    }
    if (--budget == 0) {
        cursor = frame.line;
        goto yield;
    }
    pc = code + start(frame.line + 1);
    KAVO_NEXT();
}
next_numbers: {
    // Its own loop's frame holds the bounds it knows; another's, or none, goes the general way.
    ForFrame& frame = f.for_frames[size_t(f.for_depth)];
    // Reached through a Goto, this Next may meet the frame of a different loop, whose bounds are
    // not the ones held in the instruction.
    if (frame.line != pc->jump.cursor) goto next;
    const int slot = pc->a;
    float& v = numeric[size_t(slot)];
    // Differing bits mean that the body has assigned the counter; the general sum below then takes
    // over, and goes on doing so while they differ.
    if (pc->whole && std::bit_cast<uint32_t>(v) == frame.counter) {
        // The counter as the loop left it: a whole number, and so is the next, exactly in
        // single precision and its own read-back, which is right to keep whether or not a line
        // reads it.
        v += pc->step;
        frame.counter = std::bit_cast<uint32_t>(v);
        read_backs[size_t(slot)] = {frame.counter, v};
    } else {
        const double sum = double(v) + double(pc->step);
        v = std::fabs(sum) <= double(std::numeric_limits<float>::max()) ? float(sum) : to_single(sum);
        if (pc->kept) ev.stored(slot, v);
    }
    // Both sides carry the direction's sign, so upwards 4 > 3 ends a loop to 3, and downwards -0 >
    // -1 ends a loop to 1.
    if (v * pc->toward > pc->end) {
        --f.for_depth;
        KAVO_LINE_DONE();
    }
    if (--budget == 0) [[unlikely]] {
        cursor = pc->jump.cursor;
        goto yield;
    }
    pc += pc->jump.to;
    KAVO_NEXT();
}
goto_:
    // pc->a tells that the Goto leaves an If. A Goto to its own line ends the pass with the depth
    // untouched.
    if (pc->jump.kind != Jump::Ends && f.if_depth != 0 && pc->a) --f.if_depth;
    jump = &pc->jump;
    goto take_jump;

store_named: {
    const Instruction& in = *pc;
    const float v = reg[in.r];
    if (v != v) goto unusual;
    // A name not yet given a value is added the per-line way.
    const int index = vars.named_index(*in.name);
    if (index != 0) {
        vars.named_values[size_t(index)] = v;
        rt.history.record_named(index, v);
        KAVO_LINE_DONE();
    }
    // The value is already in its register, so the line is finished by step_with with that value
    // and the expression is not evaluated again.
    goto valued;
}
valued: {
    const Instruction& in = *pc;
    const float v = reg[in.r];
    if (v != v) goto unusual;
    cursor = in.line;
    // step_with does what the line does with a value, such as adding the new name and recording
    // it, and gets the ready number in place of an evaluation.
    done = step_with(program.line(in.line), f, cursor, end_pass, error, [&](float& out) {
        rt.string_result.clear();
        out = v;
        return true;
    });
    goto line_done;
}
line:
    cursor = pc->line;
    // Also the way that statements leave the list: step gives Statement for them, and line_done
    // hands it to the caller.
    done = step(program.line(pc->line), f, cursor, end_pass, error);
    goto line_done;
end_op:
    cursor = pc->line;
end:
    // The lines done since the last yield go back to the caller, so that the count runs on over
    // several calls.
    since_yield = kLinesBetweenYields - budget;
    return PassStop::End;

unusual: {
    const Instruction& in = *pc;
    cursor = in.line;
    // The two ways differ in what may be repeated. Without a call so far the line is simply done
    // from its start. After a call, `next` says how many loads were made, and finish_numeric goes
    // on from there with the operands kept.
    if (in.called) {
        // Not an ordinary number after a value function ran: the evaluator finishes the value
        // from the operands read, without calling a function again.
        const int next = in.next;
        const RunLine& line = program.line(in.line);
        done = step_with(line, f, cursor, end_pass, error,
                         [&](float& out) { return ev.finish_numeric(line.expression, next, finite, reg, out, error); });
    } else {
        // Not an ordinary number: the line again the per-line way, which gives the value or the fault.
        done = step(program.line(in.line), f, cursor, end_pass, error);
    }
    // The mark belongs to one line; left at false, it would make the next line's operands look
    // odd.
    finite = true;
    goto line_done;
}

// The line, left for the cursor's line `jump` names, done.
take_jump:
    if (jump->kind != Jump::To) {
        if (jump->kind == Jump::Ends) {
            cursor = pc->line;
            goto end;
        }
        // The EndIf that the jump passes over lowers the depth here. Below 0 the pass ends with
        // the cursor on that EndIf.
        if (--f.if_depth < 0) {
            cursor = jump->cursor;
            goto end;
        }
    }
jump_to:
    // A jump counts as one line done, so a loop made of jumps also comes to its yield. The cursor
    // is one before the target, which is where the next call resumes.
    if (--budget == 0) {
        cursor = jump->cursor;
        goto yield;
    }
    pc += jump->to;
    KAVO_NEXT();

// A line done the per-line way: the cursor tells where the pass goes on.
line_done:
    // Set before the ways out below. A statement handed to the caller is not counted among the
    // lines done.
    since_yield = kLinesBetweenYields - budget;
    if (done == FlowStep::Failed) return PassStop::Failed;
    if (done == FlowStep::Statement) return PassStop::Statement;
    if (end_pass) return PassStop::End;
    if (--budget == 0) goto yield;
    // step_with leaves the cursor one before the line to run, for jumps and plain lines alike. The
    // position is looked up anew, as the line may have moved it anywhere.
    pc = code + start(cursor + 1);
    KAVO_NEXT();

yield:
    // The count starts again from 0. The cursor was set by whoever came here, to the last line
    // done or the one before a jump's target.
    since_yield = 0;
    return PassStop::Yield;
#undef KAVO_NEXT
#undef KAVO_STEP
#undef KAVO_LINE_DONE
#undef KAVO_OPERANDS_0
#undef KAVO_OPERANDS_1
#undef KAVO_OPERANDS_2
#undef KAVO_OPERANDS_3
#undef KAVO_ARITHMETIC_FROM
#undef KAVO_ARITHMETIC
#undef KAVO_TRUTH_FROM
#undef KAVO_TRUTH
#undef KAVO_TEST_FROM
}

}  // namespace kavo
