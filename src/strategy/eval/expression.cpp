/*
 * Turns the tokens of an expression once into operator steps on fixed positions, then runs those
 * steps as often as a value is asked for. Decoding folds parentheses into groups, innermost first,
 * and compiles each group and then the outer list; if all of them hold plain numbers, they are
 * merged into one flat program of registers. Evaluation tries the flat program first and, when
 * that gives up, runs the lists in the order they were compiled, since a later list reads the
 * results of earlier ones from groups_. A list of numbers runs on float registers, and one where
 * texts may take part runs on Value entries. Faults travel as a false return with the details in
 * error_, while a text result travels in flat_text_ and ends up in the runtime's string_result.
 */
#include "strategy/eval/expression.h"

#include "common/basic_number.h"
#include "strategy/eval/entry_numbers.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kavo {

namespace {

// Levels are worked through from lowest to highest, so level 1 binds tightest. The range must
// cover whatever operator_level returns, because compile_list makes no step for an operator
// outside it.
constexpr int kLowestLevel = 1;
constexpr int kHighestLevel = 10;
// The number of characters an entry keeps of a group's text, counting the "^" put before it, so 99
// characters of the group's text remain. A marked text keeps 100 characters after its "~".
constexpr int kTextEntryWidth = 100;

}  // namespace

// classify dereferences the result without a test, so each code that operand_kind calls an
// operator needs a case here.
std::optional<Operator> operator_of_code(int code) {
    switch (code) {
    case fn::Plus: return Operator::Plus;
    case fn::Minus: return Operator::Minus;
    case fn::Times: return Operator::Times;
    case fn::Divide: return Operator::Divide;
    case fn::IntDivide: return Operator::IntDivide;
    case fn::Mod: return Operator::Mod;
    case fn::Equal: return Operator::Equal;
    case fn::Greater: return Operator::Greater;
    case fn::GreaterEqual: return Operator::GreaterEqual;
    case fn::Less: return Operator::Less;
    case fn::LessEqual: return Operator::LessEqual;
    case fn::NotEqual: return Operator::NotEqual;
    case fn::And: return Operator::And;
    case fn::Or: return Operator::Or;
    case fn::Not: return Operator::Not;
    case fn::Power: return Operator::Power;
    case fn::Xor: return Operator::Xor;
    default: return std::nullopt;
    }
}

// The operator with the lower level is applied first, and those of one level go from left to
// right: 2 + 3 * 4 gives 14, and 2 ^ 3 ^ 2 gives 64, as (2 ^ 3) ^ 2. The comparisons share level 6
// through the default.
int operator_level(Operator op) {
    switch (op) {
    case Operator::Power: return 1;
    case Operator::Times:
    case Operator::Divide: return 2;
    case Operator::IntDivide: return 3;
    case Operator::Mod: return 4;
    case Operator::Plus:
    case Operator::Minus: return 5;
    case Operator::Not: return 7;
    case Operator::And: return 8;
    case Operator::Or: return 9;
    case Operator::Xor: return 10;
    default: return 6;
    }
}

QString operator_symbol(Operator op) {
    // Indexed by the enumerator's value, so the order here must be that of the Operator
    // declaration.
    static const char* const kSymbols[] = {"^", "*", "/", "\\", "Mod", "+", "-", "=",   ">",
                                           ">=", "<", "<=", "<>", "Not", "And", "Or", "Xor"};
    return QString::fromLatin1(kSymbols[int(op)]);
}

// --- decoding ---

DecodedExpression::Entry DecodedExpression::classify(const QString& token) {
    // Plus only fills the field; op has a meaning in entries of kind Operator alone. The index is
    // narrowed to 16 bits, which the limit on tokens in decode leaves ample room for.
    auto entry = [](EntryKind kind, int index = 0) { return Entry{kind, Operator::Plus, int16_t(index)}; };
    // A token without a code does not fail the decoding. Its text is kept, and the fault comes
    // when set_entry reaches the entry, after the entries before it have been evaluated.
    const std::optional<int> code = function_code(token);
    if (!code) {
        texts_.push_back(token);
        return entry(EntryKind::NoCode, int(texts_.size()) - 1);
    }
    const int c = *code;
    // A code the backtest does not list ends its list: compile_list takes nothing after it, and
    // run_general gives kNoValue there.
    if (kind_ == RuntimeKind::Backtest && !listed_in_backtest(c)) return entry(EntryKind::Unlisted);
    auto with_operand = [&](EntryKind kind) {
        operands_.push_back(ValueOperand::decode(token));
        return entry(kind, int(operands_.size()) - 1);
    };
    auto with_text = [&](EntryKind kind, const QString& text) {
        texts_.push_back(text);
        return entry(kind, int(texts_.size()) - 1);
    };
    switch (operand_kind(c)) {
    case OperandKind::Operator: return Entry{EntryKind::Operator, *operator_of_code(c), 0};
    // A number is sorted into the cheapest form it allows: a constant, a plain window read, or an
    // operand evaluated through evaluate_value. The choice matters later, because one entry of the
    // last kind keeps the whole expression out of the flat program.
    case OperandKind::Number: {
        ValueOperand operand = ValueOperand::decode(token);
        if (const std::optional<float> value = operand.constant()) {
            constants_.push_back(*value);
            return entry(EntryKind::Constant, int(constants_.size()) - 1);
        }
        if (const std::optional<ValueOperand::WindowRead> read = operand.window_read()) {
            reads_.push_back(*read);
            return entry(EntryKind::WindowRead, int(reads_.size()) - 1);
        }
        operands_.push_back(std::move(operand));
        return entry(EntryKind::Value, int(operands_.size()) - 1);
    }
    case OperandKind::NumericVariable: return entry(EntryKind::Numeric, numeric_variable_slot(c));
    case OperandKind::NamedVariable: {
        // A name that does not decode is no fault here; an empty name is stored and looked up at
        // run time like any other.
        const Result<payload::NamedVariable> named = payload::decode_named_variable(token);
        return with_text(EntryKind::Named, named ? named->name : QString());
    }
    case OperandKind::TextLiteral: {
        // The entry holds "^" and the literal as written, its own "^" included.
        const Result<payload::TextLiteral> literal = payload::decode_text_literal(token);
        return with_text(EntryKind::TextLiteral, u'^' + (payload::kTextLiteralMark + (literal ? literal->text : QString())));
    }
    case OperandKind::TextVariable: return entry(EntryKind::TextVariable, text_variable_slot(c));
    case OperandKind::Text:
        // Read File may leave a number; a History Variable text is marked with "~".
        if (c == fn::ReadFile) return with_operand(EntryKind::TextOrNumber);
        if (c == fn::HistoryVariable) return with_operand(EntryKind::MarkedText);
        return with_operand(EntryKind::TextValue);
    case OperandKind::Parameter: {
        // Only "0" to "9" number a parameter here; anything else is parameter 0, which fails when read.
        const Result<payload::DigitAndText> parameter = payload::decode_digit_and_text(token);
        const QChar digit = parameter ? parameter->digit : QChar();
        // A failed decode leaves a null character, which is no digit, so it ends as parameter 0 as
        // well.
        return entry(EntryKind::Parameter, digit >= u'0' && digit <= u'9' ? digit.unicode() - u'0' : 0);
    }
    case OperandKind::None: break;
    }
    // A code that takes no part as an operand ends the list in the same way as an unlisted one.
    return entry(EntryKind::Unlisted);
}

