#include "strategy/runner/line_flow.h"

#include "common/basic_number.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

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
    return step_with(line, f, cursor, end_pass, error, [&](float& v) { return evaluate(line, v, error); });
}

template <class Value>
FlowStep LineFlow::step_with(const RunLine& line, FlowState& f, int& cursor, bool& end_pass, Error& error, Value&& value) {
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
            if (!value(v)) return FlowStep::Failed;
            vars.numeric[size_t(line.target)] = v;
            rt_.history.record_numeric(line.target, v);
            return FlowStep::Done;
        }
        case LineKind::AssignText: {
            rt_.string_result.clear();
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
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
            if (!value(v)) return FlowStep::Failed;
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
            std::copy(rt_.array_result.begin() + 1, rt_.array_result.begin() + kArrayCellLast + 1, a.begin() + 1);
            return FlowStep::Done;
        }
        case LineKind::If: {
            if (++f.if_depth > kFlowLevels) return too_deep("nested If");
            float v = 0;
            if (!value(v)) return FlowStep::Failed;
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
            if (!value(v)) return FlowStep::Failed;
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

bool CompiledPass::compile_valued(const RunLine& line, int index) {
    using EntryKind = DecodedExpression::EntryKind;
    const DecodedExpression& x = line.expression;
    // An ElseIf, or a text's line, may not call its value functions at all.
    if (line.kind != LineKind::AssignNumeric && line.kind != LineKind::AssignNamed && line.kind != LineKind::If) return false;
    if (x.failure_ || x.lists_.size() != 1 || !x.lists_[0].numeric || x.text_literal_ >= 0) return false;
    const DecodedExpression::List& list = x.lists_[0];
    const DecodedExpression::Load* loads = x.loads_.data() + list.first_load;
    for (int k = 0; k < list.load_count; ++k) {
        const EntryKind kind = loads[k].kind;
        if (kind == EntryKind::Constant && !std::isfinite(x.constants_[size_t(loads[k].index)])) return false;
        if (kind != EntryKind::WindowRead && kind != EntryKind::Constant && kind != EntryKind::Numeric &&
            kind != EntryKind::Named && kind != EntryKind::Value)
            return false;
    }
    const DecodedExpression::Step* steps = x.steps_.data() + list.first_step;
    for (int k = 0; k < list.step_count; ++k) {
        const DecodedExpression::Step& st = steps[k];
        if (st.op == Operator::Power || (st.op != Operator::Not && st.left < 0) || st.right < 0 || st.result < 0) return false;
    }
    if (list.result < 0) return false;
    if (list.entry_count + list.step_count > std::numeric_limits<int16_t>::max()) return false;

    auto instruction = [&](Op op) { return Instruction{op, 0, 0, 0, index, 0.0f, nullptr, {}}; };
    if (line.kind == LineKind::If) code_.push_back(instruction(Op::IfDepth));
    bool called = false;
    for (int k = 0; k < list.load_count; ++k) {
        const DecodedExpression::Load& l = loads[k];
        Instruction in = instruction(Op::ValueConstant);
        in.r = l.entry;
        in.called = called;
        in.next = int16_t(k + 1);
        switch (l.kind) {
            case EntryKind::WindowRead:
                in.op = Op::ValueWindow;
                in.read = l.read;
                break;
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
                in.called = called = true;
                if (const std::optional<DirectIndicator> direct = direct_indicator(*in.operand);
                    direct && directs_.size() < size_t(std::numeric_limits<int16_t>::max())) {
                    in.direct = int16_t(directs_.size());
                    directs_.push_back(*direct);
                }
                break;
        }
        code_.push_back(in);
    }
    for (int k = 0; k < list.step_count; ++k) {
        const DecodedExpression::Step& s = steps[k];
        Instruction in = instruction(step_op(s.op));
        in.a = s.left;
        in.b = s.right;
        in.r = s.result;
        in.called = true;
        in.next = int16_t(list.load_count);
        code_.push_back(in);
    }
    Instruction end = instruction(end_op(line.kind));
    end.a = int16_t(line.target);
    end.name = &line.name;
    end.r = list.result;
    end.called = true;
    end.next = int16_t(list.load_count);
    push_end(end);
    value_capacity_ = std::max(value_capacity_, x.value_capacity_);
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

void CompiledPass::push_end(Instruction end) {
    if (end.op == Op::Store) end.stores = end.a;
    // An assignment's last operator stores its result itself.
    if (end.op == Op::Store && !end.called && !code_.empty()) {
        Instruction& last = code_.back();
        if (last.line == end.line && last.r == end.r && last.op >= Op::Plus && last.op <= Op::Mod) {
            last.stores = end.stores;
            return;
        }
    }
    if ((end.op == Op::If || end.op == Op::ElseIf) && !code_.empty()) {
        const Instruction& test = code_.back();
        if (test.line == end.line && test.r == end.r && test.op >= Op::Equal && test.op <= Op::NotEqual) {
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

void CompiledPass::compile(const PreparedProgram& program, RuntimeKind kind, const CarriedOut& carried_out) {
    using FlatKind = DecodedExpression::FlatKind;
    code_.clear();
    texts_.clear();
    directs_.clear();
    line_start_.assign(size_t(program.line_count) + 2, 0);
    program_ = &program;
    registers_ = 0;
    value_capacity_ = 0;
    constants_.clear();
    // The constants' registers follow those of every line.
    constant_base_ = 0;
    for (int i = 0; i <= program.line_count; ++i) {
        const DecodedExpression& x = program.line(i).expression;
        constant_base_ = std::max(constant_base_, x.flat_registers_);
        if (x.lists_.size() == 1) constant_base_ = std::max(constant_base_, x.lists_[0].entry_count + x.lists_[0].step_count);
    }
    auto instruction = [](Op op, int line) { return Instruction{op, 0, 0, 0, line, 0.0f, nullptr, {}}; };
    std::vector<int16_t> folded;  // per register of a flat line: the slot its operand reads, or -1
    std::vector<int> uses;
    for (int i = 0; i <= program.line_count; ++i) {
        line_start_[size_t(i)] = int(code_.size());
        const RunLine& line = program.line(i);
        if (line.kind == LineKind::Empty) continue;
        if (line.kind == LineKind::Else || line.kind == LineKind::EndIf || line.kind == LineKind::Next) {
            code_.push_back(instruction(line.kind == LineKind::Else ? Op::Else : line.kind == LineKind::EndIf ? Op::EndIf : Op::Next, i));
            continue;
        }
        if (line.kind == LineKind::Nothing || (line.kind == LineKind::For && line.run_fault.isEmpty())) {
            code_.push_back(instruction(line.kind == LineKind::Nothing ? Op::Nothing : Op::For, i));
            continue;
        }
        // The back-test's lines start at 1: its Goto to line 0 fails, the per-line way.
        if (line.kind == LineKind::Goto && line.run_fault.isEmpty() && line.goto_target >= 0 &&
            !(line.goto_target == 0 && kind == RuntimeKind::Backtest)) {
            code_.push_back(instruction(Op::Goto, i));
            continue;
        }
        if (carried_out && line.kind >= LineKind::PriceMarker && !carried_out(line)) {
            code_.push_back(instruction(Op::Nothing, i));
            continue;
        }
        const DecodedExpression& x = line.expression;
        if (line.kind == LineKind::AssignText && !x.failure_ && x.kind_ == kind && x.text_literal_ >= 0) {
            Instruction in = instruction(Op::Text, i);
            in.a = int16_t(line.target);
            in.b = int16_t(texts_.size());
            in.name = &x.texts_[size_t(x.text_literal_)];
            QString plain = *in.name;
            texts_.push_back(plain.remove(u'^'));
            code_.push_back(in);
            continue;
        }
        const bool valued = line.kind == LineKind::AssignNumeric || line.kind == LineKind::AssignNamed ||
                            line.kind == LineKind::If || line.kind == LineKind::ElseIf;
        const bool powers = std::any_of(x.flat_steps_.begin(), x.flat_steps_.end(), [](const DecodedExpression::FlatOp& s) {
            return s.kind == FlatKind::Step && s.op == Operator::Power;
        });
        if (!x.flat_ && x.kind_ == kind && compile_valued(line, i)) continue;
        if (!valued || !x.flat_ || x.kind_ != kind || powers) {
            code_.push_back(instruction(Op::Line, i));
            continue;
        }
        if (line.kind == LineKind::ElseIf) code_.push_back(instruction(Op::ElseIfTaken, i));
        // A constant is a register of its own; a variable read by one operator only is read by
        // that operator.
        std::vector<int16_t> reg(size_t(x.flat_registers_));
        for (size_t k = 0; k < reg.size(); ++k) reg[k] = int16_t(k);
        auto used = [&](int16_t id) { return id >= 0 && size_t(id) < reg.size(); };
        uses.assign(reg.size(), 0);
        folded.assign(reg.size(), -1);
        for (const DecodedExpression::FlatOp& s : x.flat_steps_) {
            if (s.kind == FlatKind::Group) {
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
                case FlatKind::Window:
                    in.op = Op::Window;
                    in.read = l.read;
                    break;
                case FlatKind::Constant: {
                    size_t k = 0;
                    while (k < constants_.size() && std::bit_cast<uint32_t>(constants_[k]) != std::bit_cast<uint32_t>(l.constant)) ++k;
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
            code_.push_back(in);
        }
        for (const DecodedExpression::FlatOp& s : x.flat_steps_) {
            Instruction in = instruction(s.kind == FlatKind::Group ? Op::Group : step_op(s.op), i);
            auto operand = [&](int16_t id, uint8_t bit) {
                if (!used(id)) return id;
                if (folded[size_t(id)] < 0) return reg[size_t(id)];
                in.from_slots |= bit;
                return folded[size_t(id)];
            };
            in.a = s.kind == FlatKind::Group || s.op != Operator::Not ? operand(s.left, 1) : s.left;
            in.b = s.kind == FlatKind::Group ? s.right : operand(s.right, 2);
            in.r = s.result;
            code_.push_back(in);
        }
        Instruction end = instruction(end_op(line.kind), i);
        end.a = int16_t(line.target);
        end.name = &line.name;
        end.r = used(x.flat_result_) ? reg[size_t(x.flat_result_)] : x.flat_result_;
        push_end(end);
    }
    line_start_.back() = int(code_.size());
    code_.push_back(instruction(Op::End, program.line_count + 1));
    registers_ = constant_base_ + int(constants_.size());
}

// An operator's operands, each from a register or read back from its slot; false when a slot
// holds no finite number. Inline in every operator's case, as the loads it replaces were.
[[gnu::always_inline]] inline bool LineFlow::read_operands(const CompiledPass::Instruction& in, const float* reg, float& x, float& y) {
    if (in.from_slots == 0) [[likely]] {
        x = reg[in.a];
        y = reg[in.b];
        return true;
    }
    if (in.from_slots & 1) {
        if (!evaluator_.read_slot(in.a, x)) return false;
    } else {
        x = reg[in.a];
    }
    if (in.from_slots & 2) return evaluator_.read_slot(in.b, y);
    y = reg[in.b];
    return true;
}

PassStop LineFlow::run(const CompiledPass& pass, FlowState& f, int& cursor, int& since_yield, Error& error) {
    using Op = CompiledPass::Op;
    const PreparedProgram& program = *pass.program_;
    if (registers_.size() < size_t(pass.registers_)) registers_.resize(size_t(pass.registers_));
    float* reg = registers_.data();
    std::copy(pass.constants_.begin(), pass.constants_.end(), reg + pass.constant_base_);
    Evaluator& ev = evaluator_;
    StrategyRuntime& rt = rt_;
    ev.reserve_numeric(pass.value_capacity_);
    VariableStore& vars = rt.variables;
    // A pass records its stores in the newest row of the history, which no step shifts.
    float* const recorded = rt.history.numeric_row();
    const CompiledPass::Instruction* code = pass.code_.data();
    const int* const line_start = pass.line_start_.data();
    const int last_line = program.line_count + 1;
    auto start = [line_start, last_line](int line) { return size_t(line_start[std::min(line, last_line)]); };
    // A window's or named variable's value, read back as its text would be.
    auto load = [&](float v, float& out) {
        if (whole_below_1e7(v)) {
            out = v + 0.0f;
            return true;
        }
        if (v - v != 0) return false;
        out = ev.read_back(v);
        return true;
    };
    const CompiledPass::Instruction* pc = code + start(cursor);
    bool end_pass = false;
    // An If's or ElseIf's condition is false: the cursor moves as the per-line pass moves it;
    // false when the pass ends.
    auto false_branch = [&](const RunLine& line) {
        switch (line.false_kind) {
            case LineKind::ElseIf: cursor = line.false_line - 1; return true;
            case LineKind::Else: cursor = line.false_line; return true;
            case LineKind::EndIf: cursor = line.false_line; return --f.if_depth >= 0;
            default: return false;
        }
    };
    float x = 0;
    float y = 0;
    // A result is read back as its text would be; false for anything but a number that fits a
    // single, which the per-line way then works out.
    auto fits = [&](Operator op) __attribute__((always_inline)) {
        const OperatorResult r = apply_operator(op, x, y, DivideByZero::Defers);
        return r.outcome == OperatorOutcome::Number && result_read_back(r.value, reg[pc->r]) == ReadBack::Ok;
    };
    // A truth value is 1 or 0, its own text.
    auto truth = [&](Operator op) __attribute__((always_inline)) {
        reg[pc->r] = float(apply_operator(op, x, y, DivideByZero::Defers).truth);
        ++pc;
    };
    // A value-function line's operand `v`: kept as it is for the evaluator, its read-back in r.
    // `finite` is false only from an operand that is no finite number to the end of its line.
    bool finite = true;
    auto operand = [&](const CompiledPass::Instruction& in, float v) {
        ev.operands_[size_t(in.r)] = v;
        if (v - v != 0) {
            finite = false;
            return false;
        }
        reg[in.r] = ev.read_back(v);
        ++pc;
        return true;
    };
    for (;;) {
        const CompiledPass::Instruction& in = *pc;
        FlowStep done = FlowStep::Done;
        switch (in.op) {
            case Op::Slot:
                if (!ev.read_slot(in.a, reg[in.r])) break;
                ++pc;
                continue;
            case Op::Window:
                if (!load(read_window(rt, in.read), reg[in.r])) break;
                ++pc;
                continue;
            case Op::Named: {
                const int index = vars.named_index(*in.name);
                if (!load(index == 0 ? 0.0f : vars.named_values[size_t(index)], reg[in.r])) break;
                ++pc;
                continue;
            }
            case Op::Constant:
                reg[in.r] = in.constant;
                ++pc;
                continue;
            case Op::ValueSlot:
                if (!operand(in, vars.numeric[size_t(in.a)])) break;
                continue;
            case Op::ValueWindow:
                if (!operand(in, read_window(rt, in.read))) break;
                continue;
            case Op::ValueNamed: {
                const int index = vars.named_index(*in.name);
                if (!operand(in, index == 0 ? 0.0f : vars.named_values[size_t(index)])) break;
                continue;
            }
            case Op::ValueConstant:
                if (!operand(in, in.constant)) break;
                continue;
            case Op::Call: {
                float v = 0;
                const bool valued = in.direct >= 0 ? evaluate_direct(rt, pass.directs_[size_t(in.direct)], v, ev.error_)
                                                   : evaluate_value(rt, *in.operand, v, ev.error_);
                if (!valued) {
                    // The line fails as the per-line way fails it, with what it did before its value.
                    cursor = in.line;
                    done = step_with(program.line(in.line), f, cursor, end_pass, error, [&](float&) {
                        error = ev.error_;
                        return false;
                    });
                    goto line_done;
                }
                if (!operand(in, v)) break;
                continue;
            }
            case Op::IfDepth:
                if (f.if_depth >= kFlowLevels) break;
                ++pc;
                continue;
            case Op::Group:
                // A group's result is a number that fits a single, written with seven digits.
                reg[in.r] = ev.read_back(reg[in.a]);
                ++pc;
                continue;
            case Op::Plus:
                if (!read_operands(in, reg, x, y) || !fits(Operator::Plus)) break;
                if (in.stores >= 0) goto store;
                ++pc;
                continue;
            case Op::Minus:
                if (!read_operands(in, reg, x, y) || !fits(Operator::Minus)) break;
                if (in.stores >= 0) goto store;
                ++pc;
                continue;
            case Op::Times:
                if (!read_operands(in, reg, x, y) || !fits(Operator::Times)) break;
                if (in.stores >= 0) goto store;
                ++pc;
                continue;
            case Op::Divide:
                if (!read_operands(in, reg, x, y) || !fits(Operator::Divide)) break;
                if (in.stores >= 0) goto store;
                ++pc;
                continue;
            case Op::IntDivide:
                if (!read_operands(in, reg, x, y) || !fits(Operator::IntDivide)) break;
                if (in.stores >= 0) goto store;
                ++pc;
                continue;
            case Op::Mod:
                if (!read_operands(in, reg, x, y) || !fits(Operator::Mod)) break;
                if (in.stores >= 0) goto store;
                ++pc;
                continue;
            case Op::Equal:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::Equal);
                continue;
            case Op::Greater:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::Greater);
                continue;
            case Op::GreaterEqual:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::GreaterEqual);
                continue;
            case Op::Less:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::Less);
                continue;
            case Op::LessEqual:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::LessEqual);
                continue;
            case Op::NotEqual:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::NotEqual);
                continue;
            case Op::Not:
                if (in.from_slots == 0) y = reg[in.b];
                else if (!ev.read_slot(in.b, y)) break;
                truth(Operator::Not);
                continue;
            case Op::And:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::And);
                continue;
            case Op::Or:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::Or);
                continue;
            case Op::Xor:
                if (!read_operands(in, reg, x, y)) break;
                truth(Operator::Xor);
                continue;
            case Op::Store:
                if (reg[in.r] != reg[in.r]) break;
                goto store;
            case Op::IfTest:
            case Op::If: {
                if (in.op == Op::IfTest && !read_operands(in, reg, x, y)) break;
                const float v = in.op == Op::If ? reg[in.r] : float(compare_numbers(in.test, x, y));
                // Too deep a block fails the per-line way.
                if (v != v || f.if_depth >= kFlowLevels) break;
                rt.string_result.clear();
                f.if_taken[size_t(++f.if_depth)] = v != 0;
                cursor = in.line;
                if (v != 0) goto next_instruction;
                if (!false_branch(program.line(in.line))) return PassStop::End;
                goto next_line;
            }
            case Op::ElseIfTaken: {
                if (f.if_depth < 0 || f.if_depth > kFlowLevels || !f.if_taken[size_t(f.if_depth)]) {
                    ++pc;
                    continue;
                }
                const int end_if = program.line(in.line).end_if_line;
                cursor = in.line;
                if (end_if == kNoLine) return PassStop::End;
                cursor = end_if;
                if (--f.if_depth < 0) return PassStop::End;
                goto next_line;
            }
            case Op::ElseIfTest:
            case Op::ElseIf: {
                if (in.op == Op::ElseIfTest && !read_operands(in, reg, x, y)) break;
                const float v = in.op == Op::ElseIf ? reg[in.r] : float(compare_numbers(in.test, x, y));
                // Taken outside a block, it fails the per-line way.
                if (v != v || (v == 1 && (f.if_depth < 0 || f.if_depth > kFlowLevels))) break;
                rt.string_result.clear();
                cursor = in.line;
                if (v == 1) {
                    f.if_taken[size_t(f.if_depth)] = true;
                    goto next_instruction;
                }
                if (!false_branch(program.line(in.line))) return PassStop::End;
                goto next_line;
            }
            case Op::Text: {
                const QString& marked = *in.name;
                rt.string_result = marked;
                // A variable mostly takes the same text on every bar: it keeps its copy.
                QString& text = vars.text[size_t(in.a)];
                const QString& plain = pass.texts_[size_t(in.b)];
                if (text != plain) text = plain;
                rt.history.record_text(in.a, text);
                cursor = in.line;
                goto next_instruction;
            }
            case Op::For: {
                const RunLine& line = program.line(in.line);
                float bounds[3];
                // A named bound, which may fail, and too deep a loop go the per-line way.
                if (f.for_depth >= kFlowLevels) break;
                bool numbers = true;
                for (size_t k = 0; k < 3; ++k) {
                    const ForOperand& o = line.for_operands[k];
                    if (o.kind == ForOperand::Kind::Number) bounds[k] = o.number;
                    else if (o.kind == ForOperand::Kind::Slot) bounds[k] = vars.numeric[size_t(o.slot)];
                    else numbers = false;
                }
                if (!numbers) break;
                ForFrame& frame = f.for_frames[size_t(++f.for_depth)];
                frame = {line.target, bounds[0], bounds[1], bounds[2], in.line};
                cursor = in.line;
                const bool enters = (frame.step > 0 && frame.start <= frame.end) || (frame.step < 0 && frame.start >= frame.end);
                if (enters) {
                    vars.numeric[size_t(frame.slot)] = frame.start;
                    ev.stored(frame.slot, frame.start);
                    goto next_instruction;
                } else {
                    --f.for_depth;
                    if (line.next_line == kNoLine) return PassStop::End;
                    cursor = line.next_line;
                }
                goto next_line;
            }
            case Op::Nothing: cursor = in.line; goto next_instruction;
            case Op::Else: {
                const int end_if = program.line(in.line).end_if_line;
                if (end_if == kNoLine || --f.if_depth < 0) return PassStop::End;
                cursor = end_if;
                goto next_line;
            }
            case Op::EndIf:
                if (--f.if_depth < 0) return PassStop::End;
                cursor = in.line;
                goto next_instruction;
            case Op::Next: {
                if (f.for_depth < 1) return PassStop::End;
                // The counter's step in single precision, as the per-line Next takes it; to_single
                // is a plain conversion for any sum that fits.
                const ForFrame& frame = f.for_frames[size_t(f.for_depth)];
                float& v = vars.numeric[size_t(frame.slot)];
                const double next = double(v) + double(frame.step);
                v = std::fabs(next) <= double(std::numeric_limits<float>::max()) ? float(next) : to_single(next);
                ev.stored(frame.slot, v);
                const bool ends = (frame.step <= 0 || v > frame.end) && (frame.step >= 0 || v < frame.end);
                if (ends) {
                    --f.for_depth;
                    cursor = in.line;
                    goto next_instruction;
                }
                cursor = frame.line;
                goto next_line;
            }
            case Op::StoreNamed: {
                const float v = reg[in.r];
                if (v != v) break;
                // A name not yet given a value is added the per-line way.
                const int index = vars.named_index(*in.name);
                if (index != 0) {
                    rt.string_result.clear();
                    vars.named_values[size_t(index)] = v;
                    rt.history.record_named(index, v);
                    cursor = in.line;
                    goto next_instruction;
                }
                [[fallthrough]];
            }
            case Op::Valued: {
                const float v = reg[in.r];
                if (v != v) break;
                cursor = in.line;
                done = step_with(program.line(in.line), f, cursor, end_pass, error, [&](float& out) {
                    rt.string_result.clear();
                    out = v;
                    return true;
                });
                goto line_done;
            }
            case Op::Goto: {
                const RunLine& line = program.line(in.line);
                const int target = line.goto_target;
                cursor = in.line;
                if (target == in.line) return PassStop::End;
                if (f.if_depth != 0 && line.goto_leaves_if) --f.if_depth;
                cursor = target - 1;
                goto next_line;
            }
            case Op::Line:
                cursor = in.line;
                done = step(program.line(in.line), f, cursor, end_pass, error);
                goto line_done;
            case Op::End: cursor = in.line; return PassStop::End;
            default: __builtin_unreachable();  // compile() writes no other op
        }
        cursor = in.line;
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
        finite = true;
        goto line_done;
    store: {
        // Register r, a number, to its slot; the next line follows.
        const float v = reg[in.r];
        rt.string_result.clear();
        vars.numeric[size_t(in.stores)] = v;
        ev.stored(in.stores, v);
        recorded[in.stores] = v;
        cursor = in.line;
    }
    // The line, the last instruction's, done; the next line's instructions follow it.
    next_instruction:
        if (++since_yield == kLinesBetweenYields) {
            since_yield = 0;
            return PassStop::Yield;
        }
        ++pc;
        continue;
    line_done:
        if (done == FlowStep::Failed) return PassStop::Failed;
        if (done == FlowStep::Statement) return PassStop::Statement;
        if (end_pass) return PassStop::End;
    // A compiled line done that leaves the pass going on; the cursor tells where.
    next_line:
        if (++since_yield == kLinesBetweenYields) {
            since_yield = 0;
            return PassStop::Yield;
        }
        pc = code + start(cursor + 1);
    }
}

}  // namespace kavo
