#pragma once
// The expression evaluator: the value of a range of tokens of a strategy line, with its text in
// string_result. Values travel between operators as texts that mark text values with "^"; an
// operand's number is the text of a single and an operator's result the text of a double, each
// read back as a single by the next operator.
//
// A range is decoded once into lists without parentheses (the groups innermost first, then the
// whole), each with its operator order worked out in advance, so that the bar loop neither
// parses nor makes texts for numbers; the results are those of folding and scanning the texts.

#include "common/result.h"
#include "strategy/eval/entry_numbers.h"
#include "strategy/eval/operator_core.h"
#include "strategy/eval/value_functions.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavo {

inline constexpr int kMaxExpressionTokens = 200;

// The operator of an operator code; nothing for another code.
std::optional<Operator> operator_of_code(int code);
// 1 binds tightest ("^"), 10 loosest (Xor).
int operator_level(Operator op);
QString operator_symbol(Operator op);

class DecodedExpression {
public:
    // An empty range, which fails as an empty expression.
    DecodedExpression() = default;
    // Never fails: a range of more than 200 tokens, like every fault, fails when evaluated.
    static DecodedExpression decode(const QStringList& tokens, RuntimeKind kind);

    RuntimeKind kind() const { return kind_; }

private:
    friend class Evaluator;
    friend class CompiledPass;

    enum class EntryKind : uint8_t {
        Operator,
        Constant,      // a value function that gives the same on every bar
        WindowRead,    // a value function that reads a window at a fixed position
        Value,         // any other value function, numeric
        Numeric,       // Va..Vz
        Named,         // a named variable
        TextLiteral,
        TextVariable,  // S1$..S10$
        Parameter,     // a strategy parameter of the main runtime
        TextOrNumber,  // a value function that may leave a text
        TextValue,     // a value function whose value is its text
        MarkedText,    // a value function whose text begins with "~"
        Group,         // the result of a folded group
        NoCode,        // a token without a function code
        Unlisted,      // ends the list
    };
    struct Entry {
        EntryKind kind;
        Operator op;
        int16_t index;  // operand, slot, text, parameter or group, by kind
    };
    // Value ids: 0 to entry count - 1 the entries, then one per step; -1 a position never filled.
    struct Step {
        Operator op;
        int16_t left;
        int16_t right;
        int16_t result;
    };
    struct List {
        int first_entry = 0;
        int entry_count = 0;
        int first_step = 0;
        int step_count = 0;
        int16_t result = -1;
        // Only numbers can arise: no text operand, no operator read as an operand, no "^". Such
        // a list runs on singles alone unless an operand is no finite number.
        bool numeric = false;
        int first_load = 0;  // its operands in loads_: the window reads, then the others in token order
        int window_loads = 0;
        int load_count = 0;
    };
    struct Load {
        EntryKind kind;  // WindowRead, Constant, Numeric, Named, Group or Value
        int16_t entry;
        int16_t index;  // as the entry's
        ValueOperand::WindowRead read;
    };

    // The whole range as one program over one register file, when every list is numeric and
    // every operand a read without effect: all reads first, then the lists' steps in folding
    // order, a group's result entering its enclosing list as a fn::Number of its text would.
    enum class FlatKind : uint8_t { Window, Constant, Numeric, Named, Group, Step };
    struct FlatOp {
        FlatKind kind;
        Operator op;
        int16_t left;    // Step; Group: the group's result register
        int16_t right;   // Step
        int16_t result;  // the register written
        int16_t index;   // Numeric, Named: as the entry's
        float constant;  // Constant: what its text reads back as
        ValueOperand::WindowRead read;
    };

    void compile_list(const std::vector<int>& items, const QStringList& tokens);
    void compile_flat();
    Entry classify(const QString& token);

    RuntimeKind kind_ = RuntimeKind::Main;
    std::optional<Error> failure_;
    std::vector<Entry> entries_;
    std::vector<Step> steps_;
    std::vector<List> lists_;  // the groups in folding order, then the whole range
    std::vector<ValueOperand> operands_;
    std::vector<float> constants_;
    std::vector<ValueOperand::WindowRead> reads_;
    std::vector<Load> loads_;
    std::vector<QString> texts_;
    int value_capacity_ = 0;
    std::vector<FlatOp> flat_loads_;
    std::vector<FlatOp> flat_steps_;
    bool flat_ = false;
    // The whole range is one text literal: its text in texts_, else -1.
    int text_literal_ = -1;
    int flat_registers_ = 0;
    int16_t flat_result_ = -1;
};

