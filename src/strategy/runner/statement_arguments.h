#pragma once
// How the action, output and chart-side statements read their "/" arguments: whole numbers,
// colours, single-precision numbers, numeric and string variables. A text that reads as none of
// what it must be ends the run.

#include "common/result.h"
#include "strategy/eval/operand_helpers.h"
#include "strategy/program/payload_items.h"
#include "strategy/program/payload_lists.h"
#include "strategy/runtime/strategy_runtime.h"
#include "strategy/runtime/variable_store.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace kavo {

// The "/" list of a statement's token in its code's struct, its pieces stored in the runtime's
// argument list (value functions read the entries later), with the store's
// failure over its limit. An argument the token lacks reads as empty, whatever an earlier list
// left in the argument list.
template <payload::SlashList L>
Result<L> split_statement(StrategyRuntime& rt, QStringView token) {
    Result<L> list = payload::decode_list<L>(token);
    if (!list) return list.failure();
    if (const Result<int> stored = store_args(rt, *list); !stored) return stored.failure();
    return list;
}

// "<what> that is no number: "<text>"", a type mismatch.
Error not_a_number(const char* what, const QString& text);
// The numeric slot a letter names ("a" Va, up to the 31st slot); `text` is what named it.
Result<int> numeric_slot(QChar letter, QStringView text);
// The text as a number, rounded half to even to 16 or 32 bits.
Result<int16_t> small_number(const QString& text, const char* what);
Result<int32_t> whole_number(const QString& text, const char* what);
// The text as a number that a Single holds.
Result<float> single_number(const QString& text, const char* what);
// "<name>#" a named variable, "V" and a letter a numeric one; nothing for any other text.
Result<std::optional<float>> variable_argument(const VariableStore& vars, const QString& text);
// A variable as above, or else the text as a Single.
Result<float> value_argument(const VariableStore& vars, const QString& text, const char* what);
// A picked item read as a string variable: of four characters its digit selects S1$ to S9$ (0
// fails), of any other length it is S10$.
Result<QString> string_variable_item(const VariableStore& vars, const payload::PickedItem& item);
// The value a file statement writes: "&V" and a letter a numeric variable, "&S..." a string
// variable, "<name>#" a named one, any other text itself.
Result<QString> variable_text(const VariableStore& vars, const QString& text);
// What a Debug row shows for its item, in the chart's runs and the back-test's evaluations alike:
// a picked "&Va" to "&Vz", "&S1$" to "&S9$" (an "&S" and digit of any other length S10$) or
// declared name its value, any other item as written.
QString debug_item_text(const VariableStore& vars, const QString& item);

}  // namespace kavo