// Appends one list made of the given items, which are token indexes or references to groups. The
// groups referred to must already be in lists_, since whether this list is numeric depends on
// theirs.
void DecodedExpression::compile_list(const std::vector<int>& items, const QStringList& tokens) {
    List list;
    list.first_entry = int(entries_.size());
    list.first_step = int(steps_.size());
    bool ended = false;
    for (int item : items) {
        // A group reference is stored as -(g + 1), so -item - 1 gives g back: -1 is group 0 and -3
        // is group 2.
        const Entry e = item < 0 ? Entry{EntryKind::Group, Operator::Plus, int16_t(-item - 1)} : classify(tokens[item]);
        entries_.push_back(e);
        // The entry itself is kept as the last one, so that run_general meets it after setting
        // those before it.
        if (e.kind == EntryKind::Unlisted) {
            ended = true;
            break;
        }
    }
    const int m = int(entries_.size()) - list.first_entry;
    list.entry_count = m;

    // The operator scan done once on positions instead of on every bar on texts: every level
    // from the left, again from the left after each operator; entries after an operator's
    // operands move down and leave their old copies behind the list's end, where an operator
    // last in the list reads.
    std::vector<int16_t> ids(size_t(m) + 2, -1);
    // Positions count from 1. The slots 0 and m + 1 keep the id -1 and level 0, so an operator
    // with nothing beside it finds -1 as its operand.
    std::vector<int> levels(size_t(m) + 2, 0);
    std::vector<Operator> ops(size_t(m) + 2, Operator::Plus);
    for (int k = 1; k <= m; ++k) {
        const Entry& e = entries_[size_t(list.first_entry + k - 1)];
        ids[k] = int16_t(k - 1);
        if (e.kind == EntryKind::Operator) {
            levels[k] = operator_level(e.op);
            ops[k] = e.op;
        }
    }
    // Ids 0 to m - 1 are the entries, and the results of steps take the ids from m on. For a + b *
    // c, m is 5: the product is step (2, 4) giving 5, then the sum is step (0, 5) giving 6, which
    // is the list's result.
    int next_id = m;
    int n = m;
    bool dead = ended;  // after a step that cannot succeed, no further step runs
    for (int level = kLowestLevel; level <= kHighestLevel && !dead; ++level) {
        for (;;) {
            int k = 1;
            while (k <= n && levels[k] != level) ++k;
            if (k > n) break;
            const Operator op = ops[k];
            const int16_t result = int16_t(next_id++);
            if (op == Operator::Not) {
                // Not takes the entry after it and puts its result in its own place, leaving
                // whatever stands before it alone. In "a Not b" the step is made and run, yet a
                // stays at position 1 and is the list's result.
                steps_.push_back(Step{op, -1, ids[k + 1], result});
                // The step with the missing operand is recorded all the same: running it is what
                // raises the fault.
                dead = ids[k + 1] < 0;
                ids[k] = result;
                levels[k] = 0;
                for (int j = k + 2; j <= n; ++j) ids[j - 1] = ids[j], levels[j - 1] = levels[j], ops[j - 1] = ops[j];
                n -= 1;
            } else {
                steps_.push_back(Step{op, ids[k - 1], ids[k + 1], result});
                dead = ids[k - 1] < 0 || ids[k + 1] < 0;
                // The result takes the left operand's place, and the operator and the right
                // operand drop out, so what follows moves down by two.
                ids[k - 1] = result;
                levels[k - 1] = 0;
                // Only the ids up to n are moved, so the old ones past the new end stay readable.
                // For "a * b +" the product takes position 1 and the plus moves to position 2, but
                // position 3 still holds b: with 2 and 3 the list gives 6 + 3 = 9.
                for (int j = k + 2; j <= n; ++j) ids[j - 2] = ids[j], levels[j - 2] = levels[j], ops[j - 2] = ops[j];
                n -= 2;
            }
            if (dead) break;
        }
    }
    list.step_count = int(steps_.size()) - list.first_step;
    // Whatever is leftmost at the end is the result, so of two operands with no operator between
    // them the first one counts. An empty list leaves -1, which fails when it is read.
    list.result = ids[1];
    // Tells whether an id stands for a value: the result of a step, or an entry that is not an
    // operator.
    auto operand = [&](int16_t id) {
        return id >= 0 && (id >= m || entries_[size_t(list.first_entry + id)].kind != EntryKind::Operator);
    };
    // A list may run on float registers only if its entries are sources of numbers, the groups it
    // uses are numeric themselves and no step lacks an operand. The checks below take this back at
    // the first entry or step that does not qualify.
    list.numeric = !dead && operand(list.result);
    for (int k = 0; k < m && list.numeric; ++k) {
        switch (entries_[size_t(list.first_entry + k)].kind) {
        case EntryKind::Operator:
        case EntryKind::Constant:
        case EntryKind::WindowRead:
        case EntryKind::Value:
        case EntryKind::Numeric:
        case EntryKind::Named: break;
        case EntryKind::Group: list.numeric = lists_[size_t(entries_[size_t(list.first_entry + k)].index)].numeric; break;
        default: list.numeric = false;
        }
    }
    for (int k = 0; k < list.step_count && list.numeric; ++k) {
        const Step& step = steps_[size_t(list.first_step + k)];
        // Power stays out because its right side is read from its text as a double, which a float
        // register cannot hold. An operator standing as an operand, as in a + - b, also needs
        // run_general, where it can count as the text of its symbol.
        list.numeric = step.op != Operator::Power && operand(step.right) && (step.op == Operator::Not || operand(step.left));
    }
    if (list.numeric) {
        // Reads of windows, constants and variables have no effect and cannot fail, so their
        // order does not matter; the value functions keep theirs.
        list.first_load = int(loads_.size());
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k < m; ++k) {
                const Entry& e = entries_[size_t(list.first_entry + k)];
                // The first pass takes the window reads alone and the second takes the rest in the
                // order written. run_numeric_from relies on window_loads as the border between the
                // two.
                if (e.kind == EntryKind::Operator || (e.kind == EntryKind::WindowRead) != (pass == 0)) continue;
                Load load{e.kind, int16_t(k), e.index, {}};
                if (e.kind == EntryKind::WindowRead) load.read = reads_[size_t(e.index)];
                loads_.push_back(load);
            }
            if (pass == 0) list.window_loads = int(loads_.size()) - list.first_load;
        }
        list.load_count = int(loads_.size()) - list.first_load;
    }
    // next_id is now the number of entries and results of this list; the largest such number over
    // all lists is what evaluation reserves.
    value_capacity_ = std::max(value_capacity_, next_id);
    lists_.push_back(list);
}