// One per runtime: the evaluator is not re-entrant.
class Evaluator {
public:
    explicit Evaluator(StrategyRuntime& runtime) : rt_(runtime) {}

    // The value; string_result becomes the list's text, empty for a number. On failure
    // string_result keeps its text and the stores keep what the value functions wrote.
    Result<float> evaluate(const DecodedExpression& expression);
    // The same for the bar loop: false, with the error, on failure.
    bool evaluate(const DecodedExpression& x, float& out, Error& error) {
        const bool flat = x.flat_ && x.kind_ == rt_.kind;
        if (flat && run_flat(x, out)) [[likely]] {
            rt_.string_result.clear();
            return true;
        }
        return evaluate_otherwise(x, out, error, flat);
    }
    Result<float> evaluate(const QStringList& tokens) { return evaluate(DecodedExpression::decode(tokens, rt_.kind)); }

    StrategyRuntime& runtime() { return rt_; }

private:
    // A compiled pass reads variables and texts through the same read-back caches.
    friend class LineFlow;
    // An entry of a list: the number an operand's text or an operator's result text stands for,
    // with the single it reads back as, or a text, or an operator's symbol.
    struct Value {
        enum class Kind : uint8_t { Single, Double, Text, Symbol };
        Kind kind = Kind::Single;
        ReadBack read = ReadBack::Ok;  // Single and Double
        Operator op = Operator::Plus;
        float single = 0;  // what the text reads back as, when read is Ok
        float f = 0;       // Single: the operand's value
        double d = 0;      // Double: the result
        QString text;

        void set_single(float value) {
            kind = Kind::Single;
            f = value;
            if (value - value == 0) {  // finite
                read = ReadBack::Ok;
                single = operand_read_back(value);
            } else {
                read = ReadBack::NotANumber;
            }
        }
        void set_double(double value) {
            kind = Kind::Double;
            d = value;
            read = result_read_back(value, single);
        }
        bool reads_back() const { return kind <= Kind::Double && read == ReadBack::Ok; }
    };
    struct GroupResult {
        float value = 0;
        QString text;
    };

