/*
 * Turns argument text into values: names are looked up in the variable store, and single letters
 * index its numeric slots, counted from 'a'. Whole-number arguments are handled in two steps,
 * decoded once into a constant or a slot and then read against the store by int_arg_value. An
 * unknown name reads as 0, while a letter without a slot or an oversized list of pieces is a
 * failure.
 */
#include "strategy/eval/operand_helpers.h"

#include "common/basic_number.h"
#include "strategy/program/token_payload.h"
#include "strategy/runtime/run_error.h"

#include <algorithm>

namespace kavo {

Result<float> find_named_value(const VariableStore& store, QStringView text) {
    // chopped(1) below needs at least one character to drop.
    if (text.isEmpty()) return run_error(RunFault::InvalidArgument, QStringLiteral("an empty variable name"));
    const int index = store.named_index(text.chopped(1));
    return index == 0 ? 0.0f : store.named_values[index];
}

Result<int16_t> find_named_int(const VariableStore& store, QStringView name) {
    const int index = store.named_index(name);
    if (index == 0) return int16_t(0);
    const std::optional<int16_t> value = to_int16(store.named_values[index]);
    // Unlike int_arg_value, which falls back to 0, a value beyond 16 bits fails here.
    if (!value)
        return run_error(RunFault::Overflow,
                         QStringLiteral("named variable %1 does not fit a 16-bit whole number").arg(name.toString()));
    return *value;
}

IntArg decode_int_arg(QStringView text) {
    if (text == u"#") return {-1, -1};
    if (const std::optional<double> number = read_number(text.toString())) {
        const std::optional<int16_t> whole = to_int16(*number);
        // -1 is the lowest value kept: "-1" stays -1, while "-5" or "40000" becomes 0.
        return {whole && *whole >= -1 ? *whole : int16_t(0), -1};
    }
    if (text.isEmpty()) return {};
    // Only the first character counts: "c" is 99 - 97, slot 2.
    const int slot = text.front().unicode() - 97;
    if (slot < 0 || slot >= kNumericSlots) return {};
    return {0, slot};
}

IntArg decode_bar_offset(QChar offset) {
    return offset.isNull() ? decode_int_arg(QStringView()) : decode_int_arg(QStringView(&offset, 1));
}

int16_t int_arg_value(const IntArg& arg, const VariableStore& store) {
    if (arg.slot < 0) return arg.constant;
    const std::optional<int16_t> whole = to_int16(store.numeric[arg.slot]);
    // The same limits as for a constant, applied here because the variable's value is known only
    // now.
    return whole && *whole >= -1 ? *whole : int16_t(0);
}

Status store_bracket_pieces(ArgumentParts& parts, const VariableStore& store, const QStringList& pieces) {
    // Checked before the count is reset, so a failure leaves the earlier pieces in place.
    if (pieces.size() > kMaxArgumentParts)
        return run_error(RunFault::Subscript, QStringLiteral("more than 255 declared names"));
    parts.count = 0;
    for (const QString& piece : pieces) {
        const int index = store.named_index(piece);
        // Pieces are stored from index 1, so count is also the index of the last one.
        parts.values[++parts.count] = index == 0 ? 0.0f : store.named_values[index];
    }
    return {};
}

Status store_hash_pieces(ArgumentParts& parts, const QStringList& pieces) {
    if (pieces.size() > kMaxArgumentParts)
        return run_error(RunFault::Subscript, QStringLiteral("more than 255 declared names"));
    parts.count = 0;
    for (const QString& piece : pieces) parts.names[++parts.count] = piece;
    return {};
}

namespace helpers_detail {
Error more_args_than(int room) { return run_error(RunFault::Subscript, QStringLiteral("more than %1 arguments").arg(room)); }
}  // namespace helpers_detail

Result<float> letter_variable(const VariableStore& store, QStringView text, int at) {
    // Text too short for `at` gives a null character, whose slot is negative, so the overload
    // below reports the failure.
    return letter_variable(store, text.size() > at ? text[at] : QChar(), text);
}

Result<float> letter_variable(const VariableStore& store, QChar letter, QStringView text) {
    const int slot = letter.unicode() - u'a';
    if (slot < 0 || slot >= kNumericSlots)
        return run_error(RunFault::Subscript, QStringLiteral("\"%1\" names no numeric variable").arg(text.toString()));
    return store.numeric[size_t(slot)];
}

Result<int16_t> rounded_int16(double value, QStringView text) {
    const std::optional<int16_t> n = to_int16(value);
    if (!n) return run_error(RunFault::Overflow, QStringLiteral("\"%1\" beyond 16 bits").arg(text.toString()));
    return *n;
}

}  // namespace kavo