// Too many tokens leave a fault in failure_, which is handed out when the expression is evaluated.
// A token that makes no sense becomes an entry that fails later, so decode has no fault of its own
// to return.
DecodedExpression DecodedExpression::decode(const QStringList& tokens, RuntimeKind kind) {
    DecodedExpression x;
    x.kind_ = kind;
    if (tokens.size() > kMaxExpressionTokens) {
        x.failure_ = run_error(RunFault::Subscript, QStringLiteral("%1 tokens, more than 200").arg(tokens.size()));
        return x;
    }
    std::vector<int> codes;
    for (const QString& t : tokens) codes.push_back(function_code(t).value_or(-1));

    // Items are token indexes, or -(g + 1) for the result of group g.
    std::vector<int> items(size_t(tokens.size()));
    std::iota(items.begin(), items.end(), 0);
    // Fold at the first ")" the group after the last "(" before it (position 0 when there is
    // none): innermost first, left to right.
    for (;;) {
        // Both count from 1, with 0 for not found. Each "(" overwrites open, so at the first ")"
        // it holds the innermost one: in "( a + ( b ) )" the first fold has open 4 and close 6 and
        // leaves "( a + g0 )".
        size_t open = 0;
        size_t close = 0;
        for (size_t i = 1; i <= items.size(); ++i) {
            const int item = items[i - 1];
            if (item < 0) continue;
            if (codes[size_t(item)] == fn::OpenParen) open = i;
            else if (codes[size_t(item)] == fn::CloseParen) {
                close = i;
                break;
            }
        }
        // Without a ")" the folding is over; a "(" still open then stays among the items and
        // becomes an entry of the outer list.
        if (close == 0) break;
        const int group = int(x.lists_.size());
        // As open and close count from 1, this range starts just after the "(" and stops before
        // the ")". Nothing between them makes an empty list, whose result is missing.
        x.compile_list(std::vector<int>(items.begin() + long(open), items.begin() + long(close) - 1), tokens);
        std::vector<int> rest;
        // Only a group with its "(" leaves a reference behind. For a ")" without one, everything
        // before it is compiled as a list and still evaluated, so it can still fail, but the outer
        // list goes on without its value.
        if (open >= 1) {
            rest.assign(items.begin(), items.begin() + long(open) - 1);
            rest.push_back(-(group + 1));
        }
        rest.insert(rest.end(), items.begin() + long(close), items.end());
        items = std::move(rest);
    }
    // The outer list must be compiled last, because evaluation takes the last list's result as
    // that of the expression. compile_flat needs all lists in place and so comes after it.
    x.compile_list(items, tokens);
    x.compile_flat();
    if (x.lists_.size() == 1 && x.entries_.size() == 1 && x.entries_[0].kind == EntryKind::TextLiteral)
        x.text_literal_ = x.entries_[0].index;
    return x;
}

// Merges the lists into one program in which each has its own block of registers. For (a + b) * c
// the group gets registers 0 to 3 and the outer list 4 to 7: a, b and c load into 0, 2 and 6, the
// sum goes from 0 and 2 to 3, is handed to 4, and 4 times 6 goes to 7. An early return leaves
// flat_ unset, and the lists then run one by one.
void DecodedExpression::compile_flat() {
    std::vector<int> base(lists_.size());
    int registers = 0;
    for (size_t i = 0; i < lists_.size(); ++i) {
        const List& list = lists_[i];
        if (!list.numeric) return;
        for (int k = 0; k < list.load_count; ++k) {
            const Load& l = loads_[size_t(list.first_load + k)];
            // A flat run that gives up is followed by a run of the lists from the start, which
            // would call a value function a second time.
            if (l.kind == EntryKind::Value) return;
            // run_flat does not test constants, so one that is no finite number has to be kept out
            // here.
            if (l.kind == EntryKind::Constant && !std::isfinite(constants_[size_t(l.index)])) return;
        }
        base[i] = registers;
        registers += list.entry_count + list.step_count;
    }
    // Flat operations hold their register numbers in 16 bits.
    if (registers > std::numeric_limits<int16_t>::max()) return;
    std::vector<FlatOp> loads;
    std::vector<FlatOp> steps;
    // Turns an id of one list into a register of the whole program. A negative id, as on the left
    // of Not, stays negative and must not be used as an index.
    auto reg = [&](size_t list, int16_t id) { return id < 0 ? id : int16_t(base[list] + id); };
    for (size_t i = 0; i < lists_.size(); ++i) {
        const List& list = lists_[i];
        for (int k = 0; k < list.load_count; ++k) {
            const Load& l = loads_[size_t(list.first_load + k)];
            FlatOp op{FlatKind::Step, Operator::Plus, -1, -1, reg(i, l.entry), l.index, 0.0f, l.read};
            switch (l.kind) {
            case EntryKind::WindowRead: op.kind = FlatKind::Window; break;
            case EntryKind::Constant:
                op.kind = FlatKind::Constant;
                // Read back once here, so that run_flat can use the constant as it stands.
                op.constant = operand_read_back(constants_[size_t(l.index)]);
                break;
            case EntryKind::Numeric: op.kind = FlatKind::Numeric; break;
            case EntryKind::Named: op.kind = FlatKind::Named; break;
            default:
                // A group reference goes among the steps and not the loads, because its source
                // register is filled only by the steps of an earlier list, and all loads run
                // before the first step.
                op.kind = FlatKind::Group;
                op.left = reg(size_t(l.index), lists_[size_t(l.index)].result);
                steps.push_back(op);
                continue;
            }
            loads.push_back(op);
        }
        for (int k = 0; k < list.step_count; ++k) {
            const Step& s = steps_[size_t(list.first_step + k)];
            steps.push_back(FlatOp{FlatKind::Step, s.op, reg(i, s.left), reg(i, s.right), reg(i, s.result), 0, 0.0f, {}});
        }
    }
    flat_loads_ = std::move(loads);
    flat_steps_ = std::move(steps);
    flat_registers_ = registers;
    flat_result_ = reg(lists_.size() - 1, lists_.back().result);
    flat_ = true;
}