    // `flat_tried`: the flat program ran and did not give the value.
    bool evaluate_otherwise(const DecodedExpression& x, float& out, Error& error, bool flat_tried = false);
    // The flat program: false when anything but numbers that fit arises, and the lists then run
    // again the usual way (the reads have no effect), which gives the value or the fault.
    bool run_flat(const DecodedExpression& x, float& out);
    bool run_list(const DecodedExpression& x, const DecodedExpression::List& list, float& out);
    bool run_numeric(const DecodedExpression& x, const DecodedExpression::List& list, float& out) {
        return run_numeric_from(x, list, 0, true, out);
    }
    // run_numeric from load `next` on, the loads before it done: their operands in operands_,
    // their read-backs in registers_, `finite` when each was a finite number.
    bool run_numeric_from(const DecodedExpression& x, const DecodedExpression::List& list, int next, bool finite, float& out);
    // For a compiled pass that has called a value function of a one-list numeric range, which must
    // not be called again: the rest of evaluate() from load `next` on, the loads before it done
    // (operands in operands_, read-backs in `read` by entry).
    bool finish_numeric(const DecodedExpression& x, int next, bool finite, const float* read, float& out, Error& error);
    void reserve_numeric(int capacity) {
        if (values_.size() >= size_t(capacity)) return;
        values_.resize(size_t(capacity));
        registers_.resize(size_t(capacity));
        operands_.resize(size_t(capacity));
        results_.resize(size_t(capacity));
    }
    // A numeric list whose operands are set, one of them no finite number.
    bool run_numeric_otherwise(const DecodedExpression& x, const DecodedExpression::List& list, float& out);
    // The fault of an operator's outcome that is neither a value nor the end of the list; `b` is
    // not told for "^".
    bool operator_fault(Operator op, OperatorOutcome outcome, float a, float b);
    // The general way, from entry `first` on; the entries before it are set.
    bool run_general(const DecodedExpression& x, const DecodedExpression::List& list, int first, float& out);
    bool read_register(int16_t id, float& out) {
        out = registers_[size_t(id)];
        return out == out || overflowed(id);
    }
    bool overflowed(int16_t id);
    bool set_entry(const DecodedExpression& x, const DecodedExpression::Entry& e, Value& v);
    // False on failure; `ended` when "/" by zero ends the list.
    bool apply(const DecodedExpression::Step& s, bool& ended);
    bool read_single(int16_t id, float& out) {
        if (id >= 0 && values_[size_t(id)].reads_back()) {
            out = values_[size_t(id)].single;
            return true;
        }
        return read_single_otherwise(id, out);
    }
    bool read_single_otherwise(int16_t id, float& out);
    // operand_read_back, remembering the last values that needed their text: a variable is
    // mostly read on several lines of a bar. Whole numbers, the most, take no call.
    float read_back(float value) {
        if (whole_below_1e7(value)) [[likely]] return value + 0.0f;
        return read_back_otherwise(value);
    }
    float read_back_otherwise(float value);
    // read_back_otherwise for a value that numeric slot `slot` is given, the average a line
    // stores: the slot's read-back, that of the value's read-back, kept as stored() keeps it.
    float read_back_stored(int slot, float value);
    static size_t known_slot(uint32_t bits) { return (bits ^ (bits >> 9) ^ (bits >> 18)) & (kKnown - 1); }
    // A numeric variable's read-back, false when it is no finite number. A variable keeps its
    // value over several lines of a bar: the last read-back of each slot is kept with its bits.
    [[gnu::always_inline]] bool read_slot(int slot, float& out) {
        const float value = rt_.variables.numeric[size_t(slot)];
        const Known& k = slots_[size_t(slot)];
        if (k.bits != std::bit_cast<uint32_t>(value)) [[unlikely]] {
            out = read_slot_otherwise(slot);
            return out == out;
        }
        out = k.read;
        return true;
    }
    // The read-back of a slot not kept, NaN when the slot holds no finite number: given back, not
    // written through a reference, so that the caller's value can stay in a register.
    float read_slot_otherwise(int slot);
    // A number the compiled pass stores in a slot that some line reads: its read-back is kept
    // for the slot now (a whole number is its own), so that the slot's reads need no look-up.
    [[gnu::always_inline]] void stored(int slot, float value) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        if (whole_below_1e7(value)) [[likely]] {
            slots_[size_t(slot)] = {bits, value + 0.0f};
            return;
        }
        if (value - value == 0) slots_[size_t(slot)] = {bits, read_back_fresh(value)};
    }
    bool read_double(int16_t id, double& out);
    bool is_number(int16_t id, bool& out);
    bool text_of(int16_t id, QString& out);
    void set_result(Value& r, double value);
    bool fail(RunFault fault, const QString& detail);

    StrategyRuntime& rt_;
    std::vector<Value> values_;
    // The numeric way: what each entry or result reads back as (NaN: a result that does not fit
    // a single), the operands' own values, and the results that did not fit.
    std::vector<float> registers_;
    std::vector<float> operands_;
    std::vector<double> results_;
    std::vector<float> flat_registers_;
    std::vector<GroupResult> groups_;
    QString flat_text_;
    Error error_;
    struct Known {
        uint32_t bits = 0;  // 0 is whole, so never looked up
        float read = 0;
    };
    // operand_read_back without known_: a stored result is mostly a new value, and the look-up
    // and the remembering cost more than they save.
    float read_back_fresh(float value);
    float read_back_new(float value, Known& k);
    [[gnu::noinline]] float read_back_general(float value, Known& k);
    // An operand's read-back is mostly stored, and read as an operand again; one that is the
    // value itself is kept already.
    void remember(float value, float read, bool reads_as_itself, Known& k) {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        k = {bits, read};
        const uint32_t read_bits = std::bit_cast<uint32_t>(read);
        if (reads_as_itself && read_bits != bits) known_[known_slot(read_bits)] = {read_bits, read};
    }
    static constexpr size_t kKnown = 64;
    std::array<Known, kKnown> known_{};
    std::array<Known, kNumericSlots> slots_{};  // {0, 0}: +0 reads back as itself
};

}  // namespace kavo
