#include "strategy/runner/line_flow.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>

namespace kavo {

namespace {

// `marked` without its "^" marks is `text`.
bool same_without_marks(const QString& marked, const QString& text) {
    qsizetype j = 0;
    for (QChar ch : marked) {
        if (ch == u'^') continue;
        if (j == text.size() || text[j] != ch) return false;
        ++j;
    }
    return j == text.size();
}

}  // namespace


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

FlowStep LineFlow::step(const RunLine& line, FlowState& f, int& cursor, bool& end_pass, Error& error) {
    VariableStore& vars = rt_.variables;
    auto resume_at = [&](int k) { cursor = k - 1; };
    auto continue_after = [&](int k) {
        if (k == kNoLine) end_pass = true;
        else cursor = k;
    };
    auto lower_if = [&] {
        if (--f.if_depth < 0) end_pass = true;
    };
    auto skip_to_end_if = [&] {
        if (line.end_if_line == kNoLine) {
            end_pass = true;
            return;
        }
        cursor = line.end_if_line;
        lower_if();
    };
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
            if (!evaluate(line, v, error)) return FlowStep::Failed;
            vars.numeric[size_t(line.target)] = v;
            rt_.history.record_numeric(line.target, v);
            return FlowStep::Done;
        }
        case LineKind::AssignText: {
            rt_.string_result.clear();
            float v = 0;
            if (!evaluate(line, v, error)) return FlowStep::Failed;
            QString& text = vars.text[size_t(line.target)];
            const QString& result = rt_.string_result;
            if (same_without_marks(result, text)) {
                // A variable mostly takes the same text on every bar: it keeps its copy.
            } else if (result.contains(u'^')) {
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
            if (!evaluate(line, v, error)) return FlowStep::Failed;
            if (auto done = vars.assign_named(line.name, v); !done) {
                error = done.failure();
                return FlowStep::Failed;
            }
            rt_.history.record_named(vars.named_index(line.name), v);
            return FlowStep::Done;
        }
        case LineKind::AssignArray: {
            float v = 0;
            if (!evaluate(line, v, error)) return FlowStep::Failed;
            StrategyArray& a = vars.strategy_arrays[size_t(line.target)];
            std::copy(rt_.array_result.begin() + 1, rt_.array_result.begin() + kArrayCellLast + 1, a.begin() + 1);
            return FlowStep::Done;
        }
        case LineKind::If: {
            if (++f.if_depth > kFlowLevels) return too_deep("nested If");
            float v = 0;
            if (!evaluate(line, v, error)) return FlowStep::Failed;
            f.if_taken[size_t(f.if_depth)] = v != 0;
            if (v == 0) false_branch();
            return FlowStep::Done;
        }
        case LineKind::ElseIf: {
            if (f.if_depth >= 0 && f.if_depth <= kFlowLevels && f.if_taken[size_t(f.if_depth)]) {
                skip_to_end_if();
                return FlowStep::Done;
            }
            float v = 0;
            if (!evaluate(line, v, error)) return FlowStep::Failed;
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
        case LineKind::Else: skip_to_end_if(); return FlowStep::Done;
        case LineKind::EndIf: lower_if(); return FlowStep::Done;
        case LineKind::Goto: {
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
            if (target == cursor) {
                end_pass = true;
                return FlowStep::Done;
            }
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
            if (!for_value(line.for_operands[0], frame.start, error) || !for_value(line.for_operands[1], frame.end, error) ||
                !for_value(line.for_operands[2], frame.step, error))
                return FlowStep::Failed;
            frame.line = cursor;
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
            if (f.for_depth < 1) {
                end_pass = true;
                return FlowStep::Done;
            }
            const ForFrame& frame = f.for_frames[size_t(f.for_depth)];
            float& v = vars.numeric[size_t(frame.slot)];
            v = to_single(double(v) + double(frame.step));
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
            f.if_depth = std::max(0, f.if_depth - line.end_ifs_passed);
            --f.for_depth;
            continue_after(line.next_line);
            return FlowStep::Done;
        case LineKind::Sub: continue_after(line.end_sub_line); return FlowStep::Done;
        case LineKind::GoSub:
            if (line.sub_line == kNoLine) {
                end_pass = true;
                return FlowStep::Done;
            }
            if (++f.return_depth > kFlowLevels) return too_deep("open GoSub");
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
            f.if_depth = std::max(0, f.if_depth - line.end_ifs_passed);
            cursor = f.return_lines[size_t(f.return_depth--)];
            return FlowStep::Done;
        default: return FlowStep::Statement;
    }
    return FlowStep::Done;
}

}  // namespace kavo