// --- evaluation ---

bool Evaluator::fail(RunFault fault, const QString& detail) {
    // Returns false so that a caller can return the call itself; evaluate_otherwise copies error_
    // out to its own caller.
    error_ = run_error(fault, detail);
    return false;
}

Result<float> Evaluator::evaluate(const DecodedExpression& x) {
    float value = 0;
    Error error;
    if (!evaluate(x, value, error)) return error;
    return value;
}

// Checks what would make the expression unusable, then tries the cheap ways before the lists. With
// flat_tried set, the flat program is not run here and the lists start at once.
bool Evaluator::evaluate_otherwise(const DecodedExpression& x, float& out, Error& error, bool flat_tried) {
    auto failed = [&](Error e) {
        error = std::move(e);
        return false;
    };
    // Decoding depends on the runtime's kind, as the backtest drops functions it does not list, so
    // the entries hold only for the kind they were decoded for.
    if (x.kind_ != rt_.kind) return failed(run_error(RunFault::InvalidArgument, QStringLiteral("an expression decoded for the other runtime")));
    if (x.failure_) return failed(*x.failure_);
    if (x.lists_.empty()) return failed(run_error(RunFault::TypeMismatch, QStringLiteral("an empty expression")));
    if (x.text_literal_ >= 0) {
        // The list's text is the literal's: no step, no number.
        rt_.string_result = x.texts_[size_t(x.text_literal_)];
        out = 0.0f;
        return true;
    }
    // A failed flat run leaves no fault and no string_result. Nothing is decided by it: the lists
    // below work out the value, the early end or the fault anew.
    if (x.flat_ && !flat_tried) {
        float value = 0;
        if (run_flat(x, value)) [[likely]] {
            rt_.string_result.clear();
            out = value;
            return true;
        }
    }
    // Each list counts its ids from 0, so room for the largest serves them all. It also means that
    // a list overwrites the registers of the one before, which is why results are copied to
    // groups_ in between.
    reserve_numeric(x.value_capacity_);
    if (groups_.size() < x.lists_.size()) groups_.resize(x.lists_.size());
    float value = 0;
    const size_t last = x.lists_.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        if (!run_list(x, x.lists_[i], value)) return failed(error_);
        groups_[i].value = value;
        // The text is kept beside the number, and a later list takes the text whenever there is
        // one. Clearing it matters, since groups_ outlives the evaluation and could hold a text of
        // an earlier one.
        if (flat_text_.isEmpty()) groups_[i].text.clear();
        else groups_[i].text = flat_text_;
    }
    if (!run_list(x, x.lists_[last], value)) return failed(error_);
    // string_result is set for numbers too, by clearing it, so that no text of an earlier
    // expression stays behind.
    if (flat_text_.isEmpty()) rt_.string_result.clear();
    else rt_.string_result = flat_text_;
    out = value;
    return true;
}

// Runs the merged program and returns false, with no fault set, for whatever it cannot finish. In
// that case out may already have been written, with NaN for instance, so the caller must not use
// it.
bool Evaluator::run_flat(const DecodedExpression& x, float& out) {
    using FlatKind = DecodedExpression::FlatKind;
    if (flat_registers_.size() < size_t(x.flat_registers_)) flat_registers_.resize(size_t(x.flat_registers_));
    float* reg = flat_registers_.data();
    // Prices and counts are mostly whole: one test for all reads, their texts read back only
    // when one is not.
    bool whole = true;
    auto load = [&](const DecodedExpression::FlatOp& l) {
        switch (l.kind) {
        case FlatKind::Window: return read_window(rt_, l.read);
        case FlatKind::Numeric: return rt_.variables.numeric[size_t(l.index)];
        default: {
            // The name is looked up on every run, and an index of 0 reads as the number 0.
            const int index = rt_.variables.named_index(x.texts_[size_t(l.index)]);
            return index == 0 ? 0.0f : rt_.variables.named_values[size_t(index)];
        }
        }
    };
    if (x.flat_steps_.empty() && x.flat_loads_.size() == 1) {
        // A line that only copies a value, the commonest: its read-back is the result.
        const DecodedExpression::FlatOp& l = x.flat_loads_[0];
        if (l.kind == FlatKind::Constant) {
            out = l.constant;
            return true;
        }
        if (l.kind == FlatKind::Numeric) return read_slot(l.index, out);
        const float v = load(l);
        // The difference is 0 for finite numbers but NaN for infinities and NaN, and NaN compares
        // unequal to 0.
        if (v - v != 0) return false;
        out = read_back(v);
        return out == out;
    }
    for (const DecodedExpression::FlatOp& l : x.flat_loads_) {
        if (l.kind == FlatKind::Constant) {
            reg[l.result] = l.constant;
            continue;
        }
        if (l.kind == FlatKind::Numeric) {
            if (!read_slot(l.index, reg[l.result])) return false;
            continue;
        }
        const float v = load(l);
        reg[l.result] = v + 0.0f;
        // An infinity or NaN counts as not whole: it converts to 0x80000000, and 2147483648 +
        // 9999999 lies far above the limit of 19999998. So such a value is sure to reach the test
        // in the second loop.
        whole &= whole_below_1e7(v);
    }
    if (!whole) {
        for (const DecodedExpression::FlatOp& l : x.flat_loads_) {
            // These two were stored as read-backs already. The whole numbers among the others go
            // through the conversion again and come out unchanged.
            if (l.kind == FlatKind::Constant || l.kind == FlatKind::Numeric) continue;
            const float v = reg[l.result];
            if (v - v != 0) return false;  // no finite number: its text is none
            reg[l.result] = read_back(v);
        }
    }
    // A register holds NaN for a result that did not fit a single; reading one fails, known
    // once at the end (until then NaN only spreads).
    bool unfit = false;
    for (const DecodedExpression::FlatOp& s : x.flat_steps_) {
        if (s.kind == FlatKind::Group) {
            // A group's result is a number that fits a single, written with seven digits.
            const float g = reg[s.left];
            unfit |= g != g;
            reg[s.result] = read_back(g);
            continue;
        }
        // The left side of Not is -1 and must not index the registers.
        const float fa = s.op == Operator::Not ? 0.0f : reg[s.left];
        const float fb = reg[s.right];
        // This has to be noted at each read: a comparison turns NaN into a plain truth value, so a
        // test of the final result alone would miss an operand that did not fit.
        unfit |= (fa != fa) | (fb != fb);
        const bool number = visit_operator(s.op, [&](auto op) __attribute__((always_inline)) {
            const OperatorResult r = apply_operator(op, fa, fb, DivideByZero::Defers);
            if (r.outcome == OperatorOutcome::Truth) {
                // "1" or "0", which read back as themselves.
                reg[s.result] = float(r.truth);
                return true;
            }
            // Any other outcome gives up without a fault. Running the lists meets the same
            // operator again and there tells a fault from an early end.
            if (r.outcome != OperatorOutcome::Number) return false;
            if (result_read_back(r.value, reg[s.result]) != ReadBack::Ok) [[unlikely]]
                reg[s.result] = std::numeric_limits<float>::quiet_NaN();
            return true;
        });
        if (!number) return false;
    }
    // The last result has no step reading it, so it gets its own test for NaN.
    out = reg[x.flat_result_];
    return !unfit && out == out;
}

