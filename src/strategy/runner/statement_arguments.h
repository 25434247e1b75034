#pragma once
// How the action, output and chart-side statements read their "/" arguments: whole numbers,
// colours, single-precision numbers, numeric and string variables. A text that reads as none of
// what it must be ends the run.

#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"
#include "strategy/runtime/variable_store.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace kavo {

// The "/" pieces of a statement's token, in the runtime's argument list. An argument beyond
// the pieces of this split reads as empty, whatever an earlier split left in the list. A token
// whose code has no "/" list fails.
class StatementSplit {
public:
    explicit StatementSplit(StrategyRuntime& rt) : rt_(rt) {}
    Status split(QStringView token);
    QString operator()(int k) const { return k >= 1 && k <= count_ ? rt_.arg_list[size_t(k)] : QString(); }

private:
    StrategyRuntime& rt_;
    int count_ = 0;
};

// "<what> that is no number: "<text>"", a type mismatch.
Error not_a_number(const char* what, const QString& text);
// The numeric slot named by the character at `at` ("a" Va, up to the 31st slot).
Result<int> numeric_slot_at(const QString& text, int at);
// The text as a number, rounded half to even to 16 or 32 bits.
Result<int16_t> small_number(const QString& text, const char* what);
Result<int32_t> whole_number(const QString& text, const char* what);
// The text as a number that a Single holds.
Result<float> single_number(const QString& text, const char* what);
// "<name>#" a named variable, "V" and a letter a numeric one; nothing for any other text.
Result<std::optional<float>> variable_argument(const VariableStore& vars, const QString& text);
// A variable as above, or else the text as a Single.
Result<float> value_argument(const VariableStore& vars, const QString& text, const char* what);
// A text beginning with "&S": of four characters the digit selects S1$ to S9$ (0 fails), of any
// other length S10$.
Result<QString> string_variable_item(const VariableStore& vars, const QString& text);
// The value a file statement writes: "&V" and a letter a numeric variable, "&S..." a string
// variable, "<name>#" a named one, any other text itself.
Result<QString> variable_text(const VariableStore& vars, const QString& text);

}  // namespace kavo