// The text register starts empty for each list: a text passes from one list to another through
// groups_ alone.
bool Evaluator::run_list(const DecodedExpression& x, const DecodedExpression::List& list, float& out) {
    flat_text_.clear();
    return list.numeric ? run_numeric(x, list, out) : run_general(x, list, 0, out);
}

// In line in both callers below: one call fewer for a read-back not kept.
[[gnu::always_inline]] inline float Evaluator::read_back_new(float value, Known& k) {
    bool reads_as_itself = false;
    float read = 0;
    if (!operand_read_back_fast(value, read, reads_as_itself)) [[unlikely]] return read_back_general(value, k);
    remember(value, read, reads_as_itself, k);
    return read;
}

float Evaluator::read_back_otherwise(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // Looked up by the bits and not by value, so 0 and -0 are kept apart. A hit saves the
    // conversion, and on a miss the same slot is handed on to be filled with the new value.
    Known& k = known_[known_slot(bits)];
    if (k.bits == bits) return k.read;
    return read_back_new(value, k);
}

// Converts without looking into known_ or writing to it, so a value passing through here pushes
// out none that is kept there.
float Evaluator::read_back_fresh(float value) {
    float read = 0;
    bool reads_as_itself = false;
    if (operand_read_back_fast(value, read, reads_as_itself)) [[likely]] return read;
    return operand_read_back_general(value);
}

float Evaluator::read_back_stored(int slot, float value) {
    // An average is mostly a new value on every bar: known_ is neither looked at nor written.
    float read = 0;
    bool reads_as_itself = false;
    if (operand_read_back_fast(value, read, reads_as_itself)) [[likely]] {
        if (reads_as_itself) {
            // Here the single just worked out is known to read back as itself, so it is noted as
            // both the slot's value and that value's read-back, the same pair that
            // read_slot_otherwise writes.
            slots_[size_t(slot)] = {std::bit_cast<uint32_t>(read), read};
            return read;
        }
    } else {
        read = operand_read_back_general(value);
    }
    // Whether this single reads back as itself is not established on this way, so the pair is not
    // written directly.
    stored(slot, read);
    return read;
}

// Apart, so that the common way above keeps nothing in memory across a call.
float Evaluator::read_back_general(float value, Known& k) {
    bool reads_as_itself = false;
    const float read = operand_read_back_general(value, reads_as_itself);
    remember(value, read, reads_as_itself, k);
    return read;
}

// Reads a numeric variable whose read-back has to be worked out, and notes the value's bits with
// the result. A value that is not finite gives NaN and leaves the noted pair alone; callers must
// take NaN as not usable.
float Evaluator::read_slot_otherwise(int slot) {
    const float value = rt_.variables.numeric[size_t(slot)];
    if (value - value != 0) return std::numeric_limits<float>::quiet_NaN();
    const float read = read_back(value);
    slots_[size_t(slot)] = {std::bit_cast<uint32_t>(value), read};
    return read;
}

// Meant for a step whose register was set to NaN: results_ holds the double for the message only
// in that case.
bool Evaluator::overflowed(int16_t id) {
    return fail(RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(double_text(results_[size_t(id)])));
}

// Takes over a numeric list partly loaded by the caller: the first next loads are in read, by
// entry, as read-backs. It works on lists_[0] alone, so it suits expressions without groups.
bool Evaluator::finish_numeric(const DecodedExpression& x, int next, bool finite, const float* read, float& out, Error& error) {
    const DecodedExpression::List& list = x.lists_[0];
    const DecodedExpression::Load* loads = x.loads_.data() + list.first_load;
    // Only registers_ is filled here. operands_ is left as it is, and run_numeric_otherwise reads
    // it for every operand once finite is false.
    for (int i = 0; i < std::min(next, list.load_count); ++i) registers_[size_t(loads[i].entry)] = read[loads[i].entry];
    flat_text_.clear();
    float value = 0;
    if (!run_numeric_from(x, list, next, finite, value)) {
        error = error_;
        return false;
    }
    if (flat_text_.isEmpty()) rt_.string_result.clear();
    else rt_.string_result = flat_text_;
    out = value;
    return true;
}

bool Evaluator::run_numeric_from(const DecodedExpression& x, const DecodedExpression::List& list, int next, bool finite, float& out) {
    using EntryKind = DecodedExpression::EntryKind;
    // registers_ holds the read-backs the operators work with, while operands_ keeps the values as
    // loaded, from which run_numeric_otherwise makes its entries.
    float* reg = registers_.data();
    float* operand = operands_.data();
    // `finite` turns false once an operand is no finite number or a group a text.
    const DecodedExpression::Load* loads = x.loads_.data() + list.first_load;
    for (int i = next; i < list.window_loads; ++i) {
        const DecodedExpression::Load& l = loads[i];
        const float v = read_window(rt_, l.read);
        operand[l.entry] = v;
        reg[l.entry] = read_back(v);
        finite &= v - v == 0;
    }
    // Starts at whichever is later: with 2 window loads and next at 3, the loop above does nothing
    // and this one begins at load 3.
    for (int i = std::max(next, list.window_loads); i < list.load_count; ++i) {
        const DecodedExpression::Load& l = loads[i];
        float v = 0;
        switch (l.kind) {
        case EntryKind::Constant: v = x.constants_[size_t(l.index)]; break;
        case EntryKind::Numeric: v = rt_.variables.numeric[size_t(l.index)]; break;
        case EntryKind::Named: {
            const int index = rt_.variables.named_index(x.texts_[size_t(l.index)]);
            v = index == 0 ? 0.0f : rt_.variables.named_values[size_t(index)];
            break;
        }
        case EntryKind::Group:
            // The group's token is a fn::Number of the value's text.
            v = read_back(groups_[size_t(l.index)].value);
            // Even a numeric list can leave a text, since run_numeric_otherwise may join texts
            // when an operand is no finite number.
            finite &= groups_[size_t(l.index)].text.isEmpty();
            break;
        default:
            // Value functions run while loading, before any operator, so a fault of theirs comes
            // ahead of a division by zero in the same list.
            if (!evaluate_value(rt_, x.operands_[size_t(l.index)], v, error_)) return false;
        }
        operand[l.entry] = v;
        reg[l.entry] = read_back(v);
        finite &= v - v == 0;
    }
    if (!finite) [[unlikely]]
        return run_numeric_otherwise(x, list, out);

    const DecodedExpression::Step* steps = x.steps_.data() + list.first_step;
    for (int i = 0; i < list.step_count; ++i) {
        const DecodedExpression::Step& s = steps[i];
        float fa = 0;
        float fb = 0;
        if ((s.op != Operator::Not && !read_register(s.left, fa)) || !read_register(s.right, fb)) [[unlikely]]
            return false;
        const OperatorOutcome outcome = visit_operator(s.op, [&](auto op) __attribute__((always_inline)) {
            const OperatorResult r = apply_operator(op, fa, fb, DivideByZero::EndsWithValue);
            if (r.outcome == OperatorOutcome::Truth) {
                // "1" or "0", which read back as themselves.
                reg[s.result] = float(r.truth);
            } else if (r.outcome == OperatorOutcome::Number) {
                if (result_read_back(r.value, reg[s.result]) != ReadBack::Ok) [[unlikely]] {
                    // The overflow is not raised yet. In "a b * c" the product is never read, and
                    // the list gives a even if the product does not fit; the double is kept for
                    // the message in case a later step does read it.
                    reg[s.result] = std::numeric_limits<float>::quiet_NaN();
                    results_[size_t(s.result)] = r.value;
                }
            }
            return r.outcome;
        });
        if (outcome == OperatorOutcome::Number || outcome == OperatorOutcome::Truth) [[likely]]
            continue;
        // This ends the list early with kNoValue and is no fault: the remaining steps are skipped,
        // and any outer lists go on with that value.
        if (outcome == OperatorOutcome::EndsWithNoValue) {
            out = kNoValue;
            return true;
        }
        return operator_fault(s.op, outcome, fa, fb);
    }
    // The last read also catches a final result that does not fit a single.
    return read_register(list.result, out);
}

bool Evaluator::operator_fault(Operator op, OperatorOutcome outcome, float a, float b) {
    // Power has only two faults, and whatever is not a division by zero is reported as an
    // overflow. Its messages do not use a and b.
    if (op == Operator::Power) {
        if (outcome == OperatorOutcome::DivisionByZero)
            return fail(RunFault::DivisionByZero, QStringLiteral("0 raised to a negative power"));
        return fail(RunFault::Overflow, QStringLiteral("a power beyond the range of doubles"));
    }
    switch (outcome) {
    case OperatorOutcome::NotWhole32:
        return fail(RunFault::Overflow, QStringLiteral("%1 %2 %3 needs whole numbers of 32 bits")
                                            .arg(single_text(a), operator_symbol(op), single_text(b)));
    case OperatorOutcome::DivisionByZero:
        return fail(RunFault::DivisionByZero, QStringLiteral("%1 %2 0").arg(single_text(a), operator_symbol(op)));
    // The one left is a whole division by -1 whose result does not fit: -2147483648 by -1 would be
    // 2147483648, one more than 32 bits hold.
    default: return fail(RunFault::Overflow, QStringLiteral("%1 %2 -1").arg(single_text(a), operator_symbol(op)));
    }
}

bool Evaluator::run_numeric_otherwise(const DecodedExpression& x, const DecodedExpression::List& list, float& out) {
    // An operand's text that is no number takes part: the general way, with the entries as set.
    using EntryKind = DecodedExpression::EntryKind;
    // The loaded values are taken from operands_ and not evaluated again, because a value function
    // must not run twice for one evaluation.
    const DecodedExpression::Entry* entries = x.entries_.data() + list.first_entry;
    for (int i = 0; i < list.entry_count; ++i) {
        Value& v = values_[size_t(i)];
        if (entries[i].kind == EntryKind::Operator) {
            v.kind = Value::Kind::Symbol;
            v.op = entries[i].op;
        } else if (entries[i].kind == EntryKind::Group) {
            (void)set_entry(x, entries[i], v);
        } else {
            v.set_single(operands_[size_t(i)]);
        }
    }
    // Starting at entry_count skips the setting of entries and goes straight to the steps.
    return run_general(x, list, list.entry_count, out);
}

// Runs a list on Values, which may be numbers, texts or operator symbols. Entries before first
// must already be set.
bool Evaluator::run_general(const DecodedExpression& x, const DecodedExpression::List& list, int first, float& out) {
    using EntryKind = DecodedExpression::EntryKind;
    const DecodedExpression::Entry* entries = x.entries_.data() + list.first_entry;
    Value* values = values_.data();
    // All entries are set in the order written before the first operator runs, so the effects and
    // faults of functions come in that order, whatever the operators' levels.
    for (int i = first; i < list.entry_count; ++i) {
        const DecodedExpression::Entry& e = entries[i];
        switch (e.kind) {
        case EntryKind::Operator:
            values[i].kind = Value::Kind::Symbol;
            values[i].op = e.op;
            break;
        // The list ends here with a fixed value and without any step. The entries before it have
        // been set by then, so a fault in one of those comes first.
        case EntryKind::Unlisted: out = rt_.kind == RuntimeKind::Backtest ? kNoValue : 0.0f; return true;
        default:
            if (!set_entry(x, e, values[i])) return false;
        }
    }
    const DecodedExpression::Step* steps = x.steps_.data() + list.first_step;
    for (int i = 0; i < list.step_count; ++i) {
        const DecodedExpression::Step& s = steps[i];
        // Both sides numbers that read back and no text in the register: the result is the
        // number, whatever the runtime. Everything else takes the general way.
        const Value* left = s.left >= 0 ? &values[s.left] : nullptr;
        // A missing right side is pointed at entry 0 only to give the reference something to bind
        // to; s.right is tested before right is used.
        const Value& right = values[s.right >= 0 ? s.right : 0];
        if (s.op != Operator::Power && s.right >= 0 && right.reads_back() &&
            (s.op == Operator::Not || (left && left->reads_back())) && flat_text_.isEmpty()) {
            const float a = s.op == Operator::Not ? 0 : left->single;
            const float b = right.single;
            const OperatorResult r = apply_operator(s.op, a, b, DivideByZero::EndsWithValue);
            switch (r.outcome) {
            case OperatorOutcome::Number:
            case OperatorOutcome::Truth: values[s.result].set_double(r.value); continue;
            case OperatorOutcome::EndsWithNoValue: out = float(r.value); return true;
            default: return operator_fault(s.op, r.outcome, a, b);
            }
        }
        // Here come texts, Power, missing operands, numbers that do not read back, and any
        // operator met while the text register is filled.
        bool ended = false;
        if (!apply(s, ended)) return false;
        if (ended) {
            out = kNoValue;
            return true;
        }
    }
    // A text in the register outweighs the number: the list gives 0, and the text becomes the
    // group's text or the string_result.
    if (!flat_text_.isEmpty()) {
        out = 0.0f;
        return true;
    }
    return read_single(list.result, out);
}

bool Evaluator::set_entry(const DecodedExpression& x, const DecodedExpression::Entry& e, Value& v) {
    using EntryKind = DecodedExpression::EntryKind;
    using Kind = Value::Kind;
    // With register_text the text also fills flat_text_, where the last one set stays and turns
    // later numeric results into itself. A parameter's text is an operand only, so one that reads
    // as a number can be calculated with.
    auto set_text = [&](const QString& text, bool register_text) {
        v.kind = Kind::Text;
        v.text = text;
        if (register_text) flat_text_ = text;
    };
    switch (e.kind) {
    case EntryKind::Operator:
        v.kind = Kind::Symbol;
        v.op = e.op;
        return true;
    case EntryKind::Constant: v.set_single(x.constants_[size_t(e.index)]); return true;
    case EntryKind::WindowRead: v.set_single(read_window(rt_, x.reads_[size_t(e.index)])); return true;
    case EntryKind::Value: {
        float value = 0;
        if (!evaluate_value(rt_, x.operands_[size_t(e.index)], value, error_)) return false;
        v.set_single(value);
        return true;
    }
    case EntryKind::Numeric: v.set_single(rt_.variables.numeric[size_t(e.index)]); return true;
    case EntryKind::Named: {
        const int index = rt_.variables.named_index(x.texts_[size_t(e.index)]);
        v.set_single(index == 0 ? 0.0f : rt_.variables.named_values[size_t(index)]);
        return true;
    }
    case EntryKind::TextLiteral: set_text(x.texts_[size_t(e.index)], true); return true;
    case EntryKind::TextVariable: set_text(rt_.variables.text[size_t(e.index)], true); return true;
    case EntryKind::Parameter:
        // Parameters count from 1, so the 0 that classify gives for an undecodable token fails
        // here.
        if (e.index < 1 || e.index > kStrategyParameters)
            return fail(RunFault::Subscript, QStringLiteral("strategy parameter %1").arg(e.index));
        set_text(rt_.variables.parameters[size_t(e.index - 1)], false);
        return true;
    case EntryKind::TextOrNumber:
    case EntryKind::TextValue:
    case EntryKind::MarkedText: {
        // Emptied first, so that a text left by an earlier function is not taken for one of this
        // call.
        rt_.function_text.clear();
        float value = 0;
        if (!evaluate_value(rt_, x.operands_[size_t(e.index)], value, error_)) return false;
        const QString& t = rt_.function_text;
        // A text function gives a text even when it is empty, but the other two kinds fall back to
        // the number: an empty text where either may come, and one without "~" where the mark is
        // needed. "~abc" becomes "^abc".
        if (e.kind == EntryKind::TextValue || (e.kind == EntryKind::TextOrNumber && !t.isEmpty()))
            set_text(u'^' + t, true);
        else if (e.kind == EntryKind::MarkedText && t.startsWith(u'~'))
            set_text(u'^' + t.mid(1, kTextEntryWidth), true);
        else
            v.set_single(value);
        return true;
    }
    case EntryKind::Group: {
        const GroupResult& g = groups_[size_t(e.index)];
        if (g.text.isEmpty()) {
            // The group's token is a fn::Number of the value's text.
            v.set_single(operand_read_back(g.value));
        } else {
            // The group's token is a fn::Text of "^" and the text; the entry takes its
            // characters 4 to 103.
            set_text(u'^' + (u'^' + g.text).left(kTextEntryWidth), true);
        }
        return true;
    }
    case EntryKind::NoCode:
        return fail(RunFault::TypeMismatch, QStringLiteral("\"%1\" has no function code").arg(x.texts_[size_t(e.index)]));
    // run_general ends the list at such an entry before calling here, so this branch sets no
    // fault.
    case EntryKind::Unlisted: break;
    }
    return false;
}

// The part of reading a single that deals with missing operands, texts, symbols and numbers
// without a usable read-back; each failure leaves its own fault.
bool Evaluator::read_single_otherwise(int16_t id, float& out) {
    if (id < 0) return fail(RunFault::TypeMismatch, QStringLiteral("an operator without an operand, or an empty list"));
    const Value& v = values_[size_t(id)];
    switch (v.kind) {
    case Value::Kind::Single:
    case Value::Kind::Double: {
        const QString text = v.kind == Value::Kind::Single ? single_text(v.f) : double_text(v.d);
        // The number was read back when the value was set, so only the outcome is looked at; the
        // text serves the messages.
        switch (v.read) {
        case ReadBack::Ok: out = v.single; return true;
        case ReadBack::NotANumber: return fail(RunFault::TypeMismatch, QStringLiteral("%1 is not a number").arg(text));
        case ReadBack::Overflow: return fail(RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(text));
        }
        return false;
    }
    case Value::Kind::Text: {
        const std::optional<double> number = read_number(v.text);
        if (!number) return fail(RunFault::TypeMismatch, QStringLiteral("the text \"%1\" used as a number").arg(v.text));
        // Read as a double first and narrowed after, to tell the two faults apart: a text worth
        // 10^39 is a number but lies beyond the largest single, about 3.4 * 10^38, and so is an
        // overflow and no type mismatch.
        const std::optional<float> single = checked_single(*number);
        if (!single) return fail(RunFault::Overflow, QStringLiteral("%1 does not fit a single").arg(v.text));
        out = *single;
        return true;
    }
    case Value::Kind::Symbol: break;
    }
    return fail(RunFault::TypeMismatch, QStringLiteral("the operator %1 used as a number").arg(operator_symbol(v.op)));
}

// Used for the right side of Power, which is read from its text in double precision. The single
// nearest 0.1 is 0.100000001490116, but its text is 0.1, so the exponent becomes the double 0.1.
bool Evaluator::read_double(int16_t id, double& out) {
    QString text;
    if (!text_of(id, text)) return false;
    const std::optional<double> number = read_number(text);
    if (!number) return fail(RunFault::TypeMismatch, QStringLiteral("\"%1\" used as a number").arg(text));
    out = *number;
    return true;
}

bool Evaluator::is_number(int16_t id, bool& out) {
    if (id < 0) return fail(RunFault::TypeMismatch, QStringLiteral("an operator without an operand"));
    const Value& v = values_[size_t(id)];
    switch (v.kind) {
    case Value::Kind::Single:
    // A number too large for a single still counts as a number, so Plus ends in an overflow with
    // it and does not join it as a text.
    case Value::Kind::Double: out = v.read != ReadBack::NotANumber; break;
    case Value::Kind::Text: out = reads_as_number(v.text); break;
    case Value::Kind::Symbol: out = false; break;
    }
    return true;
}

bool Evaluator::text_of(int16_t id, QString& out) {
    if (id < 0) return fail(RunFault::TypeMismatch, QStringLiteral("an operator without an operand"));
    const Value& v = values_[size_t(id)];
    switch (v.kind) {
    case Value::Kind::Single: out = single_text(v.f); break;
    case Value::Kind::Double: out = double_text(v.d); break;
    case Value::Kind::Text: out = v.text; break;
    // An operator standing where an operand belongs counts as the text of its symbol, which is
    // what Plus and the text comparisons then work with.
    case Value::Kind::Symbol: out = operator_symbol(v.op); break;
    }
    return true;
}

// While the text register is filled, the result of an operator is that text and the calculated
// value is dropped. The calculation has been done by then, so its faults still show.
void Evaluator::set_result(Value& r, double value) {
    if (flat_text_.isEmpty()) {
        r.set_double(value);
    } else {
        r.kind = Value::Kind::Text;
        r.text = flat_text_;
    }
}

// Carries out one step with operands of any kind. It returns false with a fault set, or true with
// ended set when the list is to stop without a value.
bool Evaluator::apply(const DecodedExpression::Step& s, bool& ended) {
    const Operator op = s.op;
    auto result = [&]() -> Value& { return values_[size_t(s.result)]; };
    if (op == Operator::Not) {
        float b = 0;
        if (!read_single(s.right, b)) return false;
        // Not ignores the text register.
        result().set_double(apply_operator(op, 0, b, DivideByZero::EndsWithValue).value);
        return true;
    }
    if (op == Operator::Plus || is_comparison(op)) {
        // The backtest compares fewer operators by text. Where takes_texts says no, both flags
        // stay true, and a side that is no number then fails in read_single.
        const TextComparisons texts = rt_.kind == RuntimeKind::Backtest ? TextComparisons::EqualOnly : TextComparisons::All;
        bool left_number = true;
        bool right_number = true;
        if (takes_texts(op, texts) && (!is_number(s.left, left_number) || !is_number(s.right, right_number))) return false;
        // One side that is no number is enough to have both taken as texts.
        if (left_number && right_number) {
            float a = 0;
            float b = 0;
            if (!read_single(s.left, a) || !read_single(s.right, b)) return false;
            set_result(result(), apply_operator(op, a, b, DivideByZero::EndsWithValue).value);
            return true;
        }
        QString left;
        QString right;
        if (!text_of(s.left, left) || !text_of(s.right, right)) return false;
        Value& r = result();
        if (op == Operator::Plus) {
            // The joined text goes into the register as well, so that the operators after this one
            // pass it on and the list ends as a text.
            flat_text_ = joined_texts(left, right);
            r.kind = Value::Kind::Text;
            r.text = flat_text_;
        } else {
            // The comparison uses up the texts, which were copied above. Left filled, the register
            // would make run_general return 0 and the text in place of the truth value.
            flat_text_.clear();
            r.set_double(compare_texts(op, std::move(left), std::move(right)) ? 1 : 0);
        }
        return true;
    }

    // The left side is read first, so when both sides are unusable the fault names the left one.
    float a = 0;
    if (!read_single(s.left, a)) return false;
    float b = 0;
    double right = 0;
    // b stays 0 for Power, which does no harm because operator_fault does not use it for that
    // operator.
    if (op == Operator::Power) {
        if (!read_double(s.right, right)) return false;
    } else {
        if (!read_single(s.right, b)) return false;
        right = b;
    }
    const OperatorResult r = apply_operator(op, a, right, DivideByZero::EndsWithValue);
    switch (r.outcome) {
    case OperatorOutcome::Number:
    case OperatorOutcome::Truth: set_result(result(), r.value); return true;
    case OperatorOutcome::EndsWithNoValue: ended = true; return true;
    default: return operator_fault(op, r.outcome, a, b);
    }
}

}  // namespace kavo
